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

/**
 * A private message.
 *
 * Thread safety: reentrant; a value, implicitly shared with an atomic count; copies may go to
 * other threads, one object must not be written from two threads at once.
 */
class CALVIX_EXPORT Message
{
public:
    class Parser;

    /// The protocol's message status numbers; other numbers pass through unchanged, so the
    /// underlying type is fixed to hold any of them.
    enum Status : int {
        Unread = 0, ///< not read yet
        Read = 1, ///< read
        Answered = 2, ///< read and answered
    };

    /// An empty Message with every field at its default.
    Message();
    /// Shares the record of other; the first change to either copy detaches it.
    Message(const Message &other);
    /// Takes over the record of other, which may then only be assigned to or destroyed.
    Message(Message &&other) noexcept;
    /// Shares the record of other.
    Message &operator=(const Message &other);
    /// Swaps records with other.
    Message &operator=(Message &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Drops this copy's share of the record.
    ~Message();
    /// Swaps the records of this object and other; never fails.
    void swap(Message &other) noexcept { d.swap(other.d); }

    /// The id, read from the "id" element.
    QString id() const;
    /// Sets id().
    void setId(const QString &id);
    /// The login of the sender, read from the "messagefrom" element.
    QString from() const;
    /// Sets from().
    void setFrom(const QString &from);
    /// The login of the recipient, read from the "messageto" element; postMessage() sends to it.
    QString to() const;
    /// Sets to().
    void setTo(const QString &to);
    /// When the message was sent, read from the "senddate" element.
    QDateTime sent() const;
    /// Sets sent().
    void setSent(const QDateTime &date);
    /// The number the server sent, also when it is none of the named ones.
    Status status() const;
    /// Sets status().
    void setStatus(Status status);
    /// The subject, read from the "subject" element.
    QString subject() const;
    /// Sets subject().
    void setSubject(const QString &subject);
    /// The body, read from the "body" element.
    QString body() const;
    /// Sets body().
    void setBody(const QString &body);
    /// True when the id is not empty.
    bool isValid() const;

private:
    QSharedDataPointer<MessagePrivate> d;
};

/**
 * Reads "message" items.
 *
 * Thread safety: reentrant; one reader per reply, used in one thread; readers in different
 * threads are independent.
 */
class CALVIX_EXPORT Message::Parser : public Calvix::Parser<Message>
{
public:
    QStringList xmlElement() const override;
    Message parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Message)

#endif
