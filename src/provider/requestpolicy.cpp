/*
 * Translates the manager's network mode and transfer timeout into settings on one outgoing
 * request.
 */
#include "requestpolicy_p.h"

namespace Calvix
{
void RequestPolicy::apply(QNetworkRequest &request) const
{
    // Relaxed loads are enough because each setting stands alone and guards no other data.
    switch (networkMode.load(std::memory_order_relaxed)) {
    case ProviderManager::Online:
        // Fresh entries are served, stale ones revalidated (If-None-Match / If-Modified-Since).
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
        break;
    case ProviderManager::PreferCache:
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        break;
    case ProviderManager::CacheOnly:
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysCache);
        break;
    }
    // Zero leaves the request's timeout untouched. Larger values are capped before the cast, so
    // 3000000000 ms becomes 2147483647 instead of overflowing int.
    if (const auto timeout = transferTimeoutMs.load(std::memory_order_relaxed); timeout > 0) {
        request.setTransferTimeout(
            int(std::min<std::chrono::milliseconds::rep>(timeout, std::numeric_limits<int>::max())));
    }
}

} // namespace Calvix
