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
 */
class CALVIX_EXPORT PlatformDependent
{
public:
    virtual ~PlatformDependent();
    virtual QList<QUrl> getDefaultProviderFiles() = 0;
    virtual void addDefaultProviderFile(const QUrl &url) = 0;
    virtual void removeDefaultProviderFile(const QUrl &url) = 0;
    virtual void enableProvider(const QUrl &baseUrl, bool enabled) = 0;
    virtual bool isEnabled(const QUrl &baseUrl) = 0;
    virtual bool hasCredentials(const QUrl &baseUrl) = 0;
    virtual bool loadCredentials(const QUrl &baseUrl, QString &user, QString &password) = 0;
    /// Asks the user; only the result is used by the library.
    virtual bool askForCredentials(const QUrl &baseUrl, QString &user, QString &password) = 0;
    virtual bool saveCredentials(const QUrl &baseUrl, const QString &user, const QString &password) = 0;
    /// Each request operation returns a new, running reply owned by its network access manager.
    virtual QNetworkReply *get(const QNetworkRequest &request) = 0;
    virtual QNetworkReply *post(const QNetworkRequest &request, QIODevice *data) = 0;
    virtual QNetworkReply *post(const QNetworkRequest &request, const QByteArray &data) = 0;
    /// Lets an application supply its own manager; does nothing by default.
    virtual void setNetworkAccessManager(QNetworkAccessManager *manager);
    /// The manager that serves the calling thread.
    virtual QNetworkAccessManager *networkAccessManager() = 0;
};

} // namespace Calvix

#define CalvixPlatformDependent_iid "org.calvix.Calvix.Internals/1.2"
Q_DECLARE_INTERFACE(Calvix::PlatformDependent, CalvixPlatformDependent_iid)

#endif
