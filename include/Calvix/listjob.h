#ifndef CALVIX_LISTJOB_H
#define CALVIX_LISTJOB_H

#include <Calvix/getjob.h>

#include <QList>
#include <QLoggingCategory>

namespace Calvix
{
namespace Internal
{
CALVIX_EXPORT const QLoggingCategory &logCategory();
} // namespace Internal

/// A GET whose reply holds a list of T; itemList() is filled from the finished() handler on.
template<class T>
class ListJob : public GetJob
{
public:
    ListJob(PlatformDependent *internals, const QNetworkRequest &request)
        : GetJob(internals, request)
    {
        qCDebug(Internal::logCategory) << "creating list job:" << request.url().toDisplayString(QUrl::RemovePassword);
    }
    QList<T> itemList() const { return m_itemList; }

protected:
    void parse(const QString &xml) override
    {
        typename T::Parser parser;
        m_itemList = parser.parseList(xml);
        setMetadata(parser.metadata());
        qCDebug(Internal::logCategory) << "received" << m_itemList.size() << "items";
    }

private:
    QList<T> m_itemList;
};

} // namespace Calvix

#endif
