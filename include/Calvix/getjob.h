#ifndef CALVIX_GETJOB_H
#define CALVIX_GETJOB_H

#include <Calvix/basejob.h>

#include <QNetworkRequest>

namespace Calvix
{
/// Sends its request as HTTP GET; the typed jobs read the reply.
class CALVIX_EXPORT GetJob : public BaseJob
{
    Q_OBJECT
public:
    GetJob(PlatformDependent *internals, const QNetworkRequest &request);
    ~GetJob() override;

protected:
    QNetworkReply *executeRequest() override;

private:
    const QNetworkRequest m_request;
};

} // namespace Calvix

#endif
