// Jobs over real loopback sockets: sending, redirects, authentication, outcome classification.
#include "category.h"
#include "credentialattributes_p.h"
#include "fakeplatforms.h"
#include "listjob.h"
#include "postjob.h"
#include "putjob.h"
#include "deletejob.h"
#include "qtplatformdependent_p.h"
#include "testserver.h"

#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace Calvix;
using CalvixTest::Response;
using CalvixTest::TestServer;

using Form = QMap<QString, QString>;

namespace
{

// Drives jobs against a loopback test server and checks what each one reports and how many
// requests it causes. The body from ocsReply() is queued on or returned by the server,
// requestFor() builds the request, and run() starts the job and waits until it has deleted itself,
// handing back what the finished handler saw. Tests that need to act while a job is under way skip
// run() and watch the job through a QPointer. The platform in m_platform, with its network access
// manager, is shared by the tests from initTestCase() to cleanupTestCase(); tests about special
// platforms make their own.
QByteArray ocsReply(int code, const QByteArray &status = "ok", const QByteArray &data = {})
{
    return "<?xml version=\"1.0\"?><ocs><meta><status>" + status + "</status><statuscode>" + QByteArray::number(code)
        + "</statuscode><message></message></meta><data>" + data + "</data></ocs>";
}

// The login travels as request attributes, not as a header. An Authorization header seen by the
// server was therefore added further down, which the redirect test relies on.
QNetworkRequest requestFor(const QUrl &url, bool withCredentials = false)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    if (withCredentials) {
        request.setAttribute(UserAttribute, QStringLiteral("alice"));
        request.setAttribute(PasswordAttribute, QStringLiteral("secret"));
    }
    return request;
}

// Runs a started job to its end; returns the metadata seen in the finished handler.
struct Outcome {
    // Counts emissions instead of noting a flag, so a job that finishes twice is caught as well as
    // one that never does.
    int finishedCount = 0;
    Metadata metadata;
    QList<Category> items;
};

// Waits for the job's deletion rather than for its signal, so a job that finishes but stays alive
// uses up the whole timeout. The job must be on the heap and must not be touched after this
// returns.
Outcome run(BaseJob *job, int timeoutMs = 10000)
{
    Outcome outcome;
    QPointer<BaseJob> guard(job);
    QObject::connect(job, &BaseJob::finished, job, [&outcome](BaseJob *finished) {
        ++outcome.finishedCount;
        // Copied inside the handler because the job no longer exists once the wait below is over.
        outcome.metadata = finished->metadata();
        // Only a list job of categories carries items; for post, put and delete jobs the cast
        // gives null and the list stays empty.
        if (auto *list = dynamic_cast<ListJob<Category> *>(finished)) {
            outcome.items = list->itemList();
        }
    });
    job->start();
    // A job that never finishes leaves finishedCount at 0, which every caller checks.
    (void)QTest::qWaitFor([&guard] { return guard.isNull(); }, timeoutMs);
    return outcome;
}
} // namespace

class TestJobs : public QObject
{
    Q_OBJECT

private:
    // Jobs hold this pointer while they work, so a test should let its jobs end before it returns.
    QtPlatformDependent *m_platform = nullptr;

private Q_SLOTS:
    void initTestCase() { m_platform = new QtPlatformDependent; }
    void cleanupTestCase() { delete m_platform; }

    // The first start() comes from here and the second from run(), with no event loop in between.
    // The handler answers any number of requests, so a second one would be served and show up in
    // the count instead of hanging.
    void startTwiceSendsOneRequest()
    {
        TestServer server;
        server.setHandler([](const CalvixTest::Request &) { return Response::ok(ocsReply(100)); });
        auto *job = new ListJob<Category>(m_platform, requestFor(server.url(QStringLiteral("/list"))));
        job->start();
        const Outcome outcome = run(job);
        QCOMPARE(outcome.finishedCount, 1);
        QCOMPARE(server.requestCount(), 1);
    }

