#ifndef CALVIX_PROVIDERMANAGER_H
#define CALVIX_PROVIDERMANAGER_H

#include <Calvix/calvix_export.h>
#include <Calvix/provider.h>

#include <QNetworkReply>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <memory>

class QAuthenticator;
class QNetworkProxy;
class QXmlStreamReader;

namespace Calvix
{
class ProviderManagerPrivate;

/**
 * Entry point of the library: reads provider files and hands out one Provider per server.
 *
 * @code
 * auto *manager = new Calvix::ProviderManager;
 * connect(manager, &Calvix::ProviderManager::providerAdded, this, [](const Calvix::Provider &provider) {
 *     auto *job = provider.requestCategories();
 *     QObject::connect(job, &Calvix::BaseJob::finished, job, [job] { qDebug() << job->itemList().size(); });
 *     job->start();
 * });
 * manager->addProviderFile(QUrl(QStringLiteral("https://example.org/ocs/providers.xml")));
 * @endcode
 *
 * The manager also answers authentication challenges of its platform's network access manager
 * with the credentials stored for the provider concerned. Requests that carry a login of their
 * own (every request a provider builds once it has credentials) are left to their job.
 *
 * Its request policy (network mode and transfer timeout) applies to every request that it and
 * the providers it announced build, provider-file downloads included, from the next request on.
 * Providers made with the Provider constructors outside a manager keep Qt's defaults.
 *
 * Thread safety: not thread-safe; use it, its providers and their jobs in the thread that created
 * it; create one manager per thread that talks to servers.
 */
class CALVIX_EXPORT ProviderManager : public QObject
{
    Q_OBJECT
public:
    /// Options of the constructor.
    enum ProviderFlag {
        NoFlags = 0x0, ///< look for the platform plug-in, fall back to the built-in platform
        DisablePlugins = 0x1, ///< use the built-in platform, do not look for a plug-in
    };
    /// A combination of ProviderFlag values.
    Q_DECLARE_FLAGS(ProviderFlags, ProviderFlag)

    /// Where replies to reading requests come from; the cache is the one of setCacheDirectory(). \since 6.3
    enum NetworkMode {
        Online = 0, ///< fresh cached replies are served, stale ones revalidated with the server
        PreferCache, ///< any cached reply is served, however old; the network only on a miss
        CacheOnly, ///< never touches the network; a miss fails with NetworkError, "not in the cache"
    };
    Q_ENUM(NetworkMode)

    /// Loads the platform (a plug-in unless DisablePlugins is set) and starts nothing else.
    /// The manager has no parent; create it in the thread that will run its providers' jobs.
    explicit ProviderManager(const ProviderFlags &flags = NoFlags);
    /// Forgets the providers; running downloads and jobs are not aborted, the platform is kept.
    ~ProviderManager() override;

    /// Schedules loading the platform's default provider files; returns at once.
    void loadDefaultProviders();
    /// The platform's default provider files.
    QList<QUrl> defaultProviderFiles();
    /// Adds url to the platform's default provider files, then reads it with addProviderFile().
    void addProviderFileToDefaultProviders(const QUrl &url);
    /// Removes url from the platform's default provider files; providers read from it stay.
    void removeProviderFileFromDefaultProviders(const QUrl &url);
    /// Reads a local provider file at once (providerAdded() comes before the call returns), or
    /// starts downloading a remote one; a file already being downloaded is not fetched twice.
    void addProviderFile(const QUrl &url);
    /// Reads the providers of a provider file given as text, at once.
    void addProviderFromXml(const QString &providerXml);
    /// The provider files read so far.
    QList<QUrl> providerFiles() const;
    /// Every provider read so far, one per base URL, in no particular order.
    QList<Provider> providers() const;
    /// The provider with this base URL, or an invalid one.
    Provider providerByUrl(const QUrl &url) const;
    /// The last provider read from this provider file, or an invalid one.
    Provider providerFor(const QUrl &url) const;
    /// When set, the platform is never asked to prompt for credentials.
    void setAuthenticationSuppressed(bool suppressed);
    /// Forgets all providers and provider files; running downloads go on.
    void clear();

