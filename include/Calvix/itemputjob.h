#ifndef CALVIX_ITEMPUTJOB_H
#define CALVIX_ITEMPUTJOB_H

#include <Calvix/putjob.h>

namespace Calvix
{
/// A PUT whose reply holds the created or changed T; result() is filled from the finished() handler on.
template<class T>
class ItemPutJob : public PutJob
{
public:
    ItemPutJob(PlatformDependent *internals, const QNetworkRequest &request, QIODevice *data)
        : PutJob(internals, request, data)
    {
    }
    ItemPutJob(PlatformDependent *internals, const QNetworkRequest &request, const QMap<QString, QString> &parameters)
        : PutJob(internals, request, parameters)
    {
    }
    T result() const { return m_item; }

protected:
    void parse(const QString &xml) override
    {
        typename T::Parser parser;
        m_item = parser.parse(xml);
        setMetadata(parser.metadata());
    }

private:
    T m_item;
};

} // namespace Calvix

#endif
