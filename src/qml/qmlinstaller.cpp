/*
 * Installs, updates and removes store items by content id and reports their state to QML. An
 * install goes from install(), with a content request first when the files are not known, through
 * start(), which chooses the file, to run(), which follows the job; update() enters at run().
 * m_running holds one entry per id under way, so a second request for that id is refused. end()
 * closes an entry, keeps the error text and reloads the model, and touch() announces changes.
 */
#include "qmlinstaller.h"

#include "account.h"

#include <Calvix/category.h>
#include <Calvix/filechoice.h>
#include <Calvix/installer.h>
#include <Calvix/itemjob.h>

namespace Calvix
{
namespace
{
// The words for a failed install: the engine's reason where it gives one.
QString installFailure(const Metadata &outcome, const QString &name)
{
    Metadata metadata = outcome;
    const QString what = QmlInstaller::tr("Could not install %1.").arg(name);
    // Archive refusals get their own wording, and login, network and rate limit failures use the
    // texts Account has for them. For the rest the message is preferred, then the status string,
    // and Account's text serves when both are empty.
    switch (metadata.failure()) {
    case Metadata::Failure::ArchiveRefused:
        return QmlInstaller::tr("%1 The archive was refused: %2").arg(what, metadata.message());
    case Metadata::Failure::LoginRefused:
    case Metadata::Failure::Transport:
    case Metadata::Failure::Timeout:
    case Metadata::Failure::RateLimited:
        return Account::failureText(metadata, what);
    default: {
        const QString why = metadata.message().isEmpty() ? metadata.statusString() : metadata.message();
        return why.isEmpty() ? Account::failureText(metadata, what) : what + u' ' + why;
    }
    }
}
} // namespace

QmlInstaller::QmlInstaller(QObject *parent)
    : QObject(parent)
{ }

QmlInstaller::~QmlInstaller()
{
    for (const Running &running : std::as_const(m_running)) {
        // An entry has a fetch while the item is read and a job afterwards. Both are disconnected
        // before the abort, so that no lambda runs on an object being destroyed.
        if (running.fetch) {
            running.fetch->disconnect(this);
            running.fetch->abort();
        }
        if (running.job) {
            running.job->disconnect(this);
            running.job->abort();
        }
    }
}

Provider QmlInstaller::provider() const
{
    return m_provider;
}

void QmlInstaller::setProvider(const Provider &provider)
{
    m_provider = provider;
    Q_EMIT providerChanged();
}

InstalledModel *QmlInstaller::model() const
{
    return m_model;
}

void QmlInstaller::setModel(InstalledModel *model)
{
    if (m_model == model) {
        return;
    }
    // Otherwise resets of the former model would go on calling touch() here.
    if (m_model) {
        m_model->disconnect(this);
    }
    m_model = model;
    // A check or a reload may change any item's state.
    if (m_model) {
        connect(m_model, &QAbstractItemModel::modelReset, this, [this] { touch({}); });
        connect(m_model, &InstalledModel::updatesChanged, this, [this] { touch({}); });
    }
    Q_EMIT modelChanged();
    touch({});
}

CategoryModel *QmlInstaller::categories() const
{
    return m_categories;
}

void QmlInstaller::setCategories(CategoryModel *categories)
{
    if (m_categories != categories) {
        m_categories = categories;
        Q_EMIT categoriesChanged();
    }
}

int QmlInstaller::revision() const
{
    return m_revision;
}

int QmlInstaller::running() const
{
    return int(m_running.size());
}

QmlInstaller::State QmlInstaller::state(const QString &id) const
{
    // A running operation comes before what the model says: an item being updated is still
    // installed, but is shown as Updating.
    if (const auto it = m_running.constFind(id); it != m_running.cend()) {
        return it->update ? Updating : Installing;
    }
    if (!m_model || !m_model->isInstalled(id)) {
        return Install;
    }
    return m_model->update(id).isValid() ? UpdateAvailable : Installed;
}

double QmlInstaller::progress(const QString &id) const
{
    const auto it = m_running.constFind(id);
    // -1 stands for unknown: nothing runs, or no total has been reported yet. With 50 of 200 done
    // the result is 0.25, and a done above the total is held at 1.
    if (it == m_running.cend() || it->total <= 0) {
        return -1;
    }
    return qBound(0.0, double(it->done) / double(it->total), 1.0);
}

QString QmlInstaller::updateReason(const QString &id) const
{
    return m_model ? m_model->update(id).reason() : QString();
}

QString QmlInstaller::errorString(const QString &id) const
{
    return m_errors.value(id);
}

QUrl QmlInstaller::folder(const QString &id) const
{
    const QList<InstalledRecord> records = m_model ? m_model->records(id) : QList<InstalledRecord>();
    return records.isEmpty() ? QUrl() : QUrl::fromLocalFile(records.constFirst().destination());
}

bool QmlInstaller::install(const QVariant &item, int number)
{
    // item may be a Content or just an id; anything that is not a Content is read as a string.
    const bool isContent = item.metaType() == QMetaType::fromType<Content>();
    const Content content = isContent ? item.value<Content>() : Content();
    const QString id = isContent ? content.id() : item.toString();
    if (id.isEmpty() || !m_model || !m_provider.isValid() || m_running.contains(id)) {
        return false;
    }
    m_errors.remove(id);
    // A summary from a list may lack the files: then the item is read first.
    if (isContent && !content.downloadFiles().isEmpty()) {
        m_running.insert(id, Running());
        start(id, m_provider, content, number);
        return true;
    }
    ItemJob<Content> *fetch = m_provider.requestContent(id);
    if (!fetch) {
        return false;
    }
    Running running;
    running.fetch = fetch;
    m_running.insert(id, running);
    // The provider is copied for the lambda, so that a setProvider() during the request does not
    // send the download to another store.
    const Provider provider = m_provider;
    connect(fetch, &BaseJob::finished, this, [this, id, provider, number, fetch] {
        if (!m_running.contains(id)) {
            return;
        }
        // From here cancel() must reach the install job, and it looks at fetch first.
        m_running[id].fetch = nullptr;
        if (fetch->metadata().error() != Metadata::NoError) {
            end(id, Account::failureText(fetch->metadata(), tr("Could not read the item to install.")));
            return;
        }
        start(id, provider, fetch->result(), number);
    });
    fetch->start();
    touch(id);
    return true;
}

void QmlInstaller::start(const QString &id, const Provider &provider, const Content &item, int number)
{
    // Expects the entry for id to be in m_running already, since a failure here is reported
    // through end() like one of the job itself.
    const FileChoice choice = FileChoice::choose(item, {}, number);
    if (!choice.isValid()) {
        end(id, tr("Could not install %1: %2").arg(item.name(), choice.reason()));
        return;
    }
    m_running[id].name = item.name();
    run(id, Installer().install(provider, item, choice.file(), categoryKind(item)));
}

bool QmlInstaller::update(const QString &id)
{
    const Update found = m_model ? m_model->update(id) : Update();
    // An id already running is refused, as its entry in m_running would be overwritten.
    if (!found.isValid() || m_running.contains(id)) {
        return false;
    }
    const InstalledRecord installed = found.installed();
    // The update has to come from the store the file was installed from, which need not be the
    // current m_provider.
    const Provider provider = m_model->providerFor(installed.provider());
    if (!provider.isValid()) {
        m_errors.insert(id, tr("Could not update %1: its store %2 is not open.").arg(installed.name(), installed.provider().toString()));
        touch(id);
        return false;
    }
    m_errors.remove(id);
    // The update goes where the installed file is, which may not be the default folder.
    Installer installer;
    InstallDestinations destinations;
    destinations.setFolder(installed.kind(), installed.destination());
    installer.setDestinations(destinations);
    Running running;
    running.update = true;
    running.name = installed.name();
    m_running.insert(id, running);
    // The installed record is passed along as well, which a first install does not do.
    run(id, installer.install(provider, found.content(), found.file(), installed.kind(), installed));
    return true;
}

int QmlInstaller::updateAll()
{
    if (!m_model) {
        return 0;
    }
    int started = 0;
    // updates() returns a list of its own, so a model reload during the loop does not disturb it.
    // An item with two outdated files is listed twice, but the second call returns false while the
    // first update runs, so it counts once.
    for (const Update &found : m_model->updates()) {
        started += update(found.installed().contentId()) ? 1 : 0;
    }
    return started;
}

void QmlInstaller::run(const QString &id, InstallJob *job)
{
    // Without a job no finished() will come, so the entry is closed here.
    if (!job) {
        end(id, tr("Could not install: no store to download from."));
        return;
    }
    m_running[id].job = job;
    connect(job, &InstallJob::progress, this, [this, id](InstallJob *, qint64 done, qint64 total) {
        // The [] below would create a new entry for an id that has already ended, and the item
        // would seem to be running for good.
        if (m_running.contains(id)) {
            m_running[id].done = done;
            m_running[id].total = total;
            touch(id);
        }
    });
    connect(job, &InstallJob::finished, this, [this, id](InstallJob *done) {
        const Metadata metadata = done->metadata();
        // Read before end() removes the entry that holds the name.
        const QString name = m_running.value(id).name;
        // A cancelled install ends with an empty error, the same as a successful one.
        end(id, metadata.failure() == Metadata::Failure::None || metadata.failure() == Metadata::Failure::Aborted
                ? QString()
                : installFailure(metadata, name));
    });
    job->start();
    touch(id);
}

void QmlInstaller::cancel(const QString &id)
{
    const auto it = m_running.find(id);
    if (it == m_running.end()) {
        return;
    }
    if (it->fetch) {
        // The disconnected fetch no longer reports back, so end() is called here. An install job
        // stays connected and ends through its own finished().
        it->fetch->disconnect(this);
        it->fetch->abort();
        end(id, QString());
    } else if (it->job) {
        it->job->abort(); // finished() follows
    }
}

bool QmlInstaller::uninstall(const QString &id)
{
    if (!m_model || m_running.contains(id)) {
        return false;
    }
    QStringList kept;
    QString error;
    bool removed = false;
    // An item may have several installed files. removed turns true as soon as one of them goes
    // without an error, so the result can be true while an error text is set for another.
    for (const InstalledRecord &record : m_model->records(id)) {
        const Installer::Removal removal = Installer().uninstall(record);
        kept += removal.kept;
        if (!removal.error.isEmpty()) {
            error = removal.error;
        } else {
            removed = true;
        }
    }
    // An error takes precedence over the note about kept files; with neither, an old text for the
    // item is cleared.
    if (!error.isEmpty()) {
        m_errors.insert(id, tr("Could not remove it: %1").arg(error));
    } else if (!kept.isEmpty()) {
        m_errors.insert(id, tr("Kept what you changed since the install: %1").arg(kept.join(QStringLiteral(", "))));
    } else {
        m_errors.remove(id);
    }
    m_model->reload();
    touch(id);
    return removed;
}

void QmlInstaller::touch(const QString &id)
{
    // The revision grows on every call, which tells a caller that earlier answers of state() or
    // progress() may be out of date. An empty id means that any item may have changed, so
    // stateChanged() is left out.
    ++m_revision;
    if (!id.isEmpty()) {
        Q_EMIT stateChanged(id);
    }
    Q_EMIT changed();
}

void QmlInstaller::end(const QString &id, const QString &error)
{
    // The entry goes first, because the reload below makes listeners ask for the state again, and
    // they must not find the item still running.
    m_running.remove(id);
    if (error.isEmpty()) {
        m_errors.remove(id);
    } else {
        m_errors.insert(id, error);
    }
    if (m_model) {
        m_model->reload();
    }
    touch(id);
    Q_EMIT finished(id, error);
}

QString QmlInstaller::categoryKind(const Content &item) const
{
    const QString category = item.categoryId();
    // Without categories, a category id or a match the kind stays empty, and the install is
    // started with that.
    for (int row = 0; m_categories && !category.isEmpty() && row < m_categories->rowCount(); ++row) {
        const Category c = m_categories->categoryAt(row);
        if (c.id() == category) {
            return c.xdgType();
        }
    }
    return QString();
}

} // namespace Calvix
