// Internal header, not part of the public API.
#ifndef CALVIX_NETWORKCACHE_P_H
#define CALVIX_NETWORKCACHE_P_H

#include "calvix_export.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkRequest>
#include <QSet>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkReply;

namespace Calvix
{
/// What identifies one version of a cache file: a file replaced or rewritten gets another stamp.
struct FileStamp
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    bool operator==(const FileStamp &other) const
    {
        return device == other.device && inode == other.inode && size == other.size && modifiedNs == other.modifiedNs;
    }
    bool operator!=(const FileStamp &other) const { return !(*this == other); }
};

/**
 * The disk cache of the built-in platform. On top of QNetworkDiskCache it keeps only replies
 * with HTTP status 200, and for requests that carried credentials only replies that the server
 * marked "Cache-Control: public" (QNetworkAccessManager itself stores private replies to
 * authenticated requests as well).
 *
 * Fresh entries are also answered from memory: freshReply() serves a GET whose entry has not
 * expired without the access manager, without reading the file again and without a socket.
 * Each answer first checks, with one stat() of the entry's file, that the file is still the one
 * read into memory, so an entry that another process (or a write here) replaced or dropped is
 * never served from memory.
 */
class DiskCache : public QNetworkDiskCache
{
    Q_OBJECT
public:
    DiskCache(int generation, QObject *parent = nullptr);

    /// The settings generation this cache was made for.
    int generation() const { return m_generation; }
    /// Treats the reply's request as authenticated until the reply ends.
    void markAuthenticated(QNetworkReply *reply);
    /// Drops every entry whose URL begins with @p prefix; reads the header of every entry.
    void removeUnder(const QString &prefix);

    QIODevice *prepare(const QNetworkCacheMetaData &metaData) override;
    bool remove(const QUrl &url) override;
    void clear() override;

    /**
     * A reply that delivers the cached entry of the GET request at the next event-loop pass, when
     * the access manager would answer it from the cache without asking the server: the entry is
     * fresh by its expiry date and not marked must-revalidate or no-cache; for a request with
     * credentials it must be marked public. Null otherwise, and the request takes the usual way.
     * The reply is a child of @p manager.
     */
    QNetworkReply *freshReply(const QNetworkRequest &request, QNetworkAccessManager *manager);
    /// Bytes of reply bodies held in memory, at most memoryLimit().
    qint64 memoryBytes() const { return m_memoryBytes; }
    /// The most bytes of bodies held in memory: a quarter of the disk limit, at most 4 MiB.
    qint64 memoryLimit() const;

private:
    struct MemoryEntry;
    /// The memory copy of the entry of @p url if its file is unchanged, else a fresh read of the
    /// file (or null when there is no usable entry).
    std::shared_ptr<const MemoryEntry> memoryEntry(const QUrl &url);
    std::shared_ptr<const MemoryEntry> load(const QUrl &url);
    void forget(const QUrl &url);

    const int m_generation;
    QHash<QUrl, std::shared_ptr<const MemoryEntry>> m_memory;
    QList<QUrl> m_memoryOrder; // oldest first
    qint64 m_memoryBytes = 0;
    QHash<QUrl, int> m_authenticated; // URLs of authenticated replies in flight
    QSet<QNetworkReply *> m_marked;
};

/**
 * The cache folder and size of a platform, and their installation on its per-thread managers.
 * set() may be called from any thread; applyTo() runs in the thread of the manager it is given.
 */
class CacheSettings
{
public:
    /// New settings; an empty path switches caching off. Warns when the folder is unusable.
    void set(const QString &path, qint64 maxBytes);
    /// Brings the manager's cache up to date. A cache that is not ours (an application's own
    /// manager may bring one) is left alone.
    void applyTo(QNetworkAccessManager *manager);

private:
    QMutex m_mutex;
    QString m_path; // empty: no cache
    qint64 m_maxBytes = 0;
    int m_generation = 0;
};

/// Rules of the built-in platform for the requests it sends, whatever manager sends them.
namespace CachePolicy
{
/// Request attribute: the URL text under which a write makes cached replies stale (a provider
/// sets its base URL). Without it a write drops the entry of its own URL only.
constexpr auto ScopeAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 3);
/// Drops, once the write's reply has finished, the cached replies in the write's scope.
void dropScopeAfter(QNetworkAccessManager *manager, const QNetworkRequest &request, QNetworkReply *reply);
/// A write: its reply is never stored, and Qt drops the cached entry of its URL.
QNetworkRequest writeRequest(const QNetworkRequest &request);
/// A reply that fails at once without touching the network, for a write asked to stay off it.
QNetworkReply *offlineReply(const QNetworkRequest &request, QNetworkAccessManager::Operation operation);
/// Whether the request must not touch the network (cache-only mode).
bool isCacheOnly(const QNetworkRequest &request);
/// A read: in PreferCache mode a cached entry is served however old (Qt's own PreferCache
/// still skips expired ones).
QNetworkRequest readRequest(QNetworkAccessManager *manager, const QNetworkRequest &request);
/// A reply from memory for a GET that the manager's cache would answer without the network, or
/// null (no cache of ours, another cache mode, no fresh entry).
QNetworkReply *freshReply(QNetworkAccessManager *manager, const QNetworkRequest &request);
/// Tells the manager's cache about a GET that carries credentials.
void noteRead(QNetworkAccessManager *manager, const QNetworkRequest &request, QNetworkReply *reply);
} // namespace CachePolicy

} // namespace Calvix

#endif
