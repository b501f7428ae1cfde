#include "installer.h"
#include "installjob.h"
#include "installregistry.h"
#include "installtask_p.h"
#include "valuetype_p.h"

#include <QSemaphore>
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
    d->task.item.setDestination(destinations().folder(item.kind()));
    d->task.replaces = replaces;
    d->task.registryFile = registryFile();
    return new InstallJob(std::move(d));
}

Installer::Removal Installer::uninstall(const InstalledRecord &record) const
{
    Removal removal;
    InstallRegistry registry(registryFile());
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
    QTimer::singleShot(0, this, [this] {
        if (d->shared->cancel) {
            d->metadata.setFailure(Metadata::Failure::Aborted);
            d->metadata.setMessage(QStringLiteral("cancelled"));
            finish();
            return;
        }
        d->running = true;
        const std::shared_ptr<InstallShared> shared = d->shared;
        const Install::Task task = d->task;
        // The job outlives the worker (its destructor waits), so queued calls to it are safe.
        QThreadPool::globalInstance()->start([shared, task, self = this] {
            const auto progress = [self](qint64 done, qint64 total) {
                QMetaObject::invokeMethod(
                    self, [self, done, total] { Q_EMIT self->progress(self, done, total); }, Qt::QueuedConnection);
            };
            Install::Result result = Install::runTask(task, progress, shared->cancel);
            QMetaObject::invokeMethod(
                self,
                [self, result] {
                    self->d->running = false;
                    self->d->record = result.record;
                    self->d->metadata.setFailure(result.outcome.failure);
                    self->d->metadata.setMessage(result.outcome.reason);
                    if (!result.outcome.ok() && result.outcome.failure != Metadata::Failure::Aborted) {
                        self->d->metadata.setError(Metadata::NetworkError);
                    }
                    self->finish();
                },
                Qt::QueuedConnection);
            shared->done.release();
        });
    });
}

void InstallJob::abort()
{
    d->shared->cancel = true;
}

void InstallJob::finish()
{
    if (d->finished) {
        return;
    }
    d->finished = true;
    Q_EMIT finished(this);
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
