// The connection to the server: provider files, the chosen provider, credentials and the
// running of one job at a time.
#pragma once

#include <Calvix/Calvix>

#include <QList>
#include <QUrl>

#include <functional>
#include <memory>

namespace Calvix::Cli
{

class Session
{
public:
    Session(const QList<QUrl> &providerFiles, const QUrl &providerChoice, const QString &user, const QString &password);
    ~Session();

    // Loads the provider files and chooses the provider; returns an exit code, 0 on success.
    int open(bool chooseProvider);

    QList<Provider> providers() const { return m_providers; }
    Provider &provider() { return m_provider; }

    // Starts job and waits for it; collect runs in its finished() handler, where the
    // job's results are still there. A null job is reported as an invalid provider.
    Metadata run(BaseJob *job, const std::function<void()> &collect = {});

    // Makes the server ask for the credentials once, so that they are known to be right
    // and go along with the requests that follow; returns an exit code.
    int logIn();

    // Prints what went wrong and returns the exit code; 0 for a success.
    int report(Metadata metadata) const;

private:
    std::unique_ptr<ProviderManager> m_manager;
    QList<QUrl> m_providerFiles;
    QUrl m_providerChoice;
    QString m_user;
    QString m_password;
    QList<Provider> m_providers; // in the order they were announced
    Provider m_provider;
    bool m_credentialsMissing = false;
};

} // namespace Calvix::Cli
