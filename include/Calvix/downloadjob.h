#ifndef CALVIX_DOWNLOADJOB_H
#define CALVIX_DOWNLOADJOB_H

#include <Calvix/calvix_export.h>
#include <Calvix/downloaditem.h>
#include <Calvix/metadata.h>

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

namespace Calvix
{
class DownloadJobPrivate;
struct DownloadOrder;

/**
 * Fetches one file of a content item onto the disk or into a device. Made by
 * Provider::downloadFile(); nothing is sent until start().
 *
 * @code
 * auto *job = provider.downloadFile(contentId, 1, QDir::homePath() + u"/Downloads"_s);
 * connect(job, &Calvix::DownloadJob::progress, bar, [bar](Calvix::DownloadJob *, qint64 got, qint64 total) {
 *     bar->setRange(0, total > 0 ? 100 : 0);
 *     bar->setValue(total > 0 ? int(got * 100 / total) : 0);
 * });
 * connect(job, &Calvix::DownloadJob::finished, this, [](Calvix::DownloadJob *job) {
 *     if (job->metadata().failure() == Calvix::Metadata::Failure::None)
 *         qInfo() << "saved" << job->savedPath();
 * });
 * job->start();
 * @endcode
 *
 * The job asks the server for a fresh link with "content/download/ID/N", always from the
 * network, because stores hand out signed links that expire and a cached reply may hold an old
 * one. When the file host answers 403, 404 or 410 it asks once more and tries the new link once.
 * It sends through the provider's platform, keeps to the manager's transfer timeout, follows
 * only http and https links and redirects, and asks for the file unencoded. In the CacheOnly
 * network mode it sends nothing and fails with Failure::NotInCache.
 *
 * On the disk the bytes go to "TARGET.part" beside the target, with "TARGET.part.validator"
 * holding the server's ETag or Last-Modified; the part file is renamed to the target only when
 * the transfer is complete (as long as its Content-Length) and the MD5 sum, when the server gives
 * one, matched. What a failure leaves:
 * - a transfer that breaks off (cut off, timed out, aborted, a full disk) keeps the part file and
 *   its validator, and the next download of the same file to the same target resumes it with a
 *   Range request guarded by If-Range; when the server ignores the range or the file changed,
 *   the download starts over. A server that sends neither ETag nor Last-Modified gives nothing
 *   to guard a range with, and its part file is removed;
 * - a refused file (an HTML page instead of the file, a checksum mismatch) leaves nothing;
 * - an existing target is never touched unless Overwrite is set.
 *
 * Neither the target nor its part file is reached through a symbolic link, and two running jobs
 * never write the same target: the second fails at once with Failure::TargetExists. The file is
 * streamed to the disk in bounded pieces, never held in memory.
 *
 * A started job emits finished() exactly once, also after abort(), and then deletes itself at
 * the next pass of the event loop. A job that is never started belongs to its creator. Needs a
 * login only where the server's download calls do.
 *
 * Thread safety: not thread-safe; create, start, abort and read the job in the thread that
 * created it, whose event loop runs it; never move it to another thread.
 * \since 6.3
 */
class CALVIX_EXPORT DownloadJob : public QObject
{
    Q_OBJECT
public:
    /// How the job treats what is already there.
    enum Option {
        NoOptions = 0x0, ///< keep an existing target
        Overwrite = 0x1, ///< replace an existing target file (a symbolic link there is replaced, not followed)
    };
    /// A combination of Option values.
    Q_DECLARE_FLAGS(Options, Option)
    Q_FLAG(Options)

    /// Ends a running transfer, keeping its part file, as abort() does, but emits nothing.
    ~DownloadJob() override;

    /**
     * The outcome, meaningful from the finished() handler on. failure() tells the kinds apart:
     * None (saved), Http (the file host or the link request answered an error; the second 403,
     * 404 or 410 of a file host), Transport (cut off before its Content-Length, no link, a link or
     * redirect that is not http or https), Timeout, NotAFile (an HTML page instead of a file that
     * is not HTML), ChecksumMismatch, TargetExists, WriteFailed (a full disk, a folder without
     * write access, a part file that is a symbolic link), Aborted, and those of the link request. statusString() says it in words; url() is the file's URL after
     * redirects and statusCode() the HTTP status of the file's reply.
     */
    Metadata metadata() const;
    /// The file written, once the job succeeded with a disk target; empty before and otherwise.
    QString savedPath() const;
    /// The path the job writes (the part file sits beside it); known once the link was resolved.
    QString targetPath() const;
    /// The link the job fetched from, as the server handed it out; empty before it is resolved.
    QUrl link() const;
    /// The server's answer to the link request: link, MIME type, MD5 sum and package details;
    /// only the link for a link the application gave.
    DownloadItem linkDetails() const;
    /// The MD5 sum the file is checked against, from the link reply or else the content item, in
    /// lower case; empty when the server gave none (or none that is 32 hexadecimal digits).
    QString md5Sum() const;
    /// Bytes of the file there are, those taken over from a part file included.
    qint64 bytesReceived() const;
    /// The size of the file; -1 while unknown.
    qint64 bytesTotal() const;
    /// Bytes taken over from a part file; 0 when the download started from the beginning.
    qint64 resumedFrom() const;
    /// The average transfer rate of this job's transfer so far, in bytes per second.
    qint64 bytesPerSecond() const;
    /// Whether the file was checked against an MD5 sum the server gave (and matched).
    bool isChecksumVerified() const;
    /// True once abort() was called.
    bool isAborted() const;

    /**
     * The name a file from a server is saved under: the base name of suggested (after the last
     * '/' or '\\'), without control characters or bidirectional controls, leading dots and the
     * spaces around it; when nothing is left or the name is longer than 240 bytes in UTF-8 (so
     * that "NAME.part.validator" fits the 255 bytes file systems allow), "content-ID-N" from
     * contentId (letters, digits, '-' and '_' only) and number, or "download" without an id.
     */
    static QString safeFileName(const QString &suggested, const QString &contentId, int number);

Q_SIGNALS:
    /// The transfer went on: received bytes of total (-1 while unknown) are there. At most ten
    /// times a second, and once when the last byte arrived.
    void progress(Calvix::DownloadJob *job, qint64 received, qint64 total);
    /// Emitted exactly once, when the file was saved, failed or the job was aborted. Read
    /// metadata() here; the job deletes itself when the handler returned to the event loop.
    void finished(Calvix::DownloadJob *job);

public Q_SLOTS:
    /// Schedules the download for the next event-loop pass; a second call does nothing.
    void start();
    /**
     * Stops the transfer at once and keeps what arrived in the part file, so that the next
     * download of the same file to the same target resumes it. A started job emits finished()
     * with Failure::Aborted (error() NoError) at the next pass of the event loop; an unstarted
     * job deletes itself without a signal.
     */
    void abort();

private:
    friend class Provider;
    explicit DownloadJob(const DownloadOrder &order);
    void resolve();
    void linked(const QUrl &link, const QString &md5, const QString &mimeType);
    bool choose(const QString &path);
    bool openPart();
    void send();
    void headersArrived();
    bool hashPart();
    void saveValidator(const QByteArray &validator);
    void store();
    void replyFinished();
    bool commit();
    void fail(Metadata::Failure failure, const QString &text);
    void finish();
    std::unique_ptr<DownloadJobPrivate> const d;
};

} // namespace Calvix

Q_DECLARE_OPERATORS_FOR_FLAGS(Calvix::DownloadJob::Options)

#endif
