#ifndef CALVIX_PROVIDERMODEL_H
#define CALVIX_PROVIDERMODEL_H

#include <Calvix/calvix_export.h>
#include <Calvix/provider.h>

#include <QAbstractListModel>
#include <QPointer>

namespace Calvix
{
class ProviderManager;

/**
 * The providers of a ProviderManager, one row each in the order the manager announced them.
 * A provider read again under the same base URL replaces its row in place.
 *
 * @code
 * auto *manager = new Calvix::ProviderManager;
 * auto *providers = new Calvix::ProviderModel(manager, this);
 * manager->addProviderFile(QUrl(QStringLiteral("https://example.org/ocs/providers.xml")));
 * @endcode
 *
 * Thread safety: not thread-safe; use the model in one thread, the thread of its provider (for a
 * view, the GUI thread).
 * \since 6.3
 */
class CALVIX_EXPORT ProviderModel : public QAbstractListModel
{
    Q_OBJECT

public:
    /// Roles of data(); the numbers stay stable across releases.
    enum Role {
        NameRole = Qt::UserRole + 1, ///< "name": QString, also Qt::DisplayRole
        BaseUrlRole, ///< "baseUrl": QUrl
        ProviderRole, ///< "provider": the Provider itself
    };
    Q_ENUM(Role)

    /// Rows for the providers manager knows now and every one it adds later; null gives no rows.
    explicit ProviderModel(ProviderManager *manager = nullptr, QObject *parent = nullptr);
    /// Leaves the manager alone.
    ~ProviderModel() override;

    /// The manager followed; null when none is, or when it was destroyed.
    ProviderManager *manager() const;
    /// Follows another manager; the rows are reset to its providers.
    void setManager(ProviderManager *manager);
    /// The provider of a row; an invalid Provider outside the rows.
    Provider providerAt(int row) const;

    /// One row per provider.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    /// The value of role for the row of index; an invalid QVariant for an unknown role or row.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    /// The role names above, for QML delegates.
    QHash<int, QByteArray> roleNames() const override;

private:
    void addProvider(const Provider &provider);

    QPointer<ProviderManager> m_manager;
    QList<Provider> m_providers;
};

} // namespace Calvix

#endif
