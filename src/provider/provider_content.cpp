/*
 * Makes the jobs for browsing, searching, publishing and rating content. Every public call returns
 * null on an invalid provider. Lookups and searches put their arguments into the path or query;
 * adding, editing and voting send a form map; deleting and uploading fill a multipart body that
 * multipartJob() turns into a job. The only state shared between calls is categoriesInFlight,
 * which lets requestCategories() hand out a job that is still running; the other calls make a new
 * job each time.
 */
#include "category.h"
#include "content.h"
#include "distribution.h"
#include "downloaditem.h"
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

// A value outside the listed modes falls through to a null text, which searchContents() takes as
// the sign to leave "sortmode" out of the query.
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

// The id callable returns the text for one item, so text and numeric ids both work. Ids 3 and 7
// with 'x' give "3x7"; an empty list gives an empty text.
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

// Reads the body at once, so callers have to add every argument and file before calling.
PostJob *multipartJob(const ProviderPrivate &provider, PostFileData &body)
{
    return new PostJob(provider.internals, provider.withPolicy(body.request()), body.data());
}
} // namespace

ListJob<Category> *Provider::requestCategories()
{
    if (!isValid()) {
        return nullptr;
    }
    // The full URL is the key. A missing entry and one whose job was deleted both read as null,
    // since QPointer clears itself, so a leftover entry just leads to a new job.
    const QUrl url = createUrl(QStringLiteral("content/categories"));
    // An aborted job is still alive until its deferred deletion but will never finish.
    if (ListJob<Category> *running = categoriesInFlight.value(url); running && !running->isAborted()) {
        // Several callers can hold this same pointer, so aborting it ends the request for all of
        // them.
        return running;
    }
    auto *job = new ListJob<Category>(d->internals, createRequest(url));
    // The direct connection runs the removal in the thread that emits finished, which has to be
    // the one that inserted the entry, as the hash is thread_local. It is made before the job is
    // returned, so a caller's later slot that asks again gets a new job. The lambda copies the URL
    // and does not need the provider.
    QObject::connect(job, &BaseJob::finished, job, [url] { categoriesInFlight.remove(url); }, Qt::DirectConnection);
    categoriesInFlight.insert(url, job);
    return job;
}

ListJob<License> *Provider::requestLicenses()
{
    return isValid() ? new ListJob<License>(d->internals, createRequest(QStringLiteral("content/licenses"))) : nullptr;
}

ListJob<Distribution> *Provider::requestDistributions()
{
    return isValid() ? new ListJob<Distribution>(d->internals, createRequest(QStringLiteral("content/distributions")))
                     : nullptr;
}

ListJob<HomePageType> *Provider::requestHomePageTypes()
{
    return isValid() ? new ListJob<HomePageType>(d->internals, createRequest(QStringLiteral("content/homepages")))
                     : nullptr;
}

ListJob<Content> *Provider::searchContents(const QList<Category> &categories, const QString &search, SortMode mode,
                                           unsigned int page, unsigned int pageSize)
{
    // No person, distributions or licenses: "user" is left out of the query, while "distribution"
    // and "license" still go out empty.
    return searchContents(categories, QString(), {}, {}, search, mode, page, pageSize);
}

ListJob<Content> *Provider::searchContentsByPerson(const QList<Category> &categories, const QString &person,
                                                   const QString &search, SortMode mode, unsigned int page,
                                                   unsigned int pageSize)
{
    return searchContents(categories, person, {}, {}, search, mode, page, pageSize);
}

ListJob<Content> *Provider::searchContents(const QList<Category> &categories, const QString &person,
                                           const QList<Distribution> &distributions, const QList<License> &licenses,
                                           const QString &search, SortMode mode, unsigned int page,
                                           unsigned int pageSize)
{
    if (!isValid()) {
        return nullptr;
    }
    // withQuery() keeps this order. Category ids are joined by 'x', the numeric ids by ','. A
    // comma is not plain query text, so two licenses send the whole query through QUrlQuery
    // instead of the direct route.
    QList<QPair<QString, QString>> items{
        {QStringLiteral("categories"), joinIds(categories, [](const Category &c) { return c.id(); }, QLatin1Char('x'))},
        {QStringLiteral("distribution"),
         joinIds(distributions, [](const Distribution &c) { return QString::number(c.id()); }, QLatin1Char(','))},
        {QStringLiteral("license"),
         joinIds(licenses, [](const License &c) { return QString::number(c.id()); }, QLatin1Char(','))},
    };
    if (!person.isEmpty()) {
        items.append({QStringLiteral("user"), person});
    }
    // An empty search is still sent, unlike an empty person.
    items.append({QStringLiteral("search"), search});
    if (const QString sortMode = sortModeText(mode); !sortMode.isNull()) {
        items.append({QStringLiteral("sortmode"), sortMode});
    }
    items.append({QStringLiteral("page"), QString::number(page)});
    items.append({QStringLiteral("pagesize"), QString::number(pageSize)});
    const QUrl url = withQuery(createUrl(QStringLiteral("content/data")), items);
    return new ListJob<Content>(d->internals, createRequest(url));
}

