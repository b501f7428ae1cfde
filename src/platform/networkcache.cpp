/*
 * Keeps the replies to GET requests on disk, one file per entry in a folder per scope, with a
 * bounded copy of some in memory. get() first tries answer(), which serves a usable entry as a
 * finished reply; a stale entry with validators goes out through RevalidatingReply, and other
 * requests go to the network and reach store() when they finish. Each operation takes a shared
 * snapshot of the settings, and the mutex guards that pointer and the memory tables while file
 * access runs outside it. Trims and the removal of dropped scopes run on a one-thread pool.
 */
#include "calvixdebug_p.h"
#include "credentialattributes_p.h"
#include "networkcache_p.h"
#include "platformcache.h"

#include <QAuthenticator>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QMutexLocker>
#include <QNetworkReply>
#include <QPointer>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <list>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Calvix
{
PlatformCache::~PlatformCache() = default;
PlatformCacheV2::~PlatformCacheV2() = default;

// With 0, entries get their full 64-digit names. A value from 1 to 63 makes entryPath() cut the
// hash to that many bits, so that two keys can land on one file name.
std::atomic<int> CacheTesting::nameBits {0};

namespace
{
// encode() writes and headerLength() compares exactly 8 bytes, so another value has to keep that
// length. Files with a different start count as damaged, and lookup() deletes them.
constexpr char Magic[] = "CALVIXR1";
constexpr char MarkerName[] = "CALVIX-CACHE";
// The first line of the marker file. adoptFolder() refuses a folder whose marker begins with
// anything else.
constexpr char MarkerVersion[] = "calvix reply cache 1";
// Used on two kinds of object: on a manager it says that the challenge handler is connected, on a
// reply that a login was asked for while it ran.
constexpr char ChallengedProperty[] = "_calvix_cache_challenged";
constexpr qint64 MemoryCap = 4 * 1024 * 1024;
constexpr qsizetype MaxRememberedPaths = 256;

// The directives of every Cache-Control field, lower case, with their values.
QList<QPair<QByteArray, QByteArray>> cacheDirectives(const HeaderList &headers)
{
    QList<QPair<QByteArray, QByteArray>> directives;
    for (const auto &header : headers) {
        if (header.first.compare("Cache-Control", Qt::CaseInsensitive) != 0) {
            continue;
        }
        // For example "max-age=60, no-cache" gives ("max-age", "60") and ("no-cache", ""); a
        // directive without an equals sign has an empty value.
        for (const QByteArray &part : header.second.split(',')) {
            const qsizetype equals = part.indexOf('=');
            const QByteArray name = (equals < 0 ? part : part.left(equals)).trimmed().toLower();
            QByteArray value = equals < 0 ? QByteArray() : part.mid(equals + 1).trimmed();
            // A quoted value reads like a plain one, so max-age="60" gives 60. The size test keeps
            // a single quote character from counting as both the opening and the closing one.
            if (value.startsWith('"') && value.endsWith('"') && value.size() >= 2) {
                value = value.mid(1, value.size() - 2);
            }
            if (!name.isEmpty()) {
                directives.append({name, value});
            }
        }
    }
    return directives;
}

bool hasDirective(const QList<QPair<QByteArray, QByteArray>> &directives, QByteArrayView name)
{
    return std::any_of(directives.cbegin(), directives.cend(), [name](const auto &d) { return d.first == name; });
}

QByteArray headerOf(const HeaderList &headers, QByteArrayView name)
{
    // The first field of that name wins. A missing field gives a null array, which expiryOf() uses
    // to tell "no Expires" from one with an unreadable value.
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            return header.second;
        }
    }
    return {};
}

// An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT"); invalid for anything else. Read by hand: a
// parse by format goes through the local time zone, which checks the zone file on every call.
QDateTime httpDate(const QByteArray &text)
{
    const QByteArray date = text.trimmed();
    // Reads a fixed number of digits and gives -1 at the first character that is not one. The
    // calls come after the length check below, so at() stays inside the text.
    const auto number = [&date](int at, int digits) {
        int value = 0;
        for (int i = at; i < at + digits; ++i) {
            if (date.at(i) < '0' || date.at(i) > '9') {
                return -1;
            }
            value = value * 10 + (date.at(i) - '0');
        }
        return value;
    };
    static const QByteArrayView days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const QByteArrayView months[]
        = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Every field has a fixed place in the 29 characters: day at 5, month at 8, year at 12, hours
    // at 17, minutes at 20, seconds at 23. The weekday must be a known name but is not compared
    // with the date.
    if (date.size() != 29 || !date.endsWith(" GMT") || date.mid(3, 2) != ", " || date.at(7) != ' '
        || date.at(11) != ' ' || date.at(16) != ' ' || date.at(19) != ':' || date.at(22) != ':'
        || std::find(std::begin(days), std::end(days), date.first(3)) == std::end(days)) {
        return {};
    }
    const auto month = std::find(std::begin(months), std::end(months), date.sliced(8, 3));
    const int year = number(12, 4);
    // "Nov" is at index 10 and becomes month 11. An unknown name gives index 12 and thus month 13,
    // which QDate treats as invalid, so building the date before the test below does no harm.
    const QDate day(year, int(month - std::begin(months)) + 1, number(5, 2));
    const QTime time(number(17, 2), number(20, 2), number(23, 2));
    if (year < 0 || month == std::end(months) || !day.isValid() || !time.isValid()) {
        return {};
    }
    return QDateTime(day, time, Qt::UTC);
}

// Until when a reply is fresh by its headers, from now.
qint64 expiryOf(const HeaderList &headers, qint64 nowMs)
{
    const auto directives = cacheDirectives(headers);
    for (const auto &directive : directives) {
        // max-age is looked at before Expires and the Last-Modified estimate, and the first one
        // found settles the matter.
        if (directive.first == "max-age") {
            bool ok = false;
            const qint64 seconds = directive.second.toLongLong(&ok);
            const qint64 age = qMax<qint64>(0, headerOf(headers, "Age").trimmed().toLongLong());
            // With max-age=300 and Age 120 the reply expires 180 seconds from now; an Age beyond
            // max-age gives a time in the past. The ten-year bound limits what a huge max-age can
            // add, and an unreadable number gives the present moment.
            return ok ? nowMs + (qBound<qint64>(0, seconds, 10LL * 365 * 86400) - age) * 1000 : nowMs;
        }
    }
    if (const QByteArray expires = headerOf(headers, "Expires"); !expires.isNull()) {
        // Not a date ("0", "-1") means already expired.
        const QDateTime at = httpDate(expires);
        const QDateTime date = httpDate(headerOf(headers, "Date"));
        if (!at.isValid()) {
            return nowMs - 1000;
        }
        // Measuring from the server's own Date cancels a difference between the clocks: Date
        // 08:00:00 with Expires 08:10:00 means ten minutes from now, whatever the local time.
        // Without a Date the local clock has to do.
        return date.isValid() ? nowMs + (at.toMSecsSinceEpoch() - date.toMSecsSinceEpoch()) : at.toMSecsSinceEpoch();
    }
    // The usual heuristic: a tenth of the time since the last change, a day at most.
    if (const QDateTime modified = httpDate(headerOf(headers, "Last-Modified")); modified.isValid()) {
        // A reply last changed 5 days ago is fresh for 12 hours. One changed 30 days ago would get
        // 3 days and is held to one; a change date in the future gives 0.
        return nowMs + qBound<qint64>(0, (nowMs - modified.toMSecsSinceEpoch()) / 10, qint64(86400) * 1000);
    }
    // With no hint at all the entry is stale from the start, so it serves only revalidation and
    // the modes that accept an entry of any age.
    return nowMs - 1000;
}

// Fields of the transfer, not of the reply: the stored body is the decoded one.
bool isTransferHeader(const QByteArray &name)
{
    // The lengths and encodings describe the bytes on the wire, which no longer match the decoded
    // body, and a cookie field should not be replayed with each stored answer. refreshed() skips
    // the same fields when it merges a 304.
    static const QByteArrayView names[]
        = {"connection", "keep-alive", "transfer-encoding", "content-encoding", "content-length", "set-cookie",
            "set-cookie2", "proxy-authenticate", "proxy-connection", "trailer", "upgrade", "te"};
    const QByteArray lower = name.toLower();
    return std::find(std::begin(names), std::end(names), QByteArrayView(lower)) != std::end(names);
}