    void abortBeforeTheTimerSendsNothing_data()
    {
        QTest::addColumn<bool>("started");
        QTest::newRow("not started") << false;
        QTest::newRow("started") << true;
    }
    void abortBeforeTheTimerSendsNothing()
    {
        QFETCH(bool, started);
        TestServer server;
        // The QPointer turns null when the job is deleted, which is how the test sees that an
        // aborted job cleans up after itself even if it was never started.
        QPointer<BaseJob> job = new ListJob<Category>(m_platform, requestFor(server.url()));
        QSignalSpy finished(job.data(), &BaseJob::finished);
        if (started) {
            job->start();
        }
        job->abort();
        QTRY_VERIFY(job.isNull());
        // Zero counts prove little right after the abort. The extra 50 ms give a timer that is
        // still pending the chance to fire and send its request.
        QTest::qWait(50);
        // An abort before anything was sent is silent: the job goes away without finished(). Once
        // a request is running, abort() does lead to finished(), as the next test shows.
        QCOMPARE(finished.count(), 0);
        QCOMPARE(server.requestCount(), 0);
    }

    void abortOfARunningRequestEndsWithoutError()
    {
        TestServer server;
        server.enqueue(Response::withFault(Response::Fault::NeverAnswer));
        QPointer<BaseJob> job = new ListJob<Category>(m_platform, requestFor(server.url()));
        int finishedCount = 0;
        // Starts with a value the test does not expect, so NoError at the end can only come from
        // the handler.
        Metadata::Error error = Metadata::OcsError;
        connect(job, &BaseJob::finished, this, [&](BaseJob *j) {
            ++finishedCount;
            error = j->metadata().error();
        });
        job->start();
        // Waits until the server holds the request, so that abort() hits a reply in flight and not
        // a job still waiting to send.
        QTRY_COMPARE(server.requestCount(), 1);
        job->abort();
        QTRY_VERIFY(job.isNull());
        QCOMPARE(finishedCount, 1);
        QCOMPARE(error, Metadata::NoError);
    }

    void replyCancelledByOthersIsANetworkError()
    {
        TestServer server;
        server.enqueue(Response::withFault(Response::Fault::NeverAnswer));
        auto *job = new ListJob<Category>(m_platform, requestFor(server.url()));
        connect(&server, &TestServer::requestReceived, this, [this] {
            // The manager is the parent of its replies, so they can be found and aborted without
            // the job knowing. The job then sees a cancellation it did not ask for and must report
            // it as an error, unlike one made through its own abort().
            const auto replies = m_platform->networkAccessManager()->findChildren<QNetworkReply *>();
            for (QNetworkReply *reply : replies) {
                reply->abort();
            }
        });
        const Outcome outcome = run(job);
        QCOMPARE(outcome.finishedCount, 1);
        QCOMPARE(outcome.metadata.error(), Metadata::NetworkError);
        // No HTTP response ever arrived, so there is no status code to report and it stays 0.
        QCOMPARE(outcome.metadata.statusCode(), 0);
        QVERIFY(!outcome.metadata.statusString().isEmpty());
    }

