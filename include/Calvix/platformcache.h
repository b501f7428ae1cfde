#ifndef CALVIX_PLATFORMCACHE_H
#define CALVIX_PLATFORMCACHE_H

#include <Calvix/calvix_export.h>

#include <QtGlobal>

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

} // namespace Calvix

#endif
