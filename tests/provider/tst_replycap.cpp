// The reply cap against a sender faster than the client reads: a server thread of its own writes
// an endless body as fast as loopback takes it.
#include "callfixture.h"
#include "content.h"
#include "itemjob.h"
#include "providermanager.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Calvix;
using namespace CalvixTest;

namespace
{
/// Answers every connection with head and a body that never ends, written in 256 KiB blocks.
class FloodServer
{
public:
    explicit FloodServer(QByteArray head)
        : m_head(std::move(head))
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), length);
        ::listen(m_socket, 8);
        ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~FloodServer()
    {
        m_stop = true;
        ::shutdown(m_socket, SHUT_RDWR);
        ::close(m_socket);
        m_thread.join();
    }
    quint16 port() const { return m_port; }

private:
    void serve()
    {
        QByteArray block(256 * 1024, 'x');
        if (m_head.contains("chunked")) {
            block = QByteArray::number(block.size(), 16) + "\r\n" + block + "\r\n";
        }
        while (!m_stop) {
            const int client = ::accept(m_socket, nullptr, nullptr);
            if (client < 0) {
                return;
            }
            char request[4096];
            if (::recv(client, request, sizeof request, 0) > 0
                && ::send(client, m_head.constData(), size_t(m_head.size()), MSG_NOSIGNAL) > 0) {
                while (!m_stop && ::send(client, block.constData(), size_t(block.size()), MSG_NOSIGNAL) > 0) { }
            }
            ::close(client);
        }
    }

    QByteArray m_head;
    int m_socket = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
};

qint64 peakKiB()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
} // namespace

class TestReplyCap : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void endlessFastBody_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::newRow("no length") << QByteArray(
            "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\n\r\n");
        QTest::newRow("chunked") << QByteArray(
            "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nTransfer-Encoding: chunked\r\n\r\n");
    }

    // Ends as too large, however far ahead the sender is, without taking the body into memory.
    void endlessFastBody()
    {
        QFETCH(QByteArray, head);
        FloodServer server(head);
        QtPlatformDependent platform;
        Provider provider
            = makeProvider(&platform, QUrl(QStringLiteral("http://127.0.0.1:%1/ocs/v1/").arg(server.port())));
        const qint64 before = peakKiB();
        for (int round = 0; round < 3; ++round) {
            auto *job = provider.requestContent(QStringLiteral("1"));
            Metadata outcome;
            QObject::connect(job, &BaseJob::finished, job, [&outcome, job] { outcome = job->metadata(); });
            QSignalSpy finished(job, &BaseJob::finished);
            job->start();
            QVERIFY(finished.wait(60000));
            QCOMPARE(outcome.failure(), Metadata::Failure::TooLarge);
            QCOMPARE(outcome.statusString(), QStringLiteral("reply larger than 64 MiB"));
        }
        // The cap's 64 MiB, Qt's copies of it and the reader's: far from the GiBs of an unbounded read.
        QVERIFY2(peakKiB() - before < 512 * 1024, qPrintable(QString::number(peakKiB() - before)));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestReplyCap test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_replycap.moc"
