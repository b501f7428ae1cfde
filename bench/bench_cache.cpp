// The disk cache against the network and against Qt's own: one Content item (4 KB of XML) and a
// page of 20 (85 KB) read by ListJob<Content>. Alone: over keep-alive loopback without a cache,
// and a stale entry answered again in full. Side by side in one loop: a fresh hit (from memory,
// and from the entry's file) and a stale entry revalidated with 304, each against a bare
// QNetworkAccessManager with a QNetworkDiskCache reading the same reply and reading the body the
// same way. The server runs in its own thread and counts the requests and the bytes that reach
// its sockets. Last, a vote with 0 and 10,000 entries of its provider in the folder.
#include "benchmarks.h"
#include "median.h"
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
#include <time.h>
#include <sys/stat.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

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

// A server for both sides: fresh for an hour, or stale with a validator and answered with 304.
void serve(CalvixTest::TestServer &server, const QByteArray &body, Scenario scenario)
{
    const bool fresh = scenario == Scenario::FreshHit || scenario == Scenario::FreshHitFromFile;
    const bool answer304 = scenario == Scenario::Revalidated304;
    // A server some way off: what an application sees of a real store, minus the transfer time.
    const int delayMs = scenario == Scenario::Loopback20ms ? 20 : 0;
    server.setHandler([body, fresh, answer304, delayMs](const Request &request) {
        if (answer304 && request.header("If-None-Match") == Etag) {
            return Response::withStatus(304).withHeader("ETag", Etag);
        }
        return page(body, fresh, delayMs);
    });
}

// Gives an entry file a new modification time, which makes a copy in memory stale.
void touch(const QString &entry)
{
    ::utimensat(AT_FDCWD, QFile::encodeName(entry).constData(), nullptr, 0);
}

// The library's side: one ListJob<Content> from start() to finished(), through a provider.
class OurSide
{
public:
    OurSide(quint16 port, int items, bool cached)
        : m_items(items)
    {
        if (cached) {
            m_manager.setCacheDirectory(m_folder.path(), 64 * 1024 * 1024);
        }
        m_manager.addProviderFromXml(
            QStringLiteral("<providers><provider><location>http://127.0.0.1:%1/ocs/v1/</location></provider></providers>")
                .arg(port));
        m_provider = m_manager.providers().value(0);
    }
    void read()
    {
        QEventLoop loop;
        auto *job = m_provider.searchContents({}, QStringLiteral("bench"));
        QObject::connect(job, &BaseJob::finished, &loop, [&](BaseJob *done) {
            ok = ok && done->metadata().error() == Metadata::NoError && job->itemList().size() == m_items;
            fromCache = done->isFromCache();
            loop.quit();
        });
        job->start();
        loop.exec();
    }
    // Before a timed read from the entry's file, untimed.
    void prepareFileRead() { touch(entryFile(m_folder.path(), QStringLiteral("*.e"))); }

    bool ok = true;
    bool fromCache = false;

private:
    int m_items;
    QTemporaryDir m_folder;
    ProviderManager m_manager {ProviderManager::DisablePlugins};
    Provider m_provider;
};

// The same entry and the same reading through Qt alone: a manager with its disk cache, the body
// read as the library reads it (UTF-8 text, Content::Parser::parseList). Like the job, each read
// builds its request: the same URL and headers as the job's.
class QtSide
{
public:
    QtSide(quint16 port, int items)
        : m_items(items)
        , m_base(QStringLiteral("http://127.0.0.1:%1/ocs/v1/").arg(port))
    {
        auto *cache = new QNetworkDiskCache(&m_manager);
        cache->setCacheDirectory(m_folder.path());
        cache->setMaximumCacheSize(64 * 1024 * 1024);
        m_manager.setCache(cache);
    }
    void read() { get(QStringLiteral("bench")); }
    // QNetworkDiskCache holds the last entry it read in memory and answers that URL again without
    // opening its file; reading another entry in between, untimed, makes the next read open it.
    void prepareFileRead()
    {
        get(QStringLiteral("other"));
        touch(entryFile(m_folder.path(), QStringLiteral("*.d")));
    }

    bool ok = true;
    bool fromCache = false;

private:
    void get(const QString &search)
    {
        QNetworkReply *reply = m_manager.get(CalvixBench::bareSearchRequest(m_base, search, QStringLiteral("new"), 10));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QString text = QString::fromUtf8(reply->readAll());
        Content::Parser parser;
        ok = ok && reply->error() == QNetworkReply::NoError && parser.parseList(text).size() == m_items;
        fromCache = reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool();
        delete reply;
    }

    int m_items;
    QString m_base;
    QTemporaryDir m_folder;
    QNetworkAccessManager m_manager;
};

double threadCpuUs()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

using CalvixBench::median;

