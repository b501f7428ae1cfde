#ifndef CALVIX_PLATFORMCACHE_H
#define CALVIX_PLATFORMCACHE_H

#include <Calvix/calvix_export.h>

#include <QtGlobal>

class QNetworkRequest;
class QString;

namespace Calvix
{
/**
 * Optional interface of a platform object: lets ProviderManager::setCacheDirectory() reach the
 * platform's network access managers.
 *
 * The built-in platform implements it. A platform plug-in opts in by deriving its root object
 * from this class as well (the library finds it with a dynamic cast, as it finds
 * PlatformDependentV2); a plug-in that does not keeps its own cache arrangements and the
 * setting is ignored. The existing platform interfaces are unchanged.
 *
 * Thread safety: implementations must be thread-safe; one object serves every manager of the
 * process, and the request operations are called from each job's own thread.
 * \since 6.3
 */
class CALVIX_EXPORT PlatformCache
{
public:
    /// Destroys the interface; the library never destroys the platform object itself.
    virtual ~PlatformCache();
    /**
     * Stores replies on disk under @p path, using at most @p maxBytes; an empty path switches
     * the cache off again. Applies to the network access managers of every thread, each from its
     * next request on. A folder that cannot be used is reported as a warning; requests then go
     * to the network as without a cache.
     */
    virtual void setCacheDirectory(const QString &path, qint64 maxBytes) = 0;
};

/**
 * Optional interface of a platform object that keeps a cache: lets the library discard a stored
 * reply that it could not use, so that the next request asks the server again.
 *
 * The built-in platform implements it. A plug-in opts in by deriving its root object from this
 * class instead of PlatformCache (found with a dynamic cast); without it a reply the library
 * cannot use stays in the plug-in's cache for as long as the plug-in keeps it.
 *
 * Thread safety: implementations must be thread-safe: discardCachedReply() is called from the
 * thread of each request.
 *
 * \since 6.3
 */
class CALVIX_EXPORT PlatformCacheV2 : public PlatformCache
{
public:
    /// Destroys the interface; the library never destroys the platform object itself.
    ~PlatformCacheV2() override;
    /**
     * Forgets the stored reply that answers @p request, if there is one. The library calls it
     * from the thread of the request for a GET whose reply was not an OCS reply or reported an
     * OCS failure (a rate limit among them), and for a provider file that was none.
     */
    virtual void discardCachedReply(const QNetworkRequest &request) = 0;
};

} // namespace Calvix

#endif
