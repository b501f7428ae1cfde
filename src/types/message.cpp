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

const ChildRule<Message> messageChildren[] = {
    {u"id", text<&Message::setId>},
    {u"messagefrom", text<&Message::setFrom>},
    {u"messageto", text<&Message::setTo>},
    {u"senddate", text<&Message::setSent, &Text::isoDateTime>},
    {u"status", text<&Message::setStatus, &toStatus>},
    {u"subject", text<&Message::setSubject>},
    {u"body", text<&Message::setBody>},
};
const ItemFormat<Message> messageFormat{{u"message"}, messageChildren, count(messageChildren)};
} // namespace

CALVIX_TABLE_PARSER(Message, messageFormat)

} // namespace Calvix
