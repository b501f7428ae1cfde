#ifndef CALVIX_PLATFORMDEPENDENTV2_H
#define CALVIX_PLATFORMDEPENDENTV2_H

#include <Calvix/platformdependent.h>

namespace Calvix
{
/**
 * Adds PUT and DELETE; jobs find it with a dynamic cast and refuse those verbs without it.
 *
 * Thread safety: implementations must be thread-safe; one object serves every manager of the
 * process, and the request operations are called from each job's own thread.
 */
class CALVIX_EXPORT PlatformDependentV2 : public PlatformDependent
{
public:
    /// The library never destroys a platform object.
    ~PlatformDependentV2() override;
    /// Sends request as a DELETE; the reply follows the rules of get().
    virtual QNetworkReply *deleteResource(const QNetworkRequest &request) = 0;
    /// Sends request as a PUT with the device's content; the device stays the caller's.
    virtual QNetworkReply *put(const QNetworkRequest &request, QIODevice *data) = 0;
    /// Sends request as a PUT with data as the body.
    virtual QNetworkReply *put(const QNetworkRequest &request, const QByteArray &data) = 0;
};

} // namespace Calvix

#endif
