// calvix-bench-models: what ContentModel costs on top of the job that fetches its page, and
// data() over every role of a large model.
//
//  - page/job:   searchContents() for a 100-item page, started and read from finished();
//  - page/model: the same page through ContentModel (reload(), rows inserted), against the
//                same server; the ratio of the two is the model's overhead;
//  - data/allRoles: data() for each of the 11 roles (display and the ten named) of all 10,000 rows.
// The server answers from its own thread.
#include <Calvix/category.h>
#include <Calvix/content.h>
#include <Calvix/contentmodel.h>
#include <Calvix/listjob.h>
#include <Calvix/provider.h>
#include <Calvix/providermanager.h>

#include "ocsreplies.h"
#include "serverthread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QUrlQuery>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using namespace Calvix;

constexpr int PageItems = 100;
// Has to stay above PageItems, since the server tells the two replies apart by the requested page
// size.
constexpr int BigModelRows = 10000;

// The member order matters: the server is up before the constructor body asks for its port, and it
// is destroyed last, after the provider and the manager.
struct Fixture
{
    // Both replies are generated once, before the handler is set, so generating XML adds nothing
    // to a timed request.
    CalvixBench::ServerThread server {[](CalvixTest::TestServer &testServer) {
        const QByteArray page = CalvixBench::listReply(CalvixBench::Kind::Content, PageItems).toUtf8();
        const QByteArray big = CalvixBench::listReply(CalvixBench::Kind::Content, BigModelRows).toUtf8();
        testServer.setHandler([page, big](const CalvixTest::Request &request) {
            // A page size of 100 gets the small page and 10000 the big one. A missing or
            // unreadable value converts to 0 and gets the small page.
            const bool wantsBig = request.queryItems().queryItemValue(QStringLiteral("pagesize")).toInt() > PageItems;
            return CalvixTest::Response::ok(wantsBig ? big : page);
        });
    }};
    ProviderManager manager {ProviderManager::DisablePlugins};
    Provider provider;

    Fixture()
    {
        const QString base = QStringLiteral("http://127.0.0.1:%1/ocs/v1/").arg(server.port());
        manager.addProviderFromXml(QStringLiteral("<providers><provider><id>bench</id><location>%1</location>"
                                                  "<name>Bench</name></provider></providers>")
                                       .arg(base));
        // Looks the provider up by the same base URL that went into the XML above, so the two must
        // stay the same string.
        provider = manager.providerByUrl(QUrl(base));
    }
};

// Built at the first call, which comes from a running benchmark and so after main() has created
// the QCoreApplication. All the benchmarks here share the one instance.
Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

void pageThroughJob(benchmark::State &state)
{
    Fixture &f = fixture();
    QEventLoop loop;
    qsizetype rows = 0;
    for (auto _ : state) {
        ListJob<Content> *job = f.provider.searchContents({}, QString(), Provider::ByNewest, 0, PageItems);
        QObject::connect(job, &BaseJob::finished, &loop, [job, &loop, &rows] {
            rows = job->itemList().size();
            loop.quit();
        });
        job->start();
        loop.exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the job's clean-up
    }
    if (rows != PageItems) {
        state.SkipWithError("the page did not arrive");
    }
    // Resets the server's request record, so that it does not build up from one benchmark run to
    // the next.
    f.server.forgetRequests();
}

// Quits the loop each time the model has finished a request.
void quitWhenLoaded(const ContentModel &model, QEventLoop &loop)
{
    // The signal comes when loading starts as well as when it ends, hence the test. The loop is
    // the context object, so the connection ends with it; callers declare the model first, so that
    // it outlives the loop.
    QObject::connect(&model, &ContentModel::loadingChanged, &loop, [&model, &loop] {
        if (!model.isLoading()) {
            loop.quit();
        }
    });
}

void pageThroughModel(benchmark::State &state)
{
    Fixture &f = fixture();
    ContentModel model;
    model.setPageSize(PageItems);
    QEventLoop loop;
    quitWhenLoaded(model, loop);
    // The page size and the connection are set before this call, because it starts the first load.
    // That load is waited for outside the timed loop, which leaves only reloads to measure.
    model.setProvider(f.provider);
    loop.exec();
    for (auto _ : state) {
        model.reload();
        loop.exec();
        // The same flush as in pageThroughJob(), so both sides pay for deferred deletes within the
        // iteration.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Still one page after many reloads: each reload has to replace the rows, not append to them.
    if (model.rowCount() != PageItems) {
        state.SkipWithError("the page did not arrive");
    }
    f.server.forgetRequests();
}

void dataForAllRoles(benchmark::State &state)
{
    Fixture &f = fixture();
    ContentModel model;
    // The whole model arrives as a single page, so one wait is enough.
    model.setPageSize(BigModelRows);
    QEventLoop loop;
    quitWhenLoaded(model, loop);
    model.setProvider(f.provider);
    loop.exec();
    // Checked before timing, since data() on absent rows would measure nothing useful.
    if (model.rowCount() != BigModelRows) {
        state.SkipWithError("the rows did not arrive");
        return;
    }
    // Qt::DisplayRole is put in by hand and the named roles are appended without looking for
    // duplicates, so a roleNames() that listed it would have it read twice.
    QList<int> roles {Qt::DisplayRole};
    const QList<int> named = model.roleNames().keys();
    roles.append(named);
    for (auto _ : state) {
        for (int row = 0; row < BigModelRows; ++row) {
            const QModelIndex index = model.index(row);
            for (int role : std::as_const(roles)) {
                // Keeps the compiler from dropping a result nobody uses.
                benchmark::DoNotOptimize(model.data(index, role));
            }
        }
    }
    // An item is one data() call: 10,000 rows by 11 roles make 110,000 per iteration.
    state.SetItemsProcessed(state.iterations() * BigModelRows * roles.size());
    state.counters["roles"] = double(roles.size());
}
} // namespace

BENCHMARK(pageThroughJob)->Name("page/job")->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(pageThroughModel)->Name("page/model")->Unit(benchmark::kMicrosecond)->MinTime(1.0);
// Reported in milliseconds, as one iteration is a pass over the entire model.
BENCHMARK(dataForAllRoles)->Name("data/allRoles")->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("calvix-bench-models"));
    // Takes the benchmark library's own flags out of argv; anything left over is reported as
    // unrecognized and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