HeaderList storedHeaders(const HeaderList &headers)
{
    HeaderList kept;
    for (const auto &header : headers) {
        if (!isTransferHeader(header.first)) {
            kept.append(header);
        }
    }
    return kept;
}

// Stable across processes (qHash() is seeded per process); a word at a time, for speed.
quint64 checksum(QByteArrayView body)
{
    constexpr quint64 Prime1 = 0x9e3779b97f4a7c15ULL;
    constexpr quint64 Prime2 = 0xc2b2ae3d27d4eb4fULL;
    const auto mix = [](quint64 h, quint64 word) {
        h ^= word * Prime2;
        return ((h << 31) | (h >> 33)) * Prime1;
    };
    // The size goes into the start value because the last word is padded with zeros: "abc" and
    // "abc" followed by a zero byte have the same tail word but different sizes.
    quint64 h = Prime1 ^ quint64(body.size());
    const char *data = body.data();
    qsizetype left = body.size();
    for (; left >= 8; left -= 8, data += 8) {
        quint64 word;
        // memcpy() reads the word without requiring the data to be aligned to 8 bytes.
        std::memcpy(&word, data, 8);
        h = mix(h, word);
    }
    quint64 tail = 0;
    if (left > 0) {
        std::memcpy(&tail, data, size_t(left));
    }
    h = mix(h, tail);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    return h ^ (h >> 33);
}

QByteArray randomHex()
{
    // Up to 16 hex digits, used in the names of temporary files and trash folders. A repeated
    // temporary name would make the O_EXCL open fail instead of overwriting a file.
    quint64 value = QRandomGenerator::global()->generate64();
    return QByteArray::number(value, 16);
}

FileStamp stampOf(const struct stat &info)
{
    // Together these fields identify one state of one file. A file replaced by rename normally
    // differs in inode or time even at the same size, which is how answer() and refreshed() notice
    // what another process wrote.
    FileStamp stamp;
    stamp.device = quint64(info.st_dev);
    stamp.inode = quint64(info.st_ino);
    stamp.size = qint64(info.st_size);
    stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + qint64(info.st_mtim.tv_nsec);
    return stamp;
}

// The stamp of a file, never through a symbolic link; size -1 when there is no such file.
FileStamp stampOf(const QByteArray &path)
{
    struct stat info;
    return ::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) ? stampOf(info) : FileStamp();
}

bool readFully(int fd, char *data, qint64 size, qint64 offset)
{
    while (size > 0) {
        // pread() leaves the file position alone, so lookup() can fetch header and body pieces by
        // offset. An interrupted call is repeated, and a file that ends before size bytes are read
        // counts as a failure.
        const ssize_t got = ::pread(fd, data, size_t(size), off_t(offset));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        data += got;
        size -= got;
        offset += got;
    }
    return true;
}

bool writeFully(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        // write() may take only part of the data, so the loop goes on with the rest: of 10000
        // bytes with 4096 taken, the next call gets 5904.
        const ssize_t put = ::write(fd, data, size_t(size));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        data += put;
        size -= put;
    }
    return true;
}

// Owns a read-only descriptor and closes it on every way out of a function. O_NOFOLLOW makes a
// symbolic link fail to open, fd is then -1 and callers must test it. Copies are forbidden because
// two owners would close the same number twice.
struct OpenFile
{
    int fd = -1;
    explicit OpenFile(const QByteArray &path)
        : fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC))
    { }
    ~OpenFile()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;
};

bool isHex(QByteArrayView text)
{
    // Lower case digits only, as toHex() and number() in base 16 write them; a name with "A" is
    // therefore not taken for one of the cache's own.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

// Names the cache gives: scope folders (32 hex digits), entries ("<hex>.e"), temporary files.
bool isScopeFolderName(QByteArrayView name)
{
    return name.size() == 32 && isHex(name);
}

bool isEntryName(QByteArrayView name)
{
    // The bare name ".e" is refused, because isHex() does not accept the empty text left after
    // chopping.
    return name.endsWith(".e") && isHex(name.chopped(2));
}

bool isTemporaryName(QByteArrayView name)
{
    return name.startsWith(".t-");
}

bool isTrashName(QByteArrayView name)
{
    return name.startsWith(".trash-");
}

// What a trim has to know about an entry: the time to sort by and the size to subtract, noted
// while listing so that no file is examined twice.
struct FoundFile
{
    QByteArray path;
    qint64 size = 0;
    qint64 modifiedNs = 0;
};

// The regular files and folders directly in folder, never through a symbolic link.
template <typename Visit> void listFolder(const QByteArray &folder, Visit visit)
{
    // A folder that does not exist is simply visited as empty, so callers need not test for it
    // first.
    DIR *dir = ::opendir(folder.constData());
    if (!dir) {
        return;
    }
    while (const dirent *item = ::readdir(dir)) {
        const QByteArray name(item->d_name);
        if (name == "." || name == "..") {
            continue;
        }
        const QByteArray path = folder + '/' + name;
        struct stat info;
        // The item may have been deleted since readdir() named it, by another process for
        // instance; it is then skipped.
        if (::lstat(path.constData(), &info) != 0) {
            continue;
        }
        if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) {
            visit(name, path, info);
        }
    }
    ::closedir(dir);
}

// Deletes the cache's own files in folder (a scope folder or one renamed away), then the folder
// if nothing else is left in it. Anything else, symbolic links included, stays.
void removeOwnFolder(const QByteArray &folder, qint64 *files = nullptr, qint64 *bytes = nullptr)
{
    listFolder(folder, [&](const QByteArray &name, const QByteArray &path, const struct stat &info) {
        if (S_ISREG(info.st_mode) && (isEntryName(name) || isTemporaryName(name)) && ::unlink(path.constData()) == 0) {
            if (files) {
                ++*files;
            }
            if (bytes) {
                *bytes += qint64(info.st_size);
            }
        }
    });
    ::rmdir(folder.constData());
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
        // isFinished() is true from the start, while the signals come later from the queue.
        setFinished(true);
        // The queue gives the caller time to connect its slots. With this as the context the call
        // is dropped if the reply is deleted before the event loop gets there.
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

// A reply whose whole body is known: a stored entry, or what a revalidation ended with. It
// reports what a network reply reports (status, reason, headers, SourceIsFromCacheAttribute).
class WholeReply : public QNetworkReply
{
public:
    explicit WholeReply(QObject *parent)
        : QNetworkReply(parent)
    { }

    void abort() override
    {
        if (m_ended) {
            return;
        }
        // Set before anything is emitted, so an abort() from one of the slots below returns at
        // once and finished() goes out one time. aborted() lets a subclass end its own request
        // first.
        m_ended = true;
        aborted();
        setError(OperationCanceledError, QStringLiteral("Operation canceled"));
        setFinished(true);
        m_body.clear();
        Q_EMIT errorOccurred(OperationCanceledError);
        Q_EMIT finished();
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_body.size(); }

protected:
    // RevalidatingReply calls this after a 304 too, so that readers see the stored status and
    // headers instead of those of the 304.
    void setStored(const StoredEntry &entry)
    {
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, entry.status);
        setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, QString::fromLatin1(entry.reason));
        setAttribute(QNetworkRequest::SourceIsFromCacheAttribute, true);
        for (const auto &header : entry.headers) {
            setRawHeader(header.first, header.second);
        }
        m_body = entry.body;
    }
    virtual void aborted() { }
    qint64 readData(char *data, qint64 maxSize) override
    {
        // The subclasses open the device unbuffered and it is not sequential, so pos() is the
        // offset of the next read and seeking back works on the body held here.
        const qint64 at = pos();
        const qint64 count = qMin(maxSize, qint64(m_body.size()) - at);
        if (count <= 0) {
            return -1;
        }
        std::memcpy(data, m_body.constData() + at, size_t(count));
        return count;
    }
    // A receiver may abort() from any of these signals; the reply then ends there, once.
    void deliver(bool withMetaData)
    {
        if (m_ended) {
            return;
        }
        // RevalidatingReply passes false for an answer from the network, because it has already
        // passed on metadata and progress while the transfer ran.
        if (withMetaData) {
            Q_EMIT metaDataChanged();
            if (m_ended) {
                return;
            }
            Q_EMIT downloadProgress(m_body.size(), m_body.size());
            if (m_ended) {
                return;
            }
        }
        if (error() != NoError) {
            Q_EMIT errorOccurred(error());
            if (m_ended) {
                return;
            }
        }
        if (!m_body.isEmpty()) {
            Q_EMIT readyRead();
            if (m_ended) {
                return;
            }
        }
        // From here on the reply has ended, so abort() called from a finished slot has no effect
        // and cannot emit a second finished().
        m_ended = true;
        Q_EMIT readChannelFinished();
        Q_EMIT finished();
    }

    QByteArray m_body;
    bool m_ended = false;
};

