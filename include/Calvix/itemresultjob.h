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
    void parse(const QString &xml) override
    {
        typename T::Parser parser;
        m_item = parser.parse(xml);
        this->setMetadata(parser.metadata());
    }

private:
    T m_item;
};

} // namespace Calvix

#endif
