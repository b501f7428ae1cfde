// The connection to the server: provider files, the chosen provider, credentials and the
// running of one job at a time.
#pragma once

#include <Calvix/Calvix>

#include <QList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

namespace Calvix::Cli
{

// How requests go out, from the global options.
struct SessionSettings
{
    std::chrono::seconds timeout {30}; // 0: no limit
    QString cacheFolder; // empty: no cache
    bool offline = false; // the cache only
    bool verbose = false; // one line per reply on standard error
};

// What a finished job handed back. A code other than 0 is the exit code, its error already printed.
template<typename Result>
struct Fetched
{
    Metadata metadata;
    Result result {};
    int code = 0;
};

class Session
{
public:
    Session(const QList<QUrl> &providerFiles, const QUrl &providerChoice, const QString &user, const QString &password,
        const SessionSettings &settings);
    ~Session();

    // Loads the provider files and chooses the provider; returns an exit code, 0 on success.
    int open(bool chooseProvider);

    QList<Provider> providers() const { return m_providers; }
    Provider &provider() { return m_provider; }

    // Run a job to its end and print what went wrong; the result is taken while the job still has it.
    template<typename T, typename Verb>
    Fetched<T> fetch(ItemResultJob<T, Verb> *job)
    {
        return finish<T>(job, [job] { return job->result(); });
    }
    template<typename T>
    Fetched<QList<T>> fetch(ListJob<T> *job)
    {
        return finish<QList<T>>(job, [job] { return job->itemList(); });
    }
    // For a job without a result; returns the exit code.
    int send(BaseJob *job)
    {
        return finish<bool>(job, [] { return true; }).code;
    }

    // Makes the server ask for the credentials once, so that they are known to be right
    // and go along with the requests that follow; returns an exit code.
    int logIn();

private:
    template<typename Result, typename Take>
    Fetched<Result> finish(BaseJob *job, Take take)
    {
        Fetched<Result> fetched;
        fetched.metadata = run(job, [&] { fetched.result = take(); });
        fetched.code = report(fetched.metadata);
        return fetched;
    }
    // Starts job and waits for it; collect runs in its finished() handler, where the
    // job's results are still there. A null job is reported as an invalid provider.
    Metadata run(BaseJob *job, const std::function<void()> &collect);
    // Prints what went wrong and returns the exit code from the kind of failure; 0 for a success.
    int report(Metadata metadata) const;
    // The URL a reply came from, for messages.
    QString where(const Metadata &outcome) const;
    // Why a provider file could not be loaded, from the manager's outcome.
    QString providerFileFailure(const Metadata &outcome) const;

    SessionSettings m_settings;
    std::unique_ptr<ProviderManager> m_manager;
    QList<QUrl> m_providerFiles;
    QUrl m_providerChoice;
    QString m_user;
    QString m_password;
    QList<Provider> m_providers; // in the order they were announced
    Provider m_provider;
};

} // namespace Calvix::Cli
