#ifndef CALVIX_PUTJOB_H
#define CALVIX_PUTJOB_H

#include <Calvix/basejob.h>

#include <QByteArray>
#include <QMap>
#include <QNetworkRequest>
#include <QString>

class QIODevice;

namespace Calvix
{
/**
 * Sends its request as HTTP PUT with a body and reads the OCS envelope of the reply:
 * the status, and the id of a created project or build job as Metadata::resultingId().
 *
 * Thread safety: not thread-safe; create, start, abort and read the job in the thread that
 * created it, whose event loop runs it; never move it to another thread.
 */
class CALVIX_EXPORT PutJob : public BaseJob
{
    Q_OBJECT
public:
    /// The device is not owned and must outlive the request.
    PutJob(PlatformDependent *internals, const QNetworkRequest &request, QIODevice *data);
    /// Sends byteArray as the body, with the request's own Content-Type.
    PutJob(PlatformDependent *internals, const QNetworkRequest &request, const QByteArray &byteArray);
    /// Sends the parameters form-encoded, in ascending key order.
    PutJob(PlatformDependent *internals, const QNetworkRequest &request, const QMap<QString, QString> &parameters);
    /// Destroys the job; a running reply is not aborted but deletes itself when it finishes.
    ~PutJob() override;

protected:
    /// Sends the request and body with the platform's put() on a PlatformDependentV2 platform; null without one.
    QNetworkReply *executeRequest() override;
    /// Reads "meta" into metadata() and a "projectid" or "buildjobid" in "data" into its resultingId().
    void parse(const QString &xml) override;

private:
    QIODevice *const m_ioDevice = nullptr;
    const QByteArray m_byteArray;
    const QNetworkRequest m_request;
};

} // namespace Calvix

#endif
