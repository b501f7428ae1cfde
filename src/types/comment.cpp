/*
 * Stores a comment with its replies and reads both from a "comment" element. Replies are comments
 * too, so the "children" rule nests the same kind of item and a thread becomes a tree. A rule
 * table drives the reading, converting counts, score and date on the way, and a separate helper
 * turns the kind of thing commented on into a numeric string.
 */
#include "comment.h"
#include "itemreader_p.h"
#include "valuetype_p.h"

#include <utility>

namespace Calvix
{
class CommentPrivate : public QSharedData
{
public:
    QString id;
    QString subject;
    QString text;
    int childCount = 0;
    QString user;
    QDateTime date;
    int score = 0;
    // Filled from the nested elements, while childCount comes from its own "childcount" element;
    // nothing here keeps the two equal.
    QList<Comment> children;
};

CALVIX_VALUE_TYPE_MEMBERS(Comment)
CALVIX_PROPERTY(Comment, QString, id, setId)
CALVIX_PROPERTY(Comment, QString, subject, setSubject)
CALVIX_PROPERTY(Comment, QString, text, setText)
CALVIX_SCALAR_PROPERTY(Comment, int, childCount, setChildCount)
CALVIX_PROPERTY(Comment, QString, user, setUser)
CALVIX_PROPERTY(Comment, QDateTime, date, setDate)
CALVIX_SCALAR_PROPERTY(Comment, int, score, setScore)

QList<Comment> Comment::children() const
{
    return d->children;
}

void Comment::setChildren(QList<Comment> children)
{
    d->children = std::move(children);
}

bool Comment::isValid() const
{
    return !d->id.isEmpty();
}

QString Comment::commentTypeToString(Type type)
{
    switch (type) {
    case OnContent: return QStringLiteral("1");
    case OnForum: return QStringLiteral("4");
    case OnKnowledgeBase: return QStringLiteral("7");
    case OnEvent: return QStringLiteral("8");
    }
    // Reached only by a value outside the four cases; the caller then gets a null string.
    return QString();
}

namespace
{
using namespace Reading;
const ChildRule<CommentPrivate> commentChildren[] = {
    {u"id", text<&CommentPrivate::id>},
    {u"subject", text<&CommentPrivate::subject>},
    {u"text", text<&CommentPrivate::text>},
    {u"childcount", text<&CommentPrivate::childCount, &Text::toInt>},
    {u"user", text<&CommentPrivate::user>},
    {u"date", text<&CommentPrivate::date, Dates::discussionTime>},
    {u"score", text<&CommentPrivate::score, &Text::toInt>},
    // Replies of several "children" elements are kept together.
    {u"children", nested<&CommentPrivate::children, Repeated::Append>},
};
const ItemFormat<CommentPrivate> commentFormat({u"comment"}, commentChildren);
} // namespace

CALVIX_TABLE_PARSER(Comment, commentFormat)

} // namespace Calvix
