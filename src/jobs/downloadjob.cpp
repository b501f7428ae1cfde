/*
 * Fetches one file over HTTP into a device or onto disk, where it grows as a ".part" file beside
 * the target and is renamed into place once complete. Control runs from start() through an
 * optional link request, linked() and send(); the reply's signals then drive headersArrived(),
 * which decides between resuming and starting over, store(), which writes the body, and
 * replyFinished(), which checks length and checksum and calls commit(). A small validator file
 * next to the part lets a later job continue it with a range request. Failures go through fail()
 * to finish(), which frees the path and emits finished. A process-wide set of claimed paths keeps
 * two jobs off one target.
 */
#include "downloadjob.h"
#include "calvixdebug_p.h"
#include "downloadjob_p.h"
#include "mediatype_p.h"
#include "platformdependent.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMutex>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Calvix
{
namespace
{
using Failure = Metadata::Failure;

// The reply buffers at most this much; the job writes it out in pieces of ReadPiece, so memory
// stays flat whatever the size of the file.
constexpr qint64 ReadBufferSize = 2 * 1024 * 1024;
// Also the exact size of the shared piece buffer, so no single read may ask for more.
constexpr qint64 ReadPiece = 256 * 1024;
constexpr int ProgressIntervalMs = 100;
// File systems allow 255 bytes a name; ".part.validator" must still fit after it.
constexpr qsizetype MaxNameBytes = 240;
// Limits how much of an error answer's body is quoted in the status text.
constexpr qsizetype MaxReasonBytes = 512;

// The paths running jobs write, across threads.
struct Claims
{
    QMutex mutex;
    QSet<QString> paths;
};
// The function-local static is built on first use, and C++ makes that initialisation thread-safe.
// Hold the mutex for every access to paths.
Claims &claims()
{
    static Claims instance;
    return instance;
}

bool isWebUrl(const QUrl &url)
{
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https");
}

// Parameters and case are ignored: "Text/HTML; charset=utf-8" is cut at the semicolon and lowered
// to "text/html", which matches.
bool isHtmlType(const QString &type)
{
    const QString plain = type.section(u';', 0, 0).trimmed().toLower();
    return plain == u"text/html" || plain == u"application/xhtml+xml";
}

bool isHtmlName(const QString &name)
{
    return name.endsWith(u".html", Qt::CaseInsensitive) || name.endsWith(u".htm", Qt::CaseInsensitive)
        || name.endsWith(u".xhtml", Qt::CaseInsensitive);
}

// The POSIX calls below take bytes, not QString. The result is a temporary: constData() on it is
// valid only until the end of the full expression, so code that needs the bytes longer keeps the
// QByteArray in a variable.
QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Whether anything, a dangling symbolic link included, has this name.
bool occupied(const QString &path, struct stat *info)
{
    // lstat looks at the link itself, where stat would follow it and report a dangling link as
    // absent.
    return ::lstat(encoded(path).constData(), info) == 0;
}

// Writes all of data to fd; false with errno set when the disk refuses.
bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            // A signal interrupted the call before anything was written, so the same bytes are
            // tried again.
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // write may take fewer bytes than offered; the rest goes out in the next round.
        data += written;
        size -= written;
    }
    return true;
}

// The "bytes FIRST-LAST/TOTAL" of a 206 answer: its first byte and the total (-1 when "*").
bool parseContentRange(const QByteArray &header, qint64 *first, qint64 *total)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*bytes\\s+(\\d+)-(\\d+)/(\\d+|\\*)\\s*$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(header));
    if (!match.hasMatch()) {
        return false;
    }
    *first = match.captured(1).toLongLong();
    *total = match.captured(3) == u"*" ? -1 : match.captured(3).toLongLong();
    return true;
}

// User info and query are stripped from the source address, so credentials or signatures carried
// there do not end up in the status text.
QString refusedRedirect(const QUrl &next, const QUrl &from)
{
    return QStringLiteral("Refusing to download from a %1: link (redirected from %2)")
        .arg(next.scheme(), from.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
}

// "300 ms", "30 s", "1.5 s"
QString durationText(qint64 ms)
{
    if (ms < 1000) {
        return QStringLiteral("%1 ms").arg(ms);
    }
    // Format 'g' with four significant digits drops trailing zeros: 30000 gives "30 s" and 61250
    // gives "61.25 s".
    return QStringLiteral("%1 s").arg(QString::number(double(ms) / 1000.0, 'g', 4));
}

// ETag is the stronger check; a weak one cannot guard a range.
QByteArray validatorOf(const QNetworkReply *reply)
{
    // Falls back to Last-Modified when the ETag is missing or weak. The result is empty when
    // neither header is usable, and such a download cannot be resumed later.
    const QByteArray etag = reply->rawHeader("ETag").trimmed();
    if (!etag.isEmpty() && !etag.startsWith("W/")) {
        return etag;
    }
    return reply->rawHeader("Last-Modified").trimmed();
}
} // namespace

