#ifndef CALVIX_ITEMPOSTJOB_H
#define CALVIX_ITEMPOSTJOB_H

#include <Calvix/postjob.h>
#include <Calvix/itemresultjob.h>

namespace Calvix
{
/**
 * A POST whose reply holds the created or changed T; result() is filled from the finished() handler on.
 *
 * Thread safety: not thread-safe; create, start, abort and read the job in the thread that
 * created it, whose event loop runs it; never move it to another thread.
 */
template<class T>
class ItemPostJob : public ItemResultJob<T, PostJob>
{
public:
    /// Sends the device's content as the body; the device is not owned and must outlive the request.
    ItemPostJob(PlatformDependent *internals, const QNetworkRequest &request, QIODevice *data)
        : ItemResultJob<T, PostJob>(internals, request, data)
    {
    }
    /// Sends the parameters form-encoded, in ascending key order.
    ItemPostJob(PlatformDependent *internals, const QNetworkRequest &request, const QMap<QString, QString> &parameters)
        : ItemResultJob<T, PostJob>(internals, request, parameters)
    {
    }
};

} // namespace Calvix

#endif
