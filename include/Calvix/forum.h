#ifndef CALVIX_FORUM_H
#define CALVIX_FORUM_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>

#include <QDateTime>
#include <QList>
#include <QSharedDataPointer>
#include <QString>
#include <QUrl>

namespace Calvix
{
class ForumPrivate;

/**
 * A forum with its sub-forums as a tree of child forums.
 *
 * Thread safety: reentrant; a value, implicitly shared with an atomic count; copies may go to
 * other threads, one object must not be written from two threads at once.
 */
class CALVIX_EXPORT Forum
{
public:
    class Parser;

    /// An empty Forum with every field at its default.
    Forum();
    /// Shares the record of other; the first change to either copy detaches it.
    Forum(const Forum &other);
    /// Takes over the record of other, which may then only be assigned to or destroyed.
    Forum(Forum &&other) noexcept;
    /// Shares the record of other.
    Forum &operator=(const Forum &other);
    /// Swaps records with other.
    Forum &operator=(Forum &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Drops this copy's share of the record.
    ~Forum();
    /// Swaps the records of this object and other; never fails.
    void swap(Forum &other) noexcept { d.swap(other.d); }

    /// The id, read from the "id" element.
    QString id() const;
    /// Sets id().
    void setId(const QString &id);
    /// The name, read from the "name" element.
    QString name() const;
    /// Sets name().
    void setName(const QString &name);
    /// The description, read from the "description" element.
    QString description() const;
    /// Sets description().
    void setDescription(const QString &description);
    /// The date, read from the "date" element.
    QDateTime date() const;
    /// Sets date().
    void setDate(const QDateTime &date);
    /// The icon, read from the "icon" element.
    QUrl icon() const;
    /// Sets icon().
    void setIcon(const QUrl &icon);
    /// The number of sub-forums the server reports.
    int childCount() const;
    /// Sets childCount().
    void setChildCount(int count);
    /// The number of threads the server reports.
    int topics() const;
    /// Sets topics().
    void setTopics(int topics);
    /// The sub-forums of this forum.
    QList<Forum> children() const;
    /// Sets children().
    void setChildren(QList<Forum> children);
    /// True when the id is not empty.
    bool isValid() const;

private:
    QSharedDataPointer<ForumPrivate> d;
};

/**
 * Reads "forum" items; sub-forums inside "children" are read by the same reader.
 *
 * Thread safety: reentrant; one reader per reply, used in one thread; readers in different
 * threads are independent.
 */
class CALVIX_EXPORT Forum::Parser : public Calvix::Parser<Forum>
{
public:
    QStringList xmlElement() const override;
    Forum parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Forum)

#endif