// State of one job. The file descriptor, the claim and the reply are owned here; release() and
// stopReply() give them up and can be called repeatedly, as each leaves its members cleared.
class DownloadJobPrivate
{
public:
    explicit DownloadJobPrivate(const DownloadOrder &s)
        : order(s)
        , toDevice(s.device != nullptr)
    {
    }

    DownloadOrder order;
    // Recorded at construction, so a device that vanishes later is still seen as device mode and
    // reported as a write failure instead of being taken for a file download.
    bool toDevice;
    Metadata metadata;
    QPointer<QNetworkReply> reply;
    QPointer<QObject> step; // the running link or content request
    QUrl link;
    DownloadItem item;
    QString expectedMd5;
    QString expectedType;
    QString target; // the final path, known once the link is
    // Stays empty when the claim was refused, so release() cannot remove the claim of the job that
    // really holds the path.
    QString claimed; // the path this job holds in claims()
    int fd = -1; // the part file
    QCryptographicHash md5 {QCryptographicHash::Md5};
    qint64 offset = 0; // bytes asked for past, from the part file
    // Counts from the start of the file, so after a resume it includes the bytes that were already
    // in the part.
    qint64 received = 0;
    qint64 total = -1;
    qint64 resumedFrom = 0;
    // Only the bytes read from the network by this job; bytesPerSecond() uses it so a resumed part
    // does not inflate the rate.
    qint64 sessionBytes = 0;
    QElapsedTimer clock;
    QElapsedTimer lastProgress;
    QByteArray validator; // of the part file, sent as If-Range
    QByteArray errorBody;
    QByteArray piece; // reused for every read: a fresh 256 KiB buffer per readyRead costs an mmap
    bool started = false;
    bool aborted = false;
    // Set once by finish(). Code that calls something which may fail checks it afterwards, as
    // fail() reports through finish() and not through a return value.
    bool done = false;
    bool accepted = false; // the current reply carries the file
    bool retried = false; // the link was resolved a second time
    bool restarted = false; // a resume was given up for a download from the start
    bool described = false;
    bool verified = false;
    bool stopping = false; // this side ended the reply

    QString shownName() const { return QFileInfo(target.isEmpty() ? link.path() : target).fileName(); }
    QString partPath() const { return target + QStringLiteral(".part"); }
    QString validatorPath() const { return target + QStringLiteral(".part.validator"); }

    // hashPart() and store() share this buffer. Neither keeps data in it after returning, so they
    // do not disturb each other.
    char *pieceBuffer()
    {
        if (piece.isEmpty()) {
            piece.resize(ReadPiece);
        }
        return piece.data();
    }

    // Closes the part file and gives up the path. A part file is kept only when it can be
    // resumed: something is in it and a validator guards the range.
    void release()
    {
        // After commit() the descriptor is already -1, so this block is skipped and only the claim
        // is given back.
        if (fd >= 0) {
            struct stat info {};
            struct stat validatorInfo {};
            if (::fstat(fd, &info) != 0 || info.st_size == 0 || !occupied(validatorPath(), &validatorInfo)) {
                dropPart();
            }
            ::close(fd);
            fd = -1;
        }
        // The claim goes last: until the part is closed or deleted, no other job may open the same
        // path.
        if (!claimed.isEmpty()) {
            QMutexLocker locker(&claims().mutex);
            claims().paths.remove(claimed);
            claimed.clear();
        }
    }

    void dropPart() const
    {
        ::unlink(encoded(partPath()).constData());
        ::unlink(encoded(validatorPath()).constData());
    }

    void stopReply()
    {
        // Disconnecting comes before abort(), because abort() emits finished at once and would
        // otherwise re-enter replyFinished(). The reply is deleted later, not here, since this
        // often runs inside one of its own signals.
        if (QNetworkReply *current = reply) {
            stopping = true;
            current->disconnect();
            current->abort();
            current->deleteLater();
        }
        reply = nullptr;
    }
};

