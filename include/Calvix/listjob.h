#ifndef CALVIX_LISTJOB_H
#define CALVIX_LISTJOB_H

#include <Calvix/getjob.h>
#include <Calvix/parser.h>

#include <QList>
#include <QLoggingCategory>

namespace Calvix
{
namespace Internal
{
CALVIX_EXPORT const QLoggingCategory &logCategory();
} // namespace Internal

/**
 * A GET whose reply holds a list of T; itemList() is filled from the finished() handler on.
 *
 * Thread safety: not thread-safe; create, start, abort and read the job in the thread that
 * created it, whose event loop runs it; never move it to another thread.
 */
template<class T>
class ListJob : public GetJob
{
public:
    /// A job that sends request as a GET.
    ListJob(PlatformDependent *internals, const QNetworkRequest &request)
        : GetJob(internals, request)
    {
        qCDebug(Internal::logCategory) << "creating list job:" << request.url().toDisplayString(QUrl::RemovePassword);
    }
    /// The items inside the reply's "data" element, in document order; empty until the reply was read
    /// and after a failure. Check metadata() to tell an empty list from an error.
    QList<T> itemList() const { return m_itemList; }

protected:
    /// Reads the reply with T::Parser: every item in "data" into itemList(), "meta" into metadata().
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
