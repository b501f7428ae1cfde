/*
 * Loads provider files, picks a provider and runs one job at a time, turning signals into plain
 * return values with a local event loop. open() comes first, because it fills the provider list
 * and, when asked, the provider that requests start from. A job then passes through run(), which
 * takes its result inside the finished handler, and report(), which turns the metadata into a
 * message and an exit code. A watcher on the application's events records network replies on the
 * side. report() and loadFailure() consult it for TLS errors, HTTP status and content type.
 */
#include "session.h"

#include "commands.h"
#include "output.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QRegularExpression>
#include <QSslError>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace Calvix::Cli
{

// What the last reply of the network layer was, for the messages the job's outcome cannot give:
// which URL, its content type, its TLS errors. The library keeps its network access manager to
// itself; each reply it creates announces the manager to the application's event filter.
class ReplyWatcher : public QObject
{
public:
    // A copy of what matters in a reply, so that it can still be read after the QNetworkReply is
    // gone.
    struct Reply
    {
        QUrl url;
        // 0 while no HTTP answer came, as with a refused connection or a local file.
        int httpStatus = 0;
        QString contentType;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QString errorString;
        QStringList tlsErrors;
        bool unknownAuthority = false; // among the TLS errors: --cacert could help
        bool fromCache = false;
    };

    explicit ReplyWatcher(bool verbose)
        : m_verbose(verbose)
    {
        // A filter on the application object also sees events meant for other objects, which is
        // how a manager that is never handed out can be found.
        QCoreApplication::instance()->installEventFilter(this);
    }

    // Before any reply this is a default Reply with NoError and status 0. The reference shows the
    // newest reply, so its content changes when another one finishes.
    const Reply &last() const { return m_last; }
    // Returns a copy; a URL without a recorded reply gives a default Reply, which the callers'
    // tests treat as "nothing known".
    Reply of(const QUrl &url) const { return m_byUrl.value(url); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A manager becomes the parent of the replies it creates, so its first ChildAdded event
        // arrives before that reply can finish, early enough to connect to the signals.
        if (event->type() == QEvent::ChildAdded) {
            auto *manager = qobject_cast<QNetworkAccessManager *>(watched);
            // Each further reply raises the event again; without this test the signals would be
            // connected once more and a reply reported several times.
            if (manager && !m_managers.contains(manager)) {
                m_managers.append(manager);
                connect(manager, &QNetworkAccessManager::finished, this, &ReplyWatcher::finished);
                connect(manager, &QNetworkAccessManager::sslErrors, this,
                    [this](QNetworkReply *reply, const QList<QSslError> &errors) {
                        // Errors are only noted here, not ignored, so the handshake still fails.
                        // They are kept by reply until finished() picks them up.
                        TlsErrors seen;
                        for (const QSslError &error : errors) {
                            seen.texts.append(error.errorString());
                            seen.unknownAuthority = seen.unknownAuthority || isUnknownAuthority(error.error());
                        }
                        m_tlsErrors.insert(reply, seen);
                    });
            }
        }
        // The event is only observed; returning true would keep it from its receiver.
        return false;
    }

private:
    void finished(QNetworkReply *reply)
    {
        Reply seen;
        seen.url = reply->url();
        // A missing attribute is an invalid QVariant, which toInt() turns into 0.
        seen.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Cuts the parameters off: "text/xml; charset=utf-8" becomes "text/xml".
        seen.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString().section(u';', 0, 0).trimmed();
        seen.error = reply->error();
        seen.errorString = reply->errorString();
        // take() also removes the entry. A later reply could be allocated at the same address and
        // would otherwise inherit these errors.
        const TlsErrors tls = m_tlsErrors.take(reply);
        seen.tlsErrors = tls.texts;
        seen.unknownAuthority = tls.unknownAuthority;
        seen.fromCache = reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool();
        if (m_verbose) {
            // Operations other than GET share the word SEND. RemoveUserInfo drops the user name as
            // well; toDisplayString() by itself drops only the password.
            QString line = u"calvix: [reply] %1 %2"_s.arg(
                reply->operation() == QNetworkAccessManager::GetOperation ? u"GET"_s : u"SEND"_s,
                seen.url.toDisplayString(QUrl::RemoveUserInfo));
            if (seen.httpStatus > 0)
                line += u": HTTP %1"_s.arg(seen.httpStatus);
            if (seen.fromCache)
                line += u" (from the cache)"_s;
            // The job's own words follow; Qt's text is for failures without an answer.
            if (seen.error != QNetworkReply::NoError && seen.httpStatus == 0)
                line += u": "_s + seen.errorString;
            err() << line << Qt::endl;
        }
        // The key is the URL the reply ends with, and a newer reply for the same URL replaces the
        // older one.
        m_byUrl.insert(seen.url, seen);
        m_last = seen;
    }

    struct TlsErrors
    {
        QStringList texts;
        bool unknownAuthority = false;
    };
    // True for the errors that mean the chain leads to no trusted authority. An expired
    // certificate or a wrong host name gives false, because another authority file would not cure
    // it.
    static bool isUnknownAuthority(QSslError::SslError error)
    {
        switch (error) {
        case QSslError::UnableToGetIssuerCertificate:
        case QSslError::UnableToGetLocalIssuerCertificate:
        case QSslError::UnableToVerifyFirstCertificate:
        case QSslError::SelfSignedCertificate:
        case QSslError::SelfSignedCertificateInChain:
        case QSslError::CertificateUntrusted:
            return true;
        default:
            return false;
        }
    }

    bool m_verbose;
    // QPointer turns null when a manager is deleted, so a new manager at the same address is not
    // mistaken for a known one.
    QList<QPointer<QNetworkAccessManager>> m_managers;
    // The pointers serve as keys only and are not followed from here.
    QHash<QNetworkReply *, TlsErrors> m_tlsErrors;
    QHash<QUrl, Reply> m_byUrl;
    Reply m_last;
};

namespace
{

// "ConnectionRefusedError" reads as "connection refused".
QString describe(QNetworkReply::NetworkError error)
{
    // valueToKey() returns null for a number outside the enum, which makes the name empty and
    // leads to the numeric text below.
    QString name = QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error));
    if (name.isEmpty())
        return u"network error %1"_s.arg(int(error));
    // Some names lack the suffix: "ContentAccessDenied" stays whole and reads as "content access
    // denied".
    if (name.endsWith(u"Error"))
        name.chop(5);
    // Matches the empty position between a small and a capital letter, so split() loses no
    // characters. Static, so the pattern is compiled once.
    static const QRegularExpression wordStart(u"(?<=[a-z])(?=[A-Z])"_s);
    return name.split(wordStart).join(u' ').toLower();
}

