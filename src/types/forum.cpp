/*
 * Stores a forum with its sub-forums and reads both from a "forum" element. The "children" rule
 * nests items of the same kind, so forums form a tree, while the other rules copy or convert
 * single values.
 */
#include "forum.h"
#include "itemreader_p.h"
#include "valuetype_p.h"

#include <utility>

namespace Calvix
{
class ForumPrivate : public QSharedData
{
public:
    QString id;
    QString name;
    QString description;
    QDateTime date;
    QUrl icon;
    // Read from "childcount" and independent of the length of children: a reply may give 3 here
    // and nest no forums at all.
    int childCount = 0;
    int topics = 0;
    QList<Forum> children;
};

CALVIX_VALUE_TYPE_MEMBERS(Forum)
CALVIX_PROPERTY(Forum, QString, id, setId)
CALVIX_PROPERTY(Forum, QString, name, setName)
CALVIX_PROPERTY(Forum, QString, description, setDescription)
CALVIX_PROPERTY(Forum, QDateTime, date, setDate)
CALVIX_PROPERTY(Forum, QUrl, icon, setIcon)
CALVIX_SCALAR_PROPERTY(Forum, int, childCount, setChildCount)
CALVIX_SCALAR_PROPERTY(Forum, int, topics, setTopics)

QList<Forum> Forum::children() const
{
    return d->children;
}

// Takes the list by value and moves it in, so a caller passing a temporary pays for no copy.
// childCount is not updated.
void Forum::setChildren(QList<Forum> children)
{
    d->children = std::move(children);
}

bool Forum::isValid() const
{
    return !d->id.isEmpty();
}

namespace
{
using namespace Reading;
const ChildRule<ForumPrivate> forumChildren[] = {
    {u"id", text<&ForumPrivate::id>},
    {u"name", text<&ForumPrivate::name>},
    {u"description", text<&ForumPrivate::description>},
    {u"date", text<&ForumPrivate::date, Dates::discussionTime>},
    {u"icon", text<&ForumPrivate::icon, &Text::toUrl>},
    {u"childcount", text<&ForumPrivate::childCount, &Text::toInt>},
    // Unlike comment replies, a later "children" element replaces the sub-forums of an earlier one.
    {u"children", nested<&ForumPrivate::children, Repeated::Replace>},
    {u"topics", text<&ForumPrivate::topics, &Text::toInt>},
};
const ItemFormat<ForumPrivate> forumFormat({u"forum"}, forumChildren);
} // namespace

CALVIX_TABLE_PARSER(Forum, forumFormat)

} // namespace Calvix
