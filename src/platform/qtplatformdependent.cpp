#include "qtplatformdependent_p.h"
#include "calvixconfig_p.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPluginLoader>
#include <QThread>

namespace Calvix
{
QtPlatformDependent::QtPlatformDependent()
    : m_cache(std::make_shared<ReplyCache>())
{
    QThread *thread = QThread::currentThread();
    watchThread(thread);
    m_managersByThread.insert(thread, createManager());
    m_ownedManagers.insert(thread);
    // Always ready; the queued signal only tells late listeners so.
    QMetaObject::invokeMethod(this, &PlatformDependentV3::readyChanged, Qt::QueuedConnection);
}

QtPlatformDependent::~QtPlatformDependent()
{
    // Only a manager made here for the calling thread is deleted; one passed to
    // setNetworkAccessManager() stays with its owner.
    QThread *thread = QThread::currentThread();
    if (m_ownedManagers.contains(thread)) {
        delete m_managersByThread.value(thread);
    }
    m_managersByThread.remove(thread);
    m_ownedManagers.remove(thread);
}

QNetworkAccessManager *QtPlatformDependent::createManager()
{
    auto *manager = new QNetworkAccessManager;
    // Jobs apply their own redirect rules (GET only, credentials dropped across origins).
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    return manager;
}

// A thread created later may get the address of one that has ended; it must not be handed the
// manager left in the ended thread, whose replies would never be served. That manager stays.
void QtPlatformDependent::watchThread(QThread *thread)
{
    // An entry in the map is taken as proof that the connection below exists, so callers call this
    // before they insert the thread. With the order reversed the thread would never be watched.
    if (m_managersByThread.contains(thread)) {
        return;
    }
    // The direct connection runs the lambda in the finishing thread, before a new thread can take
    // over the address; a queued one might run too late and remove the newcomer's entry. Running
    // there is also why it takes the mutex.
    QObject::connect(
        thread, &QThread::finished, this,
        [this, thread] {
            QMutexLocker locker(&m_accessMutex);
            m_managersByThread.remove(thread);
            m_ownedManagers.remove(thread);
        },
        Qt::DirectConnection);
}

QList<QUrl> QtPlatformDependent::getDefaultProviderFiles()
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral(CALVIX_DEFAULT_PROVIDER_HOST));
    url.setPath(QStringLiteral("/ocs/providers.xml"));
    return {url};
}

void QtPlatformDependent::addDefaultProviderFile(const QUrl &)
{
    qWarning() << "calvix-qt does not support default providers yet";
}

void QtPlatformDependent::removeDefaultProviderFile(const QUrl &)
{
}

void QtPlatformDependent::enableProvider(const QUrl &, bool)
{
    qWarning() << "calvix-qt does not support disabling of providers yet";
}

bool QtPlatformDependent::isEnabled(const QUrl &)
{
    return true;
}

bool QtPlatformDependent::hasCredentials(const QUrl &baseUrl)
{
    // The key is the exact URL text, so a base URL with a trailing slash and the same one without
    // it are two different entries.
    return m_credentialStore.contains(baseUrl.toString());
}

bool QtPlatformDependent::loadCredentials(const QUrl &baseUrl, QString &user, QString &password)
{
    // Without a stored login the caller's user and password stay untouched.
    if (!hasCredentials(baseUrl)) {
        return false;
    }
    const QPair<QString, QString> stored = m_credentialStore.value(baseUrl.toString());
    user = stored.first;
    password = stored.second;
    return true;
}

bool QtPlatformDependent::askForCredentials(const QUrl &, QString &, QString &)
{
    return false;
}

bool QtPlatformDependent::saveCredentials(const QUrl &baseUrl, const QString &user, const QString &password)
{
    if (user.isEmpty()) {
        m_credentialStore.remove(baseUrl.toString());
        return true;
    }
    m_credentialStore.insert(baseUrl.toString(), qMakePair(user, password));
    return true;
}

// Writes are never cached, make the cached replies of their provider stale and, in cache-only
// mode, are never sent. A manager that brings a cache of its own (an application's) keeps it.
template<typename Send>
QNetworkReply *QtPlatformDependent::write(const QNetworkRequest &request, QNetworkAccessManager::Operation operation,
                                          Send send)
{
    if (CachePolicy::isCacheOnly(request)) {
        return CachePolicy::offlineReply(request, operation);
    }
    QNetworkAccessManager *manager = networkAccessManager();
    QNetworkRequest write = request;
    // Qt would keep a POST reply that carries an expiry, under the URL a GET reads.
    write.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    QNetworkReply *reply = send(manager, write);
    return manager->cache() ? reply : m_cache->write(manager, request, reply);
}

