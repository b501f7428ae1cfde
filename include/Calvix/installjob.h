#ifndef CALVIX_INSTALLJOB_H
#define CALVIX_INSTALLJOB_H

#include <Calvix/calvix_export.h>
#include <Calvix/installedrecord.h>
#include <Calvix/metadata.h>

#include <QObject>

#include <memory>

namespace Calvix
{
class InstallJobPrivate;

/**
 * Installs one file: copies a plain file as it is, or extracts an archive, into the folder of
 * its kind, and records what it put there in the InstallRegistry.
 *
 * Made by Installer::install(), which downloads the file first with a DownloadJob, and by
 * Installer::installFile() and installFromLink(). start() only schedules: the work runs off the caller's
 * thread, reports progress() and ends with finished() exactly once, on the thread that made the
 * job, after which the job deletes itself later. An archive is extracted into a hidden folder
 * beside its destination and moved into place only when whole, so a failed or aborted install
 * leaves nothing behind. The outcome is in metadata(): Metadata::Failure::None on success,
 * ArchiveRefused for an unsafe archive, TargetExists when something not installed from this
 * item is in the way, WriteFailed when writing the files or the registry failed, Aborted after
 * abort(), and the failures of a DownloadJob for an install that downloads first; message()
 * says why for a person. error() is NetworkError after every failure but an abort, as for a
 * failed download.
 *
 * \code
 * InstallJob *job = Installer().installFile(downloadedFile, InstalledRecord::fromDownload(url, item, file));
 * QObject::connect(job, &InstallJob::finished, [](InstallJob *job) {
 *     qDebug() << job->metadata().message() << job->record().topPaths();
 * });
 * job->start();
 * \endcode
 *
 * Thread safety: not thread-safe; create, start, abort and read the job in the thread that
 * created it, whose event loop runs it; never move it to another thread. The file is
 * copied or extracted on a worker thread of the global thread pool, with a registry connection of
 * its own; progress() and finished() are delivered back to the job's thread.
 * \since 6.3
 */
class CALVIX_EXPORT InstallJob : public QObject
{
    Q_OBJECT

public:
    /// Destroys the job; a download under way is aborted, an install under way is cancelled and
    /// waited for.
    ~InstallJob() override;

    /// Starts the install in the next pass of the event loop.
    void start();
    /// Stops the install; it ends with Metadata::Failure::Aborted and leaves nothing behind.
    void abort();

    /// The outcome, set when finished() is emitted.
    Metadata metadata() const;
    /// After success, what was installed, as the registry now has it.
    InstalledRecord record() const;

Q_SIGNALS:
    /// Bytes so far of total: of the download while it runs (total -1 while unknown), then of
    /// the file as it is installed.
    void progress(Calvix::InstallJob *job, qint64 done, qint64 total);
    /// Emitted once, when the install ended either way.
    void finished(Calvix::InstallJob *job);

private:
    friend class Installer;
    explicit InstallJob(std::unique_ptr<InstallJobPrivate> d);
    void run();
    void finish();
    std::unique_ptr<InstallJobPrivate> d;
};

} // namespace Calvix

#endif
