// Internal header, not part of the public API.
#ifndef CALVIX_QTPLATFORMDEPENDENT_P_H
#define CALVIX_QTPLATFORMDEPENDENT_P_H

#include "calvix_export.h"
#include "networkcache_p.h"
#include "platformcache.h"
#include "platformdependentv3.h"

#include <QHash>
#include <QMutex>
#include <QPair>
#include <QSet>
#include <QString>

#include <memory>

class QThread;

namespace Calvix
{
/**
 * The built-in platform: one network access manager per thread, credentials in memory
 * for the life of the object, one default provider file, every provider enabled, always ready.
 * Replies are cached on disk, by the one ReplyCache of all threads, only once setCacheDirectory()
 * named a folder.
 */
class QtPlatformDependent : public PlatformDependentV3, public PlatformCacheV2
{
public:
    QtPlatformDependent();
    ~QtPlatformDependent() override;

    QList<QUrl> getDefaultProviderFiles() override;
    void addDefaultProviderFile(const QUrl &url) override;
    void removeDefaultProviderFile(const QUrl &url) override;
    void enableProvider(const QUrl &baseUrl, bool enabled) override;
    bool isEnabled(const QUrl &baseUrl) override;
    bool hasCredentials(const QUrl &baseUrl) override;
    bool loadCredentials(const QUrl &baseUrl, QString &user, QString &password) override;
    bool askForCredentials(const QUrl &baseUrl, QString &user, QString &password) override;
    bool saveCredentials(const QUrl &baseUrl, const QString &user, const QString &password) override;
    QNetworkReply *get(const QNetworkRequest &request) override;
    QNetworkReply *post(const QNetworkRequest &request, QIODevice *data) override;
    QNetworkReply *post(const QNetworkRequest &request, const QByteArray &data) override;
    QNetworkReply *put(const QNetworkRequest &request, QIODevice *data) override;
    QNetworkReply *put(const QNetworkRequest &request, const QByteArray &data) override;
    QNetworkReply *deleteResource(const QNetworkRequest &request) override;
    void setNetworkAccessManager(QNetworkAccessManager *manager) override;
    QNetworkAccessManager *networkAccessManager() override;
    bool isReady() override;
    void setCacheDirectory(const QString &path, qint64 maxBytes) override;
    void discardCachedReply(const QNetworkRequest &request) override;
    /// The reply cache of every thread's requests.
    ReplyCache &replyCache() { return *m_cache; }

private:
    template <typename Send>
    QNetworkReply *write(const QNetworkRequest &request, QNetworkAccessManager::Operation operation, Send send);

    QNetworkAccessManager *createManager();
    /// Forgets the thread's manager when the thread finishes.
    void watchThread(QThread *thread);

    QMutex m_accessMutex;
    QHash<QThread *, QNetworkAccessManager *> m_managersByThread;
    QSet<QThread *> m_ownedManagers;
    QHash<QString, QPair<QString, QString>> m_credentialStore;
    std::shared_ptr<ReplyCache> m_cache;
};

/// Whether the platform plug-in may be used.
enum class PluginUse {
    Allowed,
    Disabled,
};

/// The platform plug-in "calvix_brask" when one is installed and allowed, else the built-in one.
PlatformDependent *loadPlatformDependent(PluginUse plugins);

} // namespace Calvix

#endif
