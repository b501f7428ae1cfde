// List reading: the library's readers against the two reference loops over the same text.
//
// One benchmark per type and size runs the reader and both loops in turn in every iteration, so
// each ratio compares runs made seconds apart on the same machine; the ratios reported are the
// medians of the per-iteration ratios. The benchmark's own time is the reader's. A second
// benchmark per type compares the sizes with each other the same way.
//
// The reader's side is all the reading a job does with a body: the scan for characters XML
// forbids, and the one walk that reads the items and is also the check of the whole reply.
#include "benchmarks.h"
#include "median.h"
#include "ocsreplies.h"

#include <Calvix/category.h>
#include <Calvix/comment.h>
#include <Calvix/config.h>
#include <Calvix/content.h>
#include <Calvix/person.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace CalvixBench
{
namespace
{
struct Size {
    int items;
    int iterations; // fixed, so that the largest replies do not take minutes
};
const Size Sizes[] = {{1000, 30}, {10000, 7}, {100000, 3}};

struct Reply {
    Kind kind = Kind::Category;
    int items = 0;
    QString text;
    std::size_t utf8Bytes = 0;
};

// One reply at a time: the benchmarks of one kind and size run one after the other, and the
// largest replies are hundreds of megabytes.
const Reply &reply(Kind kind, int items)
{
    static Reply cached;
    if (cached.kind != kind || cached.items != items) {
        cached.text.clear();
        cached.text.squeeze();
        cached.kind = kind;
        cached.items = items;
        cached.text = listReply(kind, items);
        cached.utf8Bytes = utf8Size(cached.text);
    }
    return cached;
}

// Top-level items of the reply: comments come in threads of four.
qsizetype topLevelItems(Kind kind, int items)
{
    return kind == Kind::Comment ? items / 4 : items;
}

using CalvixBench::median;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

template<class T>
void readList(benchmark::State &state, Kind kind)
{
    const Reply &r = reply(kind, int(state.range(0)));
    std::vector<double> library;
    std::vector<double> readNext;
    std::vector<double> everyText;
    std::vector<double> toReadNext;
    std::vector<double> toEveryText;
    bool libraryFirst = true;
    for (auto _ : state) {
        const auto runLibrary = [&] {
            const Clock::time_point start = Clock::now();
            typename T::Parser parser;
            QList<T> items = parser.parseList(r.text);
            benchmark::DoNotOptimize(items.data());
            library.push_back(secondsSince(start));
            if (items.size() != topLevelItems(kind, r.items)) {
                state.SkipWithError("the reader did not read every item");
            }
            // Freeing the items is not part of reading them: it happens after the clock stopped.
        };
        const auto runLoops = [&] {
            Clock::time_point start = Clock::now();
            benchmark::DoNotOptimize(readNextOnly(r.text));
            readNext.push_back(secondsSince(start));
            start = Clock::now();
            benchmark::DoNotOptimize(readEveryText(r.text));
            everyText.push_back(secondsSince(start));
        };
        // Alternate the order so that neither side always runs on a machine the other warmed.
        if (libraryFirst) {
            runLibrary();
            runLoops();
        } else {
            runLoops();
            runLibrary();
        }
        libraryFirst = !libraryFirst;
        state.SetIterationTime(library.back());
        toReadNext.push_back(library.back() / readNext.back());
        toEveryText.push_back(library.back() / everyText.back());
    }
    const double perItem = 1e9 / r.items;
    state.SetItemsProcessed(state.iterations() * r.items);
    state.SetBytesProcessed(state.iterations() * std::int64_t(r.utf8Bytes));
    state.counters["items"] = r.items;
    state.counters["xml_bytes_per_item"] = double(r.utf8Bytes) / r.items;
    state.counters["library_ns_per_item"] = median(library) * perItem;
    state.counters["readNext_ns_per_item"] = median(readNext) * perItem;
    state.counters["everyText_ns_per_item"] = median(everyText) * perItem;
    state.counters["library_MBps"] = r.utf8Bytes / median(library) / 1e6;
    state.counters["readNext_MBps"] = r.utf8Bytes / median(readNext) / 1e6;
    state.counters["everyText_MBps"] = r.utf8Bytes / median(everyText) / 1e6;
    state.counters["ratio_to_readNext"] = median(toReadNext);
    state.counters["ratio_to_everyText"] = median(toEveryText);
}

// Scaling: the reader's time per item at the three sizes, measured in turn within each iteration
// so that all sizes see the same machine. Each size reads at least 20,000 items per turn.
template<class T>
void readAtEverySize(benchmark::State &state, Kind kind)
{
    struct Sized {
        int items;
        int repeats;
        QString text;
        std::vector<double> nsPerItem;
    };
    std::vector<Sized> sizes;
    for (const Size &size : Sizes) {
        sizes.push_back({size.items, std::max(1, 20000 / size.items), listReply(kind, size.items), {}});
    }
    std::size_t first = 0;
    for (auto _ : state) {
        double total = 0;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            Sized &sized = sizes[(first + i) % sizes.size()];
            double seconds = 0;
            for (int repeat = 0; repeat < sized.repeats; ++repeat) {
                const Clock::time_point start = Clock::now();
                typename T::Parser parser;
                QList<T> items = parser.parseList(sized.text);
                benchmark::DoNotOptimize(items.data());
                seconds += secondsSince(start);
                if (items.size() != topLevelItems(kind, sized.items)) {
                    state.SkipWithError("the reader did not read every item");
                }
            }
            sized.nsPerItem.push_back(seconds * 1e9 / (double(sized.items) * sized.repeats));
            total += seconds;
        }
        first = (first + 1) % sizes.size();
        state.SetIterationTime(total);
    }
    // The spread of the medians: a median of per-iteration spreads would grow with the noise.
    double lowest = 1e300;
    double highest = 0;
    for (const Sized &sized : sizes) {
        const double perItem = median(sized.nsPerItem);
        state.counters["ns_per_item_at_" + std::to_string(sized.items)] = perItem;
        lowest = std::min(lowest, perItem);
        highest = std::max(highest, perItem);
    }
    state.counters["spread"] = highest / lowest;
}

// One small reply as a job reads it: what an ItemJob<Config> spends on reading.
void readConfigReply(benchmark::State &state)
{
    const QString text = QString::fromUtf8(configReply());
    for (auto _ : state) {
        Calvix::Config::Parser parser;
        benchmark::DoNotOptimize(parser.parse(text));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * text.size());
}

template<class T>
void registerKind(Kind kind)
{
    const std::string name = std::string("read/") + kindName(kind);
    for (const Size &size : Sizes) {
        benchmark::RegisterBenchmark(name.c_str(), readList<T>, kind)
            ->Arg(size.items)
            ->Iterations(size.iterations)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark((std::string("scale/") + kindName(kind)).c_str(), readAtEverySize<T>, kind)
        ->Iterations(kind == Kind::Content || kind == Kind::Person ? 3 : 6)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}
} // namespace

void registerReadingBenchmarks()
{
    registerKind<Calvix::Content>(Kind::Content);
    registerKind<Calvix::Person>(Kind::Person);
    registerKind<Calvix::Comment>(Kind::Comment);
    registerKind<Calvix::Category>(Kind::Category);
    benchmark::RegisterBenchmark("read/Config/reply", readConfigReply)->Unit(benchmark::kMicrosecond);
}
} // namespace CalvixBench
