// Logging in and credentials.
#include <Calvix/Calvix>

#include <QDebug>

namespace Snippets
{

void logIn(Calvix::Provider provider, const QString &user, const QString &password, QObject *context)
{
    //! [checklogin]
    Calvix::PostJob *check = provider.checkLogin(user, password);
    QObject::connect(check, &Calvix::BaseJob::finished, context, [check, provider, user, password]() mutable {
        if (check->metadata().error() != Calvix::Metadata::NoError) {
            qWarning() << "login refused:" << check->metadata().message();
            return;
        }
        // From now on every request of this provider, and of its copies, carries the login.
        provider.saveCredentials(user, password);
    });
    check->start();
    //! [checklogin]
}

void self(Calvix::Provider provider, QObject *context)
{
    //! [self]
    auto *job = provider.requestPersonSelf();
    QObject::connect(job, &Calvix::BaseJob::finished, context, [job] {
        if (job->metadata().error() == Calvix::Metadata::NoError)
            qInfo() << "logged in as" << job->result().id();
        else if (job->metadata().failure() == Calvix::Metadata::Failure::LoginRefused)
            qWarning() << "the server wants a login, or refused this one";
    });
    job->start();
    //! [self]
}

void missing(Calvix::ProviderManager &manager, QObject *context)
{
    //! [missing]
    // Without stored credentials the platform is asked; with that suppressed, requests that need
    // a login are aborted at once and the manager says so.
    manager.setAuthenticationSuppressed(true);
    QObject::connect(&manager, &Calvix::ProviderManager::authenticationCredentialsMissing, context,
                     [](const Calvix::Provider &provider) { qWarning() << "please log in to" << provider.name(); });
    //! [missing]
}

void stored(Calvix::Provider provider)
{
    //! [stored]
    QString user;
    QString password;
    if (provider.hasCredentials() && provider.loadCredentials(user, password))
        qInfo() << "using the stored login of" << user; // never log the password
    //! [stored]
}

} // namespace Snippets
