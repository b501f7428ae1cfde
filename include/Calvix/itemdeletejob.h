#ifndef CALVIX_ITEMDELETEJOB_H
#define CALVIX_ITEMDELETEJOB_H

#include <Calvix/deletejob.h>

namespace Calvix
{
/// A DELETE whose reply holds one T; result() is filled from the finished() handler on.
template<class T>
class ItemDeleteJob : public DeleteJob
{
public:
    ItemDeleteJob(PlatformDependent *internals, const QNetworkRequest &request)
        : DeleteJob(internals, request)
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
