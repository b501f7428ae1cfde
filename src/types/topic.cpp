/*
 * Holds a forum topic as a shared record with plain accessors and fills it from the children of a
 * "topic" element through the topicChildren table.
 */
#include "topic.h"
#include "itemreader_p.h"
#include "valuetype_p.h"

namespace Calvix
{
class TopicPrivate : public QSharedData
{
public:
    QString id;
    QString forumId;
    QString user;
    QDateTime date;
    QString subject;
    QString content;
    // Stays 0 when there is no "comments" element.
    int comments = 0;
};

CALVIX_VALUE_TYPE_MEMBERS(Topic)
CALVIX_PROPERTY(Topic, QString, id, setId)
CALVIX_PROPERTY(Topic, QString, forumId, setForumId)
CALVIX_PROPERTY(Topic, QString, user, setUser)
CALVIX_PROPERTY(Topic, QDateTime, date, setDate)
CALVIX_PROPERTY(Topic, QString, subject, setSubject)
CALVIX_PROPERTY(Topic, QString, content, setContent)
CALVIX_SCALAR_PROPERTY(Topic, int, comments, setComments)

bool Topic::isValid() const
{
    return !d->id.isEmpty();
}

namespace
{
using namespace Reading;
// The date goes through Dates::discussionTime, not the Dates::isoTime used for messages, and
// "forumId" is spelled with a capital letter, unlike the all-lowercase names of the other types.
const ChildRule<TopicPrivate> topicChildren[] = {
    {u"id", text<&TopicPrivate::id>},
    {u"forumId", text<&TopicPrivate::forumId>},
    {u"user", text<&TopicPrivate::user>},
    {u"date", text<&TopicPrivate::date, Dates::discussionTime>},
    {u"subject", text<&TopicPrivate::subject>},
    {u"content", text<&TopicPrivate::content>},
    {u"comments", text<&TopicPrivate::comments, &Text::toInt>},
};
const ItemFormat<TopicPrivate> topicFormat({u"topic"}, topicChildren);
} // namespace

CALVIX_TABLE_PARSER(Topic, topicFormat)

} // namespace Calvix
