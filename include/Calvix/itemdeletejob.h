#ifndef CALVIX_ITEMDELETEJOB_H
#define CALVIX_ITEMDELETEJOB_H

#include <Calvix/deletejob.h>
#include <Calvix/itemresultjob.h>

namespace Calvix
{
/**
 * A DELETE whose reply holds one T; result() is filled from the finished() handler on.
 *
 * Thread safety: not thread-safe; create, start, abort and read the job in the thread that
 * created it, whose event loop runs it; never move it to another thread.
 */
template<class T>
class ItemDeleteJob : public ItemResultJob<T, DeleteJob>
{
public:
    /// A job that sends request as a DELETE; it needs a PlatformDependentV2 platform.
    ItemDeleteJob(PlatformDependent *internals, const QNetworkRequest &request)
        : ItemResultJob<T, DeleteJob>(internals, request)
    {
    }
};

} // namespace Calvix

#endif
