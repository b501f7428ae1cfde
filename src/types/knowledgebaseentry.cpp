/*
 * Stores a knowledge base entry and reads it from either of two element names. The rule table
 * sends known tags to typed fields and converts numbers, the change time and the page address;
 * other children are kept in a string map, reached through extendedAttribute(). The entry refers
 * to its content only by number, so looking that content up is left to the caller.
 */
#include "knowledgebaseentry.h"
#include "itemreader_p.h"
#include "valuetype_p.h"

#include <utility>

namespace Calvix
{
class KnowledgeBaseEntryPrivate : public QSharedData
{
public:
    QString id;
    // 0 when the reply names no content; the type cannot tell that from a real 0.
    int contentId = 0;
    QString user;
    QString status;
    QDateTime changed;
    QString name;
    QString description;
    QString answer;
    int comments = 0;
    QUrl detailPage;
    // Parsing puts only children without a rule here: "answer" is found through answer(), not in
    // this map.
    QMap<QString, QString> extendedAttributes;
};

CALVIX_VALUE_TYPE_MEMBERS(KnowledgeBaseEntry)
CALVIX_SCALAR_PROPERTY(KnowledgeBaseEntry, int, contentId, setContentId)
CALVIX_PROPERTY(KnowledgeBaseEntry, QString, user, setUser)
CALVIX_PROPERTY(KnowledgeBaseEntry, QString, status, setStatus)
CALVIX_PROPERTY(KnowledgeBaseEntry, QDateTime, changed, setChanged)
CALVIX_PROPERTY(KnowledgeBaseEntry, QString, name, setName)
CALVIX_PROPERTY(KnowledgeBaseEntry, QString, description, setDescription)
CALVIX_PROPERTY(KnowledgeBaseEntry, QString, answer, setAnswer)
CALVIX_SCALAR_PROPERTY(KnowledgeBaseEntry, int, comments, setComments)
CALVIX_PROPERTY(KnowledgeBaseEntry, QUrl, detailPage, setDetailPage)

QString KnowledgeBaseEntry::id() const
{
    return d->id;
}

void KnowledgeBaseEntry::setId(QString id)
{
    d->id = std::move(id);
}

QString KnowledgeBaseEntry::extendedAttribute(const QString &key) const
{
    // A null string stands for a missing key.
    return d->extendedAttributes.value(key);
}

QMap<QString, QString> KnowledgeBaseEntry::extendedAttributes() const
{
    return d->extendedAttributes;
}

void KnowledgeBaseEntry::addExtendedAttribute(const QString &key, const QString &value)
{
    // Overwrites an earlier value under the same key.
    d->extendedAttributes.insert(key, value);
}

bool KnowledgeBaseEntry::isValid() const
{
    return !d->id.isEmpty();
}

namespace
{
using namespace Reading;
// Both "contentId" and "contentid" end up in one field. A tag without a row is treated as unknown
// and goes to the map, leaving its typed field at the default.
const ChildRule<KnowledgeBaseEntryPrivate> entryChildren[] = {
    {u"id", text<&KnowledgeBaseEntryPrivate::id>},
    {u"status", text<&KnowledgeBaseEntryPrivate::status>},
    {u"contentId", text<&KnowledgeBaseEntryPrivate::contentId, &Text::toInt>},
    {u"user", text<&KnowledgeBaseEntryPrivate::user>},
    {u"changed", text<&KnowledgeBaseEntryPrivate::changed, Dates::isoTime>},
    {u"description", text<&KnowledgeBaseEntryPrivate::description>},
    {u"answer", text<&KnowledgeBaseEntryPrivate::answer>},
    {u"comments", text<&KnowledgeBaseEntryPrivate::comments, &Text::toInt>},
    {u"detailpage", text<&KnowledgeBaseEntryPrivate::detailPage, &Text::toUrl>},
    {u"contentid", text<&KnowledgeBaseEntryPrivate::contentId, &Text::toInt>},
    {u"name", text<&KnowledgeBaseEntryPrivate::name>},
};
// Servers deliver entries as "content"; the protocol's own examples call them "knowledgebase".
const auto entryFormat = ItemFormat<KnowledgeBaseEntryPrivate>({u"content", u"knowledgebase"}, entryChildren)
                             .readingUnknownChildrenWith(attribute<&KnowledgeBaseEntryPrivate::extendedAttributes>);
} // namespace

CALVIX_TABLE_PARSER(KnowledgeBaseEntry, entryFormat)

} // namespace Calvix
