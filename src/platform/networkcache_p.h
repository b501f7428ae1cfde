// Internal header, not part of the public API.
#ifndef CALVIX_NETWORKCACHE_P_H
#define CALVIX_NETWORKCACHE_P_H

#include "calvix_export.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QPair>
#include <QString>
#include <QThreadPool>
#include <QUrl>

#include <atomic>
#include <memory>
#include <vector>

class QNetworkReply;

namespace Calvix
{
/// What identifies one version of a file: a file replaced or rewritten gets another stamp.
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

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

/// One stored reply. The header part is read and judged before the body.
struct StoredEntry
{
    QByteArray key; ///< the URL without password and fragment, a line break, the login's id
    int status = 200;
    QByteArray reason;
    HeaderList headers; ///< as the server sent them, less those of the transfer itself
    qint64 expiresMs = 0; ///< fresh while less than a whole second past
    bool revalidate = false; ///< no-cache or must-revalidate: always asks the server
    bool isPublic = false;
    HeaderList vary; ///< the header names of Vary, each with the keyed digest of the request's value
    qint64 bodySize = 0;
    quint64 bodyChecksum = 0;
    QByteArray body; ///< empty until read

    QByteArray header(QByteArrayView name) const;
    bool isFresh(qint64 nowMs) const { return !revalidate && (expiresMs - nowMs) / 1000 >= 0; }
};

/// The file format of an entry: a magic, the length of the header part, the header part, the body.
namespace EntryFormat
{
/// The largest header part read; an entry with more is damaged.
constexpr qint64 MaxHeader = 1024 * 1024;
/// Bytes before the header part: the magic and the header length.
constexpr qint64 Prefix = 12;
QByteArray encode(const StoredEntry &entry);
/// The length of the header part that follows the prefix, or -1 when prefix is none of ours.
qint64 headerLength(QByteArrayView prefix);
/// Reads the header part into entry; false when it is damaged.
bool decodeHeader(QByteArrayView header, StoredEntry *entry);
/// Whether body is the body the header part announces.
bool bodyMatches(const StoredEntry &entry, QByteArrayView body);
/// Reads a whole entry file; false when any part of it is damaged.
bool decode(QByteArrayView file, StoredEntry *entry);
} // namespace EntryFormat

/// Hooks for tests: they must not be touched otherwise.
namespace CacheTesting
{
/// Bits of the key's hash that name an entry file; 0, the default, names it by the whole hash.
extern std::atomic<int> nameBits;
} // namespace CacheTesting

/**
 * The reply cache of the built-in platform, one for all its threads: the one place that decides
 * what is stored, what is fresh, when the server is asked again, what a write makes stale and
 * what is discarded. The network access managers are never given a cache of their own.
 *
 * Entries live in a folder of their own inside the folder the application names ("replies",
 * marked by a file "CALVIX-CACHE" that holds the format version and the key of login ids). An
 * entry is named by the SHA-256 of its key: the URL and the id of the login that asked (a keyed
 * digest of its credentials; never the credentials). Every read compares the stored key with the
 * request's, so a reply is served only for its own URL and login, and also checks the headers
 * named by Vary. Entries of one provider share a subfolder, so that a write makes them stale by
 * renaming one folder; what is renamed away, and the entries past the size limit, are deleted on
 * a thread of the cache's own.
 *
 * Fresh entries recently read are held in memory (at most a quarter of the size limit, 4 MiB at
 * most); each answer from memory first checks with one stat() that the file is still the one
 * read, so an entry that another process replaced or dropped is not served from memory.
 */
class ReplyCache : public QObject, public std::enable_shared_from_this<ReplyCache>
{
    Q_OBJECT
public:
    explicit ReplyCache(QObject *parent = nullptr);
    ~ReplyCache() override;

    /// The subfolder the cache owns inside the folder the application names.
    static QString ownedFolder(const QString &path);
    /// New settings, from any thread; an empty path switches the cache off. Warns when the folder
    /// cannot be used, and the cache is then off.
    void setDirectory(const QString &path, qint64 maxBytes);
    bool isOn() const;

