/*
 * Sends the stored request as a GET through the platform object and returns its reply unchanged.
 */
#include "getjob.h"
#include "platformdependent.h"

namespace Calvix
{
GetJob::GetJob(PlatformDependent *internals, const QNetworkRequest &request)
    : BaseJob(internals)
    , m_request(request)
{
}

GetJob::~GetJob() = default;

QNetworkReply *GetJob::executeRequest()
{
    return internals()->get(m_request);
}

} // namespace Calvix
