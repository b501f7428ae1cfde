// Jobs against a misbehaving network: every fault ends in one finished(), the right outcome and
// no job or reply left behind.
#include "category.h"
#include "credentialattributes_p.h"
#include "listjob.h"
#include "provider.h"
#include "providermanager.h"
#include "qtplatformdependent_p.h"
#include "testserver.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QTimer>

#if defined(__SANITIZE_ADDRESS__)
#define FAULTS_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test is nested rather than joined with the one above, because a compiler without
// __has_feature could not parse the call even in a branch that doesn't apply.
#define FAULTS_UNDER_ASAN 1
#endif
#endif

using namespace Calvix;
using CalvixTest::Request;
using CalvixTest::Response;
using CalvixTest::TestServer;

namespace
{

enum class Credentials {
    None,
    OnRequest, ///< the request's own credential attributes
    StoredInManager, ///< saved through a provider of the manager, which answers challenges first
};

enum class Trigger {
    None,
    AbortOnRequest, ///< abort() once the server has the request
    AbortInBody, ///< abort() once part of the body has arrived
};

// Every reply that gets an event in this thread, so that leftovers of any manager show up.
class ReplyWatch : public QObject
{
public:
    // Works as a filter on the application object and so sees the events of objects in the main
    // thread. It only takes notes: returning false lets each event go on to its receiver.
    bool eventFilter(QObject *watched, QEvent *) override
    {
        if (auto *reply = qobject_cast<QNetworkReply *>(watched)) {
            if (!m_seen.contains(reply)) {
                // These pointers serve only to recognise a reply met before and are never
                // followed, as the reply may be gone by then. Access goes through the QPointers in
                // m_replies.
                m_seen.insert(reply);
                m_replies.append(reply);
                if (reply->manager()) {
                    m_managers.insert(reply->manager());
                }
            }
        }
        return false;
    }
    // Forgets the replies of the previous row but keeps the managers, so liveReplies() still finds
    // leftovers under managers met earlier.
    void clear()
    {
        m_seen.clear();
        m_replies.clear();
    }
    // Deleted replies have become null in their QPointer and are skipped.
    bool someReplyHasBody() const
    {
        return std::any_of(m_replies.cbegin(), m_replies.cend(),
            [](const QPointer<QNetworkReply> &reply) { return reply && reply->bytesAvailable() > 0; });
    }
    /// Replies still alive under the managers that served them.
    int liveReplies() const
    {
        // Counts by parentage: a manager is the parent of its replies, so one that was never
        // deleted is still found among its children. The managers are held as plain pointers and
        // have to be alive when this is called.
        int live = 0;
        for (QNetworkAccessManager *manager : m_managers) {
            live += int(manager->findChildren<QNetworkReply *>().size());
        }
        return live;
    }
    // Counts the replies met since clear(), including those deleted meanwhile.
    int seenReplies() const { return int(m_replies.size()); }

private:
    QSet<QObject *> m_seen;
    QList<QPointer<QNetworkReply>> m_replies;
    QSet<QNetworkAccessManager *> m_managers;
};

// Wraps data in a minimal OCS envelope. Code 100 means success in OCS version 1, which the tests
// here rely on.
QByteArray ocsReply(int code, const QByteArray &data = {})
{
    return "<?xml version=\"1.0\"?><ocs><meta><status>ok</status><statuscode>" + QByteArray::number(code)
        + "</statuscode></meta><data>" + data + "</data></ocs>";
}

QString providerXml(const QUrl &base)
{
    return QStringLiteral("<providers><provider><location>%1</location><name>Faulty</name></provider></providers>")
        .arg(base.toString());
}

/// The peak resident set of this process in KiB, where the system tells it.
qint64 peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            // Turns a line such as "VmHWM:   51200 kB" into 51200: it cuts the six characters of
            // the label, trims the padding and takes the first word.
            return line.mid(6).trimmed().split(' ').first().toLongLong();
        }
    }
    return -1;
}

/// Resets the peak so that the next reading covers only what follows; false where unsupported.
bool resetPeakResident()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