// Both sides read their own entry of the same reply from the same server, in turn within each
// iteration (and in alternating order), so that whatever else loads the machine weighs on both
// alike. Counters: the median µs of each side (wall and calling-thread time) and the median of
// the per-iteration ratios. Each side has its own network thread, and where the system puts the
// threads moves a whole run by a few per cent either way; the rows are repeated, with new threads
// each time, and the report takes the medians over the repetitions.
void sideBySide(benchmark::State &state, Scenario scenario)
{
    const int items = int(state.range(0));
    const QByteArray body = CalvixBench::listReply(CalvixBench::Kind::Content, items).toUtf8();
    CalvixBench::ServerThread server([&](CalvixTest::TestServer &s) { serve(s, body, scenario); });
    OurSide ours(server.port(), items, true);
    QtSide qt(server.port(), items);
    const bool fromFile = scenario == Scenario::FreshHitFromFile;
    ours.read(); // fills the caches and opens the keep-alive connections
    qt.read();
    if (fromFile) {
        qt.prepareFileRead(); // stores the other entry too
    }
    server.forgetRequests();
    // Each read's wall time, and the processor time of the calling thread alone: what the side
    // does itself, without the waits for the network thread and the server.
    struct Times
    {
        std::vector<double> wall;
        std::vector<double> cpu;
    };
    const auto timed = [fromFile](auto &side, Times &times) {
        if (fromFile) {
            side.prepareFileRead();
        }
        const double cpuStart = threadCpuUs();
        const auto start = std::chrono::steady_clock::now();
        side.read();
        times.wall.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        times.cpu.push_back(threadCpuUs() - cpuStart);
    };
    Times ourTimes;
    Times qtTimes;
    std::vector<double> ratios;
    bool oursFirst = true;
    for (auto _ : state) {
        if (oursFirst) {
            timed(ours, ourTimes);
            timed(qt, qtTimes);
        } else {
            timed(qt, qtTimes);
            timed(ours, ourTimes);
        }
        oursFirst = !oursFirst;
        state.SetIterationTime((ourTimes.wall.back() + qtTimes.wall.back()) / 1e6);
        ratios.push_back(ourTimes.wall.back() / qtTimes.wall.back());
    }
    if (!ours.ok || !qt.ok) {
        state.SkipWithError("a read failed");
    }
    state.counters["ours_us"] = median(ourTimes.wall);
    state.counters["qt_us"] = median(qtTimes.wall);
    state.counters["ours_cpu_us"] = median(ourTimes.cpu);
    state.counters["qt_cpu_us"] = median(qtTimes.cpu);
    state.counters["ratio"] = median(ratios);
    state.counters["from_cache"] = ours.fromCache && qt.fromCache ? 1 : 0;
    // Both sides' requests, per read: 0 for hits, 1 for a 304 round.
    state.counters["server_requests_per_read"] = double(server.requests()) / double(2 * state.iterations());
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
        // Each entry read twice: stored, then read from its file and held in memory, as far as
        // the memory allows (about 900 of these entries), as after browsing for a while.
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < entries; ++i) {
                wait(provider.requestContent(QString::number(i)));
            }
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

// The library alone: over loopback without a cache, or a stale entry answered in full.
void readPage(benchmark::State &state, Scenario scenario)
{
    const int items = int(state.range(0));
    const QByteArray body = CalvixBench::listReply(CalvixBench::Kind::Content, items).toUtf8();
    CalvixBench::ServerThread server([&](CalvixTest::TestServer &s) { serve(s, body, scenario); });
    OurSide ours(server.port(), items, scenario == Scenario::Full200);
    ours.read(); // fills the cache and opens the keep-alive connection
    server.forgetRequests();
    const int connectionsBefore = server.connections();
    const QPair<qint64, qint64> bytesBefore = server.bytes();
    for (auto _ : state) {
        ours.read();
    }
    const int requests = server.requests();
    if (!ours.ok) {
        state.SkipWithError("a read failed");
    }
    state.counters["server_requests_per_read"] = double(requests) / double(state.iterations());
    state.counters["new_connections"] = double(server.connections() - connectionsBefore);
    const QPair<qint64, qint64> bytesAfter = server.bytes();
    state.counters["socket_bytes_per_read"]
        = double(bytesAfter.first - bytesBefore.first + bytesAfter.second - bytesBefore.second)
        / double(state.iterations());
    state.counters["from_cache"] = ours.fromCache ? 1 : 0;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * body.size());
}
} // namespace

void CalvixBench::registerCacheBenchmarks()
{
    // Items per reply: none (the envelope alone, so delivery without reading), one Content (4 KB)
    // and a page of 20 (85 KB).
    const struct
    {
        const char *name;
        Scenario scenario;
    } alone[] = {
        {"cache/loopback", Scenario::Loopback},
        {"cache/loopback_20ms_server", Scenario::Loopback20ms},
        {"cache/stale_full_200", Scenario::Full200},
    }, paired[] = {
        {"cache/fresh_hit", Scenario::FreshHit},
        {"cache/fresh_hit_from_file", Scenario::FreshHitFromFile},
        {"cache/stale_304", Scenario::Revalidated304},
    };
    for (const auto &s : alone) {
        benchmark::RegisterBenchmark(s.name, readPage, s.scenario)
            ->ArgName("items")->Arg(0)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
    }
    for (const auto &s : paired) {
        benchmark::RegisterBenchmark(s.name, sideBySide, s.scenario)
            ->ArgName("items")->Arg(0)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseManualTime()
            // A 304 round is mostly the wake-ups of three threads, and spreads the most.
            ->Repetitions(s.scenario == Scenario::Revalidated304 ? 9 : 5)->ReportAggregatesOnly(true);
    }
    benchmark::RegisterBenchmark("cache/vote_with_entries", voteWithEntries)
        ->ArgName("entries")->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
}
