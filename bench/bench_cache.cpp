// The disk cache against the network: one Content item (4 KB of XML) and a page of 20 (85 KB) read
// by ListJob<Content> from a fresh cache entry (from memory, and from its file), over keep-alive
// loopback without a cache, and from a stale entry that the server revalidates with 304 or answers
// again in full. Side by side, a bare QNetworkAccessManager with a QNetworkDiskCache reads the same
// entry and reads the body the same way (UTF-8 text, Content::Parser::parseList). The server runs
// in its own thread and counts the requests and the bytes that reach its sockets. Last, a vote
// with 0 and 10,000 entries of its provider in the folder.
#include "benchmarks.h"
#include "ocsreplies.h"
#include "serverthread.h"

#include <Calvix/category.h>
#include <Calvix/content.h>
#include <Calvix/itemjob.h>
#include <Calvix/listjob.h>
#include <Calvix/postjob.h>
#include <Calvix/providermanager.h>

#include <QDirIterator>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>

namespace
{
using namespace Calvix;
using CalvixTest::Request;
using CalvixTest::Response;

enum class Scenario { Loopback, Loopback20ms, FreshHit, FreshHitFromFile, Revalidated304, Full200 };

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

QString entryFile(const QString &folder, const QString &pattern)
{
    QDirIterator it(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

// The measured rounds of readOnce; for a hit from the file, each round first calls untimed and
// gives entry (a file in the cache folder) a new modification time, outside the timing.
template<typename Read, typename Untimed>
void measureRounds(benchmark::State &state, Scenario scenario, const QString &entry, Read &readOnce, Untimed untimed)
{
    const QByteArray path = QFile::encodeName(entry);
    for (auto _ : state) {
        if (scenario == Scenario::FreshHitFromFile) {
            state.PauseTiming();
            untimed();
            ::utimensat(AT_FDCWD, path.constData(), nullptr, 0);
            state.ResumeTiming();
        }
        readOnce();
    }
}

// The same entry and the same reading through Qt alone: a manager with its disk cache.
void readPageQt(benchmark::State &state, Scenario scenario)
{
    const int items = int(state.range(0));
    const QByteArray body = CalvixBench::listReply(CalvixBench::Kind::Content, items).toUtf8();
    const bool fresh = scenario == Scenario::FreshHit || scenario == Scenario::FreshHitFromFile;
    CalvixBench::ServerThread server([&](CalvixTest::TestServer &s) {
        s.setHandler([body, fresh](const Request &request) {
            if (!fresh && request.header("If-None-Match") == Etag) {
                return Response::withStatus(304).withHeader("ETag", Etag);
            }
            return page(body, fresh, 0);
        });
    });
    QTemporaryDir folder;
    QNetworkAccessManager manager;
    auto *cache = new QNetworkDiskCache(&manager);
    cache->setCacheDirectory(folder.path());
    cache->setMaximumCacheSize(64 * 1024 * 1024);
    manager.setCache(cache);
    const QString url = QStringLiteral("http://127.0.0.1:%1/ocs/v1/content/data?search=").arg(server.port());
    const QNetworkRequest request(QUrl(url + QStringLiteral("bench")));
    const QNetworkRequest other(QUrl(url + QStringLiteral("other")));
    bool ok = true;
    bool fromCache = false;
    const auto read = [&](const QNetworkRequest &sent) {
        QNetworkReply *reply = manager.get(sent);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QString text = QString::fromUtf8(reply->readAll());
        Content::Parser parser;
        ok = ok && reply->error() == QNetworkReply::NoError && parser.parseList(text).size() == items;
        fromCache = reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool();
        delete reply;
    };
    const auto readOnce = [&] { read(request); };
    readOnce();
    const QString entry = entryFile(folder.path(), QStringLiteral("*.d"));
    // QNetworkDiskCache holds the last entry it read in memory and answers that URL again without
    // opening its file; reading another entry in between, untimed, makes each timed read open it.
    read(other);
    server.forgetRequests();
    measureRounds(state, scenario, entry, readOnce, [&] { read(other); });
    if (!ok) {
        state.SkipWithError("a read failed");
    }
    state.counters["server_requests_per_read"] = double(server.requests()) / double(state.iterations());
    state.counters["from_cache"] = fromCache ? 1 : 0;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * body.size());
}

// A vote, from start() to finished(), with as many entries of its provider in the folder: the
// write makes them all stale. The entries are stored anew before each vote, untimed.
void voteWithEntries(benchmark::State &state)
{
    const int entries = int(state.range(0));
    const QByteArray body = CalvixBench::listReply(CalvixBench::Kind::Content, 1).toUtf8();
    CalvixBench::ServerThread server([&](CalvixTest::TestServer &s) {
        s.setHandler([body](const Request &request) {
            return request.method == "GET" ? page(body, true, 0) : Response::ocs(100, "ok");
        });
    });
    QTemporaryDir folder;
    ProviderManager manager(ProviderManager::DisablePlugins);
    manager.setCacheDirectory(folder.path(), 1024LL * 1024 * 1024);
    manager.addProviderFromXml(
        QStringLiteral("<providers><provider><location>http://127.0.0.1:%1/ocs/v1/</location></provider></providers>")
            .arg(server.port()));
    Provider provider = manager.providers().value(0);
    const auto wait = [](BaseJob *job) {
        QEventLoop loop;
        QObject::connect(job, &BaseJob::finished, &loop, &QEventLoop::quit);
        job->start();
        loop.exec();
    };
    bool ok = true;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < entries; ++i) {
            wait(provider.requestContent(QString::number(i)));
        }
        state.ResumeTiming();
        auto *vote = provider.voteForContent(QStringLiteral("1"), 80);
        QObject::connect(vote, &BaseJob::finished, vote,
            [&ok](BaseJob *done) { ok = ok && done->metadata().error() == Metadata::NoError; });
        wait(vote);
    }
    if (!ok) {
        state.SkipWithError("a vote failed");
    }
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
    // A new modification time makes the memory copy stale, so each hit reads the file.
    measureRounds(state, scenario, entryFile(folder.path(), QStringLiteral("*.e")), readOnce, [] {});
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
        {"cache/fresh_hit_from_file", Scenario::FreshHitFromFile},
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
    benchmark::RegisterBenchmark("cache/qt_fresh_hit", readPageQt, Scenario::FreshHit)
        ->ArgName("items")->Arg(0)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
    benchmark::RegisterBenchmark("cache/qt_fresh_hit_touched", readPageQt, Scenario::FreshHitFromFile)
        ->ArgName("items")->Arg(0)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
    benchmark::RegisterBenchmark("cache/qt_stale_304", readPageQt, Scenario::Revalidated304)
        ->ArgName("items")->Arg(0)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
    benchmark::RegisterBenchmark("cache/vote_with_entries", voteWithEntries)
        ->ArgName("entries")->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
}
