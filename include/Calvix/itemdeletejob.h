#ifndef CALVIX_ITEMDELETEJOB_H
#define CALVIX_ITEMDELETEJOB_H

#include <Calvix/deletejob.h>
#include <Calvix/itemresultjob.h>

namespace Calvix
{
/// A DELETE whose reply holds one T; result() is filled from the finished() handler on.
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
