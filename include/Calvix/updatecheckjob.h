#ifndef CALVIX_UPDATECHECKJOB_H
#define CALVIX_UPDATECHECKJOB_H

#include <Calvix/calvix_export.h>
#include <Calvix/installedrecord.h>
#include <Calvix/metadata.h>
#include <Calvix/provider.h>
#include <Calvix/update.h>

#include <QObject>

#include <memory>

namespace Calvix
{
class UpdateCheckJobPrivate;

/**
 * Finds the updates of installed items: reads each item as its provider has it now (the cache
 * may answer, as for any request) and asks Update::find() of every installed file.
 *
 * Records are matched to providers by base URL; an item installed from a provider that is not
 * given is not checked and is listed in unchecked(), as is an item whose request failed. Up to
 * parallelRequests() requests run at once, each item is asked for once however many of its files
 * are installed. start() only schedules; finished() comes exactly once, and the job deletes
 * itself after it. metadata() holds the first failure, or success when every item was read.
 * Needs no login.
 *
 * \code
 * auto *job = new UpdateCheckJob(manager.providers(), InstallRegistry().records());
 * connect(job, &UpdateCheckJob::finished, this, [](UpdateCheckJob *job) {
 *     for (const Update &update : job->updates())
 *         qDebug() << update.installed().name() << update.reason();
 * });
 * job->start();
 * \endcode
 *
 * Thread safety: not thread-safe; create, start, abort and read the job in the thread that
 * created it, whose event loop runs it; never move it to another thread. The providers
 * must belong to this thread too (see Provider).
 * \since 6.3
 */
class CALVIX_EXPORT UpdateCheckJob : public QObject
{
    Q_OBJECT

public:
    /// A job that checks records against providers.
    UpdateCheckJob(const QList<Provider> &providers, const QList<InstalledRecord> &records);
    /// Destroys the job; requests under way are not aborted but finish on their own, unheard.
    ~UpdateCheckJob() override;

    /// How many requests may run at once; 8 unless set. Set before start().
    int parallelRequests() const;
    /// Sets parallelRequests(); at least 1.
    void setParallelRequests(int count);

    /// Starts the requests in the next pass of the event loop; a second call does nothing.
    void start();
    /// Stops: no further requests; finished() comes with Metadata::Failure::Aborted.
    void abort();

    /// The updates found, in the order of the records.
    QList<Update> updates() const;
    /// The records that could not be checked.
    QList<InstalledRecord> unchecked() const;
    /// The first failure, or success.
    Metadata metadata() const;

Q_SIGNALS:
    /// Emitted once, when every item was read or failed, or after abort().
    void finished(Calvix::UpdateCheckJob *job);

private:
    void next();
    void finish();
    std::unique_ptr<UpdateCheckJobPrivate> d;
};

} // namespace Calvix

#endif
