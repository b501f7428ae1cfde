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

/// One thread of a forum.
class CALVIX_EXPORT Topic
{
public:
    class Parser;

    Topic();
    Topic(const Topic &other);
    Topic(Topic &&other) noexcept;
    Topic &operator=(const Topic &other);
    Topic &operator=(Topic &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~Topic();
    void swap(Topic &other) noexcept { d.swap(other.d); }

    QString id() const;
    void setId(const QString &id);
    QString forumId() const;
    void setForumId(const QString &id);
    QString user() const;
    void setUser(const QString &user);
    QDateTime date() const;
    void setDate(const QDateTime &date);
    QString subject() const;
    void setSubject(const QString &subject);
    QString content() const;
    void setContent(const QString &content);
    /// The number of posts the server reports.
    int comments() const;
    void setComments(int comments);
    /// True when the id is not empty.
    bool isValid() const;

private:
    QSharedDataPointer<TopicPrivate> d;
};

/// Reads "topic" items.
class CALVIX_EXPORT Topic::Parser : public Calvix::Parser<Topic>
{
public:
    QStringList xmlElement() const override;
    Topic parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Topic)

#endif
