// Rate-limited replies and transfer timeouts, over loopback.
#include "content.h"
#include "itemjob.h"
#include "policyfixture.h"
#include "providermanager.h"

#include <QDateTime>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

using namespace Calvix;
using namespace CalvixTest;
using namespace std::chrono_literals;

// Drives the job API against a loopback server that answers busy, late or not at all, and checks
// how the outcome is classified. Data-driven tests pair a canned Response with the expected
// result, and their fixtures supply server and provider. The job is gone after its run, so a slot
// on finished copies the metadata out first. The transfer limit is set through the fixture's
// policy in some tests and through ProviderManager in the last one.
class TestLimits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rateLimits_data()
    {
        QTest::addColumn<Response>("response");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("limited");
        QTest::addColumn<int>("retryAfter");

        // An HTTP date needs English day and month names, so the C locale formats it whatever the
        // system locale is.
        const QByteArray inAMinute = QLocale::c()
                                         .toString(QDateTime::currentDateTimeUtc().addSecs(60),
                                             QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"))
                                         .toLatin1();
        const auto withStatus = [](int status) { return Response::withStatus(status, "busy"); };
        // Code 200 means a limit only together with the status "failed". The next two rows change
        // one half each, the status and then the code, and neither counts as limited.
        QTest::newRow("ocs 200 failed") << Response::ocs(200, "failed", {},
            "too many API requests in the last 15 minutes from your IP address. "
            "please try again later.") << int(Metadata::OcsError)
                                        << true << 0;
        QTest::newRow("ocs 200 ok is no limit") << Response::ocs(200, "ok") << int(Metadata::OcsError) << false << 0;
        QTest::newRow("ocs 101 failed") << Response::ocs(101, "failed") << int(Metadata::OcsError) << false << 0;
        QTest::newRow("429 seconds") << withStatus(429).withHeader("Retry-After", "120") << int(Metadata::NetworkError)
                                     << true << 120;
        QTest::newRow("429 bare") << withStatus(429) << int(Metadata::NetworkError) << true << 0;
        // A 503 counts as a limit when it carries Retry-After, and as a plain outage without it.
        QTest::newRow("503 date") << withStatus(503).withHeader("Retry-After", inAMinute) << int(Metadata::NetworkError)
                                  << true << 60;
        QTest::newRow("503 bare is an outage") << withStatus(503) << int(Metadata::NetworkError) << false << 0;
        // The delay is still reported as 5 here, though a 500 is not treated as a rate limit.
        QTest::newRow("500 with Retry-After")
            << withStatus(500).withHeader("Retry-After", "5") << int(Metadata::NetworkError) << false << 5;
        QTest::newRow("success") << Response::ocs(100, "ok") << int(Metadata::NoError) << false << 0;
    }

    void rateLimits()
    {
        QFETCH(Response, response);
        QFETCH(int, error);
        QFETCH(bool, limited);
        QFETCH(int, retryAfter);
        CallFixture f;
        f.server.enqueue(response);
        Metadata metadata;
        auto *job = f.provider.requestContent(QStringLiteral("1"));
        connect(job, &BaseJob::finished, this, [&metadata](BaseJob *done) { metadata = done->metadata(); });
        QVERIFY(f.run(job));
        QCOMPARE(int(metadata.error()), error);
        QCOMPARE(metadata.isRateLimited(), limited);
        // The limit takes precedence over the error: the 429 rows carry NetworkError yet expect
        // RateLimited, while the 500 row, also NetworkError, expects Http.
        const Metadata::Failure failure = limited ? Metadata::Failure::RateLimited
            : error == int(Metadata::OcsError)    ? Metadata::Failure::Ocs
            : error == int(Metadata::NetworkError) ? Metadata::Failure::Http
                                                   : Metadata::Failure::None;
        QCOMPARE(metadata.failure(), failure);
        // A date counts from now: allow for the second that may pass on the way.
        QVERIFY2(metadata.retryAfter() <= retryAfter && metadata.retryAfter() >= retryAfter - 2,
            qPrintable(QString::number(metadata.retryAfter())));
        QCOMPARE(f.server.requestCount(), 1); // never retried by the library
    }

    void timeouts_data()
    {
        QTest::addColumn<Response>("response");
        QTest::addColumn<bool>("timesOut");

        QTest::newRow("never answers") << Response::withFault(Response::Fault::NeverAnswer) << true;
        QTest::newRow("headers, then a stall") << Response::withFault(Response::Fault::ShortBody) << true;
        // With 150 ms between pieces this row passes as long as the limit in timeouts() stays
        // above 150. The whole body takes longer than 300 ms, so a limit on total time would fail
        // it.
        Response drip = Response::ocs(100, "ok", "<content><id>1</id></content>");
        drip.bodyChunkDelayMs = 150; // four pieces: longer than the limit in all, never idle that long
        QTest::newRow("slow drip under the idle limit") << drip << false;
    }

    void timeouts()
    {
        QFETCH(Response, response);
        QFETCH(bool, timesOut);
        PolicyFixture f;
        // The value appears again in the expected status text below, so change both together.
        f.policy->transferTimeoutMs = 300;
        f.server.enqueue(response);
        auto *job = f.provider.requestContent(QStringLiteral("1"));
        QSignalSpy finished(job, &BaseJob::finished);
        Metadata metadata;
        connect(job, &BaseJob::finished, this, [&metadata](BaseJob *done) { metadata = done->metadata(); });
        QVERIFY(f.run(job));
        // Ending a stalled transfer must not produce a second finished for the same job.
        QCOMPARE(finished.count(), 1);
        if (timesOut) {
            QCOMPARE(metadata.error(), Metadata::NetworkError);
            QVERIFY2(metadata.statusString().contains(u"timed out after 300 ms"), qPrintable(metadata.statusString()));
            QCOMPARE(metadata.failure(), Metadata::Failure::Timeout);
        } else {
            QCOMPARE(metadata.error(), Metadata::NoError);
        }
        // Replies may be deleted a little after the job ends, so the count is polled until it
        // drops to zero.
        QTRY_COMPARE(f.liveReplies(), 0);
    }

    // Without a limit a silent server keeps the job waiting, as before.
    void noLimitByDefault()
    {
        PolicyFixture f;
        f.server.enqueue(Response::withFault(Response::Fault::NeverAnswer));
        auto *job = f.provider.requestContent(QStringLiteral("1"));
        QSignalSpy finished(job, &BaseJob::finished);
        job->start();
        // wait() returns false when the signal does not come in time. 600 ms is twice the limit
        // that ends the silent server's job in timeouts().
        QVERIFY(!finished.wait(600));
        // The server will never answer, so the job has to be aborted for its reply to be released.
        job->abort();
        QTRY_COMPARE(f.liveReplies(), 0);
    }

    // An abort by the application is not reported as a timeout, even with a limit set.
    void abortIsNoTimeout()
    {
        PolicyFixture f;
        // Long enough that the limit should not expire before the abort below.
        f.policy->transferTimeoutMs = 5000;
        f.server.enqueue(Response::withFault(Response::Fault::NeverAnswer));
        auto *job = f.provider.requestContent(QStringLiteral("1"));
        Metadata metadata;
        connect(job, &BaseJob::finished, this, [&metadata](BaseJob *done) { metadata = done->metadata(); });
        QPointer<BaseJob> guard(job);
        job->start();
        // Waits until the request has reached the server, so that the abort hits a transfer in
        // progress and not one that has yet to be sent.
        QTRY_COMPARE(f.server.requestCount(), 1);
        QVERIFY(guard);
        job->abort();
        QTRY_VERIFY(guard.isNull());
        // A finished that carried NetworkError, the error a timeout gives, would fail here.
        QCOMPARE(metadata.error(), Metadata::NoError);
    }

    // The manager's setting reaches its providers' requests and its own provider-file downloads.
    void managerTimeout()
    {
        TestServer server;
        server.enqueue(Response::withFault(Response::Fault::NeverAnswer));
        ProviderManager manager(ProviderManager::DisablePlugins);
        // Zero means no limit, and it is the default.
        QCOMPARE(manager.transferTimeout(), 0ms);
        // Has to come before addProviderFile(), which starts the download that the limit must end.
        manager.setTransferTimeout(300ms);
        QCOMPARE(manager.transferTimeout(), 300ms);
        QSignalSpy failed(&manager, &ProviderManager::failedToLoad);
        manager.addProviderFile(server.url(QStringLiteral("/providers.xml")));
        // The server stays silent, so the limit is what makes this signal arrive.
        QVERIFY(failed.wait(5000));
        QCOMPARE(failed.count(), 1);

        manager.addProviderFromXml(QStringLiteral("<providers><provider><location>%1</location></provider></providers>")
                                       .arg(server.url(QStringLiteral("/ocs/v1/")).toString()));
        Provider provider = manager.providers().value(0);
        // createRequest() only builds the request, so the limit can be read from it without any
        // traffic.
        QCOMPARE(provider.createRequest(QStringLiteral("config")).transferTimeout(), 300);
        // The provider obtained earlier must follow the change: its next request carries 0, so the
        // limit is not fixed when the provider is created.
        manager.setTransferTimeout(0ms);
        QCOMPARE(provider.createRequest(QStringLiteral("config")).transferTimeout(), 0);
    }
};

// Runs the tests under a QCoreApplication: the network code needs an event loop but no display.
QTEST_GUILESS_MAIN(TestLimits)
#include "tst_limits.moc"
