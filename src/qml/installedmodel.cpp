/*
 * Keeps a copy of the registry's records as a flat list model and joins it with the results of the
 * last update check. reload() replaces the records and checkUpdates() replaces the updates;
 * neither touches the other's list. updateOf() matches the two whenever a role, a count or a
 * lookup asks for an update, so a result that no longer fits a reloaded record drops out by
 * itself. One check is followed at a time, through m_check, which also answers isChecking().
 */
#include "installedmodel.h"

#include <Calvix/installregistry.h>
#include <Calvix/updatecheckjob.h>

#include <QFileInfo>

namespace Calvix
{
namespace
{
bool sameFile(const InstalledRecord &a, const InstalledRecord &b)
{
    // These three identify an installed file. Version and MD5 sum are left out because an update
    // may change them; updateOf() compares them separately.
    return a.provider() == b.provider() && a.contentId() == b.contentId() && a.fileName() == b.fileName();
}
} // namespace

InstalledModel::InstalledModel(QObject *parent)
    : QAbstractListModel(parent)
{
    reload();
}

InstalledModel::~InstalledModel()
{
    // Disconnecting comes first, so that a finished() caused by the abort cannot run the lambda of
    // checkUpdates() on a model being destroyed.
    if (m_check) {
        m_check->disconnect(this);
        m_check->abort();
    }
}

ProviderModel *InstalledModel::providers() const
{
    return m_providers;
}

void InstalledModel::setProviders(ProviderModel *providers)
{
    if (m_providers == providers) {
        return;
    }
    m_providers = providers;
    Q_EMIT providersChanged();
}

int InstalledModel::count() const
{
    return int(m_records.size());
}

int InstalledModel::updateCount() const
{
    int n = 0;
    for (const InstalledRecord &record : m_records) {
        n += updateOf(record).isValid() ? 1 : 0;
    }
    return n;
}

bool InstalledModel::isChecking() const
{
    return m_check;
}

QString InstalledModel::errorString() const
{
    return m_error;
}

int InstalledModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

QVariant InstalledModel::data(const QModelIndex &index, int role) const
{
    // Turns away rows outside the list, which at() below must not be given.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const InstalledRecord &record = m_records.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return record.name();
    case IdRole:
        return record.contentId();
    case VersionRole:
        return record.version();
    case XdgTypeRole:
        return record.kind();
    case DestinationRole:
        return record.destination();
    case FolderRole:
        return QUrl::fromLocalFile(record.destination());
    case FileNameRole:
        return record.fileName();
    case ProviderRole:
        return record.provider();
    case UpdateAvailableRole:
        return updateOf(record).isValid();
    case UpdateReasonRole:
        return updateOf(record).reason();
    case AvailableVersionRole:
        return updateOf(record).availableVersion();
    default:
        return {};
    }
}

QHash<int, QByteArray> InstalledModel::roleNames() const
{
    return {{IdRole, "id"}, {NameRole, "name"}, {VersionRole, "version"}, {XdgTypeRole, "xdgType"},
        {DestinationRole, "destination"}, {FolderRole, "folder"}, {FileNameRole, "fileName"},
        {ProviderRole, "provider"}, {UpdateAvailableRole, "updateAvailable"}, {UpdateReasonRole, "updateReason"},
        {AvailableVersionRole, "availableVersion"}};
}

void InstalledModel::reload()
{
    const InstallRegistry registry;
    const int before = count();
    // Taken before m_records changes, since updateCount() depends on the records too. With 3 rows
    // and 1 update, a reload after that file was updated elsewhere gives 3 and 0: updatesChanged()
    // is emitted, countChanged() is not.
    const int updatesBefore = updateCount();
    beginResetModel();
    m_records = registry.isOpen() ? registry.records() : QList<InstalledRecord>();
    endResetModel();
    // A successful read also clears the error left by an earlier update check.
    setError(registry.isOpen() ? QString()
                               : tr("Could not read the list of installed items (%1): %2")
                                     .arg(registry.file(), registry.errorString()));
    if (before != count()) {
        Q_EMIT countChanged();
    }
    if (updatesBefore != updateCount()) {
        Q_EMIT updatesChanged();
    }
}

