#ifndef CALVIX_ITEMJOB_H
#define CALVIX_ITEMJOB_H

#include <Calvix/getjob.h>

namespace Calvix
{
/// A GET whose reply holds one T; result() is filled from the finished() handler on.
template<class T>
class ItemJob : public GetJob
{
public:
    ItemJob(PlatformDependent *internals, const QNetworkRequest &request)
        : GetJob(internals, request)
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
