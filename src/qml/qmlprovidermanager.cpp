/*
 * Wraps a ProviderManager for QML and tracks when its files are done. Setting new files builds a
 * new manager, points the long-lived m_providers model at it and then queues the files. m_pending
 * holds the remote URLs still awaited; the manager's two signals shrink it, and ready turns true
 * once it is empty.
 */
#include "qmlprovidermanager.h"

namespace Calvix
{
QmlProviderManager::QmlProviderManager(QObject *parent)
    : QObject(parent)
    , m_providers(new ProviderModel(nullptr, this))
{ }

QmlProviderManager::~QmlProviderManager()
{
    // m_manager is destroyed before the QObject base deletes the child model, so the model must
    // let go of it first.
    m_providers->setManager(nullptr);
}

QList<QUrl> QmlProviderManager::providerFiles() const
{
    return m_files;
}

void QmlProviderManager::setProviderFiles(const QList<QUrl> &files)
{
    if (files == m_files) {
        return;
    }
    m_files = files;
    Q_EMIT providerFilesChanged();

    // A fresh manager forgets the providers of the old files and ignores their downloads.
    auto manager = std::make_unique<ProviderManager>();
    m_pending.clear();
    if (!m_errors.isEmpty()) {
        m_errors.clear();
        Q_EMIT errorStringChanged();
    }
    connect(manager.get(), &ProviderManager::defaultProvidersLoaded, this, [this] {
        m_pending.clear(); // nothing is being fetched any more
        setReady(true);
    });
    connect(manager.get(), &ProviderManager::failedToLoad, this, [this](const QUrl &url, QNetworkReply::NetworkError) {
        m_pending.remove(url);
        m_errors.append(tr("Could not read %1").arg(url.toDisplayString()));
        Q_EMIT errorStringChanged();
        if (m_pending.isEmpty()) {
            setReady(true);
        }
    });
    m_providers->setManager(manager.get());
    // Destroys the previous manager, which is why the model was switched to the new one just
    // before.
    m_manager = std::move(manager);
    // All remote files are registered before the first is requested, so one early failure cannot
    // empty the set and report ready too soon.
    for (const QUrl &file : files) {
        if (!file.isLocalFile()) {
            m_pending.insert(file);
        }
    }
    // With no remote files, ready is true from here on.
    setReady(m_pending.isEmpty());
    // Downloads first: a local file read while none is pending reports "all loaded" at once.
    for (const QUrl &file : files) {
        if (!file.isLocalFile()) {
            m_manager->addProviderFile(file);
        }
    }
    for (const QUrl &file : files) {
        if (file.isLocalFile()) {
            m_manager->addProviderFile(file);
        }
    }
}

ProviderModel *QmlProviderManager::providers() const
{
    return m_providers;
}
bool QmlProviderManager::isReady() const
{
    return m_ready;
}
QString QmlProviderManager::errorString() const
{
    return m_errors.join(u'\n');
}

Provider QmlProviderManager::providerAt(int row) const
{
    return m_providers->providerAt(row);
}

void QmlProviderManager::setReady(bool ready)
{
    if (m_ready != ready) {
        m_ready = ready;
        Q_EMIT readyChanged();
    }
}

} // namespace Calvix