    /// A GET through the cache: from the store when the request's mode and the entry allow it,
    /// else sent by manager (a stale entry with validators is asked for with them). Null when the
    /// cache is off.
    QNetworkReply *get(QNetworkAccessManager *manager, const QNetworkRequest &request);
    /// A write through the cache: sent by manager, never stored; once it has finished, drops the
    /// entries of the request's scope (the entry of its own URL without a scope).
    QNetworkReply *write(QNetworkAccessManager *manager, const QNetworkRequest &request, QNetworkReply *sent);
    /// Forgets the entry that answers request (a reply the caller could not use).
    void discard(const QNetworkRequest &request);
    /// Deletes every entry now; what another thread stores meanwhile may stay.
    void clear();

    /// A reply from the store for a GET that may be answered without the server, or null.
    QNetworkReply *freshReply(const QNetworkRequest &request, QObject *parent);
    /// Bytes of bodies held in memory, at most memoryLimit().
    qint64 memoryBytes() const;
    qint64 memoryLimit() const;
    /// Waits until the deletions handed to the cache's thread are done.
    void waitForBackground();

private:
    struct Settings;
    struct Memory;
    friend class RevalidatingReply;

    /// A stale entry found on the way, for the revalidation.
    struct Stale
    {
        QByteArray path;
        std::shared_ptr<const StoredEntry> entry;
        FileStamp stamp;
    };
    QNetworkReply *answer(const QNetworkRequest &request, QObject *parent, Stale *stale);
    std::shared_ptr<const Settings> settings() const;
    QByteArray keyOf(const Settings &settings, const QNetworkRequest &request) const;
    QByteArray entryPath(const Settings &settings, const QNetworkRequest &request, const QByteArray &key) const;
    /// Which entries lookup() reads the body of: none, all, or those fresh now.
    enum class Body { No, Yes, IfFresh };
    /// The stored entry of request, with its body as body asks. Damaged entries are deleted.
    /// Null when there is none for this very request.
    std::shared_ptr<const StoredEntry> lookup(
        const QByteArray &key, const QByteArray &path, Body body, FileStamp *stamp);
    /// Reads the body of entry from path if the file is still stamp; null otherwise.
    std::shared_ptr<const StoredEntry> withBody(
        const QByteArray &path, const std::shared_ptr<const StoredEntry> &entry, const FileStamp &stamp);
    /// Stores the finished network reply of request when the rules allow it; returns the entry.
    std::shared_ptr<const StoredEntry> store(
        const QNetworkRequest &request, QNetworkReply *reply, const QByteArray &body);
    /// The stored entry at path refreshed by the headers of a 304 answer, or null when it is gone.
    std::shared_ptr<const StoredEntry> refreshed(const QNetworkRequest &request, const QByteArray &path,
        const std::shared_ptr<const StoredEntry> &entry, const FileStamp &stamp, const HeaderList &notModified);
    /// Writes entry over path, through a temporary file in the same folder.
    bool writeEntry(const Settings &settings, const QByteArray &path, const StoredEntry &entry);
    void remember(const QByteArray &path, const FileStamp &stamp, const std::shared_ptr<const StoredEntry> &entry);
    void forget(const QByteArray &path);
    /// Forgets the entries under folder and hands them back, to be let go of elsewhere.
    std::vector<std::shared_ptr<const StoredEntry>> forgetUnder(const QByteArray &folder);
    void dropScope(const QNetworkRequest &request);
    void trimLater(const std::shared_ptr<const Settings> &settings);
    /// Whether request and entry agree on the headers that entry's Vary names.
    bool varyMatches(const Settings &settings, const QNetworkRequest &request, const StoredEntry &entry) const;
    HeaderList varyOf(const Settings &settings, const QNetworkRequest &request, const QByteArray &varyHeader) const;

    mutable QMutex m_mutex;
    std::shared_ptr<const Settings> m_settings; // null: off
    std::unique_ptr<Memory> m_memory;
    std::atomic<qint64> m_storedSinceTrim {0};
    std::atomic<bool> m_trimPending {false};
    QThreadPool m_background;
};

/// Rules of the built-in platform for requests, whatever manager sends them.
namespace CachePolicy
{
/// Request attribute: the URL text under which a write makes cached replies stale (a provider
/// sets its base URL). Without it a write drops the entry of its own URL only.
constexpr auto ScopeAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 3);
/// A reply that fails at once without touching the network, for a request asked to stay off it.
QNetworkReply *offlineReply(const QNetworkRequest &request, QNetworkAccessManager::Operation operation);
/// Whether the request must not touch the network (cache-only mode).
bool isCacheOnly(const QNetworkRequest &request);
} // namespace CachePolicy

} // namespace Calvix

#endif
