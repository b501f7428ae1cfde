#ifndef CALVIX_FOLDER_H
#define CALVIX_FOLDER_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>

#include <QSharedDataPointer>
#include <QString>

namespace Calvix
{
class FolderPrivate;

/**
 * A message folder with its message count.
 *
 * Thread safety: reentrant; a value, implicitly shared with an atomic count; copies may go to
 * other threads, one object must not be written from two threads at once.
 */
class CALVIX_EXPORT Folder
{
public:
    class Parser;

    /// An empty Folder with every field at its default.
    Folder();
    /// Shares the record of other; the first change to either copy detaches it.
    Folder(const Folder &other);
    /// Takes over the record of other, which may then only be assigned to or destroyed.
    Folder(Folder &&other) noexcept;
    /// Shares the record of other.
    Folder &operator=(const Folder &other);
    /// Swaps records with other.
    Folder &operator=(Folder &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Drops this copy's share of the record.
    ~Folder();
    /// Swaps the records of this object and other; never fails.
    void swap(Folder &other) noexcept { d.swap(other.d); }

    /// The id, read from the "id" element.
    QString id() const;
    /// Sets id().
    void setId(const QString &id);
    /// The name, read from the "name" element.
    QString name() const;
    /// Sets name().
    void setName(const QString &name);
    /// The message count, read from the "messagecount" element.
    int messageCount() const;
    /// Sets messageCount().
    void setMessageCount(int count);
    /// The server's kind of folder, as text.
    QString type() const;
    /// Sets type().
    void setType(const QString &type);
    /// True when the id is not empty.
    bool isValid() const;

private:
    QSharedDataPointer<FolderPrivate> d;
};

/**
 * Reads "folder" items.
 *
 * Thread safety: reentrant; one reader per reply, used in one thread; readers in different
 * threads are independent.
 */
class CALVIX_EXPORT Folder::Parser : public Calvix::Parser<Folder>
{
public:
    QStringList xmlElement() const override;
    Folder parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Folder)

#endif
