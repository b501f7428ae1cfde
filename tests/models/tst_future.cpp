// toFuture(): a started job's outcome as a QFuture, chained with then().
#include "future.h"
#include "modelfixture.h"

#include "category.h"
#include "content.h"
#include "itemjob.h"
#include "postjob.h"

using namespace Calvix;
using namespace CalvixTest;
using namespace Qt::StringLiterals;

// Checks that toFuture() turns a provider's job into a QFuture that finishes with the job's value
// and metadata, or is cancelled when the job is aborted. Tests that reach the server set up its
// answer first, hand the job to toFuture() without calling start() themselves, and wait while the
// event loop runs.
class TestFuture : public QObject
{
    Q_OBJECT

    template <typename T> static bool waitFor(const QFuture<T> &future)
    {
        // Keeps the event loop running, which the network replies need; QFuture::waitForFinished()
        // would block this thread and the job with it. False after ten seconds.
        return QTest::qWaitFor([&future] { return future.isFinished(); }, 10000);
    }

private Q_SLOTS:
    void listJobChains()
    {
        ModelFixture f;
        f.server.route("/ocs/v1/content/categories",
            Response::ocs(100, "ok",
                "<category><id>1</id><name>Wallpapers</name></category>"
                "<category><id>2</id><name>Icons</name></category>"));
        QStringList names;
        // With this as context the continuation runs in the test's thread, so it may fill names
        // without a lock. Its return value becomes the result of the chained future.
        QFuture<int> chained
            = toFuture(f.provider.requestCategories()).then(this, [&names](const JobResult<QList<Category>> &result) {
                  for (const Category &category : result.value) {
                      names.append(category.name());
                  }
                  return int(result.value.size());
              });
        // Waiting for the chained future, not the first one, ensures that names is filled.
        QVERIFY(waitFor(chained));
        QCOMPARE(chained.result(), 2);
        QCOMPARE(names, (QStringList {u"Wallpapers"_s, u"Icons"_s}));
    }

    void outcomes_data()
    {
        QTest::addColumn<Response>("response");
        QTest::addColumn<Metadata::Error>("error");
        QTest::addColumn<QString>("name");

        QTest::newRow("item") << Response::ocs(100, "ok", "<content><id>7</id><name>Seven</name></content>")
                              << Metadata::NoError << u"Seven"_s;
        QTest::newRow("OCS failure") << Response::ocs(101, "failed", {}, "no such item") << Metadata::OcsError
                                     << QString();
        QTest::newRow("HTTP failure") << Response::withStatus(404) << Metadata::NetworkError << QString();
    }

    void outcomes()
    {
        QFETCH(Response, response);
        ModelFixture f;
        f.server.enqueue(response);
        // A failed job still finishes with a result; the failure is in its metadata and the value
        // has an empty name.
        const QFuture<JobResult<Content>> future = toFuture(f.provider.requestContent(u"7"_s));
        QVERIFY(waitFor(future));
        const JobResult<Content> result = future.result();
        QTEST(result.metadata.error(), "error");
        QCOMPARE(result.ok(), result.metadata.error() == Metadata::NoError);
        QTEST(result.value.name(), "name");
    }

    void metadataOnlyJob()
    {
        ModelFixture f;
        f.server.enqueue(Response::ocs(100, "ok"));
        const auto future = toFuture(f.provider.voteForContent(u"7"_s, 80));
        QVERIFY(waitFor(future));
        QVERIFY(future.result().ok());
        QCOMPARE(f.server.lastRequest().body, "vote=80");
    }

    void nullJobFailsAtOnce()
    {
        Provider invalid;
        const auto future = toFuture(invalid.requestCategories());
        // No event loop has run since the call, so the future must come back already finished.
        QVERIFY(future.isFinished());
        QCOMPARE(future.result().metadata.error(), Metadata::NetworkError);
    }

    void abortedJobCancels()
    {
        ModelFixture f;
        f.server.enqueue(Response::withFault(Response::Fault::NeverAnswer));
        ItemJob<Content> *job = f.provider.requestContent(u"7"_s);
        const QFuture<JobResult<Content>> future = toFuture(job);
        // The job must be in flight when it is aborted. As the server never answers, nothing else
        // ends it.
        QTRY_COMPARE(f.server.requestCount(), 1);
        job->abort();
        QVERIFY(waitFor(future));
        // A cancelled future may hold no result, so result() is not read here.
        QVERIFY(future.isCanceled());
    }
};

QTEST_GUILESS_MAIN(TestFuture)
#include "tst_future.moc"