bool sameBaseUrl(const QUrl &a, const QUrl &b)
{
    // Only the slash at the end is forgiven; scheme, host, port and the rest of the path must
    // agree.
    return a.adjusted(QUrl::StripTrailingSlash) == b.adjusted(QUrl::StripTrailingSlash);
}

// "TLS error with HOST: the certificate is self-signed, and untrusted"; empty for other failures.
QString tlsFailure(const ReplyWatcher::Reply &reply)
{
    if (reply.error != QNetworkReply::SslHandshakeFailedError)
        return {};
    // A handshake can fail without any certificate error having been listed; Qt's general text
    // fills in then.
    QString text = u"TLS error with %1: %2"_s.arg(
        reply.url.host(), reply.tlsErrors.isEmpty() ? reply.errorString : reply.tlsErrors.join(u"; "_s));
    if (reply.unknownAuthority)
        text += u" (--cacert FILE trusts another certificate authority)"_s;
    return text;
}

// A local provider file that is not XML; empty when it is.
QString xmlError(const QUrl &file)
{
    // Also returns a text when the file cannot be opened, so a non-empty result means "unusable",
    // not strictly "malformed".
    QFile input(file.toLocalFile());
    if (!input.open(QIODevice::ReadOnly))
        return input.errorString();
    QXmlStreamReader xml(&input);
    // atEnd() is true after a parse error too, so the loop ends on broken input as well as at the
    // end of the file.
    while (!xml.atEnd())
        xml.readNext();
    if (!xml.hasError())
        return {};
    return u"not XML: line %1: %2"_s.arg(xml.lineNumber()).arg(xml.errorString());
}

