#include "providermanager.h"
#include "calvixdebug_p.h"
#include "platformcache.h"
#include "platformdependentv3.h"
#include "provider_p.h"
#include "qtplatformdependent_p.h"
#include "requestpolicy_p.h"

#include <QAuthenticator>
#include <QFile>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QXmlStreamReader>

namespace Calvix
{
namespace
{
// The reader decodes a whole byte buffer before it returns the first element, so a single byte
// that is invalid in the file's encoding costs every provider in the file.
bool reachesAnElement(const QByteArray &xmlData)
{
    QXmlStreamReader probe(xmlData);
    while (!probe.atEnd()) {
        if (probe.readNext() == QXmlStreamReader::StartElement) {
            return true;
        }
    }
    return false;
}
} // namespace

class ProviderManagerPrivate
{
public:
    PlatformDependent *platform = nullptr;
    QHash<QUrl, Provider> providers;
    QHash<QUrl, QUrl> providerFiles;
    QHash<QString, QNetworkReply *> downloads;
    bool authenticationSuppressed = false;
    std::shared_ptr<RequestPolicy> policy = std::make_shared<RequestPolicy>();
};

ProviderManager::ProviderManager(const ProviderFlags &flags)
    : d(new ProviderManagerPrivate)
{
    d->platform = loadPlatformDependent(flags);
    connect(d->platform->networkAccessManager(), &QNetworkAccessManager::authenticationRequired, this,
            &ProviderManager::authenticate);
}

// The platform object outlives the manager: jobs made from its providers may still use it.
ProviderManager::~ProviderManager() = default;

void ProviderManager::loadDefaultProviders()
{
    if (auto *platform = dynamic_cast<PlatformDependentV3 *>(d->platform); platform && !platform->isReady()) {
        connect(platform, &PlatformDependentV3::readyChanged, this, &ProviderManager::slotLoadDefaultProvidersInternal,
                Qt::QueuedConnection);
        return;
    }
    QTimer::singleShot(0, this, &ProviderManager::slotLoadDefaultProvidersInternal);
}

void ProviderManager::slotLoadDefaultProvidersInternal()
{
    const QList<QUrl> files = d->platform->getDefaultProviderFiles();
    for (const QUrl &url : files) {
        addProviderFile(url);
    }
    if (d->downloads.isEmpty()) {
        Q_EMIT defaultProvidersLoaded();
    }
}

QList<QUrl> ProviderManager::defaultProviderFiles()
{
    return d->platform->getDefaultProviderFiles();
}

void ProviderManager::addProviderFileToDefaultProviders(const QUrl &url)
{
    d->platform->addDefaultProviderFile(url);
    addProviderFile(url);
}

void ProviderManager::removeProviderFileFromDefaultProviders(const QUrl &url)
{
    d->platform->removeDefaultProviderFile(url);
}

void ProviderManager::addProviderFile(const QUrl &url)
{
    if (url.isLocalFile()) {
        QFile file(url.toLocalFile());
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning() << "ProviderManager::addProviderFile: could not open provider file: " << loggableUrl(url);
            return;
        }
        readProviderFile(file.readAll(), url);
        return;
    }
    const QString key = url.toString();
    if (d->downloads.contains(key)) {
        return; // the running download serves
    }
    QNetworkRequest request(url);
    // Follow redirects, but never from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    d->policy->apply(request);
    QNetworkReply *reply = d->platform->get(request);
    qCDebug(CALVIX_LOG) << "executing" << operationName(reply->operation()) << "for" << loggableUrl(reply->url());
    connect(reply, &QNetworkReply::finished, this, [this, key] { fileFinished(key); });
    d->downloads.insert(key, reply);
}

void ProviderManager::fileFinished(const QString &url)
{
    QNetworkReply *reply = d->downloads.take(url);
    if (!reply) {
        Q_EMIT failedToLoad(QUrl(url), QNetworkReply::UnknownNetworkError);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        Q_EMIT failedToLoad(QUrl(url), reply->error());
    } else {
        readProviderFile(reply->readAll(), QUrl(url));
    }
    reply->deleteLater();
}

void ProviderManager::addProviderFromXml(const QString &providerXml)
{
    // Text is already decoded: an encoding declaration inside it no longer applies.
    QXmlStreamReader xml(providerXml);
    parseProviderFile(xml, QUrl());
}

void ProviderManager::readProviderFile(const QByteArray &xmlData, const QUrl &file)
{
    // The reader honours the file's encoding declaration and byte-order mark (UTF-8 by default).
    // A file it cannot decode is read one byte per character rather than lost as a whole.
    QXmlStreamReader xml;
    if (reachesAnElement(xmlData)) {
        xml.addData(xmlData);
    } else {
        xml.addData(QString::fromLatin1(xmlData));
    }
    parseProviderFile(xml, file);
}

