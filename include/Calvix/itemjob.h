#ifndef CALVIX_ITEMJOB_H
#define CALVIX_ITEMJOB_H

#include <Calvix/getjob.h>
#include <Calvix/itemresultjob.h>

namespace Calvix
{
/// A GET whose reply holds one T; result() is filled from the finished() handler on.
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