// Turns a name suggested by the server into one that stays inside the target folder.
// "../../.profile" is cut to ".profile" and then to "profile"; a name such as ".." ends up empty
// and takes the fallback built from the content id.
QString DownloadJob::safeFileName(const QString &suggested, const QString &contentId, int number)
{
    QString name = suggested.section(u'/', -1).section(u'\\', -1);
    // Control characters and the format characters, the bidirectional controls among them, that
    // would make "rtl\u202egnp.exe" show as "rtlexe.png".
    name.removeIf([](QChar c) {
        return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
    });
    name = name.trimmed();
    // Trimming inside the loop matters: ". .x" becomes " .x" after one removal, and only the trim
    // brings the second dot to the front.
    while (name.startsWith(u'.')) {
        name.remove(0, 1);
        name = name.trimmed();
    }
    // The limit counts UTF-8 bytes, not characters. The longest suffix, ".part.validator", has 15
    // bytes, and 240 + 15 is exactly 255.
    if (!name.isEmpty() && name.toUtf8().size() <= MaxNameBytes) {
        return name;
    }
    QString id = contentId;
    // Keeps ASCII letters, digits, '-' and '_' only, so "12/34" with number 1 gives
    // "content-1234-1". As no '%' survives, the second arg() below cannot mistake part of the id
    // for a placeholder.
    id.removeIf([](QChar c) {
        return !(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-' && c != u'_';
    });
    return id.isEmpty() ? QStringLiteral("download") : QStringLiteral("content-%1-%2").arg(id).arg(number);
}

DownloadJob::DownloadJob(const DownloadOrder &order)
    : d(new DownloadJobPrivate(order))
{
}

DownloadJob::~DownloadJob()
{
    // The link or content request may outlive this object, so its signals are cut; a part file
    // worth resuming stays on disk through release().
    d->stopReply();
    if (QObject *step = d->step) {
        step->disconnect(this);
    }
    d->release();
}

Metadata DownloadJob::metadata() const
{
    return d->metadata;
}

QString DownloadJob::savedPath() const
{
    // Empty until the job has finished without a failure, and empty in device mode; targetPath()
    // gives the intended path earlier.
    return d->done && d->metadata.failure() == Failure::None && !d->toDevice ? d->target : QString();
}

QString DownloadJob::targetPath() const
{
    return d->target;
}

QUrl DownloadJob::link() const
{
    return d->link;
}

DownloadItem DownloadJob::linkDetails() const
{
    return d->item;
}

QString DownloadJob::md5Sum() const
{
    return d->expectedMd5;
}

qint64 DownloadJob::bytesReceived() const
{
    return d->received;
}

qint64 DownloadJob::bytesTotal() const
{
    return d->total;
}

qint64 DownloadJob::resumedFrom() const
{
    return d->resumedFrom;
}

qint64 DownloadJob::bytesPerSecond() const
{
    // The clock starts with the first request and keeps running across retries. 3000000 bytes in
    // 1500 ms give 2000000 bytes a second; before the first measurable millisecond the rate is 0,
    // which also avoids a division by zero.
    const qint64 ms = d->clock.isValid() ? d->clock.elapsed() : 0;
    return ms > 0 ? d->sessionBytes * 1000 / ms : 0;
}

bool DownloadJob::isChecksumVerified() const
{
    return d->verified;
}

bool DownloadJob::isAborted() const
{
    return d->aborted;
}

void DownloadJob::start()
{
    if (d->started || d->aborted) {
        return;
    }
    d->started = true;
    // The work begins from the event loop, so even an immediate failure emits finished only after
    // start() has returned and the caller could connect.
    QTimer::singleShot(0, this, [this] {
        if (d->aborted) {
            return;
        }
        if (!d->order.internals || (!d->toDevice && d->order.target.isEmpty())) {
            fail(Failure::Transport, QStringLiteral("The download has no target"));
            return;
        }
        // The network mode that allows only cached answers has none for a file.
        if (d->order.fileRequest.attribute(QNetworkRequest::CacheLoadControlAttribute).toInt() == QNetworkRequest::AlwaysCache) {
            fail(Failure::NotInCache, QStringLiteral("A download needs the network; the network mode allows the cache only"));
            return;
        }
        // An existing folder or a path ending in '/' needs a file name from the link, so linked()
        // chooses the target in that case.
        if (!d->toDevice && !QFileInfo(d->order.target).isDir() && !d->order.target.endsWith(u'/')) {
            // A file path is known before anything is sent: a second job on it fails at once.
            if (!choose(QFileInfo(d->order.target).absoluteFilePath())) {
                return;
            }
        }
        if (d->order.resolve) {
            resolve();
        } else {
            d->item.setUrl(d->order.link);
            linked(d->order.link, QString(), QString());
        }
    });
}

// The path and the part file are released before this returns, while finished follows from the
// event loop. A job that was never started emits nothing and is just deleted.
void DownloadJob::abort()
{
    if (d->aborted || d->done) {
        return;
    }
    d->aborted = true;
    d->stopReply();
    if (QObject *step = d->step) {
        // Disconnected first, so the finished signal of the aborted step cannot carry this job on.
        step->disconnect(this);
        if (auto *job = qobject_cast<BaseJob *>(step)) {
            job->abort();
        }
    }
    d->release();
    if (!d->started) {
        deleteLater();
        return;
    }
    QTimer::singleShot(0, this, [this] {
        d->metadata.setError(Metadata::NoError);
        d->metadata.setFailure(Failure::Aborted);
        d->metadata.setStatusString(QStringLiteral("The download was aborted"));
        finish();
    });
}

// Runs at the start and once more when the file host rejects the link; both times the flow goes on
// in linked().
void DownloadJob::resolve()
{
    ItemJob<DownloadItem> *job = d->order.resolve();
    d->step = job;
    connect(job, &BaseJob::finished, this, [this, job] {
        d->step = nullptr;
        const Metadata outcome = job->metadata();
        if (outcome.failure() != Failure::None) {
            // The failed step's metadata becomes this job's own, so the caller sees the original
            // cause.
            d->metadata = outcome;
            finish();
            return;
        }
        const DownloadItem item = job->result();
        d->item = item;
        if (!item.url().isValid() || item.url().isEmpty()) {
            fail(Failure::Transport,
                QStringLiteral("The server gave no download link for file %1 of content %2")
                    .arg(d->order.number)
                    .arg(d->order.contentId));
            return;
        }
        linked(item.url(), item.md5Sum(), item.mimeType());
    });
    job->start();
}

// Can run more than once in a job: again after the content description arrives, and again after a
// link is renewed. The target and the open part file are kept between runs, which is why both are
// set up only when still missing.
void DownloadJob::linked(const QUrl &link, const QString &md5, const QString &mimeType)
{
    d->link = link;
    d->expectedMd5 = md5.trimmed().toLower();
    d->expectedType = mimeType;
    static const QRegularExpression md5Text(QStringLiteral("^[0-9a-f]{32}$"));
    // Anything but 32 hex digits, such as a 40-digit sum, is treated as no checksum at all;
    // comparing against it would fail every download.
    if (!md5Text.match(d->expectedMd5).hasMatch()) {
        d->expectedMd5.clear();
    }
    if (!isWebUrl(link)) {
        fail(Failure::Transport,
            QStringLiteral("Refusing to download from a %1: link").arg(link.scheme()));
        return;
    }
    // Some servers give the sum only with the content item.
    if (d->expectedMd5.isEmpty() && d->order.describe && !d->described) {
        // Set before the request, so the second pass through linked() goes on even if no sum was
        // found.
        d->described = true;
        ItemJob<Content> *job = d->order.describe();
        d->step = job;
        connect(job, &BaseJob::finished, this, [this, job, link, mimeType] {
            d->step = nullptr;
            // A failed description does not fail the download; it only goes on without a checksum.
            const QString md5 = job->metadata().failure() == Failure::None
                ? job->result().downloadUrlDescription(d->order.number).md5Sum()
                : QString();
            linked(link, md5, mimeType);
        });
        job->start();
        return;
    }
    if (!d->toDevice && d->target.isEmpty()) {
        const QString name = safeFileName(link.fileName(QUrl::FullyDecoded), d->order.contentId, d->order.number);
        if (!choose(QDir(d->order.target).absoluteFilePath(name))) {
            return;
        }
    }
    if (!d->toDevice && d->fd < 0 && !openPart()) {
        return;
    }
    send();
}

// Claims the path and checks what is there now. On false the job has already failed and finished,
// so callers just return.
bool DownloadJob::choose(const QString &path)
{
    d->target = QDir::cleanPath(path);
    {
        QMutexLocker locker(&claims().mutex);
        if (claims().paths.contains(d->target)) {
            // fail() emits finished, and a handler may start or end another job that needs this
            // mutex. QMutex is not recursive, so holding it here could deadlock.
            locker.unlock();
            fail(Failure::TargetExists,
                QStringLiteral("Another download is writing %1").arg(QDir::toNativeSeparators(d->target)));
            return false;
        }
        claims().paths.insert(d->target);
        d->claimed = d->target;
    }
    struct stat info {};
    if (occupied(d->target, &info)) {
        if (S_ISDIR(info.st_mode)) {
            fail(Failure::TargetExists, QStringLiteral("%1 is a folder").arg(QDir::toNativeSeparators(d->target)));
            return false;
        }
        // An early answer that saves the transfer; commit() looks again, since the name can be
        // taken meanwhile.
        if (!d->order.options.testFlag(Overwrite)) {
            fail(Failure::TargetExists, QStringLiteral("%1 exists").arg(QDir::toNativeSeparators(d->target)));
            return false;
        }
    }
    return true;
}

// Opens or creates the part file and works out where to resume. With a 1000 byte part and a stored
// validator, offset becomes 1000; without a validator it stays 0 and the old bytes are cut off
// once an answer is accepted.
bool DownloadJob::openPart()
{
    const QByteArray part = encoded(d->partPath());
    // Read access is needed because hashPart() reads the old bytes back. There is no O_TRUNC, as
    // that would destroy a part that can be resumed, and O_NOFOLLOW makes open fail with ELOOP on
    // a symbolic link.
    d->fd = ::open(part.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (d->fd < 0) {
        const int error = errno;
        fail(Failure::WriteFailed,
            QStringLiteral("Cannot write %1: %2")
                .arg(QDir::toNativeSeparators(d->partPath()),
                    error == ELOOP ? QStringLiteral("it is a symbolic link") : systemError(error)));
        return false;
    }
    struct stat info {};
    if (::fstat(d->fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        fail(Failure::WriteFailed,
            QStringLiteral("Cannot write %1: not a regular file").arg(QDir::toNativeSeparators(d->partPath())));
        return false;
    }
    d->offset = 0;
    d->validator.clear();
    if (info.st_size > 0) {
        // The validator is small; anything else there is not ours.
        const int vfd = ::open(encoded(d->validatorPath()).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (vfd >= 0) {
            char buffer[1024];
            const ssize_t size = ::read(vfd, buffer, sizeof buffer);
            ::close(vfd);
            // A completely filled buffer means the file may be longer than what was read, so it is
            // ignored.
            if (size > 0 && size < qsizetype(sizeof buffer)) {
                d->validator = QByteArray(buffer, size).trimmed();
            }
        }
        if (!d->validator.isEmpty()) {
            d->offset = info.st_size;
        }
    }
    return true;
}

// Sends the request for the current link and offset. It is called again for a restart or a renewed
// link, so the state of the previous reply is reset here.
void DownloadJob::send()
{
    QNetworkRequest request = d->order.fileRequest;
    request.setUrl(d->link);
    // Each hop is checked: no redirect may lead off http and https.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // A file is fetched as it is stored: its length is what Content-Length says, ranges count in
    // its bytes, and nothing of it goes into the cache.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // With offset 1000 the header is "bytes=1000-", the first byte not yet on disk. If-Range makes
    // the server send 206 only while the file still matches the validator, and otherwise 200 with
    // the whole file. A positive offset comes with a validator, since openPart() sets it only
    // then.
    if (d->offset > 0) {
        request.setRawHeader("Range", "bytes=" + QByteArray::number(d->offset) + '-');
        request.setRawHeader("If-Range", d->validator);
    }
    d->accepted = false;
    d->stopping = false;
    d->errorBody.clear();
    QNetworkReply *reply = d->order.internals->get(request);
    d->reply = reply;
    if (!reply) {
        fail(Failure::Transport, QStringLiteral("The platform did not send the request"));
        return;
    }
    // Once the buffer is full the reply stops reading from the socket, so a slow disk slows the
    // transfer instead of filling memory.
    reply->setReadBufferSize(ReadBufferSize);
    qCDebug(CALVIX_LOG) << "downloading" << loggableUrl(d->link) << "from byte" << d->offset;
    if (!d->clock.isValid()) {
        d->clock.start();
    }
    connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl &next) {
        if (!isWebUrl(next)) {
            fail(Failure::Transport, refusedRedirect(next, reply->url()));
            return;
        }
        // Under the user-verified policy a redirect is followed only after this signal; returning
        // without it leaves the hop untaken.
        Q_EMIT reply->redirectAllowed();
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, &DownloadJob::headersArrived);
    connect(reply, &QNetworkReply::readyRead, this, &DownloadJob::store);
    connect(reply, &QNetworkReply::finished, this, &DownloadJob::replyFinished);
}

// Decides from the status and headers whether the body is the wanted file and where it goes. Until
// accepted is set, store() leaves the body in the reply, where replyFinished() can read an error
// text from it.
void DownloadJob::headersArrived()
{
    QNetworkReply *reply = d->reply;
    if (!reply || d->accepted) {
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || (status >= 300 && status < 400)) {
        return; // an interim answer or a redirect being followed
    }
    if (status >= 400) {
        return; // the reason is read when the reply finished
    }
    const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    // Without a type from the link request, the name in the link decides: an HTML answer is fine
    // for "manual.html" but not for "book.epub", where it is likely a login or error page.
    const bool htmlExpected = d->expectedType.isEmpty() ? isHtmlName(d->link.fileName()) : isHtmlType(d->expectedType);
    if (isHtmlType(type) && !htmlExpected) {
        if (!d->toDevice) {
            d->dropPart();
        }
        fail(Failure::NotAFile,
            QStringLiteral("The server sent an HTML page instead of %1 (HTTP %2)").arg(d->shownName()).arg(status));
        return;
    }
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    qint64 first = 0;
    qint64 whole = -1;
    // The range must begin exactly where the part ends, or the joined file would have a gap or an
    // overlap.
    if (d->offset > 0 && status == 206 && parseContentRange(reply->rawHeader("Content-Range"), &first, &whole)
        && first == d->offset) {
        d->total = whole >= 0 ? whole : (length.isValid() ? d->offset + length.toLongLong() : -1);
        if (!d->expectedMd5.isEmpty() && !hashPart()) {
            return;
        }
    } else if (status == 206) {
        // A range the job did not ask for, or not where the part file ends: start over, once.
        if (d->restarted) {
            fail(Failure::Transport, QStringLiteral("The server answers with a range that was not asked for"));
            return;
        }
        // The new request carries no range. If that is answered with 206 as well, the check above
        // ends the job instead of looping.
        d->restarted = true;
        d->stopReply();
        d->offset = 0;
        d->validator.clear();
        send();
        return;
    } else {
        // 200: the whole file, as the server ignored the range or the file changed.
        d->offset = 0;
        // Drops whatever was hashed before, since the body now starts at byte 0.
        d->md5.reset();
        d->total = length.isValid() ? length.toLongLong() : -1;
    }
    d->resumedFrom = d->offset;
    d->received = d->offset;
    if (d->fd >= 0) {
        // Truncating to offset empties the part for a whole file and keeps it for a resumed one.
        // The seek is needed because the descriptor still stands at 0 after opening, and writing
        // there would overwrite the resumed bytes.
        if (::ftruncate(d->fd, d->offset) != 0 || ::lseek(d->fd, d->offset, SEEK_SET) < 0) {
            fail(Failure::WriteFailed, QStringLiteral("Cannot write %1: %2").arg(d->partPath(), systemError(errno)));
            return;
        }
        saveValidator(validatorOf(reply));
    }
    // Set only after the hash, the file position and the validator are ready, as store() starts
    // writing from here on.
    d->accepted = true;
    d->lastProgress.start();
    Q_EMIT progress(this, d->received, d->total);
}

// Feeds the bytes already on disk to the hash, so that store() can go on with the new ones and the
// sum covers the whole file. An offset of 300000 takes one read of 262144 bytes and one of 37856.
bool DownloadJob::hashPart()
{
    d->md5.reset();
    char *buffer = d->pieceBuffer();
    qint64 at = 0;
    while (at < d->offset) {
        const ssize_t got = ::pread(d->fd, buffer, size_t(std::min<qint64>(ReadPiece, d->offset - at)), at);
        // A result of 0 means the file is shorter than it was when opened; no errno is set then,
        // so EIO stands in for it.
        if (got <= 0) {
            if (got < 0 && errno == EINTR) {
                continue;
            }
            fail(Failure::WriteFailed,
                QStringLiteral("Cannot read %1: %2").arg(d->partPath(), systemError(got < 0 ? errno : EIO)));
            return false;
        }
        d->md5.addData(QByteArrayView(buffer, got));
        at += got;
    }
    return true;
}

// Called before the first body byte is written, so the bytes in the part belong to the validator
// beside it. Failing to save it is not an error: the download goes on, and release() deletes a
// part that has no validator.
void DownloadJob::saveValidator(const QByteArray &validator)
{
    const QByteArray path = encoded(d->validatorPath());
    ::unlink(path.constData());
    if (validator.isEmpty()) {
        return; // nothing to guard a range with: a break means starting over
    }
    // The old file was just unlinked, so O_EXCL creates a fresh one and refuses anything that
    // reappeared under the name.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
        const QByteArray line = validator + '\n';
        if (!writeAll(fd, line.constData(), line.size())) {
            ::unlink(path.constData());
        }
        ::close(fd);
    }
}

// Moves what the reply has buffered to the device or the part file, hashing it on the way. Runs on
// each readyRead and a last time from replyFinished(); after a write error the job is already
// finished when this returns.
void DownloadJob::store()
{
    QNetworkReply *reply = d->reply;
    if (!reply || !d->accepted) {
        return;
    }
    char *buffer = d->pieceBuffer();
    while (reply->bytesAvailable() > 0) {
        const qint64 got = reply->read(buffer, ReadPiece);
        if (got <= 0) {
            break;
        }
        if (d->toDevice) {
            // A short write counts as a failure too, because the unwritten rest is not offered
            // again.
            if (!d->order.device || d->order.device->write(buffer, got) != got) {
                fail(Failure::WriteFailed, QStringLiteral("Cannot write the download: %1")
                         .arg(d->order.device ? d->order.device->errorString() : QStringLiteral("the device is gone")));
                return;
            }
        } else if (!writeAll(d->fd, buffer, got)) {
            // Saved at once, since the calls that build the message may change errno.
            const int error = errno;
            fail(Failure::WriteFailed,
                QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(d->partPath()), systemError(error)));
            return;
        }
        if (!d->expectedMd5.isEmpty()) {
            d->md5.addData(QByteArrayView(buffer, got));
        }
        d->received += got;
        d->sessionBytes += got;
    }
    // Progress is limited to one signal per interval, but reaching the total is reported
    // regardless, so listeners see the final count. With an unknown total of -1 that second
    // condition is never true.
    if (d->lastProgress.elapsed() >= ProgressIntervalMs || d->received == d->total) {
        d->lastProgress.start();
        Q_EMIT progress(this, d->received, d->total);
    }
}

// Judges the ended reply, and the order of the checks matters: a renewed link first, then
// redirects, HTTP errors, timeouts and transport errors, and only then the body.
void DownloadJob::replyFinished()
{
    QNetworkReply *reply = d->reply;
    if (!reply || d->done) {
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Filled in before any failure below, because fail() drops the reply and changes only the
    // error, failure and status text.
    d->metadata.setUrl(reply->url());
    d->metadata.setContentType(mediaType(reply));
    d->metadata.setStatusCode(status);
    d->metadata.setHeaders(reply->rawHeaderPairs());
    const QNetworkReply::NetworkError error = reply->error();
    const QString shown = reply->url().toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);

    if ((status == 403 || status == 404 || status == 410) && d->order.resolve && !d->retried) {
        // An expired or moved link: ask for a fresh one, once.
        d->retried = true;
        qCDebug(CALVIX_LOG) << "file host answered" << status << "; resolving the link again";
        d->stopReply();
        resolve();
        return;
    }
    if (status >= 300 && status < 400 && error != QNetworkReply::NoError) {
        // The network layer stops by itself at a redirect to a scheme it cannot fetch.
        const QUrl next = reply->url().resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
        if (!isWebUrl(next)) {
            fail(Failure::Transport, refusedRedirect(next, reply->url()));
            return;
        }
    }
    if (status >= 400) {
        QString reason = QString::fromUtf8(reply->read(MaxReasonBytes)).trimmed();
        // A page of markup is no use in a status line, so only the HTTP phrase is kept.
        if (isHtmlType(reply->header(QNetworkRequest::ContentTypeHeader).toString())) {
            reason.clear();
        }
        const QString phrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        QString text = QStringLiteral("HTTP %1 %2 from %3").arg(status).arg(phrase, shown);
        if (!reason.isEmpty()) {
            text += QStringLiteral(": ") + reason;
        }
        fail(status == 401 ? Failure::LoginRefused : Failure::Http, text);
        return;
    }
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
        // Nobody but the transfer timeout cancels a reply this job still listens to.
        fail(Failure::Timeout,
            QStringLiteral("%1 timed out after %2 without data").arg(shown, durationText(reply->request().transferTimeout())));
        return;
    }
    // Once a body was accepted, a broken connection is handled further down instead, after the
    // bytes still buffered are saved for a later resume.
    if (error != QNetworkReply::NoError && !d->accepted) {
        fail(error == QNetworkReply::SslHandshakeFailedError ? Failure::Tls : Failure::Transport, reply->errorString());
        return;
    }
    // The reply can finish with data still in its buffer; without this last pass the end of the
    // file would be missing.
    store();
    if (d->done) {
        return;
    }
    if (!d->accepted) {
        fail(Failure::Transport, QStringLiteral("The server sent no file (HTTP %1)").arg(status));
        return;
    }
    // With a known total a clean close is not enough: 4000 of 5000 bytes is a failure. With a
    // total of -1 only the network error can reveal a break.
    if (error != QNetworkReply::NoError || (d->total >= 0 && d->received < d->total)) {
        fail(Failure::Transport,
            d->total >= 0 ? QStringLiteral("The connection closed after %1 of %2 bytes").arg(d->received).arg(d->total)
                          : QStringLiteral("The connection broke after %1 bytes: %2").arg(d->received).arg(reply->errorString()));
        return;
    }
    if (!d->expectedMd5.isEmpty()) {
        const QString actual = QString::fromLatin1(d->md5.result().toHex());
        if (actual != d->expectedMd5) {
            // The wrong bytes must go, or the next job would find a part with a validator and
            // resume from them.
            if (!d->toDevice) {
                d->dropPart();
            }
            fail(Failure::ChecksumMismatch,
                QStringLiteral("Checksum mismatch for %1: expected MD5 %2, got %3").arg(d->shownName(), d->expectedMd5, actual));
            return;
        }
        d->verified = true;
    }
    if (!d->toDevice && !commit()) {
        return;
    }
    d->metadata.setError(Metadata::NoError);
    d->metadata.setFailure(Failure::None);
    d->metadata.setStatusString(QStringLiteral("ok"));
    finish();
}

