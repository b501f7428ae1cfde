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

/// One entry of an activity stream, with the person it concerns.
class CALVIX_EXPORT Activity
{
public:
    class Parser;

    Activity();
    Activity(const Activity &other);
    Activity(Activity &&other) noexcept;
    Activity &operator=(const Activity &other);
    Activity &operator=(Activity &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~Activity();
    void swap(Activity &other) noexcept { d.swap(other.d); }

    QString id() const;
    void setId(const QString &id);
    Person associatedPerson() const;
    void setAssociatedPerson(const Person &person);
    QDateTime timestamp() const;
    void setTimestamp(const QDateTime &timestamp);
    QString message() const;
    void setMessage(const QString &message);
    QUrl link() const;
    void setLink(const QUrl &link);
    /// True when the id is not empty.
    bool isValid() const;

private:
    QSharedDataPointer<ActivityPrivate> d;
};

/// Reads "activity" items.
class CALVIX_EXPORT Activity::Parser : public Calvix::Parser<Activity>
{
public:
    QStringList xmlElement() const override;
    Activity parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Activity)

#endif