// A stored entry delivered without the network. It is finished and whole from the start, so a
// reader that checks isFinished() may read it at once; its signals still come from the event
// loop, as the manager's replies do. abort() before then ends it as cancelled.
class StoredReply : public WholeReply
{
public:
    StoredReply(const QNetworkRequest &request, const StoredEntry &entry, QObject *parent)
        : WholeReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::GetOperation);
        setStored(entry);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        setFinished(true);
        // The entry is complete already, but the signals wait for the event loop so that the
        // caller can connect first; deleting the reply before then cancels the call.
        QMetaObject::invokeMethod(
            this, [this] { deliver(true); }, Qt::QueuedConnection);
    }
};
} // namespace

QByteArray StoredEntry::header(QByteArrayView name) const
{
    return headerOf(headers, name);
}

namespace EntryFormat
{
QByteArray encode(const StoredEntry &entry)
{
    QByteArray header;
    {
        QDataStream out(&header, QIODevice::WriteOnly);
        // Fixes the stream format whatever Qt version runs. decodeHeader() has to name the same
        // one, or stored files turn unreadable.
        out.setVersion(QDataStream::Qt_6_0);
        out << entry.key << qint32(entry.status) << entry.reason << quint32(entry.headers.size());
        for (const auto &h : entry.headers) {
            out << h.first << h.second;
        }
        out << qint64(entry.expiresMs) << entry.revalidate << entry.isPublic << quint32(entry.vary.size());
        for (const auto &v : entry.vary) {
            out << v.first << v.second;
        }
        // With size and checksum in the header, lookup() can compare the length of the file before
        // it reads any of the body.
        out << qint64(entry.body.size()) << quint64(checksum(entry.body));
    }
    QByteArray file;
    file.reserve(Prefix + header.size() + entry.body.size());
    file.append(Magic, 8);
    const quint32 length = quint32(header.size());
    // The file begins with the 8 bytes of Magic and this length, high byte first, followed by
    // header and body. A header of 300 bytes is written as 00 00 01 2C.
    const char lengthBytes[4] = {char(length >> 24), char(length >> 16), char(length >> 8), char(length)};
    file.append(lengthBytes, 4);
    file.append(header);
    file.append(entry.body);
    return file;
}

qint64 headerLength(QByteArrayView prefix)
{
    if (prefix.size() < Prefix || !prefix.startsWith(QByteArrayView(Magic, 8))) {
        return -1;
    }
    // The cast to uchar matters: a plain char holding 0x90 may be negative and would widen to
    // 0xFFFFFF90, spoiling the other three bytes.
    const auto byte = [prefix](int i) { return quint32(uchar(prefix.at(8 + i))); };
    const qint64 length = qint64((byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3));
    // A length above MaxHeader is treated as damage, so a broken file cannot make lookup()
    // allocate a buffer of gigabytes.
    return length > MaxHeader ? -1 : length;
}

bool decodeHeader(QByteArrayView header, StoredEntry *entry)
{
    // Wraps the caller's bytes without copying them. That holds because the stream copies each
    // field out before this function returns.
    const QByteArray bytes = QByteArray::fromRawData(header.data(), header.size());
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    qint32 status = 0;
    quint32 count = 0;
    in >> entry->key >> status >> entry->reason >> count;
    // Each field takes at least 8 bytes: a count past that is damage, not a reason to loop.
    if (in.status() != QDataStream::Ok || count > quint32(header.size() / 8)) {
        return false;
    }
    entry->status = status;
    entry->headers.clear();
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QByteArray name;
        QByteArray value;
        in >> name >> value;
        entry->headers.append({name, value});
    }
    qint64 expires = 0;
    in >> expires >> entry->revalidate >> entry->isPublic >> count;
    if (in.status() != QDataStream::Ok || count > quint32(header.size() / 8)) {
        return false;
    }
    entry->vary.clear();
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QByteArray name;
        QByteArray value;
        in >> name >> value;
        entry->vary.append({name, value});
    }
    qint64 bodySize = 0;
    quint64 sum = 0;
    in >> bodySize >> sum;
    entry->expiresMs = expires;
    entry->bodySize = bodySize;
    entry->bodyChecksum = sum;
    // Leftover bytes mean damage as well. A body size of 0 is refused because store() does not
    // keep empty bodies and an empty body in memory stands for "not read yet".
    return in.status() == QDataStream::Ok && in.atEnd() && bodySize > 0 && status >= 100 && status < 600;
}

bool bodyMatches(const StoredEntry &entry, QByteArrayView body)
{
    // The size is compared first, so a body of the wrong length is rejected without computing its
    // checksum.
    return body.size() == entry.bodySize && checksum(body) == entry.bodyChecksum;
}

bool decode(QByteArrayView file, StoredEntry *entry)
{
    const qint64 length = headerLength(file);
    // The announced length is checked against the real size before slicing, since sliced()
    // requires a range inside the data.
    if (length < 0 || Prefix + length > file.size() || !decodeHeader(file.sliced(Prefix, length), entry)) {
        return false;
    }
    const QByteArrayView body = file.sliced(Prefix + length);
    if (!bodyMatches(*entry, body)) {
        return false;
    }
    entry->body = body.toByteArray();
    return true;
}
} // namespace EntryFormat

// Made anew by setDirectory() and held through a shared pointer, so an operation under way keeps a
// matching root and secret while the folder is changed. After setup only warned changes; it limits
// the message about failed writes to one per folder setting.
struct ReplyCache::Settings
{
    QByteArray root; // the owned folder, encoded, without a final slash
    qint64 maxBytes = 0;
    QByteArray secret; // keys the login ids
    mutable std::atomic<bool> warned {false};
};

// byPath and order hold the same paths, and each Held points to its own node in order; list
// iterators stay valid while other nodes come and go. Every change has to keep both and bytes in
// step, under the mutex of the cache.
struct ReplyCache::Memory
{
    struct Held
    {
        FileStamp stamp;
        std::shared_ptr<const StoredEntry> entry;
        std::list<QByteArray>::iterator place; // in order
    };
    QHash<QByteArray, Held> byPath;
    std::list<QByteArray> order; // oldest first; a list, so that any entry leaves it at once
    // Counts body sizes only; keys, headers and the containers are not part of it.
    qint64 bytes = 0;
    qint64 limit = 0;
    // The entry paths of recent keys, each of them two SHA-256 digests (folder and file).
    QHash<QByteArray, QByteArray> paths;

    void drop(QHash<QByteArray, Held>::iterator held)
    {
        // The map entry goes last, because both the size and the place in the list are read from
        // it.
        bytes -= held->entry->body.size();
        order.erase(held->place);
        byPath.erase(held);
    }
};

/**
 * A stale entry asked for again with its validators. A 304 answer delivers the stored body
 * (SourceIsFromCacheAttribute true) and refreshes the entry; when the entry is gone meanwhile (a
 * write, a trim, another process), the request is sent once more without validators. Any other
 * answer is passed on as it came, and stored when the rules allow it.
 */
