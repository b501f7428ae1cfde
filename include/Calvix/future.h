#ifndef CALVIX_FUTURE_H
#define CALVIX_FUTURE_H

#include <Calvix/basejob.h>
#include <Calvix/itemresultjob.h>
#include <Calvix/listjob.h>
#include <Calvix/metadata.h>

#include <QFuture>
#include <QPromise>

#include <memory>

namespace Calvix
{
/**
 * The result of a job that carries only its metadata (PostJob, DeleteJob, ...). \since 6.3
 *
 * Thread safety: reentrant; a plain value; copies may go to other threads.
 */
struct NoResult
{
};

/**
 * What a finished job gives a future: its metadata and its typed result together. The result is
 * meaningful only when ok() is true.
 *
 * Thread safety: reentrant; a plain value; copies may go to other threads.
 * \since 6.3
 */
template <typename T> struct JobResult
{
    Metadata metadata; ///< the outcome, as BaseJob::metadata() gives it
    T value = {}; ///< the item or list of the reply; default-constructed after a failure
    /// True when the request succeeded.
    bool ok() const { return metadata.error() == Metadata::NoError; }
};

namespace Internal
{
/// The one body of every toFuture(): take() reads the finished job's result.
template <typename T, typename Job, typename Take> QFuture<JobResult<T>> startWithFuture(Job *job, Take take)
{
    auto promise = std::make_shared<QPromise<JobResult<T>>>();
    QFuture<JobResult<T>> future = promise->future();
    promise->start();
    if (!job) {
        JobResult<T> result;
        result.metadata.setError(Metadata::NetworkError);
        result.metadata.setStatusString(QStringLiteral("No request could be made (the provider is not valid)"));
        promise->addResult(std::move(result));
        promise->finish();
        return future;
    }
    // The promise lives in the connection: a job that dies without finishing drops it, which
    // cancels the future; an aborted job that still reports back cancels it too.
    QObject::connect(job, &BaseJob::finished, job, [promise, job, take] {
        if (job->isAborted()) {
            promise->future().cancel();
        } else {
            promise->addResult(JobResult<T> {job->metadata(), take(job)});
        }
        promise->finish();
    });
    job->start();
    return future;
}
} // namespace Internal

/**
 * Starts a list job and returns a future of its outcome, to chain with QFuture::then().
 *
 * @code
 * Calvix::toFuture(provider.requestCategories()).then(this, [](const Calvix::JobResult<QList<Calvix::Category>> &r) {
 *     if (r.ok())
 *         show(r.value);
 * });
 * @endcode
 *
 * The future finishes in the job's thread when the job emits finished(); it is cancelled when the
 * job is aborted. A null job (an invalid provider) gives a finished future with a NetworkError.
 * \since 6.3
 * \ingroup jobs
 */
template <typename T> QFuture<JobResult<QList<T>>> toFuture(ListJob<T> *job)
{
    return Internal::startWithFuture<QList<T>>(job, [](ListJob<T> *j) { return j->itemList(); });
}

/// Starts a job with one typed result (ItemJob, ItemPostJob, ...) and returns a future of its
/// outcome. \since 6.3 \ingroup jobs
template <typename T, typename Verb> QFuture<JobResult<T>> toFuture(ItemResultJob<T, Verb> *job)
{
    return Internal::startWithFuture<T>(job, [](ItemResultJob<T, Verb> *j) { return j->result(); });
}

/// Starts a job that carries only metadata and returns a future of its outcome. \since 6.3 \ingroup jobs
inline QFuture<JobResult<NoResult>> toFuture(BaseJob *job)
{
    return Internal::startWithFuture<NoResult>(job, [](BaseJob *) { return NoResult {}; });
}

} // namespace Calvix

#endif
