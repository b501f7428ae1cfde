#ifndef CALVIX_DELETEJOB_H
#define CALVIX_DELETEJOB_H

#include <Calvix/basejob.h>

#include <QNetworkRequest>

namespace Calvix
{
/// Sends its request as HTTP DELETE; the typed jobs read the reply.
class CALVIX_EXPORT DeleteJob : public BaseJob
{
    Q_OBJECT
public:
    DeleteJob(PlatformDependent *internals, const QNetworkRequest &request);
    ~DeleteJob() override;

protected:
    QNetworkReply *executeRequest() override;

private:
    const QNetworkRequest m_request;
};

} // namespace Calvix

#endif
