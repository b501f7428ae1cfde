#include "readmemo_p.h"
#include "parser.h"

#include <algorithm>

#include <utility>
#include <vector>

namespace Calvix
{
namespace
{
// One body of a reply from the cache and what the typed readers read from it. A reading is kept
// under the type of its result, so a list and a single item of one body, or two item types, stay
// apart.
struct Body
{
    QByteArray bytes;
    QString text;
    std::vector<std::pair<const std::type_info *, std::shared_ptr<const void>>> reads;
};

// Per thread: values are implicitly shared with plain reference counts, and jobs read their
// replies in their own thread, so no lock is needed and no value crosses threads.
struct Memo
{
    std::vector<Body> bodies; // most recently used first
    qsizetype total = 0;
    quint64 xmlWarnings = 0;
    // Where keptRead() left off, so that keepRead() keeps only a read that logged nothing.
    quint64 warningsAtLookup = 0;

    // The body whose text is xml itself: the job passes the remembered string on to its reader,
    // so comparing the data pointer (which the remembered copy keeps alive) is exact.
    Body *bodyOf(const QString &xml)
    {
        if (xml.isEmpty()) {
            return nullptr;
        }
        for (Body &body : bodies) {
            if (body.text.constData() == xml.constData() && body.text.size() == xml.size()) {
                return &body;
            }
        }
        return nullptr;
    }
};

Memo &memo()
{
    thread_local Memo local;
    return local;
}
} // namespace

QString ReadMemo::text(const QByteArray &body)
{
    Memo &m = memo();
    if (m.bodies.empty()) {
        return QString();
    }
    // A handful of bodies: sizes rule out most, and comparing a few KiB costs less than hashing them.
    for (auto it = m.bodies.begin(); it != m.bodies.end(); ++it) {
        if (it->bytes.size() == body.size() && it->bytes == body) {
            std::rotate(m.bodies.begin(), it, it + 1);
            return m.bodies.front().text;
        }
    }
    return QString();
}

QString ReadMemo::remember(const QByteArray &body, const QString &text)
{
    if (body.isEmpty() || body.size() > MaxBody) {
        return text;
    }
    Memo &m = memo();
    m.bodies.insert(m.bodies.begin(), Body{body, text, {}});
    m.total += body.size();
    while (int(m.bodies.size()) > MaxBodies || m.total > MaxTotal) {
        m.total -= m.bodies.back().bytes.size();
        m.bodies.pop_back();
    }
    return text;
}

void ReadMemo::clear()
{
    Memo &m = memo();
    m.bodies.clear();
    m.total = 0;
}

int ReadMemo::size()
{
    return int(memo().bodies.size());
}

int ReadMemo::reads()
{
    int count = 0;
    for (const Body &body : memo().bodies) {
        count += int(body.reads.size());
    }
    return count;
}

void ReadMemo::noteXmlWarning()
{
    ++memo().xmlWarnings;
}

std::shared_ptr<const void> Internal::keptRead(const QString &xml, const std::type_info &kind)
{
    Memo &m = memo();
    m.warningsAtLookup = m.xmlWarnings;
    if (Body *body = m.bodyOf(xml)) {
        for (const auto &read : body->reads) {
            if (*read.first == kind) {
                return read.second;
            }
        }
    }
    return nullptr;
}

void Internal::keepRead(const QString &xml, const std::type_info &kind, std::shared_ptr<const void> read)
{
    // A body is read by one or two kinds in practice; a few more are kept, never without bound.
    constexpr size_t MaxReads = 4;
    Memo &m = memo();
    if (m.xmlWarnings != m.warningsAtLookup) {
        return;
    }
    Body *body = m.bodyOf(xml);
    if (!body) {
        return;
    }
    for (auto &kept : body->reads) {
        if (*kept.first == kind) {
            kept.second = std::move(read);
            return;
        }
    }
    if (body->reads.size() < MaxReads) {
        body->reads.emplace_back(&kind, std::move(read));
    }
}
} // namespace Calvix