/// What the jobs of one thread came to.
struct ThreadOutcome
{
    int finished = 0; ///< jobs that emitted finished()
    int ok = 0; ///< of those, the ones that read their item
    int left = 0; ///< jobs and replies still alive at the end
    // Handed back so that the test can compare the managers of all threads and delete them after
    // the threads have ended.
    QNetworkAccessManager *manager = nullptr;
    bool managerInThisThread = false;
};

// Runs jobs in the thread it lives in, on the manager the platform gives that thread, until
// every job and reply is gone.
class Worker : public QObject
{
public:
    // Keeps a reference to the outcome, so the caller's object has to outlive the worker.
    Worker(PlatformDependent *platform, ThreadOutcome &outcome)
        : m_platform(platform)
        , m_outcome(outcome)
    { }

    // Starts all jobs at once and then blocks in an event loop of its own, which the replies need
    // in order to arrive. check() ends that loop.
    void run(const QUrl &url, int count)
    {
        // Has to be called here, in the worker's thread, since the platform picks the manager by
        // the calling thread.
        m_outcome.manager = m_platform->networkAccessManager();
        m_outcome.managerInThisThread = m_outcome.manager->thread() == QThread::currentThread();
        for (int i = 0; i < count; ++i) {
            auto *job = new ListJob<Category>(m_platform, QNetworkRequest(url));
            connect(job, &BaseJob::finished, this, [this](BaseJob *finished) {
                ++m_outcome.finished;
                // Adds 1 only if the job succeeded and read exactly one category, so a reply
                // parsed as an empty list doesn't count.
                m_outcome.ok += finished->metadata().error() == Metadata::NoError
                    && static_cast<ListJob<Category> *>(finished)->itemList().size() == 1;
            });
            m_jobs.append(job);
            job->start();
        }
        m_expected = count;
        QEventLoop loop;
        m_loop = &loop;
        // The first check is queued rather than called directly: a quit() before exec() would have
        // no effect, and the loop would then run on.
        QTimer::singleShot(0, this, &Worker::check);
        loop.exec();
    }

private:
    // Polls every 10 ms instead of counting finished() signals alone, because the jobs and replies
    // also have to be destroyed before the thread may end.
    void check()
    {
        // Carries out pending deleteLater() calls first, so that the count below covers only
        // objects nobody has marked for deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const int jobs = int(
            std::count_if(m_jobs.cbegin(), m_jobs.cend(), [](const QPointer<BaseJob> &job) { return !job.isNull(); }));
        m_outcome.left = jobs + int(m_outcome.manager->findChildren<QNetworkReply *>().size());
        // Give up after about 20 s so that the test reports what is left instead of hanging.
        if ((m_outcome.finished == m_expected && m_outcome.left == 0) || ++m_checks > 2000) {
            m_loop->quit();
            return;
        }
        QTimer::singleShot(10, this, &Worker::check);
    }

    PlatformDependent *m_platform;
    ThreadOutcome &m_outcome;
    QList<QPointer<BaseJob>> m_jobs;
    QEventLoop *m_loop = nullptr;
    int m_expected = 0;
    int m_checks = 0;
};

} // namespace

Q_DECLARE_METATYPE(Credentials)
Q_DECLARE_METATYPE(Trigger)

