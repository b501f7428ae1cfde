// Internal header, not part of the public API.
#ifndef CALVIX_INSTALLEDMODEL_H
#define CALVIX_INSTALLEDMODEL_H

#include <Calvix/installedrecord.h>
#include <Calvix/providermodel.h>
#include <Calvix/update.h>

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace Calvix
{
class UpdateCheckJob;

/**
 * What is installed, one row per installed file, as the InstallRegistry has it (the registry
 * `calvix install` writes too), with the updates UpdateCheckJob found for each.
 *
 * @code
 * InstalledModel {
 *     id: installed
 *     providers: manager.providers
 *     Component.onCompleted: checkUpdates()
 * }
 * ListView { model: installed; delegate: Label { text: model.name + " " + model.version } }
 * Label { text: qsTr("%n updates", "", installed.updateCount) }
 * @endcode
 */
class InstalledModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    /// The providers to check updates against, e.g. a ProviderManager's providers; an item from
    /// a provider not among them is not checked.
    Q_PROPERTY(Calvix::ProviderModel *providers READ providers WRITE setProviders NOTIFY providersChanged)
    /// The number of rows.
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    /// The number of installed files with an update.
    Q_PROPERTY(int updateCount READ updateCount NOTIFY updatesChanged)
    /// True while checkUpdates() runs.
    Q_PROPERTY(bool checking READ isChecking NOTIFY checkingChanged)
    /// Why the registry could not be read or the last check failed, in words; empty otherwise.
    Q_PROPERTY(QString errorString READ errorString NOTIFY errorStringChanged)

public:
    /// Roles of data().
    enum Role {
        IdRole = Qt::UserRole + 1, ///< "id": the content id
        NameRole, ///< "name": the item's name
        VersionRole, ///< "version": the version installed; may be empty
        XdgTypeRole, ///< "xdgType": the kind the destination was chosen by
        DestinationRole, ///< "destination": the folder installed into, a local path
        FolderRole, ///< "folder": the same as a URL, for Qt.openUrlExternally()
        FileNameRole, ///< "fileName": the installed file as the store names it
        ProviderRole, ///< "provider": the provider's base URL
        UpdateAvailableRole, ///< "updateAvailable": bool
        UpdateReasonRole, ///< "updateReason": why, e.g. "version 2.0 → 2.1"; empty without an update
        AvailableVersionRole, ///< "availableVersion": the version of the update; may be empty
    };
    Q_ENUM(Role)

    explicit InstalledModel(QObject *parent = nullptr);
    ~InstalledModel() override;

    ProviderModel *providers() const;
    void setProviders(ProviderModel *providers);
    int count() const;
    int updateCount() const;
    bool isChecking() const;
    QString errorString() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Reads the registry again: after another program installed or removed something.
    Q_INVOKABLE void reload();
    /// Asks the providers for the updates of every row; a check that runs is started over.
    Q_INVOKABLE void checkUpdates();
    /// Whether a file of item id is installed.
    Q_INVOKABLE bool isInstalled(const QString &id) const;

    /// The rows of item id.
    QList<InstalledRecord> records(const QString &id) const;
    /// The update of item id (of its first file with one); invalid when none.
    Update update(const QString &id) const;
    /// Every update found for the rows as they are.
    QList<Update> updates() const;
    /// The provider whose base URL is url, among providers; invalid when none.
    Provider providerFor(const QUrl &url) const;

Q_SIGNALS:
    void providersChanged();
    void countChanged();
    void updatesChanged();
    void checkingChanged();
    void errorStringChanged();

private:
    // The update found for record, unless the record changed since (updated meanwhile).
    Update updateOf(const InstalledRecord &record) const;
    void setError(const QString &error);

    QPointer<ProviderModel> m_providers;
    QList<InstalledRecord> m_records;
    QList<Update> m_updates;
    QPointer<UpdateCheckJob> m_check;
    QString m_error;
};

} // namespace Calvix

#endif
