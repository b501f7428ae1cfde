#include "calvixdebug_p.h"
#include "networkcache_p.h"
#include "platformcache.h"

#include <QAuthenticator>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMutexLocker>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace Calvix
{
PlatformCache::~PlatformCache() = default;

namespace
{
constexpr auto UserAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 1);

bool isPublic(const QNetworkCacheMetaData &metaData)
{
    const auto headers = metaData.rawHeaders();
    for (const auto &header : headers) {
        if (header.first.compare("Cache-Control", Qt::CaseInsensitive) != 0) {
            continue;
        }
        const QList<QByteArray> directives = header.second.split(',');
        for (const QByteArray &directive : directives) {
            if (directive.trimmed().compare("public", Qt::CaseInsensitive) == 0) {
                return true;
            }
        }
    }
    return false;
}

bool carriesCredentials(const QNetworkRequest &request)
{
    return !request.attribute(UserAttribute).toString().isEmpty() || request.hasRawHeader("Authorization")
        || !request.url().userInfo().isEmpty();
}

// Fails in the event loop like any network reply, so that a job still finishes asynchronously.
class OfflineReply : public QNetworkReply
{
public:
    OfflineReply(const QNetworkRequest &request, QNetworkAccessManager::Operation operation)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(operation);
        open(QIODevice::ReadOnly);
        setError(ContentNotFoundError,
            QStringLiteral("%1 not sent: the network is off (cache-only mode)").arg(loggableUrl(request.url())));
        setFinished(true);
        QMetaObject::invokeMethod(
            this,
            [this] {
                Q_EMIT errorOccurred(error());
                Q_EMIT finished();
            },
            Qt::QueuedConnection);
    }
    void abort() override { }

protected:
    qint64 readData(char *, qint64) override { return -1; }
};
} // namespace

DiskCache::DiskCache(int generation, QObject *parent)
    : QNetworkDiskCache(parent)
    , m_generation(generation)
{ }

void DiskCache::markAuthenticated(QNetworkReply *reply)
{
    if (!reply || m_marked.contains(reply)) {
        return;
    }
    const QUrl url = reply->url();
    m_marked.insert(reply);
    ++m_authenticated[url];
    connect(reply, &QObject::destroyed, this, [this, reply, url] {
        m_marked.remove(reply);
        if (--m_authenticated[url] <= 0) {
            m_authenticated.remove(url);
        }
    });
}

void DiskCache::removeUnder(const QString &prefix)
{
    QList<QUrl> stale;
    // Entries are "<hash>.d" files in a tree of subfolders; only their headers name the URL.
    for (QDirIterator it(cacheDirectory(), {QStringLiteral("*.d")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QUrl url = fileMetaData(it.next()).url();
        if (url.toString().startsWith(prefix)) {
            stale.append(url);
        }
    }
    for (const QUrl &url : std::as_const(stale)) {
        remove(url);
    }
}

QIODevice *DiskCache::prepare(const QNetworkCacheMetaData &metaData)
{
    // Error answers (a 404, a 429 with Retry-After) must not be served later, however
    // the server marks them.
    if (metaData.attributes().value(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
        return nullptr;
    }
    if (m_authenticated.contains(metaData.url()) && !isPublic(metaData)) {
        return nullptr;
    }
    return QNetworkDiskCache::prepare(metaData);
}

void CacheSettings::set(const QString &path, qint64 maxBytes)
{
    QString usable = path;
    if (!usable.isEmpty()) {
        const QFileInfo info(usable);
        if (!QDir().mkpath(usable) || !info.isDir() || !info.isWritable()) {
            qWarning() << "Calvix: cannot use" << path << "as a cache folder; replies are not cached";
            usable.clear();
        }
    }
    QMutexLocker locker(&m_mutex);
    m_path = usable;
    m_maxBytes = maxBytes;
    ++m_generation;
}

void CacheSettings::applyTo(QNetworkAccessManager *manager)
{
    QMutexLocker locker(&m_mutex);
    const int generation = m_generation;
    const QString path = m_path;
    const qint64 maxBytes = m_maxBytes;
    locker.unlock();

    QAbstractNetworkCache *current = manager->cache();
    auto *ours = qobject_cast<DiskCache *>(current);
    if ((current && !ours) || (ours && ours->generation() == generation) || (!current && path.isEmpty())) {
        return;
    }
    if (path.isEmpty()) {
        manager->setCache(nullptr); // deletes ours
        return;
    }
    auto *cache = new DiskCache(generation);
    cache->setCacheDirectory(path);
    cache->setMaximumCacheSize(maxBytes);
    manager->setCache(cache); // takes it, deletes the previous one
    // A request that had to answer a challenge is an authenticated one, whatever it carried.
    QObject::connect(manager, &QNetworkAccessManager::authenticationRequired, cache,
        [cache](QNetworkReply *reply, QAuthenticator *) { cache->markAuthenticated(reply); });
}

namespace CachePolicy
{
QNetworkRequest writeRequest(const QNetworkRequest &request)
{
    QNetworkRequest write = request;
    // Qt would keep a POST reply that carries an expiry, under the URL a GET reads.
    write.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    return write;
}

QNetworkReply *offlineReply(const QNetworkRequest &request, QNetworkAccessManager::Operation operation)
{
    return new OfflineReply(request, operation);
}

QNetworkRequest readRequest(QNetworkAccessManager *manager, const QNetworkRequest &request)
{
    QAbstractNetworkCache *cache = manager->cache();
    if (!cache || request.attribute(QNetworkRequest::CacheLoadControlAttribute).toInt() != QNetworkRequest::PreferCache
        || !cache->metaData(request.url()).isValid()) {
        return request;
    }
    QNetworkRequest read = request;
    read.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysCache);
    return read;
}

bool isCacheOnly(const QNetworkRequest &request)
{
    return request.attribute(QNetworkRequest::CacheLoadControlAttribute).toInt() == QNetworkRequest::AlwaysCache;
}

void dropScopeAfter(QNetworkAccessManager *manager, const QNetworkRequest &request, QNetworkReply *reply)
{
    const QString scope = request.attribute(ScopeAttribute).toString();
    auto *cache = qobject_cast<DiskCache *>(manager->cache());
    if (!cache || scope.isEmpty() || !reply) {
        return;
    }
    // After the write: a read that was under way meanwhile may have stored the old state.
    QObject::connect(reply, &QNetworkReply::finished, cache, [cache, scope] { cache->removeUnder(scope); });
}

void noteRead(QNetworkAccessManager *manager, const QNetworkRequest &request, QNetworkReply *reply)
{
    if (auto *cache = qobject_cast<DiskCache *>(manager->cache()); cache && carriesCredentials(request)) {
        cache->markAuthenticated(reply);
    }
}
} // namespace CachePolicy

} // namespace Calvix