ItemJob<Content> *Provider::requestContent(const QString &contentId)
{
    return isValid() ? new ItemJob<Content>(d->internals, createRequest(QStringLiteral("content/data/") + contentId))
                     : nullptr;
}

namespace
{
QMap<QString, QString> contentForm(const Category &category, const Content &content)
{
    // Starts from the attributes and then inserts "type" and "name", so these two win over
    // attributes of the same key: an attribute "name" of "a" gives way to content.name().
    QMap<QString, QString> parameters = content.attributes();
    parameters.insert(QStringLiteral("type"), category.id());
    parameters.insert(QStringLiteral("name"), content.name());
    return parameters;
}
} // namespace

ItemPostJob<Content> *Provider::addNewContent(const Category &category, const Content &newContent)
{
    // Null has two causes here: an invalid provider or an invalid category.
    if (!isValid() || !category.isValid()) {
        return nullptr;
    }
    return new ItemPostJob<Content>(d->internals, createRequest(QStringLiteral("content/add")),
                                    contentForm(category, newContent));
}

ItemPostJob<Content> *Provider::editContent(const Category &updatedCategory, const QString &contentId,
                                            const Content &updatedContent)
{
    if (!isValid()) {
        return nullptr;
    }
    return new ItemPostJob<Content>(d->internals, createRequest(QStringLiteral("content/edit/") + contentId),
                                    contentForm(updatedCategory, updatedContent));
}

PostJob *Provider::deleteContent(const QString &contentId)
{
    if (!isValid()) {
        return nullptr;
    }
    PostFileData body(createUrl(QStringLiteral("content/delete/") + contentId));
    // The id goes out twice, in the path and as an argument, as in the multipart calls below.
    body.addArgument(QStringLiteral("contentid"), contentId);
    return multipartJob(*d, body);
}

PostJob *Provider::setDownloadFile(const QString &contentId, const QString &fileName, const QByteArray &payload)
{
    if (!isValid()) {
        return nullptr;
    }
    PostFileData body(createUrl(QStringLiteral("content/uploaddownload/") + contentId));
    body.addArgument(QStringLiteral("contentid"), contentId);
    body.addFile(fileName, payload, QStringLiteral("application/octet-stream"), QStringLiteral("localfile"));
    return multipartJob(*d, body);
}

PostJob *Provider::deleteDownloadFile(const QString &contentId)
{
    if (!isValid()) {
        return nullptr;
    }
    PostFileData body(createUrl(QStringLiteral("content/deletedownload/") + contentId));
    body.addArgument(QStringLiteral("contentid"), contentId);
    return multipartJob(*d, body);
}

PostJob *Provider::setPreviewImage(const QString &contentId, const QString &previewId, const QString &fileName,
                                   const QByteArray &image)
{
    if (!isValid()) {
        return nullptr;
    }
    // Content "50" and preview "1" give "content/uploadpreview/50/1". The file part has the same
    // name as in setDownloadFile(), so the path and "previewid" tell the two uploads apart.
    PostFileData body(createUrl(QStringLiteral("content/uploadpreview/") + contentId + QLatin1Char('/') + previewId));
    body.addArgument(QStringLiteral("contentid"), contentId);
    body.addArgument(QStringLiteral("previewid"), previewId);
    body.addFile(fileName, image, QStringLiteral("application/octet-stream"), QStringLiteral("localfile"));
    return multipartJob(*d, body);
}

PostJob *Provider::deletePreviewImage(const QString &contentId, const QString &previewId)
{
    if (!isValid()) {
        return nullptr;
    }
    PostFileData body(createUrl(QStringLiteral("content/deletepreview/") + contentId + QLatin1Char('/') + previewId));
    body.addArgument(QStringLiteral("contentid"), contentId);
    body.addArgument(QStringLiteral("previewid"), previewId);
    return multipartJob(*d, body);
}

PostJob *Provider::voteForContent(const QString &contentId, unsigned int rating)
{
    if (!isValid()) {
        return nullptr;
    }
    // The rating is unsigned, so only the top needs a check: 100 passes, 250 becomes 100, and a
    // negative int from a caller wraps to a huge value and also ends as 100.
    if (rating > 100) {
        qWarning() << "Rating cannot be superior to 100, fallback to 100.";
        rating = 100;
    }
    const QMap<QString, QString> parameters{{QStringLiteral("vote"), QString::number(rating)}};
    return new PostJob(d->internals, createRequest(QStringLiteral("content/vote/") + contentId), parameters);
}

ItemJob<DownloadItem> *Provider::downloadLink(const QString &contentId, const QString &itemId)
{
    if (!isValid()) {
        return nullptr;
    }
    // Content first, then item: "50" and "1" give "content/download/50/1".
    return new ItemJob<DownloadItem>(
        d->internals, createRequest(QStringLiteral("content/download/") + contentId + QLatin1Char('/') + itemId));
}

} // namespace Calvix
