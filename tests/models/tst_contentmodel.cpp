// ContentModel over the loopback test server: paging, coalesced resets, stale replies, errors.
#include "contentmodel.h"
#include "modelfixture.h"

#include "content.h"

#include <QDateTime>

using namespace Calvix;
using namespace CalvixTest;
using namespace Qt::StringLiterals;

// Each test sets up what the server answers, changes the model's inputs, waits until it is idle,
// and then compares the rows, the error state and the requests the server saw. The fixture, model
// and tester are made anew for each test function and data row.
class TestContentModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> f;
    std::unique_ptr<ContentModel> model;
    // Holds a plain pointer to the model, so it has to go first when the three are taken down.
    std::unique_ptr<QAbstractItemModelTester> tester;
    // Read once when the test object is built; a missing file ends the program there. fillItem()
    // works on a copy, so the placeholders stay in place for the next item.
    QByteArray itemTemplate = modelFixture("content-item.xml");

private Q_SLOTS:
    void initTestCase()
    {
        // A date taken from a time can shift by a day with the local zone, and formatted text can
        // change with the locale. Fixing both keeps the expected values equal on different
        // machines.
        qputenv("TZ", "UTC");
        QLocale::setDefault(QLocale::c());
    }

    void init()
    {
        f = std::make_unique<ModelFixture>();
        model = std::make_unique<ContentModel>();
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    void cleanup()
    {
        // The reverse of the order in init(): the tester refers to the model, and the model's
        // provider refers to the fixture's platform and server.
        tester.reset();
        model.reset();
        f.reset();
    }

    void pagingToTheEnd_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<bool>("sendTotal");
        QTest::addColumn<int>("reportedTotal");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<QList<int>>("pages");
        QTest::addColumn<int>("totalItems");

        // The pages bring 20, 20 and 5 rows.
        QTest::newRow("total known, last page short") << 45 << true << -1 << 20 << QList<int> {0, 1, 2} << 45;
        // The 40 rows equal the total after page 1, so no third request is needed to find the end.
        QTest::newRow("total known, exact pages") << 40 << true << -1 << 20 << QList<int> {0, 1} << 40;
        // Without a total the 5 rows of page 2 end the paging, because they are fewer than the 20
        // asked for. totalItems() stays at -1, which stands for unknown.
        QTest::newRow("no total, last page short") << 45 << false << -1 << 20 << QList<int> {0, 1, 2} << -1;
        QTest::newRow("no total, exact pages: an empty page ends it")
            << 40 << false << -1 << 20 << QList<int> {0, 1, 2} << -1;
        // Page 1 brings only 10 rows, yet page 2 is still requested since 30 is below the reported
        // 100: a known total outweighs a short page. The empty page 2 must end it, or the model
        // would go on asking for rows that don't exist.
        QTest::newRow("total larger than the items: an empty page ends it")
            << 30 << true << 100 << 20 << QList<int> {0, 1, 2} << 100;
        // One request is needed even here, to learn that the total is 0.
        QTest::newRow("empty catalog") << 0 << true << -1 << 20 << QList<int> {0} << 0;
        QTest::newRow("one item per page") << 3 << true << -1 << 1 << QList<int> {0, 1, 2} << 3;
    }

    void pagingToTheEnd()
    {
        QFETCH(int, items);
        QFETCH(bool, sendTotal);
        QFETCH(int, reportedTotal);
        QFETCH(int, pageSize);
        // The name prefix and the delay keep the values set in Catalog.
        Catalog catalog {items, sendTotal, reportedTotal, itemTemplate};
        f->serve(catalog);

        model->setPageSize(pageSize);
        model->setProvider(f->provider);
        QVERIFY(fetchAll(*model, f->server));
        QCOMPARE(model->rowCount(), items);
        QTEST(f->pagesRequested(), "pages");
        QTEST(model->totalItems(), "totalItems");
        QVERIFY(!model->canFetchMore({}));
        QVERIFY(model->errorString().isEmpty());
        // Catalog numbers its items from 1 across the pages, so with 20 per page row 20 must hold
        // id 21. A page loaded twice, skipped or out of order shows up here even when the row
        // count is right.
        for (int row = 0; row < items; ++row) {
            QCOMPARE(model->data(model->index(row), ContentModel::IdRole).toString(), QString::number(row + 1));
        }
        for (const Request &request : f->server.requests()) {
            QCOMPARE(request.queryItems().queryItemValue(u"pagesize"_s), QString::number(pageSize));
        }
    }

    // Three inputs changed in one pass of the event loop: one reset, one request with all three.
    void changesCoalesce()
    {
        f->serve({5, true, -1, itemTemplate});
        // Created before the first setter, so that it would also catch a reset made directly
        // inside one of them.
        QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
        model->setProvider(f->provider);
        model->setSearch(u"dark"_s);
        model->setCategoryIds({u"1"_s, u"7"_s});
        model->setSortMode(Provider::ByRating);
        // The model counts as loading as soon as a request is scheduled. waitIdle() depends on
        // this: otherwise it would return before anything had been sent.
        QVERIFY(model->isLoading());
        QVERIFY(waitIdle(*model));
        QCOMPARE(f->server.requestCount(), 1);
        QCOMPARE(resets.size(), 1);
        const QUrlQuery query = f->server.lastRequest().queryItems();
        QCOMPARE(query.queryItemValue(u"search"_s), u"dark"_s);
        // The category ids are joined with "x" into one query item.
        QCOMPARE(query.queryItemValue(u"categories"_s), u"1x7"_s);
        QCOMPARE(query.queryItemValue(u"sortmode"_s), u"high"_s);
        QCOMPARE(model->rowCount(), 5);

        // An unchanged value is no change.
        model->setSearch(u"dark"_s);
        // Not loading right after the call means that no new request was even scheduled. The short
        // wait then lets the event loop run to confirm it.
        QVERIFY(!model->isLoading());
        QTest::qWait(20);
        QCOMPARE(f->server.requestCount(), 1);
    }

    // A reset while a page is on its way: the old request is dropped, its rows never appear, and
    // the new request is the only one the model waits for.
    void resetWhilePageInFlight()
    {
        Catalog slow {30, true, -1, itemTemplate, "Old "};
        slow.delayMs = 400;
        Catalog fast {3, true, -1, itemTemplate, "New "};
        // The first request carries no search text and gets the slow catalog; only the search
        // "new" gets the fast one. The name prefixes tell which answer a row came from.
        f->server.setHandler([slow, fast](const Request &request) {
            return request.queryItems().queryItemValue(u"search"_s) == u"new"_s ? fast.answer(request)
                                                                                : slow.answer(request);
        });
        model->setProvider(f->provider);
        // Waits until the slow request is really at the server. Changing the search earlier would
        // merge both changes into one request, as in changesCoalesce().
        QTRY_COMPARE(f->server.requestCount(), 1);
        QVERIFY(model->isLoading());
        model->setSearch(u"new"_s);
        // The first page of the new query is already due, so a view must not be invited to ask for
        // another page meanwhile.
        QVERIFY(!model->canFetchMore({}));
        QVERIFY(waitIdle(*model));
        QCOMPARE(model->rowCount(), 3);
        QTest::qWait(600); // long enough for the slow answer, had it not been dropped
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->data(model->index(0), Qt::DisplayRole).toString(), u"New 1"_s);
        // The total must come from the new answer too: 3, not the 30 of the dropped one.
        QCOMPARE(model->totalItems(), 3);
        QCOMPARE(f->server.requestCount(), 2);
    }

    // Views ask for more from inside the reset's own signals; that must not fetch the old query's
    // next page.
    void fetchMoreDuringReset()
    {
        f->serve({5, true, -1, itemTemplate});
        // Two of the five items per page leave more to fetch after the first load. Without that,
        // the fetchMore() calls below would do nothing in either case and the test would prove
        // nothing.
        model->setPageSize(2);
        model->setProvider(f->provider);
        QVERIFY(waitIdle(*model));
        QVERIFY(model->canFetchMore({}));
        // Connected only after the first load, so the handlers run just for the reset that
        // setSearch() causes. The connections end with the model in cleanup().
        connect(model.get(), &QAbstractItemModel::modelAboutToBeReset, this, [this] { model->fetchMore({}); });
        connect(model.get(), &QAbstractItemModel::modelReset, this, [this] { model->fetchMore({}); });
        model->setSearch(u"other"_s);
        QVERIFY(waitIdle(*model));
        QTest::qWait(20);
        // One page 0 for each query. A fetchMore() let through during the reset would add a page 1
        // to this list.
        QCOMPARE(f->pagesRequested(), (QList<int>{0, 0}));
        QCOMPARE(model->rowCount(), 2);
    }

    void errorThenReload_data()
    {
        QTest::addColumn<Response>("failure");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("failingPage");

        // An empty error column means that the test asks for some error text without fixing its
        // wording.
        QTest::newRow("HTTP 500, first page") << Response::withStatus(500, "oops") << QString() << 0;
        // The failure is in the OCS status inside the reply, and the server's own message must
        // arrive in errorString() unchanged.
        QTest::newRow("OCS failure with a message")
            << Response::ocs(200, "failed", {}, "Search is offline") << u"Search is offline"_s << 0;
        QTest::newRow("connection reset, second page")
            << Response::withFault(Response::Fault::ResetBeforeHeaders) << QString() << 1;
    }

    void errorThenReload()
    {
        QFETCH(Response, failure);
        QFETCH(QString, error);
        QFETCH(int, failingPage);
        const Catalog catalog {30, true, -1, itemTemplate};
        bool failing = true;
        // The handler reads the flag by reference, so clearing it later makes the same server
        // recover without a new handler.
        f->server.setHandler([&](const Request &request) {
            const int page = request.queryItems().queryItemValue(u"page"_s).toInt();
            return failing && page == failingPage ? failure : catalog.answer(request);
        });
        QSignalSpy errors(model.get(), &ContentModel::errorStringChanged);
        model->setPageSize(20);
        model->setProvider(f->provider);
        QVERIFY(waitIdle(*model));
        // A failure on page 1 needs a good page 0 first, and only fetchMore() asks for the page
        // after it.
        if (failingPage > 0) {
            QVERIFY(model->canFetchMore({}));
            model->fetchMore({});
            QVERIFY(waitIdle(*model));
        }
        QCOMPARE(model->rowCount(), failingPage * 20); // rows loaded before the failure stay
        QVERIFY(!model->errorString().isEmpty());
        if (!error.isEmpty()) {
            QCOMPARE(model->errorString(), error);
        }
        // One failure gives one change signal. The good page before it, in the row that fails on
        // page 1, must not add another.
        QCOMPARE(errors.size(), 1);
        // Views call fetchMore() whenever canFetchMore() allows it, so offering more here would
        // send the failing request over and over. The direct call below must send nothing either.
        QVERIFY(!model->canFetchMore({}));
        const int sent = f->server.requestCount();
        model->fetchMore({});
        QTest::qWait(20);
        QCOMPARE(f->server.requestCount(), sent);

        failing = false;
        model->reload();
        // The 30 items take two pages of 20, so waiting for a single answer would not be enough.
        QVERIFY(fetchAll(*model, f->server));
        QVERIFY(model->errorString().isEmpty());
        QCOMPARE(model->rowCount(), 30);
    }

    void failureInPlainWords_data()
    {
        QTest::addColumn<Response>("failure");
        QTest::addColumn<QString>("words");

        QTest::newRow("HTTP 500") << Response::withStatus(500, "oops") << u"The server has a problem (HTTP 500)"_s;
        QTest::newRow("connection reset")
            << Response::withFault(Response::Fault::ResetBeforeHeaders) << u"Could not reach the server"_s;
        // The HTTP request itself succeeds here; it is the body that can't be read as a reply.
        QTest::newRow("an HTML page") << Response::ok("<html><body>Welcome</body></html>", "text/html")
                                      << u"not a store reply"_s;
        // There is no Retry-After header, so the text names no number of seconds and retryAfter()
        // stays 0.
        QTest::newRow("HTTP 429 without a time")
            << Response::withStatus(429) << u"The server is busy. Try again in a few minutes."_s;
    }

    // The text says what failed and what to do, without the request's address, which comes apart.
    void failureInPlainWords()
    {
        QFETCH(Response, failure);
        QFETCH(QString, words);
        f->server.setHandler([&](const Request &) { return failure; });
        model->setProvider(f->provider);
        QVERIFY(waitIdle(*model));
        QVERIFY2(model->errorString().contains(words), qPrintable(model->errorString()));
        // The comparison is case-sensitive: "HTTP 500" may appear in the text, while an address
        // starting with "http" would fail the test.
        QVERIFY(!model->errorString().contains(u"http"_s));
        // The failed address is the provider's base path followed by the path of the list call.
        QCOMPARE(model->errorUrl().path(), u"/ocs/v1/content/data"_s);
        QCOMPARE(model->retryAfter(), 0);
    }

    // Try again after a failed second page asks for that page: the first stays, nothing resets.
    void retryKeepsTheRows()
    {
        const Catalog catalog {30, true, -1, itemTemplate};
        bool failing = true;
        f->server.setHandler([&](const Request &request) {
            const int page = request.queryItems().queryItemValue(u"page"_s).toInt();
            return failing && page == 1 ? Response::withStatus(503) : catalog.answer(request);
        });
        model->setPageSize(20);
        model->setProvider(f->provider);
        QVERIFY(waitIdle(*model));
        model->fetchMore({});
        QVERIFY(waitIdle(*model));
        QVERIFY(!model->errorString().isEmpty());
        // Created after the first load, so it counts only resets that retry() causes.
        QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
        failing = false;
        model->retry();
        QVERIFY(waitIdle(*model));
        QVERIFY(model->errorString().isEmpty());
        QCOMPARE(model->rowCount(), 30);
        QCOMPARE(resets.size(), 0);
        // Page 1 appears twice, once failed and once repeated, and page 0 is not fetched again.
        // The final 30 rows are the 20 kept and the 10 from the repeated page.
        QCOMPARE(f->pagesRequested(), (QList<int> {0, 1, 1}));
    }

    // A 429 with Retry-After: the model says when and asks again then, by itself.
    void rateLimitRetriesWhenAsked()
    {
        const Catalog catalog {5, true, -1, itemTemplate};
        int calls = 0;
        f->server.setHandler([&](const Request &request) {
            return ++calls == 1 ? Response::withStatus(429).withHeader("Retry-After", "1") : catalog.answer(request);
        });
        model->setProvider(f->provider);
        // Returns although a repeat is pending: waiting for the server's time does not count as
        // loading. That leaves the error and the countdown to be checked before the second is
        // over.
        QVERIFY(waitIdle(*model));
        QCOMPARE(model->retryAfter(), 1);
        QVERIFY2(model->errorString().contains(u"Trying again in 1 second"_s), qPrintable(model->errorString()));
        // Nothing here calls retry() or reload(), so the rows can only come from the model's own
        // repeat. The limit of 5 seconds leaves room for the 1 second wait.
        QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 5, 5000);
        QVERIFY(model->errorString().isEmpty());
        QCOMPARE(model->retryAfter(), 0);
        // The 429 and one repeat; a second repeat after the success would raise the count.
        QCOMPARE(calls, 2);
    }

    void roles()
    {
        // One answer with two items: number 7 with previews, and number 8 from a template without
        // them. fillItem() appends the number to the prefix, so the first name ends in "do 7".
        QByteArray data = fillItem(itemTemplate, 7, "A very long name that goes on and on, as some store items do ")
            + fillItem(modelFixture("content-nopreview.xml"), 8);
        f->server.setHandler(
            [data](const Request &) { return Response::ocs(100, "ok", data, {}, "<totalitems>2</totalitems>"); });
        model->setProvider(f->provider);
        QVERIFY(waitIdle(*model));
        QCOMPARE(model->rowCount(), 2);

        const QModelIndex first = model->index(0);
        QCOMPARE(first.data(ContentModel::IdRole).toString(), u"7"_s);
        QVERIFY(first.data(Qt::DisplayRole).toString().startsWith(u"A very long name"_s));
        QCOMPARE(first.data(ContentModel::NameRole), first.data(Qt::DisplayRole));
        // Markup and the ampersand reach the role as they are; the model does not turn the summary
        // into plain text.
        QCOMPARE(first.data(ContentModel::SummaryRole).toString(),
            u"Summary of <b>A very long name that goes on and on, as some store items do 7</b> & more"_s);
        // Follows from fillItem() with n = 7: the score is 7 % 101 = 7, and the downloads are 7 *
        // 10 = 70.
        QCOMPARE(first.data(ContentModel::RatingRole).toInt(), 7);
        QCOMPARE(first.data(ContentModel::DownloadsRole).toInt(), 70);
        QCOMPARE(first.data(ContentModel::UpdatedRole).toDateTime().date(), QDate(2024, 2, 18));
        QCOMPARE(first.data(ContentModel::AuthorRole).toString(), u"painter7"_s);
        // The first preview is the lowest number that has a picture: 2, not 10 nor the empty 3.
        QCOMPARE(first.data(ContentModel::PreviewUrlRole).toUrl(), QUrl(u"https://images.example.org/7/2.png"_s));
        QCOMPARE(
            first.data(ContentModel::SmallPreviewUrlRole).toUrl(), QUrl(u"https://images.example.org/7/2-small.png"_s));
        QCOMPARE(first.data(ContentModel::ContentRole).value<Content>().id(), u"7"_s);

        const QModelIndex second = model->index(1);
        // An item without pictures gives empty values rather than an error, so a delegate has to
        // cope with an empty URL.
        QCOMPARE(second.data(ContentModel::PreviewUrlRole).toUrl(), QUrl());
        QCOMPARE(second.data(ContentModel::SmallPreviewUrlRole).toUrl(), QUrl());
        QCOMPARE(second.data(ContentModel::SummaryRole).toString(), QString());

        const QHash<int, QByteArray> names = model->roleNames();
        // Written as numbers on purpose of the check: "id" has to stay at Qt::UserRole + 1 and
        // "content" at Qt::UserRole + 10, so a role inserted between them fails here.
        QCOMPARE(names.value(Qt::UserRole + 1), "id");
        QCOMPARE(names.value(ContentModel::ContentRole), "content");
        QCOMPARE(int(ContentModel::ContentRole), Qt::UserRole + 10);
    }

    void withoutProviderNothingIsSent()
    {
        // A changed input would normally schedule a request. With no provider the model must still
        // become idle, and the lack of a provider is not reported as an error.
        model->setSearch(u"x"_s);
        QVERIFY(waitIdle(*model));
        QTest::qWait(20);
        QCOMPARE(f->server.requestCount(), 0);
        QCOMPARE(model->rowCount(), 0);
        QVERIFY(!model->canFetchMore({}));
        QVERIFY(model->errorString().isEmpty());
    }
};

// Runs on QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestContentModel)
#include "tst_contentmodel.moc"