// A body that is no OCS document: say where it came from and what it was.
int reportNotOcs(const ReplyWatcher::Reply &reply)
{
    printError(u"not an OCS reply from %1 (HTTP %2, %3)"_s.arg(reply.url.toDisplayString(QUrl::RemoveUserInfo),
        QString::number(reply.httpStatus), reply.contentType.isEmpty() ? u"no content type"_s : reply.contentType));
    return ExitNetwork;
}

} // namespace

// The members are initialised in the header's order, which puts the watcher before the provider
// manager: its event filter is in place before a request can go out, and it outlives the manager
// on destruction.
Session::Session(const QList<QUrl> &providerFiles, const QUrl &providerChoice, const QString &user,
    const QString &password, const SessionSettings &settings)
    : m_settings(settings)
    , m_watcher(std::make_unique<ReplyWatcher>(settings.verbose))
    , m_manager(std::make_unique<ProviderManager>())
    , m_providerFiles(providerFiles)
    , m_providerChoice(providerChoice)
    , m_user(user)
    , m_password(password)
{
    // A missing or wrong password ends the request instead of waiting for someone to type it.
    m_manager->setAuthenticationSuppressed(true);
    // Capturing this is fine because a Session can be neither copied nor moved, and the connection
    // ends with the manager.
    QObject::connect(m_manager.get(), &ProviderManager::authenticationCredentialsMissing, m_manager.get(),
        [this] { m_credentialsMissing = true; });
    m_manager->setTransferTimeout(settings.timeout);
    if (!settings.cacheFolder.isEmpty())
        m_manager->setCacheDirectory(settings.cacheFolder);
    m_manager->setNetworkMode(settings.offline ? ProviderManager::CacheOnly : ProviderManager::Online);
}

// Defined here because the header only forward-declares ReplyWatcher, and unique_ptr needs the
// complete type to delete it.
Session::~Session() = default;

