#ifndef CALVIX_INSTALLEDRECORD_H
#define CALVIX_INSTALLEDRECORD_H

#include <Calvix/calvix_export.h>

#include <QDateTime>
#include <QList>
#include <QSharedDataPointer>
#include <QString>
#include <QUrl>

namespace Calvix
{
class Content;
class DownloadDescription;
class InstalledRecordPrivate;

/**
 * What was installed from one file of one content item: where it came from, what the file was,
 * and every path it put on disk with its size and MD5 sum.
 *
 * An installed file is known by its provider, content id and file name, never by the download's
 * number: stores number the files of an item afresh when one is added or removed. Before an
 * install a record describes what is to be installed (see fromDownload()); the installing job
 * fills in the rest.
 *
 * Thread safety: reentrant; a value, implicitly shared with an atomic count; copies may go to
 * other threads, one object must not be written from two threads at once.
 * \since 6.3
 */
class CALVIX_EXPORT InstalledRecord
{
public:
    /**
     * One path the install put on disk.
     *
     * Thread safety: reentrant; a plain value; copies may go to other threads.
     */
    struct Path
    {
        QString path; ///< absolute
        qint64 size = -1; ///< bytes; -1 for a folder or a symbolic link
        QString md5; ///< of the file's bytes, lower-case hexadecimal; empty for a folder or a link
        /// True when path, size and MD5 sum are the same.
        bool operator==(const Path &other) const
        {
            return path == other.path && size == other.size && md5 == other.md5;
        }
    };

    /// An empty record.
    InstalledRecord();
    /// Shares the record of other.
    InstalledRecord(const InstalledRecord &other);
    /// Takes over the record of other.
    InstalledRecord(InstalledRecord &&other) noexcept;
    /// Shares the record of other.
    InstalledRecord &operator=(const InstalledRecord &other);
    /// Swaps records with other.
    InstalledRecord &operator=(InstalledRecord &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Drops this copy's share of the record.
    ~InstalledRecord();
    /// Swaps the records of this object and other.
    void swap(InstalledRecord &other) noexcept { d.swap(other.d); }

    /**
     * A record of what installing download of item from the provider at provider would install:
     * provider, content id and name, file name, size, MD5 and version (the download's version,
     * else the item's "version" field), the item's changed date and its kind (the item's
     * xdgType(), else categoryXdgType).
     */
    static InstalledRecord fromDownload(const QUrl &provider, const Content &item, const DownloadDescription &download,
        const QString &categoryXdgType = QString());

    /// True once provider, content id and file name are set.
    bool isValid() const;

    /// The base URL of the provider the item came from.
    QUrl provider() const;
    /// Sets provider().
    void setProvider(const QUrl &provider);
    /// The content id.
    QString contentId() const;
    /// Sets contentId().
    void setContentId(const QString &id);
    /// The item's name.
    QString name() const;
    /// Sets name().
    void setName(const QString &name);
    /// The name of the installed file, as the store names it.
    QString fileName() const;
    /// Sets fileName().
    void setFileName(const QString &fileName);
    /// The MD5 sum of the installed file, lower-case hexadecimal.
    QString fileMd5() const;
    /// Sets fileMd5().
    void setFileMd5(const QString &md5);
    /// The size of the installed file in bytes.
    qint64 fileSize() const;
    /// Sets fileSize().
    void setFileSize(qint64 size);
    /// The version installed; may be empty.
    QString version() const;
    /// Sets version().
    void setVersion(const QString &version);
    /// The item's "changed" date at the install.
    QDateTime changed() const;
    /// Sets changed().
    void setChanged(const QDateTime &changed);
    /// The kind the destination was chosen by (an XDG type such as "icons").
    QString kind() const;
    /// Sets kind().
    void setKind(const QString &kind);
    /// The folder the item was installed into.
    QString destination() const;
    /// Sets destination().
    void setDestination(const QString &destination);
    /// When the install finished.
    QDateTime installedAt() const;
    /// Sets installedAt().
    void setInstalledAt(const QDateTime &installedAt);
    /// Every path installed, folders before what they hold.
    QList<Path> paths() const;
    /// Sets paths().
    void setPaths(const QList<Path> &paths);
    /// The paths directly in destination(): the folders and files a person sees installed.
    QStringList topPaths() const;

private:
    QSharedDataPointer<InstalledRecordPrivate> d;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::InstalledRecord)

#endif
