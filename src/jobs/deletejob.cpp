/*
 * Sends the stored request as a DELETE; executeRequest() returns null when the platform object
 * does not implement PlatformDependentV2, which has the call.
 */
#include "deletejob.h"
#include "platformdependentv2.h"

namespace Calvix
{
DeleteJob::DeleteJob(PlatformDependent *internals, const QNetworkRequest &request)
    : BaseJob(internals)
    , m_request(request)
{
}

DeleteJob::~DeleteJob() = default;

QNetworkReply *DeleteJob::executeRequest()
{
    auto *platform = dynamic_cast<PlatformDependentV2 *>(internals());
    return platform ? platform->deleteResource(m_request) : nullptr;
}

} // namespace Calvix