QNetworkReply *QtPlatformDependent::get(const QNetworkRequest &request)
{
    QNetworkAccessManager *manager = networkAccessManager();
    if (!manager->cache()) {
        if (QNetworkReply *reply = m_cache->get(manager, request)) {
            return reply;
        }
    }
    return manager->get(request);
}

QNetworkReply *QtPlatformDependent::post(const QNetworkRequest &request, QIODevice *data)
{
    return write(request, QNetworkAccessManager::PostOperation,
                 [data](QNetworkAccessManager *manager, const QNetworkRequest &r) { return manager->post(r, data); });
}

QNetworkReply *QtPlatformDependent::post(const QNetworkRequest &request, const QByteArray &data)
{
    // Capturing the byte array by reference is enough, since write() calls the lambda before it
    // returns. The overload with a device hands on a pointer instead, and that device must stay
    // open until the reply has finished.
    return write(request, QNetworkAccessManager::PostOperation,
                 [&data](QNetworkAccessManager *manager, const QNetworkRequest &r) { return manager->post(r, data); });
}

QNetworkReply *QtPlatformDependent::put(const QNetworkRequest &request, QIODevice *data)
{
    return write(request, QNetworkAccessManager::PutOperation,
                 [data](QNetworkAccessManager *manager, const QNetworkRequest &r) { return manager->put(r, data); });
}

QNetworkReply *QtPlatformDependent::put(const QNetworkRequest &request, const QByteArray &data)
{
    return write(request, QNetworkAccessManager::PutOperation,
                 [&data](QNetworkAccessManager *manager, const QNetworkRequest &r) { return manager->put(r, data); });
}

QNetworkReply *QtPlatformDependent::deleteResource(const QNetworkRequest &request)
{
    return write(request, QNetworkAccessManager::DeleteOperation,
                 [](QNetworkAccessManager *manager, const QNetworkRequest &r) { return manager->deleteResource(r); });
}

void QtPlatformDependent::setNetworkAccessManager(QNetworkAccessManager *manager)
{
    if (!manager) {
        return;
    }
    QMutexLocker locker(&m_accessMutex);
    QThread *thread = QThread::currentThread();
    // Stays null when the current manager came from the application, so that one is replaced
    // without being deleted.
    QNetworkAccessManager *old = m_ownedManagers.contains(thread) ? m_managersByThread.value(thread) : nullptr;
    m_ownedManagers.remove(thread);
    // Happens when a caller passes back what networkAccessManager() returned: the map entry stays,
    // but with the ownership mark gone neither the destructor nor a later replacement deletes the
    // manager.
    if (old == manager) {
        return; // the caller takes over the manager we made
    }
    watchThread(thread);
    m_managersByThread.insert(thread, manager);
    // Deleted last, when the map already names the new manager.
    delete old;
}

QNetworkAccessManager *QtPlatformDependent::networkAccessManager()
{
    // The lock guards the two containers, not the managers: each manager is made and used in its
    // own thread.
    QMutexLocker locker(&m_accessMutex);
    QThread *thread = QThread::currentThread();
    if (QNetworkAccessManager *manager = m_managersByThread.value(thread)) {
        return manager;
    }
    QNetworkAccessManager *manager = createManager();
    watchThread(thread);
    m_managersByThread.insert(thread, manager);
    m_ownedManagers.insert(thread);
    return manager;
}

bool QtPlatformDependent::isReady()
{
    return true;
}

void QtPlatformDependent::setCacheDirectory(const QString &path, qint64 maxBytes)
{
    m_cache->setDirectory(path, maxBytes);
}

void QtPlatformDependent::discardCachedReply(const QNetworkRequest &request)
{
    m_cache->discard(request);
}

// Falls back to the built-in platform when the plug-in is missing or its root object is not a
// PlatformDependent. The built-in one is a new object on each call, while the plug-in's root
// object is a single instance that belongs to the plug-in.
PlatformDependent *loadPlatformDependent(PluginUse plugins)
{
    if (plugins == PluginUse::Disabled) {
        return new QtPlatformDependent;
    }
    // The loader is dropped without unloading: the plug-in stays for the life of the process.
    QPluginLoader loader(QStringLiteral("calvix_brask"));
    if (QObject *root = loader.instance()) {
        if (auto *platform = qobject_cast<PlatformDependent *>(root)) {
            return platform;
        }
    }
    return new QtPlatformDependent;
}

} // namespace Calvix