// Closes the part and gives it its final name. Both paths lie in the same folder, so the rename
// moves no data and the target never shows up half written.
bool DownloadJob::commit()
{
    const int fd = d->fd;
    // Cleared before closing, so release() does not close the same number again, which by then
    // might belong to another file.
    d->fd = -1;
    // Some file systems report a delayed write error only on close, so the result decides whether
    // the file may be published.
    if (::close(fd) != 0) {
        fail(Failure::WriteFailed, QStringLiteral("Cannot write %1: %2").arg(d->partPath(), systemError(errno)));
        return false;
    }
    const QByteArray part = encoded(d->partPath());
    const QByteArray target = encoded(d->target);
    int result = -1;
    if (d->order.options.testFlag(Overwrite)) {
        result = ::rename(part.constData(), target.constData());
    } else {
        // Something may have taken the name since the job looked.
#ifdef RENAME_NOREPLACE
        result = ::renameat2(AT_FDCWD, part.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
#else
        errno = ENOSYS;
#endif
        // The kernel or the file system does not know the no-replace flag; the name is then looked
        // up and a plain rename used. The comma expression sets errno to EEXIST, so the shared
        // branch below reports a taken name the same way for both routes.
        if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
            struct stat info {};
            result = occupied(d->target, &info) ? (errno = EEXIST, -1) : ::rename(part.constData(), target.constData());
        }
    }
    if (result != 0) {
        const int error = errno;
        fail(error == EEXIST ? Failure::TargetExists : Failure::WriteFailed,
            error == EEXIST ? QStringLiteral("%1 exists").arg(QDir::toNativeSeparators(d->target))
                            : QStringLiteral("Cannot save %1: %2").arg(QDir::toNativeSeparators(d->target), systemError(error)));
        return false;
    }
    ::unlink(encoded(d->validatorPath()).constData());
    return true;
}

// Ends the job with a reason. The first outcome wins; later calls do nothing. The caller must
// return right away, as the reply is gone afterwards.
void DownloadJob::fail(Metadata::Failure failure, const QString &text)
{
    if (d->done) {
        return;
    }
    d->stopReply();
    d->metadata.setError(Metadata::NetworkError);
    d->metadata.setFailure(failure);
    d->metadata.setStatusString(text);
    finish();
}

// The single exit of a started job. done is set first, so a nested call returns at once, and the
// path is released before finished is emitted, so a handler can start a new download to the same
// target. Deletion is deferred because this often runs inside a signal handler of the job itself.
void DownloadJob::finish()
{
    if (d->done) {
        return;
    }
    d->done = true;
    d->stopReply();
    d->release();
    Q_EMIT finished(this);
    deleteLater();
}

} // namespace Calvix
