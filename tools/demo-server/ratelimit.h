// Request limits per client address over a sliding window, as public OCS stores apply them.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>

namespace Calvix::Demo
{

class RateLimiter
{
public:
    // A limit of 0 admits everything.
    explicit RateLimiter(int limit = 0, int windowSeconds = 0);

    // Counts the request and returns true, or returns false, counting nothing, when the
    // client has already made `limit` requests within the window.
    bool admit(const QString &client);
    // Whole seconds until the client's oldest counted request leaves the window; at least 1.
    int retryAfter(const QString &client) const;

private:
    void expire(QList<qint64> *hits, qint64 now) const;

    int m_limit;
    qint64 m_windowMs;
    QElapsedTimer m_clock;
    QHash<QString, QList<qint64>> m_hits; // client -> times of its counted requests, oldest first
};

} // namespace Calvix::Demo