    /**
     * Keeps replies of GET requests on disk, using at most @p maxBytes, so that later calls (in
     * this or another process using the same folder) are answered from there while fresh. Off by
     * default: the library writes no files unless asked. An empty path switches the cache off.
     *
     * The entries live in a subfolder that the cache owns, `replies` inside @p path, marked by a
     * file `CALVIX-CACHE` that holds the format version. The cache creates it in an empty or new
     * folder of that name and refuses one that is a symbolic link or holds files of others (a
     * warning; requests then go to the network as without a cache). It deletes only its own
     * entries there, when they are damaged, past @p maxBytes (the oldest first, on a thread of its
     * own), made stale by a write or discarded; it never follows a symbolic link, and nothing else
     * in @p path is touched.
     *
     * An entry answers only its own URL and the login that asked for it (a keyed digest of the
     * credentials is part of its key; the credentials are never stored) and only a request that
     * agrees on the headers its `Vary` names (`Vary: *` is never kept). Replies to requests with
     * credentials are kept only when the server marks them "Cache-Control: public"; error answers
     * and replies that were no OCS reply are never kept; a POST, PUT or DELETE drops every cached
     * reply of its provider once it has finished. Set it before starting requests. Reaches the
     * built-in platform, and a plug-in platform only if it implements PlatformCache.
     * \since 6.3
     */
    void setCacheDirectory(const QString &path, qint64 maxBytes = 50 * 1024 * 1024);
    /// Sets where reading requests are answered from; see NetworkMode. Default Online. \since 6.3
    void setNetworkMode(NetworkMode mode);
    /// The current network mode. \since 6.3
    NetworkMode networkMode() const;
    /**
     * Ends a request with NetworkError ("timed out after ...") when no byte has been sent or
     * received for @p timeout. Zero, the default, sets no limit.
     * \since 6.3
     */
    void setTransferTimeout(std::chrono::milliseconds timeout);
    /// The current transfer timeout; zero means no limit. \since 6.3
    std::chrono::milliseconds transferTimeout() const;

Q_SIGNALS:
    /// A provider file described provider; also when it replaces one with the same base URL.
    void providerAdded(const Calvix::Provider &provider);
    /// A provider file was read and no download is pending; may come more than once.
    void defaultProvidersLoaded();
    /// A request to provider needed a login and no credentials could be supplied; the request was
    /// aborted. Also when the server refused the login a request carried (HTTP 401; the job ends
    /// with Metadata::Failure::LoginRefused), so that the application asks for it again.
    /// provider is invalid when no provider's base URL matched the request.
    void authenticationCredentialsMissing(const Calvix::Provider &provider);
    /**
     * Loading the provider file provider failed with error: the download's own error, or
     * QNetworkReply::ProtocolFailure for a file (also a local one) that gives no provider and is
     * not XML or has another root element than "providers" (an error page, say), or
     * QNetworkReply::UnknownContentError for a download over 64 MiB or with headers Qt cannot
     * read. For the last two a warning says what happened. No defaultProvidersLoaded() follows.
     */
    void failedToLoad(const QUrl &provider, QNetworkReply::NetworkError error);
    /**
     * Loading the provider file failed, emitted with failedToLoad(): outcome says why as a job's
     * metadata would: error() NetworkError, failure() (Transport, Http, Timeout, Tls, TooLarge,
     * NotOcs for a file that is no provider file, Transport for a local file that cannot be read
     * or is no regular file or over 16 MiB), statusString() in words, statusCode() the HTTP
     * status, url(), contentType() and sslErrors() of the download.
     * \since 6.3
     */
    void providerFileFailed(const QUrl &file, const Calvix::Metadata &outcome);

private Q_SLOTS:
    void fileFinished(const QString &url);
    void authenticate(QNetworkReply *reply, QAuthenticator *authenticator);
    void proxyAuthenticationRequired(const QNetworkProxy &proxy, QAuthenticator *authenticator);
    void slotLoadDefaultProvidersInternal();

private:
    void readProviderFile(const QByteArray &xml, const QUrl &file);
    void parseProviderFile(QXmlStreamReader &xml, const QUrl &file);
    void failFile(const QUrl &file, QNetworkReply::NetworkError error, const Metadata &outcome);
    std::unique_ptr<ProviderManagerPrivate> const d;
};

} // namespace Calvix

Q_DECLARE_OPERATORS_FOR_FLAGS(Calvix::ProviderManager::ProviderFlags)

#endif
