#ifndef CALVIX_BASEJOB_H
#define CALVIX_BASEJOB_H

#include <Calvix/calvix_export.h>
#include <Calvix/metadata.h>

#include <QObject>

#include <memory>

class QAuthenticator;
class QNetworkReply;

namespace Calvix
{
class PlatformDependent;
class BaseJobPrivate;

/**
 * One protocol request. Provider calls create jobs unstarted; nothing is sent until start().
 *
 * @code
 * auto *job = provider.requestContent(id);
 * connect(job, &Calvix::BaseJob::finished, this, [job] {
 *     if (job->metadata().error() == Calvix::Metadata::NoError)
 *         show(job->result());
 * });
 * job->start();
 * @endcode
 *
 * Once a started job has handed its request to the platform (at the event-loop pass after
 * start(), when the platform is ready), it emits finished() exactly once, for a success, for
 * every failure and when abort() cancels its reply, and then deletes itself at the next pass of
 * the event loop. A job aborted before that pass never emits it and deletes itself too. Do not delete a job from its finished() handler
 * and do not use the pointer after control returned to the event loop. A job that is never
 * started belongs to its creator, who deletes it. Every failure ends in metadata(), never in an
 * exception or a synchronous error: a job sends at most one request, follows up to 20 redirects
 * of a GET (301, 302, 303, 307) to http and https URLs only, and a request the platform cannot
 * send (PUT or DELETE without a PlatformDependentV2) ends in NetworkError at the next event-loop
 * pass. A reply body over 64 MiB is cut off ("reply larger than 64 MiB"), and a reply that is no
 * OCS document ("not an OCS reply (HTTP 200, text/html)") or is not well-formed anywhere in it
 * (cut off, mismatched tags, text after the root: "broken OCS reply (HTTP 200): line 3, column 12:
 * ...") ends in NetworkError with the HTTP status, and nothing of such a reply is kept. A job
 * lives in the thread that created it; start it there.
 *
 * Thread safety: not thread-safe; create, start, abort and read the job in the thread that
 * created it, whose event loop runs it; never move it to another thread.
 */
class CALVIX_EXPORT BaseJob : public QObject
{
    Q_OBJECT
public:
    /// A job that will send its request through internals, which must outlive it and be non-null
    /// when the job is started. Jobs have no QObject parent.
    explicit BaseJob(PlatformDependent *internals);
    /// Destroys the job; a running reply is not aborted but deletes itself when it finishes.
    ~BaseJob() override;

    /// Copy of the outcome; meaningful from the finished() handler on.
    Metadata metadata() const;
    /// True once abort() was called.
    bool isAborted() const;
    /**
     * Whether the reply was answered from the disk cache (ProviderManager::setCacheDirectory()):
     * a fresh entry, an entry the server confirmed with 304 Not Modified, or any entry in the
     * PreferCache and CacheOnly modes. False for replies from the network and before finished().
     * \since 6.3
     */
    bool isFromCache() const;

Q_SIGNALS:
    /**
     * Emitted exactly once for a job that handed its request to the platform: when the reply was
     * read, when it failed (also when the platform cannot send the verb), and when abort()
     * cancelled it (error() NoError, statusCode() 0, failure() Metadata::Failure::Aborted, no
     * result; this may come before abort() returns). Not emitted for a job aborted before
     * that, nor for one never started. job is this job.
     * Read metadata() and the typed result here. The job deletes itself after the handler
     * returns to the event loop, so do not keep the pointer and do not delete the job.
     */
    void finished(Calvix::BaseJob *job);

public Q_SLOTS:
    /// Schedules the request for the next event-loop pass; never sends or fails synchronously, so
    /// connecting to finished() right after start() is still in time. A second call does nothing.
    /// Start a job in the thread whose event loop runs it.
    void start();
    /// Cancels the request and schedules the job's deletion. Before the request was sent (before
    /// the event-loop pass after start(), or while the platform is not ready), nothing is sent and
    /// finished() never comes. A running reply is aborted and finished() comes once, possibly
    /// before abort() returns, with error() NoError, statusCode() 0 and failure() Aborted.
    void abort();

protected Q_SLOTS:
    /// Completes the job when its reply finished: classifies the outcome, calls parse() on success,
    /// emits finished() and schedules the deletion of the reply and the job.
    void dataFinished();

protected:
    /// Sends the request through the platform; may return null when the verb is unsupported.
    virtual QNetworkReply *executeRequest() = 0;
    /// Reads the reply body and stores its metadata with setMetadata().
    virtual void parse(const QString &xml) = 0;
    /// Replaces the job's metadata; the readers of subclasses call it from parse().
    void setMetadata(const Metadata &data) const;
    /// The platform the job sends through, for subclasses' executeRequest().
    PlatformDependent *internals();

private Q_SLOTS:
    void doWork();
    void authenticationRequired(QNetworkReply *reply, QAuthenticator *authenticator);

private:
    void finish();
    void followRedirect(QNetworkReply *reply, const QUrl &target);
    void watch(QNetworkReply *reply);
    QString failureText(QNetworkReply *reply) const;
    std::unique_ptr<BaseJobPrivate> const d;
};

} // namespace Calvix

#endif
