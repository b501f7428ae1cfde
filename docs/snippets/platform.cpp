// A platform plug-in: install it as calvix_brask in a Qt plug-in path and every ProviderManager
// without DisablePlugins uses it.
#include <Calvix/platformdependentv3.h>

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPair>
#include <QThreadStorage>
#include <QtPlugin>

//! [plugin]
class KeyringPlatform : public Calvix::PlatformDependentV3
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CalvixPlatformDependent_iid)
    Q_INTERFACES(Calvix::PlatformDependent)
public:
    // Returns a copy made under the lock, so the caller can walk the list while another thread
    // adds or removes files.
    QList<QUrl> getDefaultProviderFiles() override
    {
        QMutexLocker lock(&m_mutex);
        return m_providerFiles;
    }
    void addDefaultProviderFile(const QUrl &url) override
    {
        QMutexLocker lock(&m_mutex);
        // Keeps each URL in the list once, however often it is added.
        if (!m_providerFiles.contains(url))
            m_providerFiles.append(url);
    }
    void removeDefaultProviderFile(const QUrl &url) override
    {
        QMutexLocker lock(&m_mutex);
        m_providerFiles.removeAll(url);
    }
    void enableProvider(const QUrl &baseUrl, bool enabled) override
    {
        QMutexLocker lock(&m_mutex);
        // The flag is stored inverted: enableProvider(url, false) stores true, and isEnabled(url)
        // then returns false.
        m_disabled.insert(baseUrl, !enabled);
    }
    bool isEnabled(const QUrl &baseUrl) override
    {
        QMutexLocker lock(&m_mutex);
        // value() yields false for a URL that was never inserted, so an unknown provider counts as
        // enabled.
        return !m_disabled.value(baseUrl);
    }

    // A real plug-in asks the desktop's keyring here.
    bool hasCredentials(const QUrl &baseUrl) override
    {
        QMutexLocker lock(&m_mutex);
        return m_credentials.contains(baseUrl);
    }
    // Returns false and leaves user and password untouched when nothing is stored for baseUrl.
    bool loadCredentials(const QUrl &baseUrl, QString &user, QString &password) override
    {
        QMutexLocker lock(&m_mutex);
        // A single lookup serves both the test and the read, and the lock is held until both
        // strings are copied out.
        const auto it = m_credentials.constFind(baseUrl);
        if (it == m_credentials.constEnd())
            return false;
        user = it->first;
        password = it->second;
        return true;
    }
    bool askForCredentials(const QUrl &, QString &, QString &) override
    {
        return false; // no dialog: the manager reports the missing login
    }
    bool saveCredentials(const QUrl &baseUrl, const QString &user, const QString &password) override
    {
        QMutexLocker lock(&m_mutex);
        // Replaces an earlier login for the same URL. The entry lives in memory only and goes when
        // this object does.
        m_credentials.insert(baseUrl, {user, password});
        return true;
    }

    // Requests: one manager per thread, as jobs run in the thread that created them.
    QNetworkReply *get(const QNetworkRequest &request) override { return networkAccessManager()->get(request); }
    // The device is read while the request runs, so it must stay open and valid until the reply
    // has finished.
    QNetworkReply *post(const QNetworkRequest &request, QIODevice *data) override
    {
        return networkAccessManager()->post(request, data);
    }
    QNetworkReply *post(const QNetworkRequest &request, const QByteArray &data) override
    {
        return networkAccessManager()->post(request, data);
    }
    QNetworkReply *put(const QNetworkRequest &request, QIODevice *data) override
    {
        return networkAccessManager()->put(request, data);
    }
    QNetworkReply *put(const QNetworkRequest &request, const QByteArray &data) override
    {
        return networkAccessManager()->put(request, data);
    }
    QNetworkReply *deleteResource(const QNetworkRequest &request) override
    {
        return networkAccessManager()->deleteResource(request);
    }
    // Creates the calling thread's manager on first use and returns the same one afterwards. It
    // takes no lock, because each thread sees only its own slot in m_managers.
    QNetworkAccessManager *networkAccessManager() override
    {
        if (!m_managers.hasLocalData()) {
            // Has no parent: a QObject's parent must live in the same thread, and this plug-in may
            // live in another one.
            auto *manager = new QNetworkAccessManager;
            // Let the job apply its own redirect rules.
            manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
            m_managers.setLocalData(manager);
        }
        return m_managers.localData();
    }

    // The members are usable as soon as the object is constructed, so there is nothing to wait
    // for.
    bool isReady() override { return true; }

private:
    // Guards the provider list and both hashes. It is not recursive, so a method holding it must
    // not call another that locks it.
    QMutex m_mutex;
    QList<QUrl> m_providerFiles{QUrl(QStringLiteral("https://example.org/ocs/providers.xml"))};
    QHash<QUrl, bool> m_disabled;
    QHash<QUrl, QPair<QString, QString>> m_credentials;
    QThreadStorage<QNetworkAccessManager *> m_managers; // deleted with each thread
};
//! [plugin]

#include "platform.moc"
