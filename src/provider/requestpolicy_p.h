// Internal header, not part of the public API.
#ifndef CALVIX_REQUESTPOLICY_P_H
#define CALVIX_REQUESTPOLICY_P_H

#include "calvix_export.h"
#include "providermanager.h"

#include <QNetworkRequest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>

namespace Calvix
{
/**
 * What a manager applies to every request that it and its providers build: the cache load
 * control of its network mode and the idle transfer timeout. One record per manager, shared by
 * its providers, so that a change applies to the next request of every provider.
 */
class RequestPolicy
{
public:
    /// Sets the policy's attributes on the request; the request is otherwise left alone.
    void apply(QNetworkRequest &request) const;

    // Atomic because providers may build requests in other threads than the manager's.
    std::atomic<ProviderManager::NetworkMode> networkMode {ProviderManager::Online};
    std::atomic<std::chrono::milliseconds::rep> transferTimeoutMs {0};
};

} // namespace Calvix

#endif
