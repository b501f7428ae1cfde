#ifndef CALVIX_ITEMPUTJOB_H
#define CALVIX_ITEMPUTJOB_H

#include <Calvix/putjob.h>
#include <Calvix/itemresultjob.h>

namespace Calvix
{
/// A PUT whose reply holds the created or changed T; result() is filled from the finished() handler on.
template<class T>
class ItemPutJob : public ItemResultJob<T, PutJob>
{
public:
    ItemPutJob(PlatformDependent *internals, const QNetworkRequest &request, QIODevice *data)
        : ItemResultJob<T, PutJob>(internals, request, data)
    {
    }
    ItemPutJob(PlatformDependent *internals, const QNetworkRequest &request, const QMap<QString, QString> &parameters)
        : ItemResultJob<T, PutJob>(internals, request, parameters)
    {
    }
};

} // namespace Calvix

#endif
