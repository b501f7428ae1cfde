#ifndef CALVIX_FILECHOICE_H
#define CALVIX_FILECHOICE_H

#include <Calvix/calvix_export.h>
#include <Calvix/content.h>
#include <Calvix/downloaddescription.h>

#include <QMultiMap>
#include <QSharedDataPointer>
#include <QStringList>

namespace Calvix
{
class FileChoicePrivate;

/**
 * The file of an item to install, when it has several, with the reason it was chosen.
 *
 * Only files that can be fetched count: a link to a web page (a "link##" tag, as stores mark
 * them, or the media type text/html) or a distribution package (download way 2) is skipped. The file's kind and architecture are read from its
 * tags (DownloadDescription::tagValues(): "mimetype", "architecture"), else from its package
 * fields and its name. Of the files the filter lets through the newest version wins, then the
 * lowest number.
 *
 * Thread safety: reentrant; a value, implicitly shared with an atomic count; copies may go to
 * other threads, one object must not be written from two threads at once.
 * \since 6.3
 */
class CALVIX_EXPORT FileChoice
{
public:
    /**
     * What the application accepts; an empty list accepts anything.
     *
     * Thread safety: reentrant; a plain value; copies may go to other threads.
     */
    struct Filter
    {
        /// Media types such as "application/x-xz", or "image/*" for a whole family.
        QStringList mimeTypes;
        /// Architectures such as "x86_64" ("amd64" and "x86-64" count as the same); a file that
        /// names none fits any.
        QStringList architectures;
        /// Tags a file must carry, by key and value, e.g. {"packagetype", "appimage"}.
        QMultiMap<QString, QString> requiredTags;
    };

    /// No choice.
    FileChoice();
    /// Shares the record of other.
    FileChoice(const FileChoice &other);
    /// Takes over the record of other.
    FileChoice(FileChoice &&other) noexcept;
    /// Shares the record of other.
    FileChoice &operator=(const FileChoice &other);
    /// Swaps records with other.
    FileChoice &operator=(FileChoice &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Drops this copy's share of the record.
    ~FileChoice();
    /// Swaps the records of this object and other.
    void swap(FileChoice &other) noexcept { d.swap(other.d); }

    /// Chooses the file of item to install by filter; a number above 0 chooses that file
    /// instead, when the item has it.
    static FileChoice choose(const Content &item, const Filter &filter = Filter(), int number = 0);

    /// True when a file was chosen.
    bool isValid() const;
    /// The chosen file.
    DownloadDescription file() const;
    /// Why this file, or why none: "file 2, deep-blue.tar.xz: the only file for x86_64".
    QString reason() const;

private:
    QSharedDataPointer<FileChoicePrivate> d;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::FileChoice)

#endif
