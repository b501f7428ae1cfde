#ifndef CALVIX_ITEMJOB_H
#define CALVIX_ITEMJOB_H

#include <Calvix/getjob.h>
#include <Calvix/itemresultjob.h>

namespace Calvix
{
/**
 * A GET whose reply holds one T; result() is filled from the finished() handler on.
 *
 * Thread safety: not thread-safe; create, start, abort and read the job in the thread that
 * created it, whose event loop runs it; never move it to another thread.
 */
template<class T>
class ItemJob : public ItemResultJob<T, GetJob>
{
public:
    /// A job that sends request as a GET.
    ItemJob(PlatformDependent *internals, const QNetworkRequest &request)
        : ItemResultJob<T, GetJob>(internals, request)
    {
    }
};

} // namespace Calvix

#endif
