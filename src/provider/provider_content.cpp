/*
 * Turns the content calls of a provider into jobs: category, license and distribution lists,
 * searches, edits, uploads, votes and downloads. A method builds a path and its parameters, then
 * hands them to the shared record `d`, whose call() and multipartCall() make the request and the
 * job. Downloads take another path: downloadOrder() prepares a DownloadOrder, downloadFile() fills
 * in where the data goes, and a DownloadJob is made from it. An invalid provider gives a null
 * pointer instead of a job, so callers must check before connecting. The only state kept here is
 * the per-thread table of running category jobs.
 */
#include "category.h"
#include "content.h"
#include "distribution.h"
#include "downloaditem.h"
#include "downloadjob_p.h"
#include "homepagetype.h"
#include "itemjob.h"
#include "itempostjob.h"
#include "license.h"
#include "listjob.h"
#include "postfiledata_p.h"
#include "postjob.h"
#include "provider_p.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

namespace Calvix
{
namespace
{
// Category requests of one server share one job per thread while it runs.
thread_local QHash<QUrl, QPointer<ListJob<Category>>> categoriesInFlight;

// A mode outside the four cases gives a null string, which searchContents() takes as the sign to
// send no "sortmode" at all.
QString sortModeText(Provider::SortMode mode)
{
    switch (mode) {
    case Provider::ByNewest: return QStringLiteral("new");
    case Provider::ByName: return QStringLiteral("alpha");
    case Provider::ByRating: return QStringLiteral("high");
    case Provider::ByDownloads: return QStringLiteral("down");
    }
    return QString();
}

// The id callable turns an item into text, so string and numeric ids share this code. Ids 1, 2 and
// 3 with 'x' give "1x2x3"; an empty list gives an empty text.
template<typename T, typename Id>
QString joinIds(const QList<T> &items, Id id, QChar separator)
{
    QStringList ids;
    ids.reserve(items.size());
    for (const T &item : items) {
        ids.append(id(item));
    }
    return ids.join(separator);
}

} // namespace

ListJob<Category> *Provider::requestCategories()
{
    // Checked before the lookup, so an invalid provider neither finds nor registers a job.
    if (!isValid()) {
        return nullptr;
    }
    const QUrl url = createUrl(QStringLiteral("content/categories"));
    // An aborted job is still alive until its deferred deletion but will never finish.
    if (ListJob<Category> *running = categoriesInFlight.value(url); running && !running->isAborted()) {
        // Callers that share the job get the same pointer, so aborting it ends the request for all
        // of them.
        return running;
    }
    auto *job = d->call<ListJob<Category>>(url);
    // The direct connection clears the entry in the thread that emits the signal, whose own table
    // it is, and before slots connected later run. A caller that asks again from its finished slot
    // therefore gets a new job rather than one whose signal has already gone out.
    QObject::connect(job, &BaseJob::finished, job, [url] { categoriesInFlight.remove(url); }, Qt::DirectConnection);
    // Replaces the entry of an aborted job, if one is left. The table holds a QPointer, so a job
    // deleted without finishing reads as null at the next lookup.
    categoriesInFlight.insert(url, job);
    return job;
}

ListJob<License> *Provider::requestLicenses()
{
    return d->call<ListJob<License>>(QStringLiteral("content/licenses"));
}

ListJob<Distribution> *Provider::requestDistributions()
{
    return d->call<ListJob<Distribution>>(QStringLiteral("content/distributions"));
}

ListJob<HomePageType> *Provider::requestHomePageTypes()
{
    return d->call<ListJob<HomePageType>>(QStringLiteral("content/homepages"));
}

ListJob<Content> *Provider::searchContents(const QList<Category> &categories, const QString &search, SortMode mode,
                                           unsigned int page, unsigned int pageSize)
{
    // The empty person leaves "user" out of the query, so the search is not limited to one person.
    return searchContents(categories, QString(), {}, {}, search, mode, page, pageSize);
}

ListJob<Content> *Provider::searchContentsByPerson(const QList<Category> &categories, const QString &person,
                                                   const QString &search, SortMode mode, unsigned int page,
                                                   unsigned int pageSize)
{
    return searchContents(categories, person, {}, {}, search, mode, page, pageSize);
}

// The other two searches end up here. A list of pairs, not a map, holds the parameters because
// withQuery() writes them in the order they were added.
ListJob<Content> *Provider::searchContents(const QList<Category> &categories, const QString &person,
                                           const QList<Distribution> &distributions, const QList<License> &licenses,
                                           const QString &search, SortMode mode, unsigned int page,
                                           unsigned int pageSize)
{
    // These three keys are sent even when their lists are empty. Categories are joined by 'x', the
    // other two by commas.
    QList<QPair<QString, QString>> items{
        {QStringLiteral("categories"), joinIds(categories, [](const Category &c) { return c.id(); }, QLatin1Char('x'))},
        {QStringLiteral("distribution"),
         joinIds(distributions, [](const Distribution &c) { return QString::number(c.id()); }, QLatin1Char(','))},
        {QStringLiteral("license"),
         joinIds(licenses, [](const License &c) { return QString::number(c.id()); }, QLatin1Char(','))},
    };
    // Unlike "search", which goes out even when empty, "user" is added only when there is a person
    // to name.
    if (!person.isEmpty()) {
        items.append({QStringLiteral("user"), person});
    }
    items.append({QStringLiteral("search"), search});
    if (const QString sortMode = sortModeText(mode); !sortMode.isNull()) {
        items.append({QStringLiteral("sortmode"), sortMode});
    }
    items.append({QStringLiteral("page"), QString::number(page)});
    items.append({QStringLiteral("pagesize"), QString::number(pageSize)});
    // One distribution with id 4 leaves "4", which withQuery() can write out directly. Ids 4 and 5
    // give "4,5", and the comma sends the whole query through QUrlQuery instead.
    const QUrl url = withQuery(createUrl(QStringLiteral("content/data")), items);
    return d->call<ListJob<Content>>(url);
}

ItemJob<Content> *Provider::requestContent(const QString &contentId)
{
    return d->call<ItemJob<Content>>(QStringLiteral("content/data/") + contentId);
}

namespace
{
QMap<QString, QString> contentForm(const Category &category, const Content &content)
{
    // Starts from a copy of the content's attributes. The inserts come afterwards so that the
    // category id and the content's name replace attributes with the keys "type" or "name".
    QMap<QString, QString> parameters = content.attributes();
    parameters.insert(QStringLiteral("type"), category.id());
    parameters.insert(QStringLiteral("name"), content.name());
    return parameters;
}
} // namespace

ItemPostJob<Content> *Provider::addNewContent(const Category &category, const Content &newContent)
{
    // Only adding insists on a valid category; editContent() sends the id of whatever category it
    // is given.
    if (!category.isValid()) {
        return nullptr;
    }
    return d->call<ItemPostJob<Content>>(QStringLiteral("content/add"), contentForm(category, newContent));
}

ItemPostJob<Content> *Provider::editContent(const Category &updatedCategory, const QString &contentId,
                                            const Content &updatedContent)
{
    // The content id travels in the path alone; the form is built exactly as for a new content.
    return d->call<ItemPostJob<Content>>(
        QStringLiteral("content/edit/") + contentId, contentForm(updatedCategory, updatedContent));
}

PostJob *Provider::deleteContent(const QString &contentId)
{
    // The lambda may capture by reference because multipartCall() runs it before returning, and
    // not at all for an invalid provider.
    return d->multipartCall(QStringLiteral("content/delete/") + contentId,
                            [&](PostFileData &body) { body.addArgument(QStringLiteral("contentid"), contentId); });
}

PostJob *Provider::setDownloadFile(const QString &contentId, const QString &fileName, const QByteArray &payload)
{
    // The id goes both into the path and into the body, followed by the payload as a file part
    // named "localfile".
    return d->multipartCall(QStringLiteral("content/uploaddownload/") + contentId, [&](PostFileData &body) {
        body.addArgument(QStringLiteral("contentid"), contentId);
        body.addFile(fileName, payload, QStringLiteral("application/octet-stream"), QStringLiteral("localfile"));
    });
}

PostJob *Provider::deleteDownloadFile(const QString &contentId)
{
    return d->multipartCall(QStringLiteral("content/deletedownload/") + contentId,
                            [&](PostFileData &body) { body.addArgument(QStringLiteral("contentid"), contentId); });
}

PostJob *Provider::setPreviewImage(const QString &contentId, const QString &previewId, const QString &fileName,
                                   const QByteArray &image)
{
    // A preview is addressed by two ids, content first: "7" and "2" give
    // "content/uploadpreview/7/2".
    const QString path = QStringLiteral("content/uploadpreview/") + contentId + QLatin1Char('/') + previewId;
    return d->multipartCall(path, [&](PostFileData &body) {
        body.addArgument(QStringLiteral("contentid"), contentId);
        body.addArgument(QStringLiteral("previewid"), previewId);
        body.addFile(fileName, image, QStringLiteral("application/octet-stream"), QStringLiteral("localfile"));
    });
}

PostJob *Provider::deletePreviewImage(const QString &contentId, const QString &previewId)
{
    const QString path = QStringLiteral("content/deletepreview/") + contentId + QLatin1Char('/') + previewId;
    return d->multipartCall(path, [&](PostFileData &body) {
        body.addArgument(QStringLiteral("contentid"), contentId);
        body.addArgument(QStringLiteral("previewid"), previewId);
    });
}

PostJob *Provider::voteForContent(const QString &contentId, unsigned int rating)
{
    // Tested ahead of the rating, so an invalid provider returns null without a warning about the
    // range.
    if (!isValid()) {
        return nullptr;
    }
    // The rating is unsigned, so only the upper bound needs a check: 150 is sent as "100", while 0
    // passes unchanged.
    if (rating > 100) {
        qWarning() << "Rating cannot be superior to 100, fallback to 100.";
        rating = 100;
    }
    const QMap<QString, QString> parameters{{QStringLiteral("vote"), QString::number(rating)}};
    return d->call<PostJob>(QStringLiteral("content/vote/") + contentId, parameters);
}

ItemJob<DownloadItem> *Provider::downloadLink(const QString &contentId, const QString &itemId)
{
    // The job's result is a DownloadItem describing the link; the file itself is fetched by the
    // downloadFile() overloads.
    return d->call<ItemJob<DownloadItem>>(QStringLiteral("content/download/") + contentId + QLatin1Char('/') + itemId);
}

// Callers set the target, device or link afterwards. The resolve and describe callbacks are stored
// for later use, so they capture their values by copy and hold a reference that keeps the
// provider's record alive.
DownloadOrder ProviderPrivate::downloadOrder(const QString &contentId, int number) const
{
    DownloadOrder order;
    order.internals = internals;
    // The file host gets the user agent and the transfer timeout, not the provider's login.
    QNetworkRequest file;
    file.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    order.fileRequest = withPolicy(file);
    // The test is for null, not empty: a null id means the caller already has a link, so no
    // callbacks are set. An empty id still gets them.
    if (contentId.isNull()) {
        return order;
    }
    // The record is shared explicitly: a later login of the provider applies to the second try.
    const QExplicitlySharedDataPointer<ProviderPrivate> self(const_cast<ProviderPrivate *>(this));
    const QUrl linkUrl = url(QStringLiteral("content/download/") + contentId + u'/' + QString::number(number));
    // A stored link may have expired: the link always comes from the server, never the cache.
    order.resolve = [self, linkUrl] {
        // Built anew at each call, so the login is read then and not when the order was made.
        QNetworkRequest request = self->request(linkUrl);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        // Made directly instead of through call(), which would build its own request and lose the
        // cache attributes set above. That also skips call()'s validity test, so downloadFile()
        // tests the provider beforehand.
        return new ItemJob<DownloadItem>(self->internals, request);
    };
    // Asks for the same path as requestContent(), and goes through call() since it needs no
    // special cache attributes.
    order.describe = [self, contentId] { return self->call<ItemJob<Content>>(QStringLiteral("content/data/") + contentId); };
    order.contentId = contentId;
    order.number = number;
    return order;
}

DownloadJob *Provider::downloadFile(const QString &contentId, int number, const QString &target,
                                    DownloadJob::Options options)
{
    if (!isValid()) {
        return nullptr;
    }
    // A null id becomes an empty one, because downloadOrder() would otherwise take it for a direct
    // link and leave out the resolve step. With number 1 the path is then "content/download//1".
    DownloadOrder order = d->downloadOrder(contentId.isNull() ? QStringLiteral("") : contentId, number);
    order.target = target;
    order.options = options;
    return new DownloadJob(order);
}

DownloadJob *Provider::downloadFile(const QString &contentId, int number, QIODevice *device)
{
    // A null device is refused here, before any order is made. The pointer is only passed on; this
    // method neither opens the device nor takes ownership of it.
    if (!isValid() || !device) {
        return nullptr;
    }
    DownloadOrder order = d->downloadOrder(contentId.isNull() ? QStringLiteral("") : contentId, number);
    order.device = device;
    return new DownloadJob(order);
}

DownloadJob *Provider::downloadFile(const QUrl &link, const QString &target, DownloadJob::Options options)
{
    if (!isValid()) {
        return nullptr;
    }
    // The null id makes downloadOrder() return early with just the platform and the file request,
    // so the 0 is never used. The link given by the caller takes the place of a resolved one.
    DownloadOrder order = d->downloadOrder(QString(), 0);
    order.link = link;
    order.target = target;
    order.options = options;
    return new DownloadJob(order);
}

} // namespace Calvix
