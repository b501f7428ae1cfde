// Internal header, not part of the public API.
#ifndef CALVIX_QMLINSTALLER_H
#define CALVIX_QMLINSTALLER_H

#include "installedmodel.h"

#include <Calvix/categorymodel.h>
#include <Calvix/content.h>
#include <Calvix/installjob.h>
#include <Calvix/provider.h>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace Calvix
{
class BaseJob;

/**
 * Installs, updates and removes items with the library's Installer, into the folders of their
 * kinds and the registry the command-line client uses, and tells each item's state.
 *
 * @code
 * InstalledModel { id: installed; providers: manager.providers }
 * Installer { id: installer; provider: contents.provider; model: installed; categories: categoryModel }
 * Button {
 *     // installer.revision makes the binding follow every change of state
 *     readonly property int state: installer.revision, installer.state(details.id)
 *     text: state === Installer.Install ? qsTr("Install") : qsTr("Remove")
 *     onClicked: state === Installer.Install ? installer.install(details.content, 0) : installer.uninstall(details.id)
 * }
 * @endcode
 */
class QmlInstaller : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Installer)
    /// The server install() downloads from.
    Q_PROPERTY(Calvix::Provider provider READ provider WRITE setProvider NOTIFY providerChanged)
    /// What is installed and its updates; read again after every install, update and removal. Required.
    Q_PROPERTY(Calvix::InstalledModel *model READ model WRITE setModel NOTIFY modelChanged)
    /// The provider's categories: an item without a kind of its own is installed as its category's kind.
    Q_PROPERTY(Calvix::CategoryModel *categories READ categories WRITE setCategories NOTIFY categoriesChanged)
    /// Grows with every change of any item's state, progress or error, for bindings to follow.
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    /// How many installs and updates run.
    Q_PROPERTY(int running READ running NOTIFY changed)

public:
    /// The state of an item.
    enum State {
        Install, ///< not installed
        Installing, ///< an install runs; see progress()
        Installed, ///< installed, no update known
        UpdateAvailable, ///< installed, with an update; see updateReason()
        Updating, ///< an update runs; see progress()
    };
    Q_ENUM(State)

    explicit QmlInstaller(QObject *parent = nullptr);
    /// Stops what runs; nothing of an unfinished install stays.
    ~QmlInstaller() override;

    Provider provider() const;
    void setProvider(const Provider &provider);
    InstalledModel *model() const;
    void setModel(InstalledModel *model);
    CategoryModel *categories() const;
    void setCategories(CategoryModel *categories);
    int revision() const;
    int running() const;

    /// The state of item id.
    Q_INVOKABLE Calvix::QmlInstaller::State state(const QString &id) const;
    /// 0 to 1 while an install or update of id runs; -1 while its size is unknown.
    Q_INVOKABLE double progress(const QString &id) const;
    /// Why item id has an update ("version 2.0 → 2.1"); empty without one.
    Q_INVOKABLE QString updateReason(const QString &id) const;
    /// Why the last install, update or removal of id failed, in words (an archive refused says
    /// why); empty after success.
    Q_INVOKABLE QString errorString(const QString &id) const;
    /// The folder item id was installed into, for Qt.openUrlExternally(); empty when not installed.
    Q_INVOKABLE QUrl folder(const QString &id) const;
    /// Installs file number (counting from 1; 0: the file FileChoice picks) of item, a Content
    /// (a ContentModel's "content" role) or a content id, which is read from provider first.
    /// False when nothing was started (already running, no provider, no model).
    Q_INVOKABLE bool install(const QVariant &item, int number = 0);
    /// Installs the update of item id into the folder it is installed in.
    Q_INVOKABLE bool update(const QString &id);
    /// Starts every update the model knows; returns how many started.
    Q_INVOKABLE int updateAll();
    /// Stops the install or update of id; it leaves nothing behind.
    Q_INVOKABLE void cancel(const QString &id);
    /// Removes every installed file of id; files changed since the install are kept, and
    /// errorString(id) names them. False when nothing was removed.
    Q_INVOKABLE bool uninstall(const QString &id);

Q_SIGNALS:
    void providerChanged();
    void modelChanged();
    void categoriesChanged();
    void changed();
    /// The state, progress or error of id changed.
    void stateChanged(const QString &id);
    /// An install or update of id ended; error is empty after success.
    void finished(const QString &id, const QString &error);

private:
    struct Running
    {
        QPointer<BaseJob> fetch;
        QPointer<InstallJob> job;
        qint64 done = 0;
        qint64 total = -1;
        bool update = false;
        QString name; // of the item, for the error text
    };
    void start(const QString &id, const Provider &provider, const Content &item, int number);
    void run(const QString &id, InstallJob *job);
    void touch(const QString &id);
    void end(const QString &id, const QString &error);
    QString categoryKind(const Content &item) const; // its category's XDG type; the installer prefers the item's own

    Provider m_provider;
    QPointer<InstalledModel> m_model;
    QPointer<CategoryModel> m_categories;
    QHash<QString, Running> m_running;
    QHash<QString, QString> m_errors;
    int m_revision = 0;
};

} // namespace Calvix

#endif
