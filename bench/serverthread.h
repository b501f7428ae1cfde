// The loopback test server in a thread of its own, so that the measured thread does client work
// only. Shared by the pipeline and cache benchmarks.
#ifndef CALVIX_BENCH_SERVERTHREAD_H
#define CALVIX_BENCH_SERVERTHREAD_H

#include "testserver.h"

#include <QObject>
#include <QPair>
#include <QThread>

#include <functional>

namespace CalvixBench
{
class ServerThread
{
public:
    /// Starts the server and lets @p setup script it, in the server's thread.
    explicit ServerThread(const std::function<void(CalvixTest::TestServer &)> &setup)
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_context,
            [this, &setup] {
                m_server = new CalvixTest::TestServer;
                setup(*m_server);
                m_port = m_server->port();
            },
            Qt::BlockingQueuedConnection);
    }
    ~ServerThread()
    {
        QThread *home = QThread::currentThread();
        QMetaObject::invokeMethod(
            &m_context,
            [this, home] {
                delete m_server;
                m_context.moveToThread(home); // only the thread an object lives in may move it
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    ServerThread(const ServerThread &) = delete;
    ServerThread &operator=(const ServerThread &) = delete;

    quint16 port() const { return m_port; }
    // The server records every request; forgetting them keeps its memory flat over the rounds.
    void forgetRequests()
    {
        onServer([](CalvixTest::TestServer &server) { server.clearRequests(); });
    }
    int connections()
    {
        int count = 0;
        onServer([&count](CalvixTest::TestServer &server) { count = server.connectionCount(); });
        return count;
    }
    int requests()
    {
        int count = 0;
        onServer([&count](CalvixTest::TestServer &server) { count = server.requestCount(); });
        return count;
    }
    /// Bytes the server has read and written over all its connections so far.
    QPair<qint64, qint64> bytes()
    {
        QPair<qint64, qint64> counts;
        onServer([&counts](CalvixTest::TestServer &server) { counts = {server.bytesReceived(), server.bytesSent()}; });
        return counts;
    }
    /// Runs @p work in the server's thread and waits for it.
    void onServer(const std::function<void(CalvixTest::TestServer &)> &work)
    {
        QMetaObject::invokeMethod(
            &m_context, [this, &work] { work(*m_server); }, Qt::BlockingQueuedConnection);
    }

private:
    QThread m_thread;
    QObject m_context;
    CalvixTest::TestServer *m_server = nullptr;
    quint16 m_port = 0;
};
} // namespace CalvixBench

#endif
