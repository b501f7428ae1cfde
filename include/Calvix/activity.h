#ifndef CALVIX_ACTIVITY_H
#define CALVIX_ACTIVITY_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>
#include <Calvix/person.h>

#include <QDateTime>
#include <QSharedDataPointer>
#include <QString>
#include <QUrl>

namespace Calvix
{
class ActivityPrivate;

/**
 * One entry of an activity stream, with the person it concerns.
 *
 * Thread safety: reentrant; a value, implicitly shared with an atomic count; copies may go to
 * other threads, one object must not be written from two threads at once.
 */
class CALVIX_EXPORT Activity
{
public:
    class Parser;

    /// An empty Activity with every field at its default.
    Activity();
    /// Shares the record of other; the first change to either copy detaches it.
    Activity(const Activity &other);
    /// Takes over the record of other, which may then only be assigned to or destroyed.
    Activity(Activity &&other) noexcept;
    /// Shares the record of other.
    Activity &operator=(const Activity &other);
    /// Swaps records with other.
    Activity &operator=(Activity &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Drops this copy's share of the record.
    ~Activity();
    /// Swaps the records of this object and other; never fails.
    void swap(Activity &other) noexcept { d.swap(other.d); }

    /// The id, read from the "id" element.
    QString id() const;
    /// Sets id().
    void setId(const QString &id);
    /// The person the activity is about (id, name and avatar only).
    Person associatedPerson() const;
    /// Sets associatedPerson().
    void setAssociatedPerson(const Person &person);
    /// When the activity happened.
    QDateTime timestamp() const;
    /// Sets timestamp().
    void setTimestamp(const QDateTime &timestamp);
    /// The message, read from the "message" element.
    QString message() const;
    /// Sets message().
    void setMessage(const QString &message);
    /// The link, read from the "link" element.
    QUrl link() const;
    /// Sets link().
    void setLink(const QUrl &link);
    /// True when the id is not empty.
    bool isValid() const;

private:
    QSharedDataPointer<ActivityPrivate> d;
};

/**
 * Reads "activity" items.
 *
 * Thread safety: reentrant; one reader per reply, used in one thread; readers in different
 * threads are independent.
 */
class CALVIX_EXPORT Activity::Parser : public Calvix::Parser<Activity>
{
public:
    QStringList xmlElement() const override;
    Activity parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Activity)

#endif