class TestFaults : public QObject
{
    Q_OBJECT

private:
    QtPlatformDependent *m_platform = nullptr;
    ProviderManager *m_manager = nullptr;
    ReplyWatch m_watch;

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = new QtPlatformDependent;
        m_manager = new ProviderManager(ProviderManager::DisablePlugins);
        // A filter on the application sees the events of all objects in the main thread, which
        // spares the test from having to know the managers.
        QCoreApplication::instance()->installEventFilter(&m_watch);
    }
    void cleanupTestCase()
    {
        QCoreApplication::instance()->removeEventFilter(&m_watch);
        delete m_manager;
        delete m_platform;
    }

    // Each row pairs one fault with what the metadata must say. The status code shows how far the
    // exchange got: 0 if no headers were read, 200 if the headers came and the body then failed,
    // even though the failure is Transport in both cases. Aborted jobs report NoError and 0.
    void faultsEndOnceAndLeaveNothingBehind_data()
    {
        QTest::addColumn<Response>("response"); // the answer to every request
        QTest::addColumn<bool>("refused"); // send to a port nobody listens on
        QTest::addColumn<bool>("challenge"); // 401 for every request, whatever it carries
        QTest::addColumn<Credentials>("credentials");
        QTest::addColumn<Trigger>("trigger");
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("statusCode");
        QTest::addColumn<QString>("warning"); // expected warning, a regular expression; empty for none
        QTest::addColumn<Metadata::Failure>("failure");

        using Fault = Response::Fault;
        using F = Metadata::Failure;
        const Response ok = Response::ok(ocsReply(100, "<category><id>1</id></category>"));
        const auto net = int(Metadata::NetworkError);
        const auto none = int(Metadata::NoError);
        // The 4096 spaces are harmless padding inside the data element that makes the body long
        // enough to be cut in the middle.
        Response cutChunked = Response::withFault(Fault::CloseMidBody, ocsReply(100, QByteArray(4096, ' ')));
        cutChunked.chunked = true;

        QTest::newRow("connection refused")
            << ok << true << false << Credentials::None << Trigger::None << net << 0 << QString() << F::Transport;
        QTest::newRow("reset before the headers") << Response::withFault(Fault::ResetBeforeHeaders) << false << false
                                                  << Credentials::None << Trigger::None << net << 0 << QString() << F::Transport;
        QTest::newRow("reset during the headers") << Response::withFault(Fault::ResetDuringHeaders) << false << false
                                                  << Credentials::None << Trigger::None << net << 0 << QString() << F::Transport;
        QTest::newRow("reset during the body")
            << Response::withFault(Fault::ResetMidBody, ocsReply(100)) << false << false << Credentials::None
            << Trigger::None << net << 200 << QString() << F::Transport;
        QTest::newRow("body shorter than its Content-Length")
            << Response::withFault(Fault::CloseMidBody, ocsReply(100)) << false << false << Credentials::None
            << Trigger::None << net << 200 << QString() << F::Transport;
        QTest::newRow("chunked body cut off")
            << cutChunked << false << false << Credentials::None << Trigger::None << net << 200 << QString() << F::Transport;
        QTest::newRow("never answers, then abort()")
            << Response::withFault(Fault::NeverAnswer) << false << false << Credentials::None << Trigger::AbortOnRequest
            << none << 0 << QString() << F::Aborted;
        QTest::newRow("abort() while the body arrives")
            << Response::withFault(Fault::ShortBody, ocsReply(100)) << false << false << Credentials::None
            << Trigger::AbortInBody << none << 0 << QString() << F::Aborted;
        // The answer redirects to /loop, the very path that the job asks for, so each hop leads
        // back to the start until the limit on redirects ends it.
        QTest::newRow("redirect loop") << Response::redirect(302, "/loop") << false << false << Credentials::None
                                       << Trigger::None << net << 302 << QString() << F::Transport;
        QTest::newRow("wrong password on the request")
            << ok << false << true << Credentials::OnRequest << Trigger::None << net << 401 << QString() << F::LoginRefused;
        QTest::newRow("wrong password stored in the manager")
            << ok << false << true << Credentials::StoredInManager << Trigger::None << net << 401 << QString() << F::LoginRefused;
        QTest::newRow("HTTP 500 with an HTML body")
            << Response::withStatus(500, "<html><body><h1>Oops</h1><p>unclosed</body>")
                   .withHeader("Content-Type", "text/html")
            << false << false << Credentials::None << Trigger::None << net << 500 << QString() << F::Http;
    }
    void faultsEndOnceAndLeaveNothingBehind()
    {
        QFETCH(Response, response);
        QFETCH(bool, refused);
        QFETCH(bool, challenge);
        QFETCH(Credentials, credentials);
        QFETCH(Trigger, trigger);
        QFETCH(int, error);
        QFETCH(int, statusCode);
        QFETCH(QString, warning);
        QFETCH(Metadata::Failure, failure);

        TestServer server;
        // Captures a copy, so the handler doesn't depend on the local variable of this function.
        server.setHandler([response](const Request &) { return response; });
        if (challenge) {
            server.challengeAlways();
        }
        if (!warning.isEmpty()) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        }
        QUrl url = server.url(QStringLiteral("/loop"));
        // A second server obtains a free port and closes it at the end of this block, which leaves
        // a port number where nobody listens.
        if (refused) {
            TestServer gone;
            url.setPort(gone.port());
        }
        m_watch.clear();

        BaseJob *job = nullptr;
        if (credentials == Credentials::StoredInManager) {
            // Removes the provider of an earlier row, since value(0) below has to be the one added
            // now.
            m_manager->clear();
            m_manager->addProviderFromXml(providerXml(server.url(QStringLiteral("/ocs/v1/"))));
            Provider provider = m_manager->providers().value(0);
            QVERIFY(provider.isValid());
            QVERIFY(provider.saveCredentials(QStringLiteral("alice"), QStringLiteral("wrong")));
            job = provider.requestCategories();
        } else {
            QNetworkRequest request(url);
            if (credentials == Credentials::OnRequest) {
                request.setAttribute(UserAttribute, QStringLiteral("alice"));
                request.setAttribute(PasswordAttribute, QStringLiteral("wrong"));
            }
            job = new ListJob<Category>(m_platform, request);
        }

        // The job deletes itself, so from here on it is reached through the guard, which turns
        // null at that moment.
        QPointer<BaseJob> guard(job);
        int finishedCount = 0;
        Metadata metadata;
        connect(job, &BaseJob::finished, this, [&](BaseJob *finished) {
            ++finishedCount;
            metadata = finished->metadata();
        });
        job->start();
        // Both triggers wait for a definite state instead of a fixed time. The first needs the
        // request at the server, the second needs body bytes at the client; the rows that use them
        // never complete by themselves.
        if (trigger == Trigger::AbortOnRequest) {
            QTRY_VERIFY(server.requestCount() > 0);
            guard->abort();
        } else if (trigger == Trigger::AbortInBody) {
            QTRY_VERIFY(m_watch.someReplyHasBody());
            guard->abort();
        }
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 20000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Catches both a job that vanishes silently and one that reports twice, for example for
        // the abort and again for the reply that ends because of it.
        QCOMPARE(finishedCount, 1);
        QCOMPARE(int(metadata.error()), error);
        QCOMPARE(metadata.statusCode(), statusCode);
        QCOMPARE(metadata.failure(), failure);
        // A job made by the stored provider goes to an address under /ocs/v1/ and not to url, so
        // there is nothing to compare for it.
        if (!refused && trigger != Trigger::AbortOnRequest && credentials != Credentials::StoredInManager) {
            QCOMPARE(metadata.url().path(), url.path());
        }
        if (error == int(Metadata::NetworkError)) {
            QVERIFY(!metadata.statusString().isEmpty());
        }
        if (challenge) {
            // The server rejects any login, so retrying with the same wrong password would never
            // end. The bound allows a few challenge rounds and no more.
            QVERIFY2(server.requestCount() <= 5, qPrintable(QString::number(server.requestCount())));
        }
        // Guards the check that follows: if the watch had noticed no reply at all, finding none
        // alive would prove nothing.
        QVERIFY(m_watch.seenReplies() > 0 || refused);
        QTRY_COMPARE(m_watch.liveReplies(), 0);
    }

    void hugeBodyIsReadWithBoundedMemory()
    {
        constexpr qsizetype NameSize = 50 * 1024 * 1024;
        // The peak is reset before it is read, so the later difference covers only this test and
        // not the ones that ran earlier.
        const bool measured = resetPeakResident();
        const qint64 before = peakResidentKiB();
        qint64 bodySize = 0;
        {
            TestServer server;
            QByteArray body
                = ocsReply(100, "<category><id>big</id><name>" + QByteArray(NameSize, 'x') + "</name></category>");
            bodySize = body.size();
            server.route("/big", Response::ok(body));
            // Gives up this function's hold on the 50 MiB, so the measurement isn't raised by a
            // copy that only the test keeps.
            body.clear();
            QPointer<BaseJob> job
                = new ListJob<Category>(m_platform, QNetworkRequest(server.url(QStringLiteral("/big"))));
            int finishedCount = 0;
            Metadata metadata;
            qsizetype nameSize = 0;
            connect(job, &BaseJob::finished, this, [&](BaseJob *finished) {
                ++finishedCount;
                metadata = finished->metadata();
                const QList<Category> items = static_cast<ListJob<Category> *>(finished)->itemList();
                // An empty list is recorded as -1, which differs from an item whose name was read
                // as empty.
                nameSize = items.isEmpty() ? -1 : items.first().name().size();
            });
            job->start();
            QTRY_VERIFY_WITH_TIMEOUT(job.isNull(), 60000);
            QCOMPARE(finishedCount, 1);
            QCOMPARE(metadata.error(), Metadata::NoError);
            QCOMPARE(nameSize, NameSize);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_COMPARE(m_platform->networkAccessManager()->findChildren<QNetworkReply *>().size(), 0);
        if (!measured || before < 0) {
            // Skips only now, after the checks on the result, so the huge body is still read and
            // verified where memory can't be measured.
            QSKIP("the peak resident set cannot be measured here");
        }
#ifdef FAULTS_UNDER_ASAN
        QSKIP("the sanitizer keeps freed memory in quarantine: the peak says nothing about the library");
#endif
        // Server and client together hold a handful of copies (bytes, then UTF-16 text); a reader
        // that copied the body per chunk or per token would go far beyond this.
        const qint64 growthKiB = peakResidentKiB() - before;
        qInfo("peak grew by %lld MiB for a %lld MiB body", growthKiB / 1024, bodySize / (1024 * 1024));
        // Both sides are in KiB: 16 times a body of about 50 MiB allows growth of about 800 MiB. A
        // UTF-16 copy of the name alone takes about 100 MiB, so a few copies fit.
        QVERIFY2(
            growthKiB < 16 * bodySize / 1024, qPrintable(QString::number(growthKiB / 1024) + QStringLiteral(" MiB")));
    }

    void jobsRunInThreadsOfTheirOwn_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<bool>("together"); // all at once, or each after the one before is gone
        QTest::newRow("two at once") << 2 << true;
        // A thread may be created where an ended one was and must not inherit its manager.
        QTest::newRow("one after another") << 4 << false;
    }
    void jobsRunInThreadsOfTheirOwn()
    {
        QFETCH(int, threads);
        QFETCH(bool, together);
        constexpr int JobsPerThread = 25;
        TestServer server;
        server.setHandler(
            [](const Request &) { return Response::ok(ocsReply(100, "<category><id>1</id></category>")); });
        const QUrl url = server.url(QStringLiteral("/list"));

        // Created at full size and never resized, because the threads write through pointers to
        // its elements.
        QList<ThreadOutcome> outcomes(threads);
        QList<QThread *> running;
        for (int i = 0; i < threads; ++i) {
            ThreadOutcome *outcome = &outcomes[i];
            // The worker is constructed inside the new thread and therefore lives there, and so do
            // the jobs it creates. Its run() returns only when they are gone or it has given up.
            running.append(
                QThread::create([this, outcome, url] { Worker(m_platform, *outcome).run(url, JobsPerThread); }));
            running.last()->start();
            // The server answers from this thread's event loop, so wait for the threads here.
            if (!together || i == threads - 1) {
                for (QThread *thread : std::as_const(running)) {
                    // Spins this thread's event loop while waiting. A plain QThread::wait() would
                    // block the server that the jobs are waiting for, and neither side would move
                    // on.
                    QTRY_VERIFY_WITH_TIMEOUT(thread->isFinished(), 30000);
                    delete thread;
                }
                running.clear();
            }
        }

        // Starts with the main thread's manager, so a thread that used that one would make the set
        // too small: 2 threads have to give 3 managers, and 4 have to give 5. The managers still
        // exist here, so equal addresses mean a shared manager.
        QSet<QNetworkAccessManager *> managers {m_platform->networkAccessManager()};
        for (const ThreadOutcome &outcome : std::as_const(outcomes)) {
            QVERIFY(outcome.managerInThisThread);
            QCOMPARE(outcome.finished, JobsPerThread);
            QCOMPARE(outcome.ok, JobsPerThread);
            QCOMPARE(outcome.left, 0);
            managers.insert(outcome.manager);
        }
        QCOMPARE(managers.size(), threads + 1); // one of its own per thread
        // One request per job, 50 or 100 in all, shows that none was lost or sent twice.
        QCOMPARE(server.requestCount(), threads * JobsPerThread);
        for (const ThreadOutcome &outcome : std::as_const(outcomes)) {
            delete outcome.manager; // the platform leaves the managers of ended threads alone
        }
    }
};

QTEST_GUILESS_MAIN(TestFaults)
#include "tst_faults.moc"