void ProviderManager::parseProviderFile(QXmlStreamReader &xml, const QUrl &file)
{
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"provider") {
            continue;
        }
        QUrl baseUrl;
        QUrl icon;
        QString name;
        QString registerUrl;
        QString person, friendV, message, achievement, activity, content, fan, forum, knowledgebase, event, comment;
        struct Service {
            QStringView element;
            QString *version;
        };
        const Service services[] = {
            {u"person", &person},       {u"friend", &friendV},     {u"message", &message},
            {u"achievement", &achievement}, {u"activity", &activity}, {u"content", &content},
            {u"fan", &fan},             {u"forum", &forum},        {u"knowledgebase", &knowledgebase},
            {u"event", &event},         {u"comment", &comment},
        };
        while (!xml.atEnd() && !xml.hasError()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::EndElement && xml.name() == u"provider") {
                break;
            }
            if (token != QXmlStreamReader::StartElement) {
                continue;
            }
            const QStringView element = xml.name();
            if (element == u"location") {
                baseUrl = QUrl(xml.readElementText(), QUrl::TolerantMode);
            } else if (element == u"name") {
                name = xml.readElementText();
            } else if (element == u"icon") {
                icon = QUrl(xml.readElementText(), QUrl::TolerantMode);
            } else if (element == u"register") {
                registerUrl = xml.readElementText();
            } else {
                for (const Service &service : services) {
                    if (element == service.element) {
                        *service.version = xml.attributes().value(QLatin1String("ocsversion")).toString();
                        break;
                    }
                }
            }
        }
        if (!baseUrl.isEmpty()) {
            Provider provider(d->platform, baseUrl, name, icon, person, friendV, message, achievement, activity,
                              content, fan, forum, knowledgebase, event, comment, registerUrl);
            ProviderPrivate::setPolicy(provider, d->policy);
            d->providers.insert(baseUrl, provider);
            d->providerFiles.insert(file, baseUrl);
            Q_EMIT providerAdded(d->providers.value(baseUrl));
        }
    }
    if (xml.hasError()) {
        qCDebug(CALVIX_LOG) << "error:" << xml.errorString() << "in" << loggableUrl(file);
    }
    if (d->downloads.isEmpty()) {
        Q_EMIT defaultProvidersLoaded();
    }
}

QList<QUrl> ProviderManager::providerFiles() const
{
    return d->providerFiles.keys();
}

QList<Provider> ProviderManager::providers() const
{
    return d->providers.values();
}

Provider ProviderManager::providerByUrl(const QUrl &url) const
{
    return d->providers.value(url);
}

Provider ProviderManager::providerFor(const QUrl &url) const
{
    return d->providers.value(d->providerFiles.value(url));
}

void ProviderManager::setAuthenticationSuppressed(bool suppressed)
{
    d->authenticationSuppressed = suppressed;
}

void ProviderManager::clear()
{
    d->providers.clear();
    d->providerFiles.clear();
}

void ProviderManager::setCacheDirectory(const QString &path, qint64 maxBytes)
{
    if (auto *cache = dynamic_cast<PlatformCache *>(d->platform)) {
        cache->setCacheDirectory(path, maxBytes);
    } else {
        qCDebug(CALVIX_LOG) << "the platform keeps its own cache; ignoring the cache folder" << path;
    }
}

void ProviderManager::setNetworkMode(NetworkMode mode)
{
    d->policy->networkMode = mode;
}

ProviderManager::NetworkMode ProviderManager::networkMode() const
{
    return d->policy->networkMode;
}

void ProviderManager::setTransferTimeout(std::chrono::milliseconds timeout)
{
    d->policy->transferTimeoutMs = std::max<std::chrono::milliseconds::rep>(0, timeout.count());
}

std::chrono::milliseconds ProviderManager::transferTimeout() const
{
    return std::chrono::milliseconds(d->policy->transferTimeoutMs.load());
}

void ProviderManager::authenticate(QNetworkReply *reply, QAuthenticator *authenticator)
{
    QUrl baseUrl;
    for (auto it = d->providers.cbegin(); it != d->providers.cend(); ++it) {
        if (it.key().isParentOf(reply->url())) {
            baseUrl = it.key();
            break;
        }
    }
    QString user;
    QString password;
    if (authenticator->user().isEmpty() && authenticator->password().isEmpty()) {
        if (d->platform->hasCredentials(baseUrl) && d->platform->loadCredentials(baseUrl, user, password)) {
            authenticator->setUser(user);
            authenticator->setPassword(password);
            return;
        }
    }
    if (!d->authenticationSuppressed && d->platform->askForCredentials(baseUrl, user, password)) {
        return;
    }
    qWarning() << "ProviderManager::authenticate: No authentication credentials provided, aborting."
               << loggableUrl(reply->url());
    Q_EMIT authenticationCredentialsMissing(d->providers.value(baseUrl));
    reply->abort();
}

void ProviderManager::proxyAuthenticationRequired(const QNetworkProxy &, QAuthenticator *)
{
}

} // namespace Calvix