class RevalidatingReply : public WholeReply
{
public:
    RevalidatingReply(std::shared_ptr<ReplyCache> cache, QNetworkAccessManager *manager, const QNetworkRequest &request,
        QByteArray path, std::shared_ptr<const StoredEntry> entry, FileStamp stamp)
        : WholeReply(manager)
        , m_cache(std::move(cache))
        , m_manager(manager)
        , m_path(std::move(path))
        , m_entry(std::move(entry))
        , m_stamp(stamp)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::GetOperation);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        send(true);
    }
    ~RevalidatingReply() override
    {
        if (m_inner) {
            // Without the disconnect, signals of the inner reply could still arrive while this
            // object is being taken apart. deleteLater() leaves the inner reply to the event loop.
            m_inner->disconnect(this);
            m_inner->deleteLater();
        }
    }

    void setReadBufferSize(qint64 size) override
    {
        // The value is kept as well as passed on, because send() may create a second inner reply,
        // which needs the same setting. The flag of ignoreSslErrors() is kept for the same reason.
        QNetworkReply::setReadBufferSize(size);
        if (m_inner) {
            m_inner->setReadBufferSize(size);
        }
    }
    void ignoreSslErrors() override
    {
        m_ignoreSslErrors = true;
        if (m_inner) {
            m_inner->ignoreSslErrors();
        }
    }

protected:
    void aborted() override
    {
        if (m_inner) {
            // Disconnected first, so the finished signal of the inner reply does not lead to
            // innerFinished(); WholeReply::abort() emits the signals for the caller itself.
            m_inner->disconnect(this);
            m_inner->abort();
        }
    }

private:
    void send(bool conditional)
    {
        m_conditional = conditional;
        QNetworkRequest sent = request();
        if (conditional) {
            // Both validators are sent if the entry has them. Without either the server could not
            // answer 304, which is why get() takes this path only for entries with at least one.
            if (const QByteArray etag = m_entry->header("ETag"); !etag.isEmpty()) {
                sent.setRawHeader("If-None-Match", etag);
            }
            if (const QByteArray modified = m_entry->header("Last-Modified"); !modified.isEmpty()) {
                sent.setRawHeader("If-Modified-Since", modified);
            }
        }
        QNetworkReply *inner = m_manager->get(sent);
        m_inner = inner;
        if (readBufferSize() > 0) {
            inner->setReadBufferSize(readBufferSize());
        }
        if (m_ignoreSslErrors) {
            inner->ignoreSslErrors();
        }
        connect(inner, &QNetworkReply::metaDataChanged, this, [this, inner] {
            // A 304 is hidden from the caller, who made no conditional request; its fields are
            // merged into the entry later by refreshed().
            if (!isNotModified(inner)) {
                copyMetaData(inner);
                Q_EMIT metaDataChanged();
            }
        });
        connect(inner, &QNetworkReply::downloadProgress, this, [this, inner](qint64 received, qint64 total) {
            if (!isNotModified(inner)) {
                Q_EMIT downloadProgress(received, total);
            }
        });
        connect(inner, &QNetworkReply::sslErrors, this,
            [this](const QList<QSslError> &errors) { Q_EMIT sslErrors(errors); });
        connect(inner, &QNetworkReply::finished, this, [this, inner] { innerFinished(inner); });
    }

    bool isNotModified(const QNetworkReply *inner) const
    {
        // After an unconditional send a 304 is not special any more and is passed on like any
        // other answer.
        return m_conditional && inner->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 304;
    }

    void copyMetaData(const QNetworkReply *inner)
    {
        setUrl(inner->url());
        for (const auto attribute : {QNetworkRequest::HttpStatusCodeAttribute,
                 QNetworkRequest::HttpReasonPhraseAttribute, QNetworkRequest::RedirectionTargetAttribute,
                 QNetworkRequest::ConnectionEncryptedAttribute, QNetworkRequest::Http2WasUsedAttribute}) {
            setAttribute(attribute, inner->attribute(attribute));
        }
        setAttribute(QNetworkRequest::SourceIsFromCacheAttribute, false);
        const auto headers = inner->rawHeaderPairs();
        for (const auto &header : headers) {
            setRawHeader(header.first, header.second);
        }
    }

    void innerFinished(QNetworkReply *inner)
    {
        // The old inner reply is let go of at once because send() may set a new one. It can still
        // be read below, as deleteLater() takes effect only in the event loop.
        inner->disconnect(this);
        inner->deleteLater();
        m_inner = nullptr;
        if (m_ended) {
            return;
        }
        // send(false) clears m_conditional, so the second answer cannot enter this branch again:
        // one call makes at most two requests.
        if (inner->error() == QNetworkReply::NoError && isNotModified(inner)) {
            if (auto entry = m_cache->refreshed(request(), m_path, m_entry, m_stamp, inner->rawHeaderPairs())) {
                setStored(*entry);
                setFinished(true);
                deliver(true);
                return;
            }
            send(false); // the entry is gone: ask for the whole reply, once
            return;
        }
        copyMetaData(inner);
        if (inner->error() != QNetworkReply::NoError) {
            setError(inner->error(), inner->errorString());
        }
        // Read whole for both purposes, the caller and the store. The body of a failed reply
        // reaches the caller but is not offered to store().
        m_body = inner->readAll();
        if (inner->error() == QNetworkReply::NoError) {
            m_cache->store(request(), inner, m_body);
        }
        setFinished(true);
        deliver(false);
    }

    std::shared_ptr<ReplyCache> m_cache;
    QPointer<QNetworkAccessManager> m_manager;
    QByteArray m_path;
    std::shared_ptr<const StoredEntry> m_entry;
    FileStamp m_stamp;
    QPointer<QNetworkReply> m_inner;
    bool m_conditional = true;
    bool m_ignoreSslErrors = false;
};

ReplyCache::ReplyCache(QObject *parent)
    : QObject(parent)
    , m_memory(std::make_unique<Memory>())
{
    // With one thread the background jobs run one after another, so a trim and the removal of a
    // dropped folder do not overlap within this cache.
    m_background.setMaxThreadCount(1);
}

ReplyCache::~ReplyCache()
{
    // A queued trim uses this object, so it has to end before the members are destroyed.
    m_background.waitForDone();
}

QString ReplyCache::ownedFolder(const QString &path)
{
    // The cache works in a subfolder of its own, so the folder passed to setDirectory() may hold
    // other files.
    return QDir(path).absoluteFilePath(QStringLiteral("replies"));
}