    void ocsStatusClassification_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("statusCode");
        QTest::addColumn<QString>("statusString");
        QTest::addColumn<int>("xmlErrors"); // warnings: one from the list reader, one more from inside meta
        // The rows mark the edges of success. Code 100 passes even when the status text is
        // "failed", 101 and 199 pass with "ok", 102 with "failed" does not, and 99 and 200 fail
        // although their text is "ok".
        QTest::newRow("100 ok") << ocsReply(100) << int(Metadata::NoError) << 100 << QStringLiteral("ok") << 0;
        QTest::newRow("101 ok") << ocsReply(101) << int(Metadata::NoError) << 101 << QStringLiteral("ok") << 0;
        QTest::newRow("199 ok") << ocsReply(199) << int(Metadata::NoError) << 199 << QStringLiteral("ok") << 0;
        QTest::newRow("102 failed") << ocsReply(102, "failed") << int(Metadata::OcsError) << 102 << QStringLiteral("failed") << 0;
        QTest::newRow("100 failed") << ocsReply(100, "failed") << int(Metadata::NoError) << 100 << QStringLiteral("failed") << 0;
        QTest::newRow("99") << ocsReply(99) << int(Metadata::OcsError) << 99 << QStringLiteral("ok") << 0;
        QTest::newRow("200") << ocsReply(200) << int(Metadata::OcsError) << 200 << QStringLiteral("ok") << 0;
        // Without the OCS envelope, or cut off, the reply is no answer the server gave in OCS.
        QTest::newRow("empty body") << QByteArray() << int(Metadata::NetworkError) << 200
                                    << QStringLiteral("not an OCS reply (HTTP 200, empty body)") << 0;
        // An OCS document without a status, as in write replies without "meta": the server's code 0.
        QTest::newRow("no meta") << QByteArray("<ocs><data/></ocs>") << int(Metadata::OcsError) << 0 << QString() << 0;
        QTest::newRow("meta without a code") << QByteArray("<ocs><meta><status>failed</status></meta></ocs>")
                                             << int(Metadata::OcsError) << 0 << QStringLiteral("failed") << 0;
        // The explicit length is needed because a plain literal would end at the NUL. The text in
        // front of it, up to and including the closing status tag, is 30 characters long, which is
        // the column in the expected message. The error is a network error with the HTTP code 200,
        // since no complete OCS answer was read.
        QTest::newRow("NUL truncates") << QByteArray("<ocs><meta><status>ok</status>\0<statuscode>100</statuscode></meta></ocs>", 70)
                                       << int(Metadata::NetworkError) << 200
                                       << QStringLiteral("broken OCS reply (HTTP 200): line 1, column 30: Premature end of document.") << 2;
    }
    void ocsStatusClassification()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, error);
        QFETCH(int, statusCode);
        QFETCH(QString, statusString);
        QFETCH(int, xmlErrors);
        TestServer server;
        server.enqueue(Response::ok(body));
        // ignoreMessage() also fails the test when the announced warning does not come, so these
        // lines check the warnings as well as hide them. A row with 2 expects both patterns.
        if (xmlErrors == 2) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^XML Error: ")));
        }
        if (xmlErrors > 0) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^parseList\\(\\):: XML Error: ")));
        }
        Outcome outcome = run(new ListJob<Category>(m_platform, requestFor(server.url())));
        QCOMPARE(outcome.finishedCount, 1);
        QCOMPARE(int(outcome.metadata.error()), error);
        QCOMPARE(outcome.metadata.statusCode(), statusCode);
        QCOMPARE(outcome.metadata.statusString(), statusString);
    }

    void httpErrorKeepsStatusStringAndHeaders()
    {
        TestServer server;
        server.enqueue(Response::withStatus(404, "not here").withHeader("X-Calvix-Test", "seen"));
        Outcome outcome = run(new ListJob<Category>(m_platform, requestFor(server.url(QStringLiteral("/missing")))));
        QCOMPARE(outcome.metadata.error(), Metadata::NetworkError);
        QCOMPARE(outcome.metadata.statusCode(), 404);
        QVERIFY(outcome.metadata.statusString().contains(QStringLiteral("Not Found")));
        // Headers are kept as raw name and value pairs, also when the HTTP status is an error, so
        // a caller can still read them.
        QVERIFY(outcome.metadata.headers().contains(qMakePair(QByteArray("X-Calvix-Test"), QByteArray("seen"))));
        QVERIFY(outcome.items.isEmpty());
    }

    void transportFailureLeavesAnEmptyList()
    {
        // The inner block starts a server only to learn a port and destroys it again. Nothing
        // listens there afterwards, so the connection fails before any HTTP is spoken and the
        // status code stays 0.
        quint16 closedPort;
        {
            TestServer gone;
            closedPort = gone.port();
        }
        QUrl url(QStringLiteral("http://127.0.0.1/"));
        url.setPort(closedPort);
        Outcome outcome = run(new ListJob<Category>(m_platform, requestFor(url)));
        QCOMPARE(outcome.metadata.error(), Metadata::NetworkError);
        QCOMPARE(outcome.metadata.statusCode(), 0);
        QVERIFY(outcome.items.isEmpty());
    }

    void listJobDeliversItems()
    {
        TestServer server;
        // The second category has no name on purpose of the check below: an incomplete entry still
        // becomes an item, and items keep the order of the document.
        server.enqueue(Response::ok(ocsReply(100, "ok", "<category><id>1</id><name>Themes</name></category><category><id>2</id></category>")));
        Outcome outcome = run(new ListJob<Category>(m_platform, requestFor(server.url())));
        QCOMPARE(outcome.metadata.error(), Metadata::NoError);
        QCOMPARE(outcome.items.size(), 2);
        QCOMPARE(outcome.items.at(0).name(), QStringLiteral("Themes"));
        QCOMPARE(outcome.items.at(1).id(), QStringLiteral("2"));
    }

    void getRedirectsAreFollowed_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<QByteArray>("finalPath");
        QTest::newRow("301 relative path") << 301 << QByteArray("/next") << QByteArray("/next");
        // A relative location is resolved against the requested URL: "sibling" seen from
        // /dir/start gives /dir/sibling, while "/next" replaces the whole path.
        QTest::newRow("302 relative sibling") << 302 << QByteArray("sibling") << QByteArray("/dir/sibling");
        QTest::newRow("303 absolute") << 303 << QByteArray("ABSOLUTE/other") << QByteArray("/other");
        QTest::newRow("307 absolute") << 307 << QByteArray("ABSOLUTE/seven") << QByteArray("/seven");
    }
    void getRedirectsAreFollowed()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, location);
        QFETCH(QByteArray, finalPath);
        TestServer server;
        // The server's port is known only at run time, so the rows carry a placeholder.
        // "ABSOLUTE/other" becomes the server's own address followed by /other.
        location.replace("ABSOLUTE", server.url(QString()).toString().toUtf8());
        server.enqueue(Response::redirect(status, location));
        server.enqueue(Response::ok(ocsReply(100)));
        Outcome outcome = run(new ListJob<Category>(m_platform, requestFor(server.url(QStringLiteral("/dir/start")))));
        QCOMPARE(outcome.finishedCount, 1);
        QCOMPARE(outcome.metadata.error(), Metadata::NoError);
        // One request for the redirect and one for its target.
        QCOMPARE(server.requestCount(), 2);
        QCOMPARE(server.lastRequest().path, finalPath);
    }

    void redirectKeepsCredentialsOnlyOnTheSameOrigin_data()
    {
        QTest::addColumn<bool>("crossOrigin");
        QTest::newRow("same origin keeps them") << false;
        QTest::newRow("other origin drops them") << true;
    }
    void redirectKeepsCredentialsOnlyOnTheSameOrigin()
    {
        QFETCH(bool, crossOrigin);
        TestServer first;
        TestServer second;
        // Both servers run on the loopback host and differ in their port, which is enough to make
        // them different origins.
        TestServer &target = crossOrigin ? second : first;
        first.enqueue(Response::redirect(302, target.url(QStringLiteral("/protected")).toString().toUtf8()));
        target.route("/protected", Response::ok(ocsReply(100)));
        target.requireBasicAuth("alice", "secret");
        Outcome outcome = run(new ListJob<Category>(m_platform, requestFor(first.url(QStringLiteral("/start")), true)));
        QCOMPARE(outcome.finishedCount, 1);
        if (crossOrigin) {
            QCOMPARE(outcome.metadata.error(), Metadata::NetworkError);
            // The 401 shows that the second server was really reached. Without it the loop below
            // could pass simply because there were no requests to look at.
            QCOMPARE(outcome.metadata.statusCode(), 401);
            for (const auto &request : second.requests()) {
                QVERIFY(!request.hasHeader("Authorization"));
            }
        } else {
            QCOMPARE(outcome.metadata.error(), Metadata::NoError);
            QCOMPARE(first.lastRequest().header("Authorization"), QByteArray("Basic ") + QByteArray("alice:secret").toBase64());
        }
    }

    void postRedirectIsNotFollowed()
    {
        TestServer server;
        server.enqueue(Response::redirect(302, "/elsewhere"));
        // Only the first answer is queued. A redirected POST ends the job with the redirect's own
        // status, and the count of 1 shows that the body was not sent anywhere else.
        Outcome outcome = run(new PostJob(m_platform, requestFor(server.url()), QByteArray("a=1")));
        QCOMPARE(outcome.metadata.error(), Metadata::NetworkError);
        QCOMPARE(outcome.metadata.statusCode(), 302);
        QCOMPARE(server.requestCount(), 1);
    }

    void permanentRedirect308IsReadNotFollowed()
    {
        TestServer server;
        // Unlike 301, 302, 303 and 307 in the test above, 308 is treated as a final answer. Its
        // empty body is then read as OCS, which explains the "not an OCS reply" text.
        server.enqueue(Response::redirect(308, "/elsewhere"));
        Outcome outcome = run(new ListJob<Category>(m_platform, requestFor(server.url())));
        QCOMPARE(outcome.metadata.error(), Metadata::NetworkError);
        QCOMPARE(outcome.metadata.statusCode(), 308);
        QCOMPARE(outcome.metadata.statusString(), QStringLiteral("not an OCS reply (HTTP 308, empty body)"));
        QCOMPARE(server.requestCount(), 1);
    }

    void redirectsAreBounded()
    {
        TestServer server;
        server.setHandler([](const CalvixTest::Request &) { return Response::redirect(302, "/loop"); });
        Outcome outcome = run(new ListJob<Category>(m_platform, requestFor(server.url(QStringLiteral("/loop")))));
        QCOMPARE(outcome.finishedCount, 1);
        QCOMPARE(outcome.metadata.error(), Metadata::NetworkError);
        QCOMPARE(outcome.metadata.statusCode(), 302);
        QCOMPARE(outcome.metadata.statusString(), QStringLiteral("Too many redirects"));
        // The first request plus 20 followed redirects make 21. The answer to the last of them is
        // one more redirect, which is reported with its status 302 instead of being followed.
        QCOMPARE(server.requestCount(), 21);
    }

    void formBodies_data()
    {
        QTest::addColumn<bool>("put");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<Form>("form");
        Form twoKeys;
        twoKeys.insert(QStringLiteral("b"), QStringLiteral("2"));
        // Inserted after "b" but expected first in the body: QMap iterates in key order, so the
        // order of insertion does not matter.
        twoKeys.insert(QStringLiteral("a"), QStringLiteral("x y"));
        Form escaped;
        escaped.insert(QStringLiteral("k&=~"), QStringLiteral("ä/+-._"));
        QTest::newRow("post, key order") << false << QByteArray("a=x%20y&b=2") << twoKeys;
        QTest::newRow("put, key order") << true << QByteArray("a=x%20y&b=2") << twoKeys;
        QTest::newRow("post, empty") << false << QByteArray() << Form();
        // Reserved characters are percent-encoded in keys and values alike, and "ä" becomes its
        // two UTF-8 bytes, %C3%A4. The characters ~ - . _ stay as they are, and a space is written
        // %20, not "+".
        QTest::newRow("post, escaping") << false << QByteArray("k%26%3D~=%C3%A4%2F%2B-._") << escaped;
    }
    void formBodies()
    {
        QFETCH(bool, put);
        QFETCH(QByteArray, expected);
        QFETCH(Form, form);
        TestServer server;
        server.enqueue(Response::ok(ocsReply(100)));
        // The two branches have different pointer types. Casting one to BaseJob lets the other
        // convert to it; without the cast the expression does not compile.
        BaseJob *job = put ? static_cast<BaseJob *>(new PutJob(m_platform, requestFor(server.url()), form))
                           : new PostJob(m_platform, requestFor(server.url()), form);
        run(job);
        QCOMPARE(server.lastRequest().method, put ? QByteArray("PUT") : QByteArray("POST"));
        QCOMPARE(server.lastRequest().body, expected);
    }

    void resultingIds_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("id");
        QTest::newRow("projectid") << QByteArray("<projectid>42</projectid>") << QStringLiteral("42");
        QTest::newRow("buildjobid") << QByteArray("<buildjobid>7</buildjobid>") << QStringLiteral("7");
        // Both tags feed the same field, so the later one overwrites the earlier: 1 is read first
        // and then replaced by 2.
        QTest::newRow("last wins") << QByteArray("<projectid>1</projectid><buildjobid>2</buildjobid>") << QStringLiteral("2");
        QTest::newRow("outside data ignored") << QByteArray() << QString();
    }
    void resultingIds()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, id);
        TestServer server;
        // Puts a projectid of 99 directly under the root in every row. It must never be taken as
        // the result, and in the row with empty data the id has to stay empty.
        server.enqueue(Response::ok(ocsReply(100, "ok", data).replace("<ocs>", "<ocs><projectid>99</projectid>")));
        Outcome outcome = run(new PostJob(m_platform, requestFor(server.url()), QByteArray()));
        QCOMPARE(outcome.metadata.error(), Metadata::NoError);
        QCOMPARE(outcome.metadata.resultingId(), id);
    }

    void notReadyPlatformDefersTheRequest()
    {
        TestServer server;
        server.setHandler([](const CalvixTest::Request &) { return Response::ok(ocsReply(100)); });
        CalvixTest::SwitchablePlatform platform;
        // The platform is not ready yet, so start() must neither send nor give up: the job has to
        // wait and go on when readiness is signalled.
        QPointer<BaseJob> job = new ListJob<Category>(&platform, requestFor(server.url()));
        QSignalSpy finished(job.data(), &BaseJob::finished);
        job->start();
        QTest::qWait(100);
        QCOMPARE(server.requestCount(), 0);
        platform.setReady(true);
        // The request goes out without another start(), prompted by the platform alone.
        QTRY_COMPARE(server.requestCount(), 1);
        platform.setReady(true); // a second readiness signal must not send again
        QTRY_VERIFY(job.isNull());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(server.requestCount(), 1);
    }

    void unsupportedVerbsEndWithANetworkError_data()
    {
        QTest::addColumn<bool>("put");
        QTest::newRow("put") << true;
        QTest::newRow("delete") << false;
    }
    void unsupportedVerbsEndWithANetworkError()
    {
        QFETCH(bool, put);
        TestServer server;
        // This platform offers no PUT or DELETE. The job must still finish once, with a message,
        // since a caller waiting for finished() would otherwise hang; nothing reaches the server.
        CalvixTest::BaseOnlyPlatform platform;
        BaseJob *job = put ? static_cast<BaseJob *>(new PutJob(&platform, requestFor(server.url()), QByteArray()))
                           : new ItemDeleteJobProbe(&platform, requestFor(server.url()));
        Outcome outcome = run(job);
        QCOMPARE(outcome.finishedCount, 1);
        QCOMPARE(outcome.metadata.error(), Metadata::NetworkError);
        QVERIFY(!outcome.metadata.statusString().isEmpty());
        QCOMPARE(server.requestCount(), 0);
    }

    void basePlatformRunsGetAndPost()
    {
        TestServer server;
        server.setHandler([](const CalvixTest::Request &) { return Response::ok(ocsReply(100)); });
        CalvixTest::BaseOnlyPlatform platform;
        QCOMPARE(run(new ListJob<Category>(&platform, requestFor(server.url()))).metadata.error(), Metadata::NoError);
        QCOMPARE(run(new PostJob(&platform, requestFor(server.url()), QByteArray())).metadata.error(), Metadata::NoError);
    }

    void noJobOrReplyOutlivesItsWork()
    {
        TestServer server;
        int served = 0;
        server.setHandler([&served](const CalvixTest::Request &) {
            // Mix successes, HTTP errors and redirects.
            switch (served++ % 3) {
            case 0: return Response::ok(ocsReply(100));
            case 1: return Response::withStatus(500, "<html>oops</html>");
            default: return Response::ok(ocsReply(200));
            }
        });
        QList<QPointer<BaseJob>> jobs;
        int finished = 0;
        // All jobs are started before the event loop runs again, so they compete for the manager's
        // connections instead of running one by one.
        for (int i = 0; i < 300; ++i) {
            auto *job = new ListJob<Category>(m_platform, requestFor(server.url()));
            connect(job, &BaseJob::finished, this, [&finished] { ++finished; });
            jobs.append(job);
            job->start();
        }
        QTRY_COMPARE_WITH_TIMEOUT(finished, 300, 30000);
        // Deletions requested with deleteLater() are only queued. This carries out the pending
        // ones before the job pointers are checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(std::all_of(jobs.cbegin(), jobs.cend(), [](const QPointer<BaseJob> &job) { return job.isNull(); }));
        // Replies are children of the shared manager, so one left behind by an earlier test on the
        // same platform would be counted here too.
        QTRY_COMPARE(m_platform->networkAccessManager()->findChildren<QNetworkReply *>().size(), 0);
    }

private:
    // Gives DeleteJob a parse() that ignores the reply, as its one user looks only at how the job
    // ends. Member function bodies see the complete class, so it can be used above its definition.
    class ItemDeleteJobProbe : public DeleteJob
    {
    public:
        using DeleteJob::DeleteJob;

    protected:
        void parse(const QString &) override { }
    };
};

QTEST_GUILESS_MAIN(TestJobs)
#include "tst_jobs.moc"
