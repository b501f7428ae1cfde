#ifndef CALVIX_ITEMPUTJOB_H
#define CALVIX_ITEMPUTJOB_H

#include <Calvix/putjob.h>
#include <Calvix/itemresultjob.h>

namespace Calvix
{
/**
 * A PUT whose reply holds the created or changed T; result() is filled from the finished() handler on.
 *
 * Thread safety: not thread-safe; create, start, abort and read the job in the thread that
 * created it, whose event loop runs it; never move it to another thread.
 */
template<class T>
class ItemPutJob : public ItemResultJob<T, PutJob>
{
public:
    /// Sends the device's content as the body; the device is not owned and must outlive the request.
    ItemPutJob(PlatformDependent *internals, const QNetworkRequest &request, QIODevice *data)
        : ItemResultJob<T, PutJob>(internals, request, data)
    {
    }
    /// Sends the parameters form-encoded, in ascending key order.
    ItemPutJob(PlatformDependent *internals, const QNetworkRequest &request, const QMap<QString, QString> &parameters)
        : ItemResultJob<T, PutJob>(internals, request, parameters)
    {
    }
};

} // namespace Calvix

#endif
