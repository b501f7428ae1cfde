// Internal header, not part of the public API.
#ifndef CALVIX_QMLPROVIDERMANAGER_H
#define CALVIX_QMLPROVIDERMANAGER_H

#include <Calvix/providermanager.h>
#include <Calvix/providermodel.h>

#include <QObject>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace Calvix
{
/**
 * ProviderManager in QML: reads the provider files it is given and lists their providers.
 *
 * @code
 * ProviderManager {
 *     id: manager
 *     providerFiles: ["http://127.0.0.1:8080/ocs/providers.xml"]
 * }
 * ComboBox { model: manager.providers; textRole: "name" }
 * @endcode
 */
class QmlProviderManager : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ProviderManager)
    /// Provider files to read, local or remote; setting them starts over with a fresh manager.
    Q_PROPERTY(QList<QUrl> providerFiles READ providerFiles WRITE setProviderFiles NOTIFY providerFilesChanged)
    /// One row per provider read so far.
    Q_PROPERTY(Calvix::ProviderModel *providers READ providers CONSTANT)
    /// True once every file has been read or has failed.
    Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)
    /// Why files could not be read, in plain words (what failed, what to do), one line each;
    /// empty when all were read.
    Q_PROPERTY(QString errorString READ errorString NOTIFY errorStringChanged)
    /// The provider files that could not be read, for a "details" view.
    Q_PROPERTY(QList<QUrl> failedFiles READ failedFiles NOTIFY errorStringChanged)

public:
    explicit QmlProviderManager(QObject *parent = nullptr);
    ~QmlProviderManager() override;

    QList<QUrl> providerFiles() const;
    void setProviderFiles(const QList<QUrl> &files);
    ProviderModel *providers() const;
    bool isReady() const;
    QString errorString() const;
    QList<QUrl> failedFiles() const;

    /// The provider of a row of providers, for a model's provider property.
    Q_INVOKABLE Calvix::Provider providerAt(int row) const;
    /// Reads the provider files again, with a fresh manager: after a failure, or to see changes.
    Q_INVOKABLE void reload();

    /// The plain-words reason for a provider file that could not be fetched.
    static QString failureText(const QUrl &file, QNetworkReply::NetworkError error);

Q_SIGNALS:
    void providerFilesChanged();
    void readyChanged();
    void errorStringChanged();

private:
    void setReady(bool ready);
    void load();

    std::unique_ptr<ProviderManager> m_manager;
    ProviderModel *m_providers;
    QList<QUrl> m_files;
    QSet<QUrl> m_pending;
    QStringList m_errors;
    QList<QUrl> m_failed;
    bool m_ready = true;
};

} // namespace Calvix

#endif
