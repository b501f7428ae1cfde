/*
 * Installs and uninstalls files of store items. Installer only prepares an InstallJob, which does
 * nothing until start(); it then downloads into a temporary folder if it has a fetch function, and
 * runs the task on the global thread pool. The worker's progress and result come back as queued
 * calls on the job's own thread, where finish() emits finished() once and has the job deleted. Job
 * and worker share only the cancel flag and a semaphore that the destructor waits on.
 */
#include "installer.h"
#include "content.h"
#include "downloaddescription.h"
#include "downloadjob.h"
#include "installjob.h"
#include "provider.h"
#include "installregistry.h"
#include "installtask_p.h"
#include "valuetype_p.h"

#include <QPointer>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QThreadPool>
#include <QTimer>

#include <atomic>

namespace Calvix
{
class InstallerPrivate : public QSharedData
{
public:
    InstallDestinations destinations;
    QString registryFile;
};

CALVIX_VALUE_TYPE_MEMBERS(Installer)
CALVIX_PROPERTY(Installer, InstallDestinations, destinations, setDestinations)

QString Installer::registryFile() const
{
    return d->registryFile.isEmpty() ? InstallRegistry::defaultFile() : d->registryFile;
}

void Installer::setRegistryFile(const QString &file)
{
    d->registryFile = file;
}

// The worker and the job share this; the job waits for the worker before it goes.
struct InstallShared
{
    std::atomic_bool cancel {false};
    QSemaphore done;
};

class InstallJobPrivate
{
public:
    Install::Task task;
    // Downloads the file into the folder first, when set; the seam to DownloadJob.
    std::function<DownloadJob *(const QString &folder)> fetch;
    // Holds the downloaded file until the worker has used it; the folder goes away with the job.
    std::unique_ptr<QTemporaryDir> downloads;
    QPointer<DownloadJob> download;
    // Held by the worker as well, because it still releases the semaphore after posting the
    // result, when the job may already be on its way out.
    std::shared_ptr<InstallShared> shared = std::make_shared<InstallShared>();
    Metadata metadata;
    InstalledRecord record;
    bool started = false;
    bool running = false;
    bool finished = false;
};

InstallJob *Installer::installFile(const QString &file, const InstalledRecord &item,
    const InstalledRecord &replaces) const
{
    auto d = std::make_unique<InstallJobPrivate>();
    d->task.file = file;
    d->task.item = item;
    // The destination is always worked out from the kind, whatever the given record said.
    d->task.item.setDestination(destinations().folder(item.kind()));
    d->task.replaces = replaces;
    d->task.registryFile = registryFile();
    return new InstallJob(std::move(d));
}

InstallJob *Installer::install(const Provider &provider, const Content &item, const DownloadDescription &file,
    const QString &categoryXdgType, const InstalledRecord &replaces) const
{
    if (!provider.isValid()) {
        return nullptr;
    }
    InstallJob *job = installFile(QString(),
        InstalledRecord::fromDownload(provider.baseUrl(), item, file, categoryXdgType), replaces);
    // Everything is captured by value, since this runs from the event loop after start(), when the
    // caller's item and file may be gone.
    job->d->fetch = [p = provider, id = item.id(), number = file.id()](const QString &folder) mutable {
        return p.downloadFile(id, number, folder);
    };
    return job;
}

InstallJob *Installer::installFromLink(const Provider &provider, const QUrl &link, const InstalledRecord &item) const
{
    if (!provider.isValid()) {
        return nullptr;
    }
    InstallJob *job = installFile(QString(), item);
    job->d->fetch = [p = provider, link](const QString &folder) mutable { return p.downloadFile(link, folder); };
    return job;
}

Installer::Removal Installer::uninstall(const InstalledRecord &record) const
{
    Removal removal;
    InstallRegistry registry(registryFile());
    // The registry entry goes first, so if that fails no file is touched. The paths to delete come
    // from the given record and are not read back, so it must carry them.
    if (!registry.isOpen() || !registry.remove(record)) {
        removal.error = registry.errorString();
        return removal;
    }
    Install::Removed removed = Install::removePaths(record);
    removal.removed = std::move(removed.removed);
    removal.kept = std::move(removed.kept);
    return removal;
}

InstallJob::InstallJob(std::unique_ptr<InstallJobPrivate> d)
    : d(std::move(d))
{ }

InstallJob::~InstallJob()
{
    if (d->download) {
        d->download->abort();
    }
    // running is true until the queued result has been handled, so this waits even for a worker
    // that has just ended; its permit is there already and acquire() returns at once. Without the
    // wait the worker could call into a deleted job.
    if (d->running) {
        d->shared->cancel = true;
        d->shared->done.acquire();
    }
}

void InstallJob::start()
{
    if (d->started) {
        return;
    }
    d->started = true;
    // Deferring to the event loop lets the caller connect its signals after start(), and
    // finished() is not emitted from within that call. An abort() made before this runs still ends
    // in finished().
    QTimer::singleShot(0, this, [this] {
        if (d->shared->cancel) {
            d->metadata.setFailure(Metadata::Failure::Aborted);
            d->metadata.setMessage(QStringLiteral("cancelled"));
            finish();
            return;
        }
        if (!d->fetch) {
            run();
            return;
        }
        d->downloads = std::make_unique<QTemporaryDir>();
        d->download = d->downloads->isValid() ? d->fetch(d->downloads->path()) : nullptr;
        if (!d->download) {
            d->metadata.setError(Metadata::NetworkError);
            d->metadata.setFailure(Metadata::Failure::WriteFailed);
            d->metadata.setMessage(QStringLiteral("cannot make a folder for the download"));
            finish();
            return;
        }
        connect(d->download, &DownloadJob::progress, this,
            [this](DownloadJob *, qint64 done, qint64 total) { Q_EMIT progress(this, done, total); });
        connect(d->download, &DownloadJob::finished, this, [this](DownloadJob *download) {
            // The flag is tested even after a good download, as abort() may come just when it has
            // ended.
            if (download->metadata().failure() != Metadata::Failure::None || d->shared->cancel) {
                d->metadata = download->metadata();
                if (d->shared->cancel) {
                    d->metadata.setFailure(Metadata::Failure::Aborted);
                }
                finish();
                return;
            }
            d->task.file = download->savedPath();
            // An installation from a link may not know the file name beforehand; the name the
            // download was saved under then fills it in.
            if (d->task.item.fileName().isEmpty()) {
                d->task.item.setFileName(QFileInfo(d->task.file).fileName());
            }
            run();
        });
        d->download->start();
    });
}

void InstallJob::run()
{
    {
        d->running = true;
        const std::shared_ptr<InstallShared> shared = d->shared;
        // The worker gets its own copy of the task, so it reads none of the job's private data
        // from another thread.
        const Install::Task task = d->task;
        // The job outlives the worker (its destructor waits), so queued calls to it are safe.
        QThreadPool::globalInstance()->start([shared, task, self = this] {
            const auto progress = [self](qint64 done, qint64 total) {
                QMetaObject::invokeMethod(
                    self, [self, done, total] { Q_EMIT self->progress(self, done, total); }, Qt::QueuedConnection);
            };
            Install::Result result = Install::runTask(task, progress, shared->cancel);
            // The result must be posted before the semaphore is released: afterwards the
            // destructor may finish and self be gone. Calls still queued for a destroyed job are
            // dropped by Qt.
            QMetaObject::invokeMethod(
                self,
                [self, result] {
                    self->d->running = false;
                    self->d->record = result.record;
                    self->d->metadata.setFailure(result.outcome.failure);
                    self->d->metadata.setMessage(result.outcome.reason);
                    // A cancelled job reports its failure but no error, as nothing went wrong.
                    if (!result.outcome.ok() && result.outcome.failure != Metadata::Failure::Aborted) {
                        self->d->metadata.setError(Metadata::NetworkError);
                    }
                    self->finish();
                },
                Qt::QueuedConnection);
            shared->done.release();
        });
    }
}

// Only asks for the end. The job still reports through finished(), once the download or the worker
// has stopped.
void InstallJob::abort()
{
    d->shared->cancel = true;
    if (d->download) {
        d->download->abort();
    }
}

void InstallJob::finish()
{
    if (d->finished) {
        return;
    }
    d->finished = true;
    Q_EMIT finished(this);
    // The job deletes itself, so metadata() and record() should be read in the handler of
    // finished() and the pointer not kept.
    deleteLater();
}

Metadata InstallJob::metadata() const
{
    return d->metadata;
}

InstalledRecord InstallJob::record() const
{
    return d->record;
}

} // namespace Calvix
