#ifndef CALVIX_ITEMRESULTJOB_H
#define CALVIX_ITEMRESULTJOB_H

#include <Calvix/basejob.h>
#include <Calvix/parser.h>

namespace Calvix
{
/**
 * The part every job with one typed result shares: it reads the reply with T's reader and keeps
 * the item. Verb is the job that sends the request (GetJob, PostJob, PutJob or DeleteJob).
 *
 * Thread safety: not thread-safe; create, start, abort and read the job in the thread that
 * created it, whose event loop runs it; never move it to another thread.
 */
template<class T, class Verb>
class ItemResultJob : public Verb
{
public:
    /// The constructors of Verb.
    using Verb::Verb;
    /// The item of the reply; a default T until the reply was read, or when it held none.
    T result() const { return m_item; }

protected:
    /// Reads the reply with T::Parser: the last item element into result(), "meta" into metadata().
    /// A reply from the cache whose body this thread read before gets copies of that read.
    void parse(const QString &xml) override
    {
        Metadata metadata;
        m_item = Internal::readReplyOnce<T>(xml, this->isFromCache(), metadata, [&xml](Metadata &meta) {
            typename T::Parser parser;
            T item = parser.parse(xml);
            meta = parser.metadata();
            return item;
        });
        this->setMetadata(metadata);
    }

private:
    T m_item;
};

} // namespace Calvix

#endif
