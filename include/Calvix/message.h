#ifndef CALVIX_MESSAGE_H
#define CALVIX_MESSAGE_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>

#include <QDateTime>
#include <QSharedDataPointer>
#include <QString>

namespace Calvix
{
class MessagePrivate;

/// A private message.
class CALVIX_EXPORT Message
{
public:
    class Parser;

    /// The protocol's message status numbers; other numbers pass through unchanged, so the
    /// underlying type is fixed to hold any of them.
    enum Status : int {
        Unread = 0,
        Read = 1,
        Answered = 2,
    };

    Message();
    Message(const Message &other);
    Message(Message &&other) noexcept;
    Message &operator=(const Message &other);
    Message &operator=(Message &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~Message();
    void swap(Message &other) noexcept { d.swap(other.d); }

    QString id() const;
    void setId(const QString &id);
    QString from() const;
    void setFrom(const QString &from);
    QString to() const;
    void setTo(const QString &to);
    QDateTime sent() const;
    void setSent(const QDateTime &date);
    /// The number the server sent, also when it is none of the named ones.
    Status status() const;
    void setStatus(Status status);
    QString subject() const;
    void setSubject(const QString &subject);
    QString body() const;
    void setBody(const QString &body);
    /// True when the id is not empty.
    bool isValid() const;

private:
    QSharedDataPointer<MessagePrivate> d;
};

/// Reads "message" items.
class CALVIX_EXPORT Message::Parser : public Calvix::Parser<Message>
{
public:
    QStringList xmlElement() const override;
    Message parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Message)

#endif
