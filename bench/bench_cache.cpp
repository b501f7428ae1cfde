// The disk cache against the network: one Content item (4 KB of XML) and a page of 20 (85 KB) read
// by ListJob<Content> from a fresh cache entry, over keep-alive loopback without a cache, and from a
// stale entry that the server revalidates with 304 or answers again in full. The server runs in
// its own thread and counts the requests and the bytes that reach its sockets.
#include "benchmarks.h"
#include "ocsreplies.h"
#include "serverthread.h"

#include <Calvix/category.h>
#include <Calvix/content.h>
#include <Calvix/listjob.h>
#include <Calvix/providermanager.h>

#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>

namespace
{
using namespace Calvix;
using CalvixTest::Request;
using CalvixTest::Response;

enum class Scenario { Loopback, Loopback20ms, FreshHit, Revalidated304, Full200 };

const QByteArray Etag = "\"page-1\"";

// What the server sends: fresh for an hour, or already expired but with a validator.
Response page(const QByteArray &body, bool fresh, int delayMs)
{
    Response response = Response::ok(body, "text/xml; charset=UTF-8");
    response.delayMs = delayMs;
    response.withHeader("ETag", Etag);
    if (fresh) {
        response.withHeader("Cache-Control", "max-age=3600, public");
    } else {
        response.withHeader("Cache-Control", "public").withHeader("Expires", "Thu, 01 Jan 1970 00:00:00 GMT");
    }
    return response;
}

void readPage(benchmark::State &state, Scenario scenario)
{
    const int items = int(state.range(0));
    const QByteArray body = CalvixBench::listReply(CalvixBench::Kind::Content, items).toUtf8();
    const bool fresh = scenario != Scenario::Revalidated304 && scenario != Scenario::Full200;
    const bool answer304 = scenario == Scenario::Revalidated304;
    // A server some way off: what an application sees of a real store, minus the transfer time.
    const int delayMs = scenario == Scenario::Loopback20ms ? 20 : 0;
    CalvixBench::ServerThread server([&](CalvixTest::TestServer &s) {
        s.setHandler([body, fresh, answer304, delayMs](const Request &request) {
            if (answer304 && request.header("If-None-Match") == Etag) {
                return Response::withStatus(304).withHeader("ETag", Etag);
            }
            return page(body, fresh, delayMs);
        });
    });
    QTemporaryDir folder;
    ProviderManager manager(ProviderManager::DisablePlugins);
    if (scenario != Scenario::Loopback && scenario != Scenario::Loopback20ms) {
        manager.setCacheDirectory(folder.path(), 64 * 1024 * 1024);
    }
    manager.addProviderFromXml(
        QStringLiteral("<providers><provider><location>http://127.0.0.1:%1/ocs/v1/</location></provider></providers>")
            .arg(server.port()));
    Provider provider = manager.providers().value(0);

    bool ok = true;
    bool fromCache = false;
    const auto readOnce = [&] {
        QEventLoop loop;
        auto *job = provider.searchContents({}, QStringLiteral("bench"));
        QObject::connect(job, &BaseJob::finished, &loop, [&](BaseJob *done) {
            ok = ok && done->metadata().error() == Metadata::NoError && job->itemList().size() == items;
            fromCache = done->isFromCache();
            loop.quit();
        });
        job->start();
        loop.exec();
    };
    readOnce(); // fills the cache and opens the keep-alive connection
    server.forgetRequests();
    const int connectionsBefore = server.connections();
    const QPair<qint64, qint64> bytesBefore = server.bytes();
    for (auto _ : state) {
        readOnce();
    }
    const int requests = server.requests();
    if (!ok) {
        state.SkipWithError("a read failed");
    }
    state.counters["server_requests_per_read"] = double(requests) / double(state.iterations());
    state.counters["new_connections"] = double(server.connections() - connectionsBefore);
    const QPair<qint64, qint64> bytesAfter = server.bytes();
    state.counters["socket_bytes_per_read"]
        = double(bytesAfter.first - bytesBefore.first + bytesAfter.second - bytesBefore.second)
        / double(state.iterations());
    state.counters["from_cache"] = fromCache ? 1 : 0;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * body.size());
}
} // namespace

void CalvixBench::registerCacheBenchmarks()
{
    const struct
    {
        const char *name;
        Scenario scenario;
    } scenarios[] = {
        {"cache/loopback", Scenario::Loopback},
        {"cache/loopback_20ms_server", Scenario::Loopback20ms},
        {"cache/fresh_hit", Scenario::FreshHit},
        {"cache/stale_304", Scenario::Revalidated304},
        {"cache/stale_full_200", Scenario::Full200},
    };
    for (const auto &s : scenarios) {
        // Items per reply: none (the envelope alone, so delivery without reading), one Content
        // (4 KB) and a page of 20 (85 KB).
        benchmark::RegisterBenchmark(s.name, readPage, s.scenario)
            ->ArgName("items")
            ->Arg(0)
            ->Arg(1)
            ->Arg(20)
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(1.0);
    }
}