namespace
{
// The key of login ids of an owned folder, made with the folder; null when the folder is not one
// the cache owns (a file, a symbolic link, a folder with other contents, another version).
QByteArray adoptFolder(const QString &path)
{
    const QByteArray root = QFile::encodeName(ReplyCache::ownedFolder(path));
    if (!QDir().mkpath(path) || !QFileInfo(path).isDir() || !QFileInfo(path).isWritable()) {
        return {};
    }
    // Mode 0700 limits the folder to its user. EEXIST is the normal case from the second start on.
    if (::mkdir(root.constData(), 0700) != 0 && errno != EEXIST) {
        return {};
    }
    struct stat info;
    if (::lstat(root.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || ::access(root.constData(), W_OK) != 0) {
        return {};
    }
    const QByteArray marker = root + '/' + MarkerName;
    // Three outcomes: empty when there is no readable marker, "-" when there is one that does not
    // fit, otherwise the 32 bytes of the key.
    const auto readMarker = [&marker]() -> QByteArray {
        OpenFile file(marker);
        // A proper marker takes 86 bytes: 20 for the version, 64 for the key in hex and two line
        // ends.
        char text[256];
        const ssize_t got = file.fd >= 0 ? ::read(file.fd, text, sizeof text) : -1;
        if (got <= 0) {
            return {};
        }
        const QList<QByteArray> lines = QByteArray(text, got).split('\n');
        if (lines.size() < 2 || lines.at(0) != MarkerVersion || lines.at(1).size() != 64 || !isHex(lines.at(1))) {
            return QByteArrayLiteral("-");
        }
        return QByteArray::fromHex(lines.at(1));
    };
    QByteArray secret = readMarker();
    if (secret == "-") {
        return {};
    }
    // Without a marker the folder is taken only if it holds nothing but temporary files or a
    // marker that appeared meanwhile, as an interrupted or simultaneous setup would leave it.
    if (secret.isEmpty()) {
        bool empty = true;
        listFolder(root, [&empty](const QByteArray &name, const QByteArray &, const struct stat &) {
            empty = empty && (isTemporaryName(name) || name == MarkerName);
        });
        if (!empty) {
            return {}; // somebody else's folder of that name
        }
        QByteArray key(32, Qt::Uninitialized);
        QRandomGenerator::system()->generate(key.begin(), key.end());
        const QByteArray text = QByteArray(MarkerVersion) + '\n' + key.toHex() + '\n';
        // The text goes to a temporary file first and link() then gives it the final name, so the
        // marker appears whole or not at all. Unlike rename(), link() fails when the name is taken
        // and does not replace the other process's key.
        const QByteArray temporary = root + "/.t-" + randomHex();
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        const bool written = fd >= 0 && writeFully(fd, text.constData(), text.size());
        if (fd >= 0) {
            ::close(fd);
        }
        // Another process may make the folder at the same time: the first marker stands.
        if (!written || ::link(temporary.constData(), marker.constData()) != 0) {
            ::unlink(temporary.constData());
            if (!written || errno != EEXIST) {
                return {};
            }
        }
        ::unlink(temporary.constData());
        // Read back instead of using the key made above: if another process was first, its key is
        // the one that counts and both must use the same.
        secret = readMarker();
    }
    return secret.size() == 32 ? secret : QByteArray();
}
} // namespace

void ReplyCache::setDirectory(const QString &path, qint64 maxBytes)
{
    std::shared_ptr<Settings> settings;
    // An empty path turns the cache off. A refused folder has the same effect, since settings
    // stays null in both cases.
    if (!path.isEmpty()) {
        const QByteArray secret = adoptFolder(path);
        if (secret.isEmpty()) {
            qWarning() << "Calvix: cannot use" << path << "as a cache folder; replies are not cached";
        } else {
            settings = std::make_shared<Settings>();
            settings->root = QFile::encodeName(ownedFolder(path));
            settings->maxBytes = maxBytes;
            settings->secret = secret;
        }
    }
    {
        // Settings and memory change under one lock, so nobody finds copies or paths of the old
        // folder together with the new settings.
        QMutexLocker locker(&m_mutex);
        m_settings = settings;
        *m_memory = Memory();
        // Memory gets a quarter of the disk limit, at most 4 MiB: a limit of 8 MiB gives 2 MiB,
        // one of 100 MiB gives 4 MiB, and an unused cache 0.
        m_memory->limit = settings ? qBound<qint64>(0, maxBytes / 4, MemoryCap) : 0;
    }
    // This first trim applies a lowered limit to what is already there and clears away trash left
    // by earlier runs.
    if (settings) {
        trimLater(settings);
    }
}

bool ReplyCache::isOn() const
{
    return bool(settings());
}

std::shared_ptr<const ReplyCache::Settings> ReplyCache::settings() const
{
    QMutexLocker locker(&m_mutex);
    return m_settings;
}

qint64 ReplyCache::memoryBytes() const
{
    QMutexLocker locker(&m_mutex);
    return m_memory->bytes;
}

qint64 ReplyCache::memoryLimit() const
{
    QMutexLocker locker(&m_mutex);
    return m_memory->limit;
}

void ReplyCache::waitForBackground()
{
    m_background.waitForDone();
}

namespace
{
// Who asked: a keyed digest of the credentials the request carries, empty for none. The key is
// the folder's own, so the id tells nothing about the password outside the folder.
QByteArray loginId(const QByteArray &secret, const QNetworkRequest &request)
{
    // An explicit header comes before the login attributes, and those before a login in the URL.
    // The prefixes keep the three sources apart, and the zero byte keeps user "ab" with password
    // "c" different from "a" with "bc".
    QByteArray material;
    if (request.hasRawHeader("Authorization")) {
        material = "header\n" + request.rawHeader("Authorization");
    } else if (const QString user = request.attribute(UserAttribute).toString(); !user.isEmpty()) {
        material = "login\n" + user.toUtf8() + '\0' + request.attribute(PasswordAttribute).toString().toUtf8();
    } else if (const QUrl url = request.url(); !url.userInfo().isEmpty()) {
        material = "url\n" + url.userName().toUtf8() + '\0' + url.password().toUtf8();
    }
    if (material.isEmpty()) {
        return {};
    }
    return QMessageAuthenticationCode::hash(material, secret, QCryptographicHash::Sha256).toHex();
}
} // namespace

QByteArray ReplyCache::keyOf(const Settings &settings, const QNetworkRequest &request) const
{
    // The key is the URL without login and fragment, a line end, and the login id.
    // "/list?page=1#top" without a login ends in "page=1" and a line end; store() recognises
    // anonymous requests by that last character.
    const QUrl &url = request.url();
    const QByteArray encoded = url.hasFragment() || !url.userInfo().isEmpty()
        ? url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment).toEncoded()
        : url.toEncoded();
    return encoded + '\n' + loginId(settings.secret, request);
}

QByteArray ReplyCache::entryPath(const Settings &settings, const QNetworkRequest &request, const QByteArray &key) const
{
    // Requests with a scope attribute share a folder that dropScope() can remove in one go.
    // Without one the origin, that is scheme, host and port, takes its place.
    QString scope = request.attribute(CachePolicy::ScopeAttribute).toString();
    if (scope.isEmpty()) {
        scope = request.url()
                    .adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
                    .toString();
    }
    const QByteArray scopeText = scope.toUtf8();
    const QByteArray scoped = scopeText + '\n' + key;
    const int bits = CacheTesting::nameBits.load();
    if (bits == 0) {
        QMutexLocker locker(&m_mutex);
        if (const auto found = m_memory->paths.constFind(scoped); found != m_memory->paths.cend()) {
            return *found;
        }
    }
    // Half of the digest, 32 hex digits, is the length isScopeFolderName() looks for; another
    // length would hide the folder from trims and clear().
    const QByteArray folder
        = QCryptographicHash::hash(QByteArray("scope\n" + scopeText), QCryptographicHash::Sha256).toHex().left(32);
    QByteArray name = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex();
    if (bits > 0 && bits < 64) {
        // The top bits of the first 16 digits remain. With 4 bits, a digest starting with "a3" is
        // shifted right by 60 and gives the name "a".
        name = QByteArray::number(name.left(16).toULongLong(nullptr, 16) >> (64 - bits), 16);
    }
    const QByteArray path = settings.root + '/' + folder + '/' + name + ".e";
    if (bits == 0) {
        QMutexLocker locker(&m_mutex);
        if (m_settings.get() == &settings) { // not a path of a folder set aside meanwhile
            // Emptying the whole table needs no record of use, and a lost path costs no more than
            // computing its two digests again.
            if (m_memory->paths.size() >= MaxRememberedPaths) {
                m_memory->paths.clear();
            }
            m_memory->paths.insert(scoped, path);
        }
    }
    return path;
}

HeaderList ReplyCache::varyOf(
    const Settings &settings, const QNetworkRequest &request, const QByteArray &varyHeader) const
{
    HeaderList vary;
    for (const QByteArray &part : varyHeader.split(',')) {
        const QByteArray name = part.trimmed().toLower();
        if (name.isEmpty()) {
            continue;
        }
        // Only digests: the values may be logins.
        const QByteArray value = name == "authorization" ? loginId(settings.secret, request) : request.rawHeader(name);
        // The name is part of the digest, so equal values under two names differ. For
        // authorization the login id stands in, because a login held in the attributes or the URL
        // is not a header of the request. The order of the names is kept, and varyMatches() relies
        // on it.
        vary.append({name,
            QMessageAuthenticationCode::hash(
                QByteArray(name + '\n' + value), settings.secret, QCryptographicHash::Sha256)
                .toHex()
                .left(32)});
    }
    return vary;
}

bool ReplyCache::varyMatches(const Settings &settings, const QNetworkRequest &request, const StoredEntry &entry) const
{
    if (entry.vary.isEmpty()) {
        return true;
    }
    // Rebuilds a Vary header from the stored names, such as "accept,accept-language,"; varyOf()
    // skips the empty part after the last comma. The digests for the new request must then equal
    // the stored ones in the same order.
    QByteArray names;
    for (const auto &v : entry.vary) {
        names += v.first + ',';
    }
    return varyOf(settings, request, names) == entry.vary;
}