// Returns ExitNetwork when a file fails or no provider is found, ExitUsage when the requested
// provider is not among those loaded. The first failing file ends the loading.
int Session::open(bool chooseProvider)
{
    QEventLoop loop;
    bool loaded = false;
    QUrl failedFile;
    QNetworkReply::NetworkError failure = QNetworkReply::NoError;

    // The loop is the context of these connections, so they end with this function and the lambdas
    // cannot touch its locals later.
    QObject::connect(m_manager.get(), &ProviderManager::providerAdded, &loop, [this](const Provider &provider) {
        // A provider announced again replaces the earlier one in its place.
        const auto known = std::find_if(m_providers.begin(), m_providers.end(),
            [&](const Provider &earlier) { return earlier.baseUrl() == provider.baseUrl(); });
        if (known == m_providers.end())
            m_providers.append(provider);
        else
            *known = provider;
    });
    QObject::connect(m_manager.get(), &ProviderManager::defaultProvidersLoaded, &loop, [&] {
        loaded = true;
        loop.quit();
    });
    QObject::connect(m_manager.get(), &ProviderManager::failedToLoad, &loop,
        [&](const QUrl &file, QNetworkReply::NetworkError error) {
            failedFile = file;
            failure = error;
            loop.quit();
        });

    // One file after the other, so that "the first provider" is the first of the first file.
    if (m_providerFiles.isEmpty()) {
        m_manager->loadDefaultProviders();
        loop.exec();
    }
    for (const QUrl &file : std::as_const(m_providerFiles)) {
        // Cleared so that the previous file's signal does not count for this one. A signal that
        // arrives during addProviderFile() finds no running loop to quit, so the flags, not
        // quit(), decide whether to wait.
        loaded = false;
        m_manager->addProviderFile(file);
        // A local file has been read by now; a remote one signals when it is in.
        if (!file.isLocalFile() && !loaded && failure == QNetworkReply::NoError)
            loop.exec();
        if (failure != QNetworkReply::NoError)
            break;
    }

    if (failure != QNetworkReply::NoError) {
        printError(u"cannot load the provider file %1: %2"_s.arg(
            failedFile.toDisplayString(QUrl::PreferLocalFile), loadFailure(failedFile, failure)));
        return ExitNetwork;
    }
    if (m_providers.isEmpty()) {
        QStringList files;
        for (const QUrl &file : std::as_const(m_providerFiles)) {
            const QString shown = file.toDisplayString(QUrl::PreferLocalFile);
            // A malformed local file may have produced no failure signal, only an absence of
            // providers, so it is parsed again here to give the more precise message.
            if (const QString error = file.isLocalFile() ? xmlError(file) : QString(); !error.isEmpty()) {
                printError(u"cannot load the provider file %1: %2"_s.arg(shown, error));
                return ExitNetwork;
            }
            files.append(shown);
        }
        printError(files.isEmpty() ? u"the default provider files announce no provider"_s
                                   : u"no provider in %1"_s.arg(files.join(u", "_s)));
        return ExitNetwork;
    }
    // For callers that only list providers: m_provider stays default and no credentials are
    // stored.
    if (!chooseProvider)
        return ExitSuccess;

    // The first announced provider is the default; an explicit choice must match or the call fails
    // instead of falling back to it.
    m_provider = m_providers.first();
    if (!m_providerChoice.isEmpty()) {
        const auto chosen = std::find_if(m_providers.cbegin(), m_providers.cend(),
            [&](const Provider &provider) { return sameBaseUrl(provider.baseUrl(), m_providerChoice); });
        if (chosen == m_providers.cend()) {
            printError(u"no provider at %1; 'calvix providers' lists them"_s.arg(m_providerChoice.toDisplayString()));
            return ExitUsage;
        }
        m_provider = *chosen;
    }
    // Must follow the choice above, because the credentials are saved through the chosen provider.
    if (!m_user.isEmpty())
        m_provider.saveCredentials(m_user, m_password);
    return ExitSuccess;
}

// Blocks in a local event loop until the job's finished signal. The signal has to come after
// exec() has begun, since quit() does nothing to a loop that is not running.
Metadata Session::run(BaseJob *job, const std::function<void()> &collect)
{
    Metadata result;
    // collect is not called on this path, so the caller's Fetched keeps its default result.
    if (!job) {
        result.setError(Metadata::NetworkError);
        result.setStatusString(u"the provider %1 is not valid"_s.arg(m_provider.baseUrl().toDisplayString()));
        return result;
    }
    QEventLoop loop;
    // Results are collected before the loop quits; once run() returns, the job must not be used
    // again.
    QObject::connect(job, &BaseJob::finished, &loop, [&](BaseJob *done) {
        if (collect)
            collect();
        result = done->metadata();
        if (m_settings.verbose && result.error() != Metadata::NoError)
            err() << "calvix: [job] failed: " << result.statusString() << Qt::endl;
        loop.quit();
    });
    // Cleared per job, so an earlier job's missing login does not turn this job's failure into a
    // login message.
    m_credentialsMissing = false;
    job->start();
    loop.exec();
    return result;
}

// ExitSuccess without a person service means no request was sent, so the credentials are still
// unproven.
int Session::logIn()
{
    // Without the person service there is nothing that makes the server ask.
    if (!m_provider.hasPersonService())
        return ExitSuccess;
    return send(m_provider.requestPersonSelf());
}

