/*
 * Sends a PUT from a device or a byte array through PlatformDependentV2 and turns the reply text
 * into metadata with readPostReply().
 */
#include "putjob.h"
#include "formbody_p.h"
#include "replyreader_p.h"
#include "platformdependentv2.h"

namespace Calvix
{
PutJob::PutJob(PlatformDependent *internals, const QNetworkRequest &request, QIODevice *data)
    : BaseJob(internals)
    , m_ioDevice(data)
    , m_request(request)
{
}

PutJob::PutJob(PlatformDependent *internals, const QNetworkRequest &request, const QByteArray &byteArray)
    : BaseJob(internals)
    , m_byteArray(byteArray)
    , m_request(request)
{
}

PutJob::PutJob(PlatformDependent *internals, const QNetworkRequest &request, const QMap<QString, QString> &parameters)
    : PutJob(internals, request, encodeForm(parameters))
{
}

PutJob::~PutJob() = default;

QNetworkReply *PutJob::executeRequest()
{
    // PUT is called on the second platform interface, so a platform implementing just the first
    // yields null and no request is sent.
    auto *platform = dynamic_cast<PlatformDependentV2 *>(internals());
    if (!platform) {
        return nullptr;
    }
    // A set device wins over the bytes.
    return m_ioDevice ? platform->put(m_request, m_ioDevice) : platform->put(m_request, m_byteArray);
}

void PutJob::parse(const QString &xml)
{
    setMetadata(readPostReply(xml));
}

} // namespace Calvix
