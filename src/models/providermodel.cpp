/*
 * Lists the providers of a manager as a flat model. setManager() takes a sorted snapshot inside a
 * model reset and then subscribes to the manager, whose later additions pass through
 * addProvider(); data() and providerAt() read that local list.
 */
#include "providermodel.h"

#include "providermanager.h"

#include <algorithm>

namespace Calvix
{
ProviderModel::ProviderModel(ProviderManager *manager, QObject *parent)
    : QAbstractListModel(parent)
{
    setManager(manager);
}

ProviderModel::~ProviderModel() = default;

ProviderManager *ProviderModel::manager() const
{
    return m_manager;
}

void ProviderModel::setManager(ProviderManager *manager)
{
    if (m_manager) {
        // Otherwise providers added to the old manager would still end up in this list.
        m_manager->disconnect(this);
    }
    beginResetModel();
    m_manager = manager;
    m_providers.clear();
    if (manager) {
        // The manager keeps no order; sort by name so a view starts out stable.
        m_providers = manager->providers();
        std::sort(m_providers.begin(), m_providers.end(),
            [](const Provider &a, const Provider &b) { return a.name().localeAwareCompare(b.name()) < 0; });
    }
    endResetModel();
    if (manager) {
        connect(manager, &ProviderManager::providerAdded, this, &ProviderModel::addProvider);
    }
}

void ProviderModel::addProvider(const Provider &provider)
{
    for (int row = 0; row < m_providers.size(); ++row) {
        // The base URL identifies a provider: a match replaces the row where it is, even if the
        // new name would sort elsewhere.
        if (m_providers.at(row).baseUrl() == provider.baseUrl()) {
            m_providers[row] = provider;
            Q_EMIT dataChanged(index(row), index(row));
            return;
        }
    }
    // New rows go to the end without sorting: with A and C listed, adding B gives A, C, B.
    const int row = int(m_providers.size());
    beginInsertRows({}, row, row);
    m_providers.append(provider);
    endInsertRows();
}

Provider ProviderModel::providerAt(int row) const
{
    return row >= 0 && row < m_providers.size() ? m_providers.at(row) : Provider();
}

int ProviderModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_providers.size());
}

QVariant ProviderModel::data(const QModelIndex &index, int role) const
{
    // Keeps at() below in range by turning away invalid, foreign or nested indexes.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const Provider &provider = m_providers.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return provider.name();
    case BaseUrlRole:
        return provider.baseUrl();
    case ProviderRole:
        return QVariant::fromValue(provider);
    default:
        return {};
    }
}

QHash<int, QByteArray> ProviderModel::roleNames() const
{
    return {{NameRole, "name"}, {BaseUrlRole, "baseUrl"}, {ProviderRole, "provider"}};
}

} // namespace Calvix