// The order runs from specific to general: the recorded reply explains more than the bare error
// code, which describe() words only when nothing else fits.
QString Session::loadFailure(const QUrl &file, QNetworkReply::NetworkError error) const
{
    const ReplyWatcher::Reply reply = m_watcher->of(file);
    if (const QString tls = tlsFailure(reply); !tls.isEmpty())
        return tls;
    if (reply.httpStatus >= 400)
        return u"HTTP %1"_s.arg(reply.httpStatus);
    if (m_settings.offline && error == QNetworkReply::ContentNotFoundError)
        return u"not in the cache; run without --offline first"_s;
    // The manager refuses a file that is not XML or not a provider file.
    if (error == QNetworkReply::ProtocolFailure) {
        // Well-formed XML gives an empty text here and falls to the general wording, as does a
        // remote file.
        if (const QString xml = file.isLocalFile() ? xmlError(file) : QString(); !xml.isEmpty())
            return xml;
        return u"not a provider file (not XML, or another kind of document)"_s;
    }
    // A timed-out transfer is cancelled, like an aborted one.
    if (m_settings.timeout.count() > 0
        && (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError))
        return u"timed out after %1 s without data"_s.arg(m_settings.timeout.count());
    return describe(error);
}

// Rate limiting is tested first, whatever kind of error the metadata carries. Success and OCS
// errors return from the switch; network errors go on to the tests below, where the first match
// decides the message.
int Session::report(Metadata metadata) const
{
    const QString server = m_provider.baseUrl().toDisplayString();
    if (metadata.isRateLimited()) {
        const int wait = metadata.retryAfter();
        printError(u"rate limited by %1; try again %2"_s.arg(
            server, wait > 0 ? u"in %1 s"_s.arg(wait) : u"later"_s));
        return ExitServerError;
    }
    const ReplyWatcher::Reply &reply = m_watcher->last();
    switch (metadata.error()) {
    case Metadata::NoError:
        return ExitSuccess;
    case Metadata::OcsError: {
        // Without an OCS status the body was something else: a web page, nothing, another XML.
        if (metadata.statusCode() == 0 && metadata.statusString().isEmpty())
            return reportNotOcs(reply);
        const QString message = metadata.message().isEmpty() ? metadata.statusString() : metadata.message();
        printError(u"server error %1: %2"_s.arg(metadata.statusCode()).arg(message));
        return ExitServerError;
    }
    case Metadata::NetworkError:
        // The library's words for a body that is no (whole) OCS document.
        if (metadata.statusString().startsWith(u"not an OCS reply") || metadata.statusString().startsWith(u"broken OCS reply"))
            return reportNotOcs(reply);
        break;
    }
    // Either sign is enough: the manager's signal for missing credentials or a plain 401. Without
    // a user name the advice is to give one, otherwise the login was refused.
    if (m_credentialsMissing || metadata.statusCode() == 401) {
        if (m_user.isEmpty())
            printError(u"the server at %1 asks for a login: this command needs --user NAME"_s.arg(server));
        else
            printError(u"authentication failed for %1 at %2: the server refused the login"_s.arg(m_user, server));
        return ExitNetwork;
    }
    if (const QString tls = tlsFailure(reply); !tls.isEmpty()) {
        printError(tls);
        return ExitNetwork;
    }
    if (m_settings.offline && metadata.statusString().endsWith(u"is not in the cache")) {
        printError(u"%1; run without --offline first"_s.arg(metadata.statusString()));
        return ExitNetwork;
    }
    if (metadata.statusString().contains(u" timed out after ")) {
        printError(u"%1 (--timeout SECONDS sets the limit)"_s.arg(metadata.statusString()));
        return ExitNetwork;
    }
    // Smaller codes, including 0 for no answer, say nothing useful about the failure, so only the
    // text is printed.
    if (metadata.statusCode() >= 300)
        printError(u"HTTP status %1 from %2: %3"_s.arg(metadata.statusCode()).arg(server, metadata.statusString()));
    else
        printError(u"network error: %1"_s.arg(metadata.statusString()));
    return ExitNetwork;
}

} // namespace Calvix::Cli
