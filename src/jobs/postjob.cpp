/*
 * Sends a POST whose body is a device or a byte array, and stores what readPostReply() extracts
 * from the reply text as the job's metadata.
 */
#include "postjob.h"
#include "formbody_p.h"
#include "replyreader_p.h"
#include "platformdependent.h"

namespace Calvix
{
PostJob::PostJob(PlatformDependent *internals, const QNetworkRequest &request, QIODevice *data)
    : BaseJob(internals)
    , m_ioDevice(data)
    , m_request(request)
{
}

PostJob::PostJob(PlatformDependent *internals, const QNetworkRequest &request, const QByteArray &byteArray)
    : BaseJob(internals)
    , m_byteArray(byteArray)
    , m_request(request)
{
}

// Form parameters are encoded up front and delegated to the byte array constructor, so they are
// sent as bytes.
PostJob::PostJob(PlatformDependent *internals, const QNetworkRequest &request, const QMap<QString, QString> &parameters)
    : PostJob(internals, request, encodeForm(parameters))
{
}

PostJob::~PostJob() = default;

QNetworkReply *PostJob::executeRequest()
{
    return m_ioDevice ? internals()->post(m_request, m_ioDevice) : internals()->post(m_request, m_byteArray);
}

void PostJob::parse(const QString &xml)
{
    setMetadata(readPostReply(xml));
}

} // namespace Calvix