std::shared_ptr<const StoredEntry> ReplyCache::lookup(
    const QByteArray &key, const QByteArray &path, Body withBody, FileStamp *stamp)
{
    // Everything below works on this one descriptor, stamp included, so stamp and bytes belong
    // together even if another process replaces the path meanwhile.
    OpenFile file(path);
    struct stat info;
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return {};
    }
    *stamp = stampOf(info);
    // Deletes the file and the memory copy, so that the next answer from the network can be stored
    // afresh instead of failing on the same file each time.
    const auto damaged = [&] {
        ::unlink(path.constData());
        forget(path);
        return std::shared_ptr<const StoredEntry>();
    };
    // One read takes the header part, and the whole of a small entry; a big stale entry's body
    // is never read.
    constexpr qint64 FirstRead = 4096;
    // A file of 3000 bytes is read completely here; of a larger one the first 4096 bytes are
    // taken.
    const qint64 first = qMin(stamp->size, FirstRead);
    char start[FirstRead];
    if (first < EntryFormat::Prefix || !readFully(file.fd, start, first, 0)) {
        return damaged();
    }
    const qint64 length = EntryFormat::headerLength(QByteArrayView(start, first));
    if (length < 0 || EntryFormat::Prefix + length > stamp->size) {
        return damaged();
    }
    QByteArray header;
    if (EntryFormat::Prefix + length <= first) {
        // Points into the buffer on the stack without a copy, which is enough because
        // decodeHeader() copies the fields it keeps.
        header = QByteArray::fromRawData(start + EntryFormat::Prefix, length);
    } else {
        header.resize(length);
        if (!readFully(file.fd, header.data(), length, EntryFormat::Prefix)) {
            return damaged();
        }
    }
    auto entry = std::make_shared<StoredEntry>();
    // The three parts must add up to the exact file size, so a file cut short is found out without
    // reading its body.
    if (!EntryFormat::decodeHeader(header, entry.get())
        || EntryFormat::Prefix + length + entry->bodySize != stamp->size) {
        return damaged();
    }
    // Another request's entry under the same name: never served, and left alone.
    if (entry->key != key) {
        return {};
    }
    if (withBody == Body::Yes || (withBody == Body::IfFresh && entry->isFresh(QDateTime::currentMSecsSinceEpoch()))) {
        const qint64 offset = EntryFormat::Prefix + length;
        // How much of the body the first read already brought. With a header of 600 bytes the body
        // starts at 612, so 3484 of the 4096 bytes belong to it and the rest is read from offset
        // 4096. If the whole file was read, the second read has size 0 and succeeds.
        const qint64 inStart = qMax<qint64>(0, first - offset);
        QByteArray body(entry->bodySize, Qt::Uninitialized);
        if (inStart > 0) { // a header past the first read leaves none of the body in it
            std::memcpy(body.data(), start + offset, size_t(inStart));
        }
        if (!readFully(file.fd, body.data() + inStart, entry->bodySize - inStart, offset + inStart)
            || !EntryFormat::bodyMatches(*entry, body)) {
            return damaged();
        }
        entry->body = body;
    }
    return entry;
}

std::shared_ptr<const StoredEntry> ReplyCache::withBody(
    const QByteArray &path, const std::shared_ptr<const StoredEntry> &entry, const FileStamp &stamp)
{
    // An empty body means that lookup() left it out, since entries with a body size of 0 are
    // refused.
    if (!entry->body.isEmpty()) {
        return entry;
    }
    OpenFile file(path);
    struct stat info;
    // Another stamp means that the file is no longer the one the header came from. It is left in
    // place, as it may be a good newer entry.
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || stampOf(info) != stamp) {
        return {};
    }
    // Filled in on a copy, because the entry passed in is shared and others may be reading it.
    auto full = std::make_shared<StoredEntry>(*entry);
    QByteArray body(entry->bodySize, Qt::Uninitialized);
    // The body is the end of the file: with 10000 bytes in all and a body of 9400 it starts at
    // offset 600.
    if (!readFully(file.fd, body.data(), entry->bodySize, stamp.size - entry->bodySize)
        || !EntryFormat::bodyMatches(*entry, body)) {
        ::unlink(path.constData());
        forget(path);
        return {};
    }
    full->body = body;
    return full;
}

void ReplyCache::remember(
    const QByteArray &path, const FileStamp &stamp, const std::shared_ptr<const StoredEntry> &entry)
{
    QMutexLocker locker(&m_mutex);
    Memory &memory = *m_memory;
    // A body larger than the whole limit would push out everything else and still not fit. With a
    // limit of 0 this line keeps memory empty.
    if (entry->body.size() > memory.limit) {
        return;
    }
    // The old copy leaves first, or its size would be counted twice and its list node would stay
    // behind.
    if (const auto found = memory.byPath.find(path); found != memory.byPath.end()) {
        memory.drop(found);
    }
    // The copies remembered longest ago go first; a hit in answer() does not move an entry to the
    // back. The loop ends when the new body fits or nothing is left to drop.
    while (memory.bytes + entry->body.size() > memory.limit && !memory.order.empty()) {
        memory.drop(memory.byPath.find(memory.order.front()));
    }
    memory.bytes += entry->body.size();
    memory.byPath.insert(path, {stamp, entry, memory.order.insert(memory.order.end(), path)});
}

void ReplyCache::forget(const QByteArray &path)
{
    QMutexLocker locker(&m_mutex);
    if (const auto found = m_memory->byPath.find(path); found != m_memory->byPath.end()) {
        m_memory->drop(found);
    }
}

std::vector<std::shared_ptr<const StoredEntry>> ReplyCache::forgetUnder(const QByteArray &folder)
{
    std::vector<std::shared_ptr<const StoredEntry>> forgotten;
    QMutexLocker locker(&m_mutex);
    Memory &memory = *m_memory;
    for (auto it = memory.order.begin(); it != memory.order.end();) {
        const QByteArray path = *it++; // the entry may leave the list now
        if (path.startsWith(folder)) {
            const auto held = memory.byPath.find(path);
            // The entries are handed to the caller instead of being freed here, so that releasing
            // many bodies does not take place while the mutex is held.
            forgotten.push_back(held->entry);
            memory.drop(held);
        }
    }
    return forgotten;
}

QNetworkReply *ReplyCache::freshReply(const QNetworkRequest &request, QObject *parent)
{
    // Without a place to report a stale entry, the caller gets either a finished reply or null and
    // nothing is sent.
    return answer(request, parent, nullptr);
}

QNetworkReply *ReplyCache::answer(const QNetworkRequest &request, QObject *parent, Stale *stale)
{
    const auto settings = this->settings();
    // Entries hold whole bodies, so a request for a range of bytes is left to the network.
    if (!settings || request.hasRawHeader("Range")) {
        return nullptr;
    }
    const int mode
        = request.attribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork).toInt();
    if (mode == QNetworkRequest::AlwaysNetwork) {
        return nullptr;
    }
    const QByteArray key = keyOf(*settings, request);
    const QByteArray path = entryPath(*settings, request, key);
    // These two modes take an entry of any age; PreferNetwork takes one that is still fresh.
    const bool anyAge = mode == QNetworkRequest::PreferCache || mode == QNetworkRequest::AlwaysCache;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    std::shared_ptr<const StoredEntry> held;
    FileStamp stamp;
    {
        // The lock covers just the copying of pointer and stamp. The shared pointer keeps the
        // entry alive if another call drops it from memory right after.
        QMutexLocker locker(&m_mutex);
        if (const auto found = m_memory->byPath.constFind(path); found != m_memory->byPath.cend()) {
            held = found->entry;
            stamp = found->stamp;
        }
    }
    // A copy served from memory must still be the file's (another process may have replaced or
    // dropped it). A stale one is asked for again anyway: refreshed() looks at the file then.
    if (held && held->key != key) {
        held.reset();
    } else if (held && (anyAge || held->isFresh(now)) && stampOf(path) != stamp) {
        forget(path);
        held.reset();
    }
    if (held) {
        // The path does not depend on the Vary fields, so one URL and login has one stored
        // variant. On a mismatch the network is asked, and a storable answer replaces this entry.
        if (!varyMatches(*settings, request, *held)) {
            return nullptr;
        }
        if (anyAge || held->isFresh(now)) {
            return new StoredReply(request, *held, parent);
        }
        if (stale) {
            *stale = {path, held, stamp};
        }
        return nullptr;
    }
    // IfFresh spares reading the body of a stale entry, which is needed only if the server answers
    // 304.
    const auto entry = lookup(key, path, anyAge ? Body::Yes : Body::IfFresh, &stamp);
    if (!entry || !varyMatches(*settings, request, *entry)) {
        return nullptr;
    }
    if (!anyAge && !entry->isFresh(now)) {
        if (stale) {
            *stale = {path, entry, stamp};
        }
        return nullptr;
    }
    // Usually returns the entry as it is. If it expired between reading now and the clock check in
    // lookup(), the body was left out and is read here.
    const auto full = withBody(path, entry, stamp);
    if (!full) {
        return nullptr;
    }
    remember(path, stamp, full);
    return new StoredReply(request, *full, parent);
}

