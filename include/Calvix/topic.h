#ifndef CALVIX_TOPIC_H
#define CALVIX_TOPIC_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>

#include <QDateTime>
#include <QSharedDataPointer>
#include <QString>

namespace Calvix
{
class TopicPrivate;

/**
 * One thread of a forum.
 *
 * Thread safety: reentrant; a value, implicitly shared with an atomic count; copies may go to
 * other threads, one object must not be written from two threads at once.
 */
class CALVIX_EXPORT Topic
{
public:
    class Parser;

    /// An empty Topic with every field at its default.
    Topic();
    /// Shares the record of other; the first change to either copy detaches it.
    Topic(const Topic &other);
    /// Takes over the record of other, which may then only be assigned to or destroyed.
    Topic(Topic &&other) noexcept;
    /// Shares the record of other.
    Topic &operator=(const Topic &other);
    /// Swaps records with other.
    Topic &operator=(Topic &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Drops this copy's share of the record.
    ~Topic();
    /// Swaps the records of this object and other; never fails.
    void swap(Topic &other) noexcept { d.swap(other.d); }

    /// The id, read from the "id" element.
    QString id() const;
    /// Sets id().
    void setId(const QString &id);
    /// The id of the forum the topic is in.
    QString forumId() const;
    /// Sets forumId().
    void setForumId(const QString &id);
    /// The login of the topic's author, read from the "user" element.
    QString user() const;
    /// Sets user().
    void setUser(const QString &user);
    /// The date, read from the "date" element.
    QDateTime date() const;
    /// Sets date().
    void setDate(const QDateTime &date);
    /// The subject, read from the "subject" element.
    QString subject() const;
    /// Sets subject().
    void setSubject(const QString &subject);
    /// The content, read from the "content" element.
    QString content() const;
    /// Sets content().
    void setContent(const QString &content);
    /// The number of posts the server reports.
    int comments() const;
    /// Sets comments().
    void setComments(int comments);
    /// True when the id is not empty.
    bool isValid() const;

private:
    QSharedDataPointer<TopicPrivate> d;
};

/**
 * Reads "topic" items.
 *
 * Thread safety: reentrant; one reader per reply, used in one thread; readers in different
 * threads are independent.
 */
class CALVIX_EXPORT Topic::Parser : public Calvix::Parser<Topic>
{
public:
    QStringList xmlElement() const override;
    Topic parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Topic)

#endif
