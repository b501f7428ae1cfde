#include "providermanager.h"
#include "calvixdebug_p.h"
#include "credentialattributes_p.h"
#include "failure_p.h"
#include "itemreader_p.h"
#include "mediatype_p.h"
#include "platformcache.h"
#include "platforminterfaces_p.h"
#include "provider_p.h"
#include "qtplatformdependent_p.h"
#include "replyguard_p.h"
#include "requestpolicy_p.h"

#include <QAuthenticator>
#include <QFile>
#include <QSslError>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QXmlStreamReader>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

// A file that gives no provider and breaks off, or is some other document, is no provider file: an
// error page served with 200, say. Null when the file is one (a file whose providers were read
// before a later error counts: what was read stands).
QString notAProviderFile(const QXmlStreamReader &xml, QStringView root, int providers)
{
    if (providers > 0) {
        return QString();
    }
    if (xml.hasError()) {
        return QStringLiteral("not XML: line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
    }
    if (root != u"providers") {
        return QStringLiteral("not a provider file: its root element is <%1>").arg(root);
    }
    return QString();
}

// A provider file is a few KiB; a bigger local "file" is a mistake (or /dev/zero).
constexpr qint64 MaxLocalProviderFile = 16 * 1024 * 1024;

// The bytes of a local provider file, or the reason it cannot be read; *opened tells whether it
// could be opened at all. Opened without blocking and checked to be a regular file first, so a
// FIFO or a device never stalls the caller.
QString readLocalFile(const QString &path, QByteArray *bytes, bool *opened)
{
    *opened = false;
    QFile file(path);
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info = {};
    if (fd < 0) {
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    *opened = true;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return QStringLiteral("not a regular file");
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
#else
    if (!file.open(QIODevice::ReadOnly)) {
        return file.errorString();
    }
    *opened = true;
#endif
    if (file.size() > MaxLocalProviderFile) {
        return QStringLiteral("larger than %1 MiB").arg(MaxLocalProviderFile / (1024 * 1024));
    }
    *bytes = file.read(MaxLocalProviderFile + 1);
    if (bytes->size() > MaxLocalProviderFile) {
        return QStringLiteral("larger than %1 MiB").arg(MaxLocalProviderFile / (1024 * 1024));
    }
    return QString();
}

constexpr char SslErrorsProperty[] = "_calvix_ssl_errors";

Metadata fileFailure(const QUrl &file, Metadata::Failure kind, const QString &why)
{
    Metadata outcome;
    outcome.setError(Metadata::NetworkError);
    outcome.setFailure(kind);
    outcome.setStatusString(why);
    outcome.setUrl(file);
    return outcome;
}

// "ProviderManager: cannot load the provider file URL: why", for what failedToLoad's code cannot say.
void warnUnloadable(const QUrl &file, const QString &why)
{
    qWarning("ProviderManager: cannot load the provider file %s: %s", qPrintable(loggableUrl(file)), qPrintable(why));
}

// Calls append their paths to the base URL as text, so it must end in a slash:
// "http://api.example.org" + "config" would otherwise ask for "/config" of the wrong folder.
QUrl withTrailingSlash(QUrl url)
{
    if (url.isValid() && !url.path().endsWith(QLatin1Char('/'))) {
        url.setPath(url.path() + QLatin1Char('/'));
    }
    return url;
}

QUrl locationUrl(const QString &text)
{
    return text.isEmpty() ? QUrl() : withTrailingSlash(Text::toUrl(text));
}

// One "provider" element of a provider file.
struct ProviderEntry {
    QUrl baseUrl;
    QUrl icon;
    QString name;
    QString registerUrl;
    QString person, friendV, message, achievement, activity, content, fan, forum, knowledgebase, event, comment;
    QString privateData;
};

// A service element announces its protocol version in an attribute; its children are still walked.
template<auto Field>
void serviceVersion(Reading::Cursor<ProviderEntry> &cursor)
{
    cursor.record.*Field = cursor.xml.attributes().value(QLatin1String("ocsversion")).toString();
}

using namespace Reading;
const ChildRule<ProviderEntry> providerChildren[] = {
    {u"location", text<&ProviderEntry::baseUrl, &locationUrl>},
    {u"name", text<&ProviderEntry::name>},
    {u"icon", text<&ProviderEntry::icon, &Text::toUrl>},
    {u"register", text<&ProviderEntry::registerUrl>},
    {u"person", serviceVersion<&ProviderEntry::person>},
    {u"friend", serviceVersion<&ProviderEntry::friendV>},
    {u"message", serviceVersion<&ProviderEntry::message>},
    {u"achievement", serviceVersion<&ProviderEntry::achievement>},
    {u"activity", serviceVersion<&ProviderEntry::activity>},
    {u"content", serviceVersion<&ProviderEntry::content>},
    {u"fan", serviceVersion<&ProviderEntry::fan>},
    {u"forum", serviceVersion<&ProviderEntry::forum>},
    {u"knowledgebase", serviceVersion<&ProviderEntry::knowledgebase>},
    {u"event", serviceVersion<&ProviderEntry::event>},
    {u"comment", serviceVersion<&ProviderEntry::comment>},
    {u"privatedata", serviceVersion<&ProviderEntry::privateData>},
};
const ItemFormat<ProviderEntry> providerFormat({u"provider"}, providerChildren);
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
    Metadata reading; // what a failure of the downloaded file being read reports besides its reason
};

ProviderManager::ProviderManager(const ProviderFlags &flags)
    : d(new ProviderManagerPrivate)
{
    d->platform = loadPlatformDependent(flags.testFlag(DisablePlugins) ? PluginUse::Disabled : PluginUse::Allowed);
    connect(d->platform->networkAccessManager(), &QNetworkAccessManager::authenticationRequired, this,
            &ProviderManager::authenticate);
}

// The platform object outlives the manager: jobs made from its providers may still use it.
ProviderManager::~ProviderManager() = default;

void ProviderManager::loadDefaultProviders()
{
    if (PlatformDependentV3 *platform = PlatformInterfaces::notReady(d->platform)) {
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
        QByteArray bytes;
        bool opened = false;
        if (const QString why = readLocalFile(url.toLocalFile(), &bytes, &opened); !why.isNull()) {
            if (opened) {
                warnUnloadable(url, why);
            } else {
                qWarning() << "ProviderManager::addProviderFile: could not open provider file: " << loggableUrl(url);
            }
            // From the event loop, as for a download: the caller connects after asking.
            QTimer::singleShot(0, this, [this, url, why] {
                failFile(url, QNetworkReply::ContentAccessDenied, fileFailure(url, Metadata::Failure::Transport, why));
            });
            return;
        }
        readProviderFile(bytes, url);
        return;
    }
    const QString key = url.toString();
    if (d->downloads.contains(key)) {
        return; // the running download serves
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, ProviderPrivate().userAgent());
    // Follow redirects, but never from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    d->policy->apply(request);
    QNetworkReply *reply = d->platform->get(request);
    qCDebug(CALVIX_LOG) << "executing" << operationName(reply->operation()) << "for" << loggableUrl(reply->url());
    connect(reply, &QNetworkReply::finished, this, [this, key] { fileFinished(key); });
    connect(reply, &QNetworkReply::sslErrors, reply, [reply](const QList<QSslError> &errors) {
        reply->setProperty(SslErrorsProperty, QVariant::fromValue(errors));
    });
    guardReply(reply, this);
    d->downloads.insert(key, reply);
}

void ProviderManager::fileFinished(const QString &url)
{
    QNetworkReply *reply = d->downloads.take(url);
    if (!reply) {
        failFile(QUrl(url), QNetworkReply::UnknownNetworkError,
            fileFailure(QUrl(url), Metadata::Failure::Transport, QStringLiteral("the download was lost")));
        return;
    }
    const auto outcome = [reply](const Failed &why) {
        Metadata metadata = fileFailure(reply->url(), why.kind, why.text);
        metadata.setStatusCode(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
        metadata.setContentType(mediaType(reply));
        metadata.setSslErrors(reply->property(SslErrorsProperty).value<QList<QSslError>>());
        metadata.setHeaders(reply->rawHeaderPairs());
        return metadata;
    };
    if (const QString guarded = guardFailure(reply); !guarded.isNull()) {
        warnUnloadable(QUrl(url), guarded);
        failFile(QUrl(url), QNetworkReply::UnknownContentError, outcome(classify(reply, false, 0)));
    } else if (reply->error() != QNetworkReply::NoError) {
        failFile(QUrl(url), reply->error(), outcome(classify(reply, false, reply->request().transferTimeout())));
    } else {
        d->reading = outcome({Metadata::Failure::NotOcs, QString()});
        readProviderFile(reply->readAll(), QUrl(url));
        d->reading = Metadata();
    }
    reply->deleteLater();
}

void ProviderManager::failFile(const QUrl &file, QNetworkReply::NetworkError error, const Metadata &outcome)
{
    Q_EMIT failedToLoad(file, error);
    Q_EMIT providerFileFailed(file, outcome);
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
    QString root;
    int read = 0;
    Reading::walkToEnd(xml, [&] {
        if (root.isNull()) {
            root = xml.name().toString();
        }
        if (xml.name() != u"provider") {
            return;
        }
        ProviderEntry entry;
        providerFormat.read(xml, entry, nullptr);
        if (!entry.baseUrl.isEmpty()) {
            Provider provider(d->platform, entry.baseUrl, entry.name, entry.icon, entry.person, entry.friendV,
                              entry.message, entry.achievement, entry.activity, entry.content, entry.fan, entry.forum,
                              entry.knowledgebase, entry.event, entry.comment, entry.registerUrl);
            ProviderPrivate::setPolicy(provider, d->policy);
            d->providers.insert(entry.baseUrl, provider);
            d->providerFiles.insert(file, entry.baseUrl);
            ++read;
            ProviderPrivate::of(provider).privateDataVersion = entry.privateData;
            Q_EMIT providerAdded(d->providers.value(entry.baseUrl));
        }
    });
    if (xml.hasError()) {
        qCDebug(CALVIX_LOG) << "error:" << xml.errorString() << "in" << loggableUrl(file);
    }
    // Text handed over by the application is its own business; a file that is none is a failure.
    if (const QString why = notAProviderFile(xml, root, read); !file.isEmpty() && !why.isNull()) {
        warnUnloadable(file, why);
        // A portal's page, say, must not stand in for the file on the next run.
        if (PlatformCacheV2 *cache = PlatformInterfaces::withDiscarding(d->platform); cache && !file.isLocalFile()) {
            cache->discardCachedReply(QNetworkRequest(file));
        }
        Metadata outcome = d->reading.url().isEmpty() ? fileFailure(file, Metadata::Failure::NotOcs, why) : d->reading;
        outcome.setStatusString(why);
        failFile(file, QNetworkReply::ProtocolFailure, outcome);
        return;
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
    // Found under either form of the base URL, with or without its final slash.
    const auto found = d->providers.constFind(url);
    return found != d->providers.cend() ? *found : d->providers.value(withTrailingSlash(url));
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
    if (auto *cache = PlatformInterfaces::withCache(d->platform)) {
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
    if (reply->request().hasRawHeader("Authorization")) {
        // The request brought its own login and the server refused it: its job reports the
        // refusal, and the application learns that it should ask for the login again.
        Q_EMIT authenticationCredentialsMissing(d->providers.value(baseUrl));
        return;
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
    reply->setProperty(LoginMissingProperty, true);
    reply->abort();
}

void ProviderManager::proxyAuthenticationRequired(const QNetworkProxy &, QAuthenticator *)
{
}

} // namespace Calvix