QNetworkReply *ReplyCache::get(QNetworkAccessManager *manager, const QNetworkRequest &request)
{
    const auto settings = this->settings();
    // Null tells the caller that the cache is off and that it has to send the request itself.
    if (!settings) {
        return nullptr;
    }
    if (request.hasRawHeader("Range")) {
        return manager->get(request);
    }
    Stale stale;
    if (QNetworkReply *stored = answer(request, manager, &stale)) {
        return stored;
    }
    const int mode
        = request.attribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork).toInt();
    // Nothing usable is stored and the network is off limits, so the caller gets a reply that
    // fails through the event loop.
    if (mode == QNetworkRequest::AlwaysCache) {
        return CachePolicy::offlineReply(request, QNetworkAccessManager::GetOperation);
    }
    // The property marks the manager, so the handler is connected once for each manager and not
    // again for every request.
    if (!manager->property(ChallengedProperty).toBool()) {
        // A reply that had to answer a challenge carried a login its request did not show.
        manager->setProperty(ChallengedProperty, true);
        connect(manager, &QNetworkAccessManager::authenticationRequired, manager,
            [](QNetworkReply *reply, QAuthenticator *) { reply->setProperty(ChallengedProperty, true); });
    }
    // Without a validator there is nothing to ask about, so a stale entry is fetched in full below
    // and overwritten if the answer may be stored.
    if (const auto &entry = stale.entry; entry && mode == QNetworkRequest::PreferNetwork
        && (!entry->header("ETag").isEmpty() || !entry->header("Last-Modified").isEmpty())) {
        return new RevalidatingReply(shared_from_this(), manager, request, stale.path, entry, stale.stamp);
    }
    QNetworkReply *reply = manager->get(request);
    // The reply may outlive the cache; a weak pointer then finds nothing and the body is not
    // stored.
    const std::weak_ptr<ReplyCache> cache = weak_from_this();
    connect(reply, &QNetworkReply::finished, reply, [cache, reply] {
        if (const auto owner = cache.lock(); owner && reply->error() == QNetworkReply::NoError) {
            // peek() leaves the data in the reply for the caller, whose finished slots run after
            // this one because it was connected first.
            owner->store(reply->request(), reply, reply->peek(reply->bytesAvailable()));
        }
    });
    return reply;
}

std::shared_ptr<const StoredEntry> ReplyCache::store(
    const QNetworkRequest &request, QNetworkReply *reply, const QByteArray &body)
{
    const auto settings = this->settings();
    // Only complete 200 answers to GET with a body qualify, and a request can opt out through its
    // save control attribute.
    if (!settings || settings->maxBytes <= 0 || body.isEmpty()
        || reply->operation() != QNetworkAccessManager::GetOperation
        || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200
        || !request.attribute(QNetworkRequest::CacheSaveControlAttribute, true).toBool()) {
        return {};
    }
    const HeaderList headers = reply->rawHeaderPairs();
    const auto directives = cacheDirectives(headers);
    const QByteArray varyHeader = headerOf(headers, "Vary");
    const QByteArray key = keyOf(*settings, request);
    const bool anonymous = key.endsWith('\n');
    const bool isPublic = hasDirective(directives, "public");
    // A reply to a request with a login is kept only if the server calls it public. An anonymous
    // request that met a challenge is refused in any case, since its key would not show the login
    // used. "Vary: *" means no later request can be known to match.
    if (hasDirective(directives, "no-store") || varyHeader.contains('*') || (!anonymous && !isPublic)
        || (anonymous && reply->property(ChallengedProperty).toBool())) {
        return {};
    }
    auto entry = std::make_shared<StoredEntry>();
    entry->key = key;
    entry->status = 200;
    entry->reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().toLatin1();
    entry->headers = storedHeaders(headers);
    entry->expiresMs = expiryOf(headers, QDateTime::currentMSecsSinceEpoch());
    // These two directives do not keep a reply out of the store; they are noted as a flag on the
    // entry.
    entry->revalidate = hasDirective(directives, "no-cache") || hasDirective(directives, "must-revalidate");
    entry->isPublic = isPublic;
    entry->vary = varyOf(*settings, request, varyHeader);
    entry->body = body;
    entry->bodySize = body.size();
    const QByteArray path = entryPath(*settings, request, key);
    // The entry is not put into memory here; answer() does that when it is first read back.
    return writeEntry(*settings, path, *entry) ? entry : nullptr;
}

bool ReplyCache::writeEntry(const Settings &settings, const QByteArray &path, const StoredEntry &entry)
{
    const QByteArray bytes = EntryFormat::encode(entry);
    // An entry larger than the whole limit would only be trimmed away again.
    if (bytes.size() > settings.maxBytes) {
        return false;
    }
    // The memory copy goes before the file changes, so the old body is not served in place of the
    // new one.
    forget(path);
    const QByteArray folder = path.left(path.lastIndexOf('/'));
    // Written beside its target, so the rename stays within one file system and readers find a
    // whole file or none.
    const QByteArray temporary = folder + "/.t-" + randomHex();
    const auto create = [&temporary] {
        return ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    };
    int fd = create();
    // The scope folder is missing for its first entry, or because dropScope() has just renamed it
    // away. It is made and the file tried once more; EEXIST means that somebody else made it in
    // between.
    if (fd < 0 && errno == ENOENT && (::mkdir(folder.constData(), 0700) == 0 || errno == EEXIST)) {
        fd = create();
    }
    bool written = fd >= 0 && writeFully(fd, bytes.constData(), bytes.size());
    if (fd >= 0) {
        // Some file systems report a failed write as late as close(), so its result counts too.
        written = ::close(fd) == 0 && written;
    }
    // Renaming over an existing file makes ext4 write the new one out at once (auto_da_alloc),
    // a few ms; without the old file the rename is only a rename. A reader meanwhile misses.
    ::unlink(path.constData());
    if (!written || ::rename(temporary.constData(), path.constData()) != 0) {
        ::unlink(temporary.constData());
        if (!settings.warned.exchange(true)) {
            qWarning() << "Calvix: cannot write to the cache folder" << QFile::decodeName(settings.root)
                       << "; replies are not cached:" << qt_error_string(errno);
        }
        return false;
    }
    // The settings may have changed since this write began, so the trim is given the current ones.
    const std::shared_ptr<const Settings> current = this->settings();
    const qint64 stored = m_storedSinceTrim += bytes.size();
    // An eighth of the limit between trims spares a folder listing per write: with 80 MiB, the
    // next trim is queued once more than 10 MiB have been written.
    if (current && stored > settings.maxBytes / 8) {
        trimLater(current);
    }
    return true;
}

