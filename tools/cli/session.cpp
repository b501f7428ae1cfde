/*
 * Loads the provider files, picks the server a command talks to and runs requests against it as
 * blocking calls. open() comes first: it fills the provider list and, if asked to choose, sets the
 * provider and its credentials. run() then starts a job and spins a local event loop until the job
 * has finished. The outcome travels as Metadata, which report() turns into an error message and an
 * exit code.
 */
#include "session.h"

#include "commands.h"
#include "output.h"

#include <QEventLoop>
#include <QSslError>

using namespace Qt::StringLiterals;

namespace Calvix::Cli
{

namespace
{

bool sameBaseUrl(const QUrl &a, const QUrl &b)
{
    // A trailing slash does not count, so a choice ending in "v1" finds a provider announced with
    // "v1/".
    return a.adjusted(QUrl::StripTrailingSlash) == b.adjusted(QUrl::StripTrailingSlash);
}

QString shown(const QUrl &url)
{
    // User name and password are cut out of the URL before it reaches a message or trace, and a
    // file URL is shown as a plain path.
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::PreferLocalFile);
}

// Errors that another certificate authority could cure.
bool isUnknownAuthority(QSslError::SslError error)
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

// "TLS error with HOST: the certificate is self-signed; ..." with a hint when --cacert could help.
QString tlsText(const Metadata &outcome)
{
    QStringList texts;
    bool unknownAuthority = false;
    const QList<QSslError> errors = outcome.sslErrors();
    for (const QSslError &error : errors) {
        texts.append(error.errorString());
        // One error of this kind among several is enough for the hint; an expired certificate or a
        // wrong host name alone gives none, as another authority would not help.
        unknownAuthority = unknownAuthority || isUnknownAuthority(error.error());
    }
    // The status string steps in when the failure came without a list of TLS errors.
    QString text = u"TLS error with %1: %2"_s.arg(
        outcome.url().host(), texts.isEmpty() ? outcome.statusString() : texts.join(u"; "_s));
    if (unknownAuthority)
        text += u" (--cacert FILE trusts another certificate authority)"_s;
    return text;
}

// One line per finished exchange for --verbose: where it went and what came back.
void traceReply(const Metadata &outcome, bool fromCache)
{
    QStringList parts;
    if (!outcome.url().isEmpty())
        parts.append(shown(outcome.url()));
    // The status code has two meanings: with a NetworkError it is the HTTP status, or 0 or less if
    // there is none, otherwise it is the status inside the OCS reply.
    if (outcome.error() != Metadata::NetworkError)
        parts.append(u"OCS %1 %2"_s.arg(QString::number(outcome.statusCode()), outcome.statusString()));
    else if (outcome.statusCode() > 0)
        parts.append(u"HTTP %1"_s.arg(outcome.statusCode()));
    if (parts.isEmpty())
        return; // nothing was sent
    QString line = u"calvix: [reply] "_s + parts.join(u": "_s);
    if (!outcome.contentType().isEmpty())
        line += u", "_s + outcome.contentType();
    if (fromCache)
        line += u" (from the cache)"_s;
    err() << terminalSafe(line) << Qt::endl;
}

} // namespace

Session::Session(const QList<QUrl> &providerFiles, const QUrl &providerChoice, const QString &user,
    const QString &password, const SessionSettings &settings)
    : m_settings(settings)
    , m_manager(std::make_unique<ProviderManager>())
    , m_providerFiles(providerFiles)
    , m_providerChoice(providerChoice)
    , m_user(user)
    , m_password(password)
{
    // A missing or wrong password ends the request instead of waiting for someone to type it.
    m_manager->setAuthenticationSuppressed(true);
    // The manager is set up completely here, before open() makes it load anything, so the limits
    // and the cache apply to the provider files as well.
    m_manager->setTransferTimeout(settings.timeout);
    if (!settings.cacheFolder.isEmpty())
        m_manager->setCacheDirectory(settings.cacheFolder);
    m_manager->setNetworkMode(settings.offline ? ProviderManager::CacheOnly : ProviderManager::Online);
}

Session::~Session() = default;

