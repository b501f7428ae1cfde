#include "calvixdebug_p.h"
#include "credentialattributes_p.h"
#include "networkcache_p.h"
#include "platformcache.h"

#include <QAuthenticator>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMutexLocker>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <cstring>
#include <initializer_list>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace Calvix
{
PlatformCache::~PlatformCache() = default;

namespace
{
// Whether the entry's Cache-Control names one of these directives (lower case, without a value).
bool hasCacheDirective(const QNetworkCacheMetaData &metaData, std::initializer_list<QByteArrayView> names)
{
    const auto headers = metaData.rawHeaders();
    for (const auto &header : headers) {
        if (header.first.compare("Cache-Control", Qt::CaseInsensitive) != 0) {
            continue;
        }
        const QList<QByteArray> directives = header.second.split(',');
        for (const QByteArray &directive : directives) {
            const QByteArray name = directive.trimmed().split('=').value(0).trimmed().toLower();
            if (std::find(names.begin(), names.end(), QByteArrayView(name)) != names.end()) {
                return true;
            }
        }
    }
    return false;
}

bool isPublic(const QNetworkCacheMetaData &metaData)
{
    return hasCacheDirective(metaData, {"public"});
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

// Whether a Cache-Control value holds a directive that makes the access manager ask the server.
bool asksTheServer(const QNetworkCacheMetaData &metaData)
{
    return hasCacheDirective(metaData, {"must-revalidate", "no-cache"});
}

// Where QNetworkDiskCache keeps the entry of a URL: "data8/<digit>/<name>.d" under its folder.
// The scheme is Qt's; load() checks the file it names against the URL, so a change of the
// scheme only sends every request the usual way again.
QString entryFileName(const QString &cacheDirectory, const QUrl &url)
{
    QUrl clean = url;
    clean.setPassword(QString());
    clean.setFragment(QString());
    const QByteArray digest = QCryptographicHash::hash(clean.toEncoded(), QCryptographicHash::Sha1);
    qlonglong first = 0;
    std::memcpy(&first, digest.constData(), sizeof first);
    const QByteArray id = QByteArray::number(first, 36).left(8);
    const uint code = uint(id.at(id.size() - 1)) % 16;
    QString folder = QDir(cacheDirectory).absolutePath();
    if (!folder.endsWith(u'/')) {
        folder += u'/';
    }
    return folder + QStringLiteral("data8/") + QString::number(code, 16) + u'/' + QLatin1StringView(id)
        + QStringLiteral(".d");
}

// The stamp of a file; size -1 when there is no such file.
FileStamp stampOf(const QByteArray &encodedPath)
{
    FileStamp stamp;
#ifdef Q_OS_UNIX
    struct stat info;
    if (::stat(encodedPath.constData(), &info) == 0) {
        stamp.device = quint64(info.st_dev);
        stamp.inode = quint64(info.st_ino);
        stamp.size = qint64(info.st_size);
        stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + qint64(info.st_mtim.tv_nsec);
    }
#else
    const QFileInfo info(QFile::decodeName(encodedPath));
    if (info.exists()) {
        stamp.size = info.size();
        stamp.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    }
#endif
    return stamp;
}

// A cached reply delivered from memory. It reports what the access manager's own reply from the
// cache reports (status, reason, headers, SourceIsFromCacheAttribute). It is finished and whole
// from the start, so a reader that checks isFinished() may read it at once; its signals still come
// from the event loop, as the manager's replies do. abort() before then ends it as cancelled.
class MemoryReply : public QNetworkReply
{
public:
    MemoryReply(const QNetworkRequest &request, int status, const QVariant &reason,
        const QNetworkCacheMetaData::RawHeaderList &headers, const QByteArray &body, QObject *parent)
        : QNetworkReply(parent)
        , m_body(body)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::GetOperation);
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
        setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, reason);
        setAttribute(QNetworkRequest::SourceIsFromCacheAttribute, true);
        for (const auto &header : headers) {
            setRawHeader(header.first, header.second);
        }
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        setFinished(true);
        QMetaObject::invokeMethod(
            this, [this] { deliver(); }, Qt::QueuedConnection);
    }

    void abort() override
    {
        if (m_ended) {
            return;
        }
        m_ended = true;
        setError(OperationCanceledError, QStringLiteral("Operation canceled"));
        m_body.clear();
        Q_EMIT errorOccurred(OperationCanceledError);
        Q_EMIT finished();
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_body.size(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 at = pos();
        const qint64 count = qMin(maxSize, qint64(m_body.size()) - at);
        if (count <= 0) {
            return -1;
        }
        std::memcpy(data, m_body.constData() + at, size_t(count));
        return count;
    }

private:
    // A receiver may abort() from any of these signals; the reply then ends there, once.
    void deliver()
    {
        if (m_ended) {
            return;
        }
        Q_EMIT metaDataChanged();
        if (m_ended) {
            return;
        }
        Q_EMIT downloadProgress(m_body.size(), m_body.size());
        if (m_ended) {
            return;
        }
        Q_EMIT readyRead();
        if (m_ended) {
            return;
        }
        m_ended = true;
        Q_EMIT readChannelFinished();
        Q_EMIT finished();
    }

    QByteArray m_body;
    bool m_ended = false;
};
} // namespace

