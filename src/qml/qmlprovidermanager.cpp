/*
 * Reads lists of stores from local and remote files and exposes the result to QML as a model, a
 * ready flag and error texts. Each load, begun by a changed file list or by reload(), builds a new
 * ProviderManager and puts it behind the one lasting ProviderModel. Remote files are held in
 * m_pending until the manager reports everything loaded or the last of them fails, and only then
 * does ready turn true again. Failures collect as a sentence and a URL side by side.
 */
#include "qmlprovidermanager.h"

#include <QFileInfo>

namespace Calvix
{
QmlProviderManager::QmlProviderManager(QObject *parent)
    : QObject(parent)
    , m_providers(new ProviderModel(nullptr, this))
{ }

QmlProviderManager::~QmlProviderManager()
{
    // The model is a child object, deleted only in ~QObject, after the member m_manager is gone;
    // detaching it here keeps it from pointing at a destroyed manager.
    m_providers->setManager(nullptr);
}

QList<QUrl> QmlProviderManager::providerFiles() const
{
    return m_files;
}

void QmlProviderManager::setProviderFiles(const QList<QUrl> &files)
{
    // An equal list, in the same order, starts nothing; reading the same files again takes
    // reload().
    if (files == m_files) {
        return;
    }
    m_files = files;
    // Handlers of this signal still see ready and errorString as the previous load left them.
    Q_EMIT providerFilesChanged();
    load();
}

void QmlProviderManager::reload()
{
    load();
}

void QmlProviderManager::load()
{
    const QList<QUrl> files = m_files;
    // A fresh manager forgets the providers of the old files and ignores their downloads.
    auto manager = std::make_unique<ProviderManager>();
    m_pending.clear();
    // m_errors and m_failed are always filled together, so testing one covers both.
    if (!m_errors.isEmpty()) {
        m_errors.clear();
        m_failed.clear();
        Q_EMIT errorStringChanged();
    }
    // Both connections stand before any file is added, because the manager can report during
    // addProviderFile() itself.
    connect(manager.get(), &ProviderManager::defaultProvidersLoaded, this, [this] {
        m_pending.clear(); // nothing is being fetched any more
        setReady(true);
    });
    connect(manager.get(), &ProviderManager::failedToLoad, this,
        [this](const QUrl &url, QNetworkReply::NetworkError error) {
        m_pending.remove(url);
        m_errors.append(failureText(url, error));
        m_failed.append(url);
        Q_EMIT errorStringChanged();
        if (m_pending.isEmpty()) {
            setReady(true);
        }
    });
    // The model must switch before the next line destroys the old manager.
    m_providers->setManager(manager.get());
    m_manager = std::move(manager);
    for (const QUrl &file : files) {
        if (!file.isLocalFile()) {
            m_pending.insert(file);
        }
    }
    // m_pending is complete before the first download starts, so an early failure cannot empty it
    // too soon. One remote and two local files leave 1 entry and ready false; local files alone
    // leave 0 and ready true.
    setReady(m_pending.isEmpty());
    // Downloads first: a local file read while none is pending reports "all loaded" at once.
    for (const QUrl &file : files) {
        if (!file.isLocalFile()) {
            m_manager->addProviderFile(file);
        }
    }
    for (const QUrl &file : files) {
        if (!file.isLocalFile()) {
            continue;
        }
        if (QFileInfo(file.toLocalFile()).isFile()) {
            m_manager->addProviderFile(file);
        } else { // the manager only warns about a local file that is not there
            m_errors.append(failureText(file, QNetworkReply::ContentNotFoundError));
            m_failed.append(file);
            Q_EMIT errorStringChanged();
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

QList<QUrl> QmlProviderManager::failedFiles() const
{
    return m_failed;
}

QString QmlProviderManager::failureText(const QUrl &file, QNetworkReply::NetworkError error)
{
    // A local /tmp/stores.xml is shown as stores.xml, a remote file as its host without port or
    // path; failedFiles() keeps the full URL.
    const QString where = file.isLocalFile() ? file.fileName() : file.host();
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
        return tr("Could not reach %1 to get the list of stores. Check the network connection and "
                  "that the server runs, then try again.").arg(where);
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return tr("%1 did not answer in time. Try again later.").arg(where);
    case QNetworkReply::SslHandshakeFailedError:
        return tr("The secure connection to %1 failed: its certificate is not trusted.").arg(where);
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::ContentAccessDenied:
        return tr("There is no list of stores at this address on %1. Check the address.").arg(where);
    case QNetworkReply::ProtocolFailure:
        return tr("%1 sent something that is not a list of stores. Check the address.").arg(where);
    default:
        return tr("Could not read the list of stores from %1. Try again later.").arg(where);
    }
}

Provider QmlProviderManager::providerAt(int row) const
{
    return m_providers->providerAt(row);
}

void QmlProviderManager::setReady(bool ready)
{
    // m_ready starts true, so a first load without remote files emits no readyChanged().
    if (m_ready != ready) {
        m_ready = ready;
        Q_EMIT readyChanged();
    }
}

} // namespace Calvix
