#ifndef CALVIX_GETJOB_H
#define CALVIX_GETJOB_H

#include <Calvix/basejob.h>

#include <QNetworkRequest>

namespace Calvix
{
/**
 * Sends its request as HTTP GET; the typed jobs read the reply.
 *
 * Thread safety: not thread-safe; create, start, abort and read the job in the thread that
 * created it, whose event loop runs it; never move it to another thread.
 */
class CALVIX_EXPORT GetJob : public BaseJob
{
    Q_OBJECT
public:
    /// A job that sends request, unchanged, through the platform's get().
    GetJob(PlatformDependent *internals, const QNetworkRequest &request);
    /// Destroys the job; a running reply is not aborted but deletes itself when it finishes.
    ~GetJob() override;

protected:
    /// Sends the request with PlatformDependent::get().
    QNetworkReply *executeRequest() override;

private:
    const QNetworkRequest m_request;
};

} // namespace Calvix

#endif
