#ifndef CALVIX_PROVIDERMANAGER_H
#define CALVIX_PROVIDERMANAGER_H

#include <Calvix/calvix_export.h>
#include <Calvix/provider.h>

#include <QNetworkReply>
#include <QObject>
#include <QUrl>

#include <memory>

class QAuthenticator;
class QNetworkProxy;
class QXmlStreamReader;

namespace Calvix
{
class ProviderManagerPrivate;

/**
 * Entry point of the library: reads provider files and hands out one Provider per server.
 *
 * @code
 * auto *manager = new Calvix::ProviderManager;
 * connect(manager, &Calvix::ProviderManager::providerAdded, this, [](const Calvix::Provider &provider) {
 *     auto *job = provider.requestCategories();
 *     QObject::connect(job, &Calvix::BaseJob::finished, job, [job] { qDebug() << job->itemList().size(); });
 *     job->start();
 * });
 * manager->addProviderFile(QUrl(QStringLiteral("https://example.org/ocs/providers.xml")));
 * @endcode
 *
 * The manager also answers authentication challenges of its platform's network access manager
 * with the credentials stored for the provider concerned. Requests that carry a login of their
 * own (every request a provider builds once it has credentials) are left to their job.
 */
class CALVIX_EXPORT ProviderManager : public QObject
{
    Q_OBJECT
public:
    enum ProviderFlag {
        NoFlags = 0x0,
        DisablePlugins = 0x1, ///< use the built-in platform, do not look for a plug-in
    };
    Q_DECLARE_FLAGS(ProviderFlags, ProviderFlag)

    explicit ProviderManager(const ProviderFlags &flags = NoFlags);
    ~ProviderManager() override;

    /// Schedules loading the platform's default provider files; returns at once.
    void loadDefaultProviders();
    QList<QUrl> defaultProviderFiles();
    void addProviderFileToDefaultProviders(const QUrl &url);
    void removeProviderFileFromDefaultProviders(const QUrl &url);
    /// Reads a local provider file at once, or starts downloading a remote one.
    void addProviderFile(const QUrl &url);
    void addProviderFromXml(const QString &providerXml);
    QList<QUrl> providerFiles() const;
    QList<Provider> providers() const;
    /// The provider with this base URL, or an invalid one.
    Provider providerByUrl(const QUrl &url) const;
    /// The last provider read from this provider file, or an invalid one.
    Provider providerFor(const QUrl &url) const;
    /// When set, the platform is never asked to prompt for credentials.
    void setAuthenticationSuppressed(bool suppressed);
    /// Forgets all providers and provider files; running downloads go on.
    void clear();

Q_SIGNALS:
    void providerAdded(const Calvix::Provider &provider);
    void defaultProvidersLoaded();
    void authenticationCredentialsMissing(const Calvix::Provider &provider);
    void failedToLoad(const QUrl &provider, QNetworkReply::NetworkError error);

private Q_SLOTS:
    void fileFinished(const QString &url);
    void authenticate(QNetworkReply *reply, QAuthenticator *authenticator);
    void proxyAuthenticationRequired(const QNetworkProxy &proxy, QAuthenticator *authenticator);
    void slotLoadDefaultProvidersInternal();

private:
    void readProviderFile(const QByteArray &xml, const QUrl &file);
    void parseProviderFile(QXmlStreamReader &xml, const QUrl &file);
    std::unique_ptr<ProviderManagerPrivate> const d;
};

} // namespace Calvix

Q_DECLARE_OPERATORS_FOR_FLAGS(Calvix::ProviderManager::ProviderFlags)

#endif