int Session::open(bool chooseProvider)
{
    // The loop is also the context object of the connections below. They end with it when open()
    // returns, which matters because the lambdas refer to local variables.
    QEventLoop loop;
    bool loaded = false;
    QUrl failedFile;
    Metadata failure;

    QObject::connect(m_manager.get(), &ProviderManager::providerAdded, &loop, [this](const Provider &provider) {
        // A provider announced again replaces the earlier one in its place.
        const auto known = std::find_if(m_providers.begin(), m_providers.end(),
            [&](const Provider &earlier) { return earlier.baseUrl() == provider.baseUrl(); });
        // Replacing in place keeps the order of first announcement, on which the default choice of
        // the first provider rests.
        if (known == m_providers.end())
            m_providers.append(provider);
        else
            *known = provider;
    });
    QObject::connect(m_manager.get(), &ProviderManager::defaultProvidersLoaded, &loop, [&] {
        // The signal may come while the load call is still running. Quitting a loop that has not
        // started has no effect, so the flag records it and exec() is skipped; otherwise the wait
        // would never end.
        loaded = true;
        loop.quit();
    });
    QObject::connect(m_manager.get(), &ProviderManager::providerFileFailed, &loop,
        [&](const QUrl &file, const Metadata &outcome) {
            failedFile = file;
            failure = outcome;
            loop.quit();
        });

    // One file after the other, so that "the first provider" is the first of the first file.
    if (m_providerFiles.isEmpty()) {
        m_manager->loadDefaultProviders();
        if (!loaded && failure.error() == Metadata::NoError)
            loop.exec();
    }
    for (const QUrl &file : std::as_const(m_providerFiles)) {
        // Reset for each file, or the signal for the file before would pass for this one and the
        // wait would be skipped.
        loaded = false;
        m_manager->addProviderFile(file);
        // A local file that was read has been by now; a download, or a failure, signals.
        if (!loaded && failure.error() == Metadata::NoError)
            loop.exec();
        // One failed file ends the loading: the remaining files are not tried, and providers
        // already found are not used.
        if (failure.error() != Metadata::NoError)
            break;
    }

    if (failure.error() != Metadata::NoError) {
        if (m_settings.verbose)
            traceReply(failure, false);
        printError(u"cannot load the provider file %1: %2"_s.arg(shown(failedFile), providerFileFailure(failure)));
        return exitCodeOf(failure.failure());
    }
    if (m_providers.isEmpty()) {
        QStringList files;
        for (const QUrl &file : std::as_const(m_providerFiles))
            files.append(shown(file));
        printError(files.isEmpty() ? u"the default provider files announce no provider"_s
                                   : u"no provider in %1"_s.arg(files.join(u", "_s)));
        return ExitNetwork;
    }
    // Callers that just need the list of providers stop here, with neither the provider choice nor
    // the credentials applied.
    if (!chooseProvider)
        return ExitSuccess;

    // The first provider is the default; a choice that matches none is wrong usage and does not
    // fall back to it.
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
    // The credentials are only stored at this point. Whether the server accepts them shows with
    // the first request that needs them, such as the one in logIn().
    if (!m_user.isEmpty())
        m_provider.saveCredentials(m_user, m_password);
    return ExitSuccess;
}

Metadata Session::run(BaseJob *job, const std::function<void()> &collect)
{
    Metadata result;
    // A missing job gets an outcome of its own, so that callers handle it like a failed request;
    // report() prints it through its default branch as a network error.
    if (!job) {
        result.setError(Metadata::NetworkError);
        result.setFailure(Metadata::Failure::Transport);
        result.setStatusString(u"the provider %1 is not valid"_s.arg(m_provider.baseUrl().toDisplayString()));
        return result;
    }
    QEventLoop loop;
    // Connected before start(), so that an early finish is not missed. collect runs inside the
    // signal, before the loop quits, while the job is there to take the result from.
    QObject::connect(job, &BaseJob::finished, &loop, [&](BaseJob *done) {
        if (collect)
            collect();
        result = done->metadata();
        if (m_settings.verbose) {
            traceReply(result, done->isFromCache());
            if (result.error() != Metadata::NoError)
                err() << "calvix: [job] failed: " << terminalSafe(result.statusString()) << Qt::endl;
        }
        loop.quit();
    });
    job->start();
    loop.exec();
    return result;
}

