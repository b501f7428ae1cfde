#ifndef CALVIX_DELETEJOB_H
#define CALVIX_DELETEJOB_H

#include <Calvix/basejob.h>

#include <QNetworkRequest>

namespace Calvix
{
/**
 * Sends its request as HTTP DELETE; the typed jobs read the reply.
 *
 * Thread safety: not thread-safe; create, start, abort and read the job in the thread that
 * created it, whose event loop runs it; never move it to another thread.
 */
class CALVIX_EXPORT DeleteJob : public BaseJob
{
    Q_OBJECT
public:
    /// A job that sends request, unchanged, as a DELETE; it needs a PlatformDependentV2 platform.
    DeleteJob(PlatformDependent *internals, const QNetworkRequest &request);
    /// Destroys the job; a running reply is not aborted but deletes itself when it finishes.
    ~DeleteJob() override;

protected:
    /// Sends the request with PlatformDependentV2::deleteResource(); null without a V2 platform.
    QNetworkReply *executeRequest() override;

private:
    const QNetworkRequest m_request;
};

} // namespace Calvix

#endif