std::shared_ptr<const StoredEntry> ReplyCache::refreshed(const QNetworkRequest &request, const QByteArray &path,
    const std::shared_ptr<const StoredEntry> &entry, const FileStamp &stamp, const HeaderList &notModified)
{
    const auto settings = this->settings();
    if (!settings) {
        return {};
    }
    // The entry may be gone by now (a write, a trim, another process), or replaced, say by another
    // process that revalidated it too. The 304 vouches only for the validators that were sent.
    FileStamp fullStamp = stamp;
    // An unchanged stamp allows the body to be read with the header at hand. Otherwise the file is
    // read anew, and only an entry with the same validators will do; null makes RevalidatingReply
    // ask for the whole reply.
    std::shared_ptr<const StoredEntry> full = stampOf(path) == stamp ? withBody(path, entry, stamp) : nullptr;
    if (!full) {
        full = lookup(keyOf(*settings, request), path, Body::Yes, &fullStamp);
        if (!full || full->header("ETag") != entry->header("ETag")
            || full->header("Last-Modified") != entry->header("Last-Modified")) {
            return {};
        }
    }
    HeaderList headers = full->headers; // shared until a field of the 304 differs
    for (const auto &header : notModified) {
        if (isTransferHeader(header.first)) {
            continue;
        }
        bool found = false;
        for (qsizetype i = 0; i < headers.size(); ++i) {
            if (headers.at(i).first.compare(header.first, Qt::CaseInsensitive) == 0) {
                found = true;
                // Compared before writing, because the non-const access detaches the list and
                // would copy it for nothing.
                if (headers.at(i).second != header.second) {
                    headers[i].second = header.second;
                }
            }
        }
        if (!found) {
            headers.append(header);
        }
    }
    const auto directives = cacheDirectives(headers);
    // Worked out from the merged headers, so an entry with max-age=60 and no Age is good for
    // another 60 seconds from this answer.
    const qint64 expiresMs = expiryOf(headers, QDateTime::currentMSecsSinceEpoch());
    const bool revalidate = hasDirective(directives, "no-cache") || hasDirective(directives, "must-revalidate");
    // A 304 that changes nothing (no new expiry, no new validator) leaves the file as it is. The
    // entry stays in memory: an entry revalidated once is likely to be asked for again.
    if (headers == full->headers && expiresMs == full->expiresMs && revalidate == full->revalidate
        && !hasDirective(directives, "no-store")) {
        remember(path, fullStamp, full);
        return full;
    }
    auto updated = std::make_shared<StoredEntry>(*full);
    updated->headers = headers;
    updated->expiresMs = expiresMs;
    updated->revalidate = revalidate;
    // The body is still delivered this time, but file and memory copy go, as the server no longer
    // allows it to be kept.
    if (hasDirective(directives, "no-store")) {
        ::unlink(path.constData());
        forget(path);
    } else if (writeEntry(*settings, path, *updated)) {
        // The stamp is taken after the write, since the new file has another inode and time. If
        // the write fails the caller gets the updated entry all the same, just uncached.
        remember(path, stampOf(path), updated);
    }
    return updated;
}

QNetworkReply *ReplyCache::write(QNetworkAccessManager *, const QNetworkRequest &request, QNetworkReply *sent)
{
    if (!sent) {
        return sent;
    }
    // finished also comes after an error, so the scope is dropped then too: a request that failed
    // here may still have changed something on the server.
    const std::weak_ptr<ReplyCache> cache = weak_from_this();
    // After the write: a read that was under way meanwhile may have stored the old state.
    connect(sent, &QNetworkReply::finished, sent, [cache, request] {
        if (const auto owner = cache.lock()) {
            owner->dropScope(request);
        }
    });
    return sent;
}

void ReplyCache::dropScope(const QNetworkRequest &request)
{
    const auto settings = this->settings();
    if (!settings) {
        return;
    }
    const QByteArray path = entryPath(*settings, request, keyOf(*settings, request));
    // Without a scope attribute the folder belongs to the whole origin, so just the entry for this
    // URL and login goes.
    if (request.attribute(CachePolicy::ScopeAttribute).toString().isEmpty()) {
        ::unlink(path.constData());
        forget(path);
        return;
    }
    // One rename, whatever the number of entries; the files go on the cache's own thread.
    const QByteArray folder = path.left(path.lastIndexOf('/'));
    // Kept inside root so that the rename stays on one file system. If the process ends before the
    // removal, a later trim or clear() knows the folder by its name.
    const QByteArray trash = settings->root + "/.trash-" + randomHex();
    // What memory held of them is let go of there too: a few thousand entries take milliseconds.
    auto forgotten = forgetUnder(folder + '/');
    // Fails when nothing was stored for the scope, and then there is no folder to remove. After a
    // success new entries can go into a fresh folder at once.
    const bool renamed = ::rename(folder.constData(), trash.constData()) == 0;
    m_background.start([trash, renamed, forgotten = std::move(forgotten)]() mutable {
        forgotten.clear();
        if (renamed) {
            removeOwnFolder(trash);
        }
    });
}

void ReplyCache::discard(const QNetworkRequest &request)
{
    const auto settings = this->settings();
    if (!settings) {
        return;
    }
    const QByteArray key = keyOf(*settings, request);
    const QByteArray path = entryPath(*settings, request, key);
    FileStamp stamp;
    // The lookup makes sure that the file holds this very key, so an entry of another request
    // under the same name stays. Its body is not needed for that.
    if (lookup(key, path, Body::No, &stamp)) {
        ::unlink(path.constData());
    }
    forget(path);
}

void ReplyCache::clear()
{
    const auto settings = this->settings();
    if (!settings) {
        return;
    }
    {
        QMutexLocker locker(&m_mutex);
        // A new Memory has a limit of 0, which would switch the memory copies off, so the old
        // limit is carried over.
        const qint64 limit = m_memory->limit;
        *m_memory = Memory();
        m_memory->limit = limit;
    }
    // The marker file is left alone, so the folder keeps its key and remains the cache's own.
    listFolder(settings->root, [](const QByteArray &name, const QByteArray &path, const struct stat &info) {
        if (S_ISDIR(info.st_mode) && (isScopeFolderName(name) || isTrashName(name))) {
            removeOwnFolder(path);
        }
    });
}

void ReplyCache::trimLater(const std::shared_ptr<const Settings> &settings)
{
    // If a trim is queued and has not begun, it will see these files as well, so a second one is
    // not needed.
    if (m_trimPending.exchange(true)) {
        return;
    }
    m_storedSinceTrim = 0;
    m_background.start([this, settings] {
        // Cleared at the start of the run, not at its end, so that writes made during the listing
        // can queue another trim.
        m_trimPending = false;
        // Entries past the size limit go, the oldest first; leftovers of other runs too.
        std::vector<FoundFile> entries;
        qint64 total = 0;
        // A temporary file younger than an hour may still be in use by another process; older ones
        // are taken for leftovers.
        const qint64 hourAgoNs = (QDateTime::currentMSecsSinceEpoch() - 3600 * 1000) * 1000000;
        listFolder(settings->root, [&](const QByteArray &name, const QByteArray &path, const struct stat &info) {
            if (S_ISDIR(info.st_mode) && isTrashName(name)) {
                removeOwnFolder(path);
            } else if (S_ISDIR(info.st_mode) && isScopeFolderName(name)) {
                listFolder(path, [&](const QByteArray &file, const QByteArray &filePath, const struct stat &fileInfo) {
                    const FileStamp stamp = stampOf(fileInfo);
                    if (!S_ISREG(fileInfo.st_mode)) {
                        return;
                    }
                    if (isEntryName(file)) {
                        entries.push_back({filePath, stamp.size, stamp.modifiedNs});
                        total += stamp.size;
                    } else if (isTemporaryName(file) && stamp.modifiedNs < hourAgoNs) {
                        ::unlink(filePath.constData());
                    }
                });
            }
        });
        if (total <= settings->maxBytes) {
            return;
        }
        // The modification time is that of the last write, and reading does not change it, so the
        // entries stored or refreshed longest ago go first.
        std::sort(entries.begin(), entries.end(),
            [](const FoundFile &a, const FoundFile &b) { return a.modifiedNs < b.modifiedNs; });
        // Going down to nine tenths leaves room for new entries: a limit of 100 MB is trimmed to
        // 90 MB. Memory copies of deleted files are not touched here; answer() notices them by the
        // stamp.
        const qint64 goal = settings->maxBytes / 10 * 9;
        for (const FoundFile &entry : entries) {
            if (total <= goal) {
                break;
            }
            // A file that could not be deleted still takes up space, so its size stays in the
            // total.
            if (::unlink(entry.path.constData()) == 0) {
                total -= entry.size;
            }
        }
    });
}

namespace CachePolicy
{
QNetworkReply *offlineReply(const QNetworkRequest &request, QNetworkAccessManager::Operation operation)
{
    return new OfflineReply(request, operation);
}

bool isCacheOnly(const QNetworkRequest &request)
{
    // A request without the attribute gives 0, which is AlwaysNetwork, so it does not count as
    // cache-only.
    return request.attribute(QNetworkRequest::CacheLoadControlAttribute).toInt() == QNetworkRequest::AlwaysCache;
}
} // namespace CachePolicy

} // namespace Calvix