int Session::logIn()
{
    // Without the person service there is nothing that makes the server ask.
    if (!m_provider.hasPersonService())
        return ExitSuccess;
    return send(m_provider.requestPersonSelf());
}

QString Session::providerFileFailure(const Metadata &outcome) const
{
    // Provider files are loaded before a provider is chosen, so these texts cannot name the server
    // as report() does; open() puts the file's name in front.
    switch (outcome.failure()) {
    case Metadata::Failure::Tls:
        return tlsText(outcome);
    case Metadata::Failure::Http:
    case Metadata::Failure::LoginRefused:
        return u"HTTP %1"_s.arg(outcome.statusCode());
    case Metadata::Failure::NotInCache:
        return u"not in the cache; run without --offline first"_s;
    case Metadata::Failure::Timeout:
        return u"timed out after %1 s without data"_s.arg(m_settings.timeout.count());
    default:
        // The manager's words: "not XML: line 2: ...", "not a provider file: ...", a system error.
        return outcome.statusString();
    }
}

QString Session::where(const Metadata &outcome) const
{
    // The server, should the outcome not name the URL.
    return shown(outcome.url().isEmpty() ? m_provider.baseUrl() : outcome.url());
}

int Session::report(Metadata metadata) const
{
    using Failure = Metadata::Failure;
    // The exit code comes from the failure alone. The switch below decides just the wording, and
    // Failure::None prints nothing.
    const int code = exitCodeOf(metadata.failure());
    const QString server = m_provider.baseUrl().toDisplayString();
    switch (metadata.failure()) {
    case Failure::None:
        break;
    case Failure::RateLimited: {
        const int wait = metadata.retryAfter();
        // A wait of 30 reads "try again in 30 s"; 0 or less means the server named no time and
        // reads "later".
        printError(u"rate limited by %1; try again %2"_s.arg(server, wait > 0 ? u"in %1 s"_s.arg(wait) : u"later"_s));
        break;
    }
    case Failure::Ocs: {
        QString message = metadata.message();
        // The server's message is preferred, then the status string, then a fixed text, so the
        // line does not end after the colon.
        if (message.isEmpty())
            message = metadata.statusString();
        // The message is filled in last, because a "%1" or "%2" in the server's words would
        // otherwise be taken for a placeholder by a later arg().
        printError(u"server error %1: %2"_s.arg(metadata.statusCode())
                       .arg(message.isEmpty() ? u"the reply gives no status"_s : message));
        break;
    }
    case Failure::NotOcs:
        printError(u"not an OCS reply from %1 (HTTP %2, %3)"_s.arg(where(metadata),
            QString::number(metadata.statusCode()),
            metadata.contentType().isEmpty() ? u"no content type"_s : metadata.contentType()));
        break;
    case Failure::BrokenReply:
        printError(u"reply from %1: %2"_s.arg(where(metadata), metadata.statusString()));
        break;
    case Failure::LoginRefused:
        // The same refusal has two causes for the user: no login was given at all, or the one
        // given was turned down.
        if (m_user.isEmpty())
            printError(u"the server at %1 asks for a login: this command needs --user NAME"_s.arg(server));
        else
            printError(u"authentication failed for %1 at %2: the server refused the login"_s.arg(m_user, server));
        break;
    case Failure::Tls:
        printError(tlsText(metadata));
        break;
    case Failure::NotInCache:
        printError(u"%1; run without --offline first"_s.arg(metadata.statusString()));
        break;
    case Failure::Timeout:
        printError(u"%1 (--timeout SECONDS sets the limit)"_s.arg(metadata.statusString()));
        break;
    case Failure::Http:
        printError(u"HTTP status %1 from %2: %3"_s.arg(metadata.statusCode()).arg(server, metadata.statusString()));
        break;
    case Failure::Aborted:
        printError(u"interrupted"_s);
        break;
    // Also takes the Transport failure that run() sets when there is no job.
    default:
        printError(u"network error: %1"_s.arg(metadata.statusString()));
        break;
    }
    return code;
}

} // namespace Calvix::Cli
