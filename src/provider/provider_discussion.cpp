/*
 * Makes the jobs for forums, the knowledge base, events and comments. The methods do not test the
 * provider themselves: they go through d->call(), which returns null on an invalid one and
 * otherwise builds the request and the job. List calls gather their query items in sending order,
 * with any sort mode before the paging, and pass them to withQuery(); posting calls send a form
 * map. Comment calls can also return null earlier, for a type without a text or a vote out of
 * range.
 */
#include "comment.h"
#include "content.h"
#include "event.h"
#include "forum.h"
#include "itemjob.h"
#include "itempostjob.h"
#include "knowledgebaseentry.h"
#include "listjob.h"
#include "postjob.h"
#include "provider_p.h"
#include "topic.h"

namespace Calvix
{
namespace
{
using QueryItems = QList<QPair<QString, QString>>;

// Forum topics and events know no rating or download order.
QString dateOrNameSortModeText(Provider::SortMode mode)
{
    // Rating and downloads end in a null text, and addSortMode() then sends no "sortmode". Naming
    // them instead of using a default lets the compiler warn about a mode that is added later.
    switch (mode) {
    case Provider::ByNewest: return QStringLiteral("new");
    case Provider::ByName: return QStringLiteral("alpha");
    case Provider::ByRating:
    case Provider::ByDownloads: break;
    }
    return QString();
}

// The knowledge base has no download order and falls back to the newest first.
QString knowledgeBaseSortModeText(Provider::SortMode mode)
{
    switch (mode) {
    case Provider::ByNewest: return QStringLiteral("new");
    case Provider::ByName: return QStringLiteral("alpha");
    case Provider::ByRating: return QStringLiteral("high");
    case Provider::ByDownloads: return QStringLiteral("new");
    }
    // Reached only by a value outside the four modes; the key is then left out.
    return QString();
}

void addSortMode(QueryItems &items, const QString &text)
{
    if (!text.isEmpty()) {
        items.append({QStringLiteral("sortmode"), text});
    }
}

// Called after the other items are in, as withQuery() keeps the list order. The numbers are not
// checked: page -1 goes out as "-1".
void addPaging(QueryItems &items, int page, int pageSize)
{
    items.append({QStringLiteral("page"), QString::number(page)});
    items.append({QStringLiteral("pagesize"), QString::number(pageSize)});
}
} // namespace

ListJob<Forum> *Provider::requestForums(unsigned int page, unsigned int pageSize)
{
    // Both numbers are unsigned here, while addPaging() takes int and would turn 3000000000 into a
    // negative number.
    return d->call<ListJob<Forum>>(withQuery(createUrl(QStringLiteral("forum/list")),
        {{QStringLiteral("page"), QString::number(page)}, {QStringLiteral("pagesize"), QString::number(pageSize)}}));
}

ListJob<Topic> *Provider::requestTopics(const QString &forum, const QString &search, const QString &description,
                                        SortMode mode, int page, int pageSize)
{
    // These three go out even when empty, unlike the search and country of requestEvent().
    QueryItems items{
        {QStringLiteral("forum"), forum},
        {QStringLiteral("search"), search},
        {QStringLiteral("description"), description},
    };
    addSortMode(items, dateOrNameSortModeText(mode));
    addPaging(items, page, pageSize);
    return d->call<ListJob<Topic>>(withQuery(createUrl(QStringLiteral("forum/topics/list")), items));
}

PostJob *Provider::postTopic(const QString &forumId, const QString &subject, const QString &content)
{
    const QMap<QString, QString> parameters{
        {QStringLiteral("subject"), subject},
        {QStringLiteral("content"), content},
        {QStringLiteral("forum"), forumId},
    };
    return d->call<PostJob>(QStringLiteral("forum/topic/add"), parameters);
}

ItemJob<KnowledgeBaseEntry> *Provider::requestKnowledgeBaseEntry(const QString &id)
{
    return d->call<ItemJob<KnowledgeBaseEntry>>(QStringLiteral("knowledgebase/data/") + id);
}

ListJob<KnowledgeBaseEntry> *Provider::searchKnowledgeBase(const Content &content, const QString &search,
                                                           SortMode mode, int page, int pageSize)
{
    QueryItems items;
    if (content.isValid()) {
        items.append({QStringLiteral("content"), content.id()});
    }
    items.append({QStringLiteral("search"), search});
    addSortMode(items, knowledgeBaseSortModeText(mode));
    addPaging(items, page, pageSize);
    // Valid content "12", search "qt", ByDownloads, page 0 and size 10 give
    // "content=12&search=qt&sortmode=new&page=0&pagesize=10"; invalid content drops the first
    // item.
    const QUrl url = withQuery(createUrl(QStringLiteral("knowledgebase/data")), items);
    return d->call<ListJob<KnowledgeBaseEntry>>(url);
}

ItemJob<Event> *Provider::requestEvent(const QString &id)
{
    return d->call<ItemJob<Event>>(QStringLiteral("event/data/") + id);
}

ListJob<Event> *Provider::requestEvent(const QString &country, const QString &search, const QDate &startAt,
                                       SortMode mode, int page, int pageSize)
{
    // An empty search or country leaves its key out, and sorting by rating or downloads leaves out
    // "sortmode", so "startat", "page" and "pagesize" are the only items sure to be there.
    QueryItems items;
    if (!search.isEmpty()) {
        items.append({QStringLiteral("search"), search});
    }
    addSortMode(items, dateOrNameSortModeText(mode));
    if (!country.isEmpty()) {
        items.append({QStringLiteral("country"), country});
    }
    // Sent also for a null date, then with an empty value.
    items.append({QStringLiteral("startat"), startAt.toString(Qt::ISODate)});
    addPaging(items, page, pageSize);
    const QUrl url = withQuery(createUrl(QStringLiteral("event/data")), items);
    return d->call<ListJob<Event>>(url);
}

ListJob<Comment> *Provider::requestComments(Comment::Type commentType, const QString &id, const QString &id2,
                                            int page, int pageSize)
{
    const QString type = Comment::commentTypeToString(commentType);
    // Without a type text the path would have an empty segment, so the call stops here even on a
    // valid provider.
    if (type.isEmpty()) {
        return nullptr;
    }
    // Both separators stay, also when the second id is empty.
    const QString path = QStringLiteral("comments/data/") + type + QLatin1Char('/') + id + QLatin1Char('/') + id2;
    QueryItems items;
    addPaging(items, page, pageSize);
    return d->call<ListJob<Comment>>(withQuery(createUrl(path), items));
}

ItemPostJob<Comment> *Provider::addNewComment(Comment::Type commentType, const QString &id, const QString &id2,
                                              const QString &parentId, const QString &subject,
                                              const QString &message)
{
    const QString type = Comment::commentTypeToString(commentType);
    if (type.isEmpty()) {
        return nullptr;
    }
    // The type travels in the form here, not in the path as in requestComments(). An empty second
    // id, parent or subject is sent as it is.
    const QMap<QString, QString> parameters{
        {QStringLiteral("type"), type},
        {QStringLiteral("content"), id},
        {QStringLiteral("content2"), id2},
        {QStringLiteral("parent"), parentId},
        {QStringLiteral("subject"), subject},
        {QStringLiteral("message"), message},
    };
    return d->call<ItemPostJob<Comment>>(QStringLiteral("comments/add"), parameters);
}

PostJob *Provider::voteForComment(const QString &id, unsigned int rating)
{
    // Unlike content votes, an out-of-range comment vote is refused rather than clamped.
    if (rating > 100) {
        // 100 still passes and 101 gives null, the same result as an invalid provider, so the
        // caller cannot tell the two apart by the pointer.
        return nullptr;
    }
    const QMap<QString, QString> parameters{{QStringLiteral("vote"), QString::number(rating)}};
    return d->call<PostJob>(QStringLiteral("comments/vote/") + id, parameters);
}

} // namespace Calvix
