#include "session.h"

#include "commands.h"
#include "output.h"

#include <QEventLoop>
#include <QMetaEnum>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace Calvix::Cli
{

namespace
{

// "ConnectionRefusedError" reads as "connection refused".
QString describe(QNetworkReply::NetworkError error)
{
    QString name = QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error));
    if (name.isEmpty())
        return u"network error %1"_s.arg(int(error));
    if (name.endsWith(u"Error"))
        name.chop(5);
    static const QRegularExpression wordStart(u"(?<=[a-z])(?=[A-Z])"_s);
    return name.split(wordStart).join(u' ').toLower();
}

bool sameBaseUrl(const QUrl &a, const QUrl &b)
{
    return a.adjusted(QUrl::StripTrailingSlash) == b.adjusted(QUrl::StripTrailingSlash);
}

} // namespace

Session::Session(
    const QList<QUrl> &providerFiles, const QUrl &providerChoice, const QString &user, const QString &password)
    : m_manager(std::make_unique<ProviderManager>())
    , m_providerFiles(providerFiles)
    , m_providerChoice(providerChoice)
    , m_user(user)
    , m_password(password)
{
    // A missing or wrong password ends the request instead of waiting for someone to type it.
    m_manager->setAuthenticationSuppressed(true);
    QObject::connect(m_manager.get(), &ProviderManager::authenticationCredentialsMissing, m_manager.get(),
        [this] { m_credentialsMissing = true; });
}

Session::~Session() = default;

int Session::open(bool chooseProvider)
{
    QEventLoop loop;
    bool loaded = false;
    QUrl failedFile;
    QNetworkReply::NetworkError failure = QNetworkReply::NoError;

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
        loaded = false;
        m_manager->addProviderFile(file);
        // A local file has been read by now; a remote one signals when it is in.
        if (!file.isLocalFile() && !loaded && failure == QNetworkReply::NoError)
            loop.exec();
        if (failure != QNetworkReply::NoError)
            break;
    }

    if (failure != QNetworkReply::NoError) {
        printError(u"cannot load the provider file %1: %2"_s.arg(failedFile.toDisplayString(), describe(failure)));
        return ExitNetwork;
    }
    if (m_providers.isEmpty()) {
        QStringList files;
        for (const QUrl &file : std::as_const(m_providerFiles))
            files.append(file.toDisplayString(QUrl::PreferLocalFile));
        printError(files.isEmpty() ? u"the default provider files announce no provider"_s
                                   : u"no provider in %1"_s.arg(files.join(u", "_s)));
        return ExitNetwork;
    }
    if (!chooseProvider)
        return ExitSuccess;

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
    if (!m_user.isEmpty())
        m_provider.saveCredentials(m_user, m_password);
    return ExitSuccess;
}

Metadata Session::run(BaseJob *job, const std::function<void()> &collect)
{
    Metadata result;
    if (!job) {
        result.setError(Metadata::NetworkError);
        result.setStatusString(u"the provider %1 is not valid"_s.arg(m_provider.baseUrl().toDisplayString()));
        return result;
    }
    QEventLoop loop;
    QObject::connect(job, &BaseJob::finished, &loop, [&](BaseJob *done) {
        if (collect)
            collect();
        result = done->metadata();
        loop.quit();
    });
    m_credentialsMissing = false;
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

int Session::report(Metadata metadata) const
{
    switch (metadata.error()) {
    case Metadata::NoError:
        return ExitSuccess;
    case Metadata::OcsError: {
        const QString message = metadata.message().isEmpty() ? metadata.statusString() : metadata.message();
        printError(u"server error %1: %2"_s.arg(metadata.statusCode()).arg(message));
        return ExitServerError;
    }
    case Metadata::NetworkError:
        break;
    }
    const QString server = m_provider.baseUrl().toDisplayString();
    if (m_credentialsMissing || metadata.statusCode() == 401) {
        if (m_user.isEmpty())
            printError(u"the server at %1 asks for a login: this command needs --user NAME"_s.arg(server));
        else
            printError(u"authentication failed for %1 at %2"_s.arg(m_user, server));
        return ExitNetwork;
    }
    if (metadata.statusCode() > 0)
        printError(u"HTTP status %1 from %2: %3"_s.arg(metadata.statusCode()).arg(server, metadata.statusString()));
    else
        printError(u"network error: %1"_s.arg(metadata.statusString()));
    return ExitNetwork;
}

} // namespace Calvix::Cli