struct DiskCache::MemoryEntry
{
    QByteArray encodedPath;
    FileStamp stamp;
    qint64 expiresMs = 0;
    bool isPublic = false;
    int status = 200;
    QVariant reason;
    QNetworkCacheMetaData::RawHeaderList headers;
    QByteArray body;
};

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

bool DiskCache::remove(const QUrl &url)
{
    forget(url);
    return QNetworkDiskCache::remove(url);
}

void DiskCache::clear()
{
    m_memory.clear();
    m_memoryOrder.clear();
    m_memoryBytes = 0;
    QNetworkDiskCache::clear();
}

qint64 DiskCache::memoryLimit() const
{
    return qMin<qint64>(maximumCacheSize() / 4, 4 * 1024 * 1024);
}

void DiskCache::forget(const QUrl &url)
{
    if (const auto entry = m_memory.take(url)) {
        m_memoryBytes -= entry->body.size();
        m_memoryOrder.removeOne(url);
    }
}

std::shared_ptr<const DiskCache::MemoryEntry> DiskCache::memoryEntry(const QUrl &url)
{
    if (const auto entry = m_memory.value(url)) {
        if (stampOf(entry->encodedPath) == entry->stamp) {
            return entry;
        }
        forget(url); // replaced or dropped, here or by another process
    }
    return load(url);
}

std::shared_ptr<const DiskCache::MemoryEntry> DiskCache::load(const QUrl &url)
{
    const QString path = entryFileName(cacheDirectory(), url);
    const QByteArray encodedPath = QFile::encodeName(path);
    const FileStamp before = stampOf(encodedPath);
    if (before.size < 0 || before.size > memoryLimit()) {
        return {};
    }
    const QNetworkCacheMetaData metaData = fileMetaData(path);
    if (!metaData.isValid() || metaData.url() != url || !metaData.saveToDisk() || !metaData.expirationDate().isValid()
        || asksTheServer(metaData)) {
        return {};
    }
    const std::unique_ptr<QIODevice> device(data(url));
    if (!device) {
        return {};
    }
    auto entry = std::make_shared<MemoryEntry>();
    entry->body = device->readAll();
    // Written meanwhile: the body may not belong to the header read.
    if (stampOf(encodedPath) != before || entry->body.size() > memoryLimit()) {
        return {};
    }
    entry->encodedPath = encodedPath;
    entry->stamp = before;
    entry->expiresMs = metaData.expirationDate().toMSecsSinceEpoch();
    entry->isPublic = isPublic(metaData);
    const QNetworkCacheMetaData::AttributesMap attributes = metaData.attributes();
    const int status = attributes.value(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    entry->status = status < 100 ? 200 : status;
    entry->reason = attributes.value(QNetworkRequest::HttpReasonPhraseAttribute);
    entry->headers = metaData.rawHeaders();

    m_memoryBytes += entry->body.size();
    while (m_memoryBytes > memoryLimit() && !m_memoryOrder.isEmpty()) {
        forget(m_memoryOrder.first());
    }
    m_memory.insert(url, entry);
    m_memoryOrder.append(url);
    return entry;
}

QNetworkReply *DiskCache::freshReply(const QNetworkRequest &request, QNetworkAccessManager *manager)
{
    if (request.attribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork).toInt()
            != QNetworkRequest::PreferNetwork
        || request.hasRawHeader("Range") || manager->isStrictTransportSecurityEnabled()) {
        return nullptr;
    }
    const QUrl url = request.url();
    const auto entry = memoryEntry(url);
    if (!entry) {
        return nullptr;
    }
    // The manager's rule: fresh while the expiry date is less than a whole second past.
    if ((entry->expiresMs - QDateTime::currentMSecsSinceEpoch()) / 1000 < 0) {
        return nullptr;
    }
    if (!entry->isPublic && carriesCredentials(request)) {
        return nullptr;
    }
    return new MemoryReply(request, entry->status, entry->reason, entry->headers, entry->body, manager);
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

QNetworkReply *freshReply(QNetworkAccessManager *manager, const QNetworkRequest &request)
{
    auto *cache = qobject_cast<DiskCache *>(manager->cache());
    return cache ? cache->freshReply(request, manager) : nullptr;
}

void noteRead(QNetworkAccessManager *manager, const QNetworkRequest &request, QNetworkReply *reply)
{
    if (auto *cache = qobject_cast<DiskCache *>(manager->cache()); cache && carriesCredentials(request)) {
        cache->markAuthenticated(reply);
    }
}
} // namespace CachePolicy

} // namespace Calvix