void InstalledModel::checkUpdates()
{
    // The old job must be disconnected before it is dropped: its finished() would otherwise set
    // m_check to null while that already points to the new job.
    if (m_check) {
        m_check->disconnect(this);
        m_check->abort();
    }
    QList<Provider> providers;
    // Without a provider model the list stays empty and the check is started all the same.
    for (int row = 0; m_providers && row < m_providers->rowCount(); ++row) {
        providers.append(m_providers->providerAt(row));
    }
    m_check = new UpdateCheckJob(providers, m_records);
    connect(m_check, &UpdateCheckJob::finished, this, [this](UpdateCheckJob *job) {
        Metadata metadata = job->metadata();
        // An aborted check leaves the earlier updates and error in place. After any other failure
        // the updates the job did find are still taken, and the error is shown beside them.
        if (metadata.failure() != Metadata::Failure::Aborted) {
            m_updates = job->updates();
            // With no rows the last index would be row -1.
            if (!m_records.isEmpty()) {
                Q_EMIT dataChanged(index(0), index(int(m_records.size()) - 1),
                    {UpdateAvailableRole, UpdateReasonRole, AvailableVersionRole});
            }
            Q_EMIT updatesChanged();
            setError(metadata.failure() == Metadata::Failure::None
                    ? QString()
                    : tr("Could not check every item for updates: %1").arg(metadata.message()));
        }
        // Cleared before the signal, so that a handler asking isChecking() gets false. Handlers of
        // updatesChanged() above run while it is still true.
        m_check = nullptr;
        Q_EMIT checkingChanged();
    });
    m_check->start();
    Q_EMIT checkingChanged();
}

bool InstalledModel::isInstalled(const QString &id) const
{
    return std::any_of(m_records.cbegin(), m_records.cend(), [&](const InstalledRecord &r) { return r.contentId() == id; });
}

QList<InstalledRecord> InstalledModel::records(const QString &id) const
{
    QList<InstalledRecord> found;
    std::copy_if(m_records.cbegin(), m_records.cend(), std::back_inserter(found),
        [&](const InstalledRecord &r) { return r.contentId() == id; });
    return found;
}

Update InstalledModel::update(const QString &id) const
{
    for (const InstalledRecord &record : m_records) {
        if (record.contentId() == id) {
            // A file without an update does not end the search: when only the second of an item's
            // two files has one, that one is returned.
            if (Update found = updateOf(record); found.isValid()) {
                return found;
            }
        }
    }
    return {};
}

QList<Update> InstalledModel::updates() const
{
    QList<Update> found;
    for (const InstalledRecord &record : m_records) {
        if (Update update = updateOf(record); update.isValid()) {
            found.append(update);
        }
    }
    return found;
}

Provider InstalledModel::providerFor(const QUrl &url) const
{
    for (int row = 0; m_providers && row < m_providers->rowCount(); ++row) {
        if (m_providers->providerAt(row).baseUrl() == url) {
            return m_providers->providerAt(row);
        }
    }
    return {};
}

Update InstalledModel::updateOf(const InstalledRecord &record) const
{
    for (const Update &update : m_updates) {
        const InstalledRecord was = update.installed();
        if (sameFile(was, record)) {
            // The first result for the same file decides. If it was found for version 1.0 and the
            // record now says 1.1, or the MD5 sum differs, it is out of date and counts as no
            // update.
            return was.fileMd5() == record.fileMd5() && was.version() == record.version() ? update : Update();
        }
    }
    return {};
}

void InstalledModel::setError(const QString &error)
{
    if (m_error != error) {
        m_error = error;
        Q_EMIT errorStringChanged();
    }
}

} // namespace Calvix
