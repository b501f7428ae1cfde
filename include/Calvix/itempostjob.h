#ifndef CALVIX_ITEMPOSTJOB_H
#define CALVIX_ITEMPOSTJOB_H

#include <Calvix/postjob.h>

namespace Calvix
{
/// A POST whose reply holds the created or changed T; result() is filled from the finished() handler on.
template<class T>
class ItemPostJob : public PostJob
{
public:
    ItemPostJob(PlatformDependent *internals, const QNetworkRequest &request, QIODevice *data)
        : PostJob(internals, request, data)
    {
    }
    ItemPostJob(PlatformDependent *internals, const QNetworkRequest &request, const QMap<QString, QString> &parameters)
        : PostJob(internals, request, parameters)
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
