/*
 * Counts requests per client in milliseconds on one monotonic clock, started at construction.
 * admit prunes old hits before counting, while retryAfter only reads what the last admit left.
 */
#include "ratelimit.h"

#include <algorithm>

namespace Calvix::Demo
{

RateLimiter::RateLimiter(int limit, int windowSeconds)
    : m_limit(limit)
    , m_windowMs(qint64(windowSeconds) * 1000)
{
    m_clock.start();
}

void RateLimiter::expire(QList<qint64> *hits, qint64 now) const
{
    // Hits are stored oldest first, so everything before the first live one has expired. A hit
    // exactly m_windowMs old is already out.
    const auto first = std::find_if(hits->cbegin(), hits->cend(), [&](qint64 hit) { return now - hit < m_windowMs; });
    hits->erase(hits->cbegin(), first);
}

bool RateLimiter::admit(const QString &client)
{
    if (m_limit <= 0)
        return true;
    const qint64 now = m_clock.elapsed();
    // Forget clients that have gone quiet, so that the table does not grow with every address.
    for (auto it = m_hits.begin(); it != m_hits.end();) {
        expire(&it.value(), now);
        it = it->isEmpty() ? m_hits.erase(it) : std::next(it);
    }
    QList<qint64> &hits = m_hits[client];
    if (hits.size() >= m_limit)
        return false;
    hits.append(now);
    return true;
}

int RateLimiter::retryAfter(const QString &client) const
{
    const QList<qint64> hits = m_hits.value(client);
    if (hits.isEmpty())
        return 1;
    const qint64 waitMs = hits.first() + m_windowMs - m_clock.elapsed();
    // Rounds up: 1200 ms left gives 2199 / 1000 = 2 seconds.
    return int(std::max<qint64>(1, (waitMs + 999) / 1000));
}

} // namespace Calvix::Demo
