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
const ChildRule<Forum> forumChildren[] = {
    {u"id", text<&Forum::setId>},
    {u"name", text<&Forum::setName>},
    {u"description", text<&Forum::setDescription>},
    {u"date", text<&Forum::setDate, &Utils::parseIsoDateTime>},
    {u"icon", text<&Forum::setIcon, &Text::toUrl>},
    {u"childcount", text<&Forum::setChildCount, &Text::toInt>},
    // Unlike comment replies, a later "children" element replaces the sub-forums of an earlier one.
    {u"children", nested<&Forum::children, &Forum::setChildren, Nested::Replace>},
    {u"topics", text<&Forum::setTopics, &Text::toInt>},
};
const ItemFormat<Forum> forumFormat{{u"forum"}, forumChildren, count(forumChildren)};
} // namespace

QStringList Forum::Parser::xmlElement() const
{
    return elementNames(forumFormat);
}

Forum Forum::Parser::parseXml(QXmlStreamReader &xml)
{
    return readItem(xml, forumFormat, this);
}

} // namespace Calvix
