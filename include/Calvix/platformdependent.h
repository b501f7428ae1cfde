#ifndef CALVIX_PLATFORMDEPENDENT_H
#define CALVIX_PLATFORMDEPENDENT_H

#include <Calvix/calvix_export.h>

#include <QList>
#include <QObject>
#include <QUrl>

class QByteArray;
class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QString;

namespace Calvix
{
/**
 * What the library asks of the platform it runs on: network access, stored credentials,
 * the default provider files and per-provider enablement.
 *
 * A platform plug-in named "calvix_brask" provides its own implementation; without one the
 * built-in platform serves. Providers are identified by their base URL throughout.
 * Implementations derive from PlatformDependentV3 (or at least PlatformDependentV2).
 *
 * Thread safety: implementations must be thread-safe; one object serves every manager of the
 * process, and the request operations are called from each job's own thread.
 */
class CALVIX_EXPORT PlatformDependent
{
public:
    /// The library never destroys a platform object.
    virtual ~PlatformDependent();
    /// The provider files ProviderManager::loadDefaultProviders() reads, in that order; may be empty.
    virtual QList<QUrl> getDefaultProviderFiles() = 0;
    /// Adds url to the default provider files.
    virtual void addDefaultProviderFile(const QUrl &url) = 0;
    /// Removes url from the default provider files.
    virtual void removeDefaultProviderFile(const QUrl &url) = 0;
    /// Records whether the provider with this base URL is enabled (Provider::setEnabled()).
    virtual void enableProvider(const QUrl &baseUrl, bool enabled) = 0;
    /// Whether the provider with this base URL is enabled; passed to the application unchanged.
    virtual bool isEnabled(const QUrl &baseUrl) = 0;
    /// True when credentials are stored for this base URL.
    virtual bool hasCredentials(const QUrl &baseUrl) = 0;
    /// Fills user and password with the credentials stored for baseUrl and returns true, or returns
    /// false and the library ignores the out-arguments.
    virtual bool loadCredentials(const QUrl &baseUrl, QString &user, QString &password) = 0;
    /// Asks the user for credentials; the library uses only the result: false makes the manager
    /// emit ProviderManager::authenticationCredentialsMissing() and abort the request.
    virtual bool askForCredentials(const QUrl &baseUrl, QString &user, QString &password) = 0;
    /// Stores credentials for baseUrl; the result reaches the application unchanged. An empty user
    /// asks the platform to forget what it stores for baseUrl (Provider::clearCredentials()).
    virtual bool saveCredentials(const QUrl &baseUrl, const QString &user, const QString &password) = 0;
    /// Sends request as a GET. Each request operation returns a new, running, non-null reply owned
    /// by a network access manager of the calling thread, that emits finished() exactly once and
    /// accepts abort() and deleteLater() from the job; its manager() answers authentication for it.
    virtual QNetworkReply *get(const QNetworkRequest &request) = 0;
    /// Sends request as a POST with the device's content; the device stays the caller's.
    virtual QNetworkReply *post(const QNetworkRequest &request, QIODevice *data) = 0;
    /// Sends request as a POST with data as the body.
    virtual QNetworkReply *post(const QNetworkRequest &request, const QByteArray &data) = 0;
    /// Lets an application supply its own manager; does nothing by default.
    virtual void setNetworkAccessManager(QNetworkAccessManager *manager);
    /// The manager that serves the calling thread; ProviderManager connects to its
    /// authenticationRequired() signal, so it must live as long as the provider manager.
    virtual QNetworkAccessManager *networkAccessManager() = 0;
};

} // namespace Calvix

#define CalvixPlatformDependent_iid "org.calvix.Calvix.Internals/1.2"
Q_DECLARE_INTERFACE(Calvix::PlatformDependent, CalvixPlatformDependent_iid)

#endif
