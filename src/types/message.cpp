/*
 * Holds a message as a shared record and fills it from XML. The property macros use one name for
 * both the getter and the record's field, so the two must be renamed together. messageChildren
 * pairs element names with fields, and messageFormat hands that table to the parser macro at the
 * end.
 */
#include "message.h"
#include "itemreader_p.h"
#include "valuetype_p.h"

namespace Calvix
{
class MessagePrivate : public QSharedData
{
public:
    QString id;
    QString from;
    QString to;
    QDateTime sent;
    Message::Status status = Message::Unread;
    QString subject;
    QString body;
};

CALVIX_VALUE_TYPE_MEMBERS(Message)
CALVIX_PROPERTY(Message, QString, id, setId)
CALVIX_PROPERTY(Message, QString, from, setFrom)
CALVIX_PROPERTY(Message, QString, to, setTo)
CALVIX_PROPERTY(Message, QDateTime, sent, setSent)
CALVIX_SCALAR_PROPERTY(Message, Message::Status, status, setStatus)
CALVIX_PROPERTY(Message, QString, subject, setSubject)
CALVIX_PROPERTY(Message, QString, body, setBody)

bool Message::isValid() const
{
    // A default-constructed message has no id and is therefore not valid.
    return !d->id.isEmpty();
}

namespace
{
using namespace Reading;

// Any number is kept, also one the enumeration does not name.
Message::Status toStatus(const QString &text)
{
    return static_cast<Message::Status>(Text::toInt(text));
}

const ChildRule<MessagePrivate> messageChildren[] = {
    {u"id", text<&MessagePrivate::id>},
    {u"messagefrom", text<&MessagePrivate::from>},
    {u"messageto", text<&MessagePrivate::to>},
    {u"senddate", text<&MessagePrivate::sent, Dates::isoTime>},
    {u"status", text<&MessagePrivate::status, &toStatus>},
    {u"subject", text<&MessagePrivate::subject>},
    {u"body", text<&MessagePrivate::body>},
};
// Built from messageChildren, so it must stay below that table.
const ItemFormat<MessagePrivate> messageFormat({u"message"}, messageChildren);
} // namespace

CALVIX_TABLE_PARSER(Message, messageFormat)

} // namespace Calvix
