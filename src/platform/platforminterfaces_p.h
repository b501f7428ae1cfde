// Internal header, not part of the public API.
#ifndef CALVIX_PLATFORMINTERFACES_P_H
#define CALVIX_PLATFORMINTERFACES_P_H

#include "platformcache.h"
#include "platformdependentv3.h"

namespace Calvix
{
/// Which of the platform interfaces a platform object implements: the one place that asks.
namespace PlatformInterfaces
{
/// The platform as the interface that adds PUT and DELETE, or null when it lacks them.
inline PlatformDependentV2 *withPutAndDelete(PlatformDependent *platform)
{
    return dynamic_cast<PlatformDependentV2 *>(platform);
}

/// The platform as the interface with readiness while it is not ready yet, else null:
/// whoever gets it waits for its readyChanged() before touching the network.
inline PlatformDependentV3 *notReady(PlatformDependent *platform)
{
    auto *withReadiness = dynamic_cast<PlatformDependentV3 *>(platform);
    return withReadiness && !withReadiness->isReady() ? withReadiness : nullptr;
}

/// The platform as the interface that takes a cache folder, or null when it keeps its own cache.
inline PlatformCache *withCache(PlatformDependent *platform)
{
    return dynamic_cast<PlatformCache *>(platform);
}

/// The platform as the interface that discards stored replies, or null when it keeps none.
inline PlatformCacheV2 *withDiscarding(PlatformDependent *platform)
{
    return dynamic_cast<PlatformCacheV2 *>(platform);
}
} // namespace PlatformInterfaces
} // namespace Calvix

#endif
