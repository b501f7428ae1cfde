// Copying value types and providers, and building requests.
#include "benchmarks.h"
#include "ocsreplies.h"

#include <Calvix/Calvix>

#include <QCoreApplication>
#include <QNetworkRequest>
#include <QUrlQuery>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <vector>

namespace
{
// Raised by the two non-array operators new below and read through newCalls(). copyValue() takes
// it before and after its loop, so what the process allocated earlier cancels out.
std::atomic<std::uint64_t> g_newCalls{0};
} // namespace

// Counting every operator new shows whether a copy allocates: a record that detaches is made
// with new. Heap growth (mallinfo2) is checked as well, which also sees plain malloc.
void *operator new(std::size_t size)
{
    // Relaxed order is enough, as only the total matters and no other data is published through
    // it. The call is counted before malloc runs, so a failed request counts too.
    g_newCalls.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken for a lack of memory here, while operator
    // new has to return a non-null pointer. A request for 0 bytes therefore asks for 1.
    if (void *p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}

void *operator new[](std::size_t size)
{
    // Forwards without counting, since the single-object form already does; an array allocation
    // adds 1, not 2.
    return operator new(size);
}

void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    g_newCalls.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}

void *operator new[](std::size_t size, const std::nothrow_t &tag) noexcept
{
    return operator new(size, tag);
}

// Memory from the operators new above comes from malloc, so each delete form has to hand it to
// free. The sized forms have no use for the size.
void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete[](void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void *p, std::size_t) noexcept
{
    std::free(p);
}

namespace CalvixBench
{
std::uint64_t newCalls()
{
    return g_newCalls.load(std::memory_order_relaxed);
}

QNetworkRequest bareSearchRequest(const QString &base, const QString &search, const QString &sortMode, int pageSize)
{
    QUrl url(base + QStringLiteral("content/data"), QUrl::TolerantMode);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("categories"), QString());
    query.addQueryItem(QStringLiteral("distribution"), QString());
    query.addQueryItem(QStringLiteral("license"), QString());
    query.addQueryItem(QStringLiteral("search"), search);
    query.addQueryItem(QStringLiteral("sortmode"), sortMode);
    query.addQueryItem(QStringLiteral("page"), QString::number(0));
    query.addQueryItem(QStringLiteral("pagesize"), QString::number(pageSize));
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    // Both parts come from the QCoreApplication settings that main() makes before the benchmarks
    // run, giving "calvix-bench/1.0".
    request.setHeader(QNetworkRequest::UserAgentHeader,
        QStringLiteral("%1/%2").arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion()));
    return request;
}

namespace
{
using namespace Calvix;

// The manager owns the platform the provider sends through; it lives as long as the process.
Provider benchProvider()
{
    // The static initialiser runs on the first call only, so later calls reuse the manager and do
    // not add the provider again.
    static ProviderManager *manager = [] {
        auto *m = new ProviderManager(ProviderManager::DisablePlugins);
        m->addProviderFromXml(QStringLiteral(
            "<providers><provider><id>bench</id><location>http://127.0.0.1:9/ocs/v1/</location><name>Bench</name>"
            "<services><person ocsversion=\"1.6\"/><content ocsversion=\"1.6\"/><comment ocsversion=\"1.6\"/>"
            "</services></provider></providers>"));
        return m;
    }();
    // The lookup goes by URL, so this text has to stay the same as the location in the XML above.
    return manager->providerByUrl(QUrl(QStringLiteral("http://127.0.0.1:9/ocs/v1/")));
}

// Fallback for types without a specialisation below, such as License or Topic: their copies are
// measured on a default-constructed value.
template<class T>
T sample()
{
    return T();
}

// Four items are needed because comments come in threads of four, so 4 comments make one top-level
// item. value(0) gives a default-constructed T if the list is empty, where indexing would be out
// of range.
template<class T>
T firstParsed(Kind kind)
{
    typename T::Parser parser;
    return parser.parseList(listReply(kind, 4)).value(0);
}

// The specialisations have to stand before the first use that would instantiate sample() for the
// same type, which is why they precede copyValue().
template<>
Content sample<Content>()
{
    return firstParsed<Content>(Kind::Content);
}

template<>
Person sample<Person>()
{
    return firstParsed<Person>(Kind::Person);
}

template<>
Comment sample<Comment>()
{
    return firstParsed<Comment>(Kind::Comment);
}

template<>
Category sample<Category>()
{
    return firstParsed<Category>(Kind::Category);
}

template<>
Provider sample<Provider>()
{
    return benchProvider();
}

// Adds the bytes in use in malloc's arenas and those in blocks mapped separately with mmap; large
// allocations would be missed without the second figure.
std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Copy and destroy: for a shared record, one atomic increment and one decrement.
template<class T>
void copyValue(benchmark::State &state)
{
    // Stays alive through the whole function, so no copy is ever the last owner of a shared record
    // and the timed loop does not include freeing one.
    const T source = sample<T>();
    for (auto _ : state) {
        T copy(source);
        benchmark::DoNotOptimize(copy);
    }
    // Keep many copies alive at once: any allocation per copy would show as heap growth.
    constexpr int Copies = 10000;
    std::vector<T> copies;
    // Reserving before the first readings keeps the vector's own buffer out of both figures and
    // rules out a reallocation during the loop.
    copies.reserve(Copies);
    const std::uint64_t newsBefore = newCalls();
    const std::size_t heapBefore = heapInUse();
    for (int i = 0; i < Copies; ++i) {
        copies.emplace_back(source);
    }
    const std::size_t heapAfter = heapInUse();
    const std::uint64_t newsAfter = newCalls();
    state.counters["news_per_copy"] = double(newsAfter - newsBefore) / Copies;
    // The heap can shrink between the readings, and an unsigned difference would wrap around. With
    // signed values, 5000 bytes before and 4000 after give -1000 / 10000 = -0.1 per copy.
    state.counters["heap_bytes_per_copy"] = double(std::int64_t(heapAfter) - std::int64_t(heapBefore)) / Copies;
    state.counters["sizeof"] = double(sizeof(T));
}

// The references: what one shared-pointer copy must cost at least, and a plain pointer copy.
void atomicIncrementDecrement(benchmark::State &state)
{
    // Starts at 1 like a record with one owner: each iteration takes it to 2 and back to 1.
    static std::atomic<int> count{1};
    for (auto _ : state) {
        count.fetch_add(1, std::memory_order_relaxed);
        benchmark::ClobberMemory();
        count.fetch_sub(1, std::memory_order_acq_rel);
    }
    // Fixed values, set so that the reference rows carry the same counters as the rows of
    // copyValue().
    state.counters["news_per_copy"] = 0;
    state.counters["heap_bytes_per_copy"] = 0;
    state.counters["sizeof"] = double(sizeof(void *));
}

void pointerCopy(benchmark::State &state)
{
    int value = 0;
    int *source = &value;
    for (auto _ : state) {
        int *copy = source;
        benchmark::DoNotOptimize(copy);
    }
    state.counters["news_per_copy"] = 0;
    state.counters["heap_bytes_per_copy"] = 0;
    state.counters["sizeof"] = double(sizeof(void *));
}

// Building the request of a content search and dropping the unstarted job.
void searchContents(benchmark::State &state)
{
    // Obtained outside the loop, so setting up the manager and looking up the provider are not
    // timed.
    Provider provider = benchProvider();
    const QString search = QStringLiteral("theme");
    for (auto _ : state) {
        ListJob<Content> *job = provider.searchContents({}, search, Provider::ByRating, 0, 20);
        benchmark::DoNotOptimize(job);
        // Deleted inside the loop, so the time covers both construction and destruction, and jobs
        // do not pile up over the iterations.
        delete job;
    }
    state.SetItemsProcessed(state.iterations());
}

void requestConfig(benchmark::State &state)
{
    Provider provider = benchProvider();
    for (auto _ : state) {
        ItemJob<Config> *job = provider.requestConfig();
        benchmark::DoNotOptimize(job);
        delete job;
    }
    state.SetItemsProcessed(state.iterations());
}

// The same search URL and headers put together by hand, without a job.
void searchRequestByHand(benchmark::State &state)
{
    const QString base = QStringLiteral("http://127.0.0.1:9/ocs/v1/");
    for (auto _ : state) {
        // Search text and page size repeat those in searchContents(); change them together, or the
        // two rows no longer compare the same request.
        QNetworkRequest request = bareSearchRequest(base, QStringLiteral("theme"), QStringLiteral("high"), 20);
        benchmark::DoNotOptimize(request);
    }
    state.SetItemsProcessed(state.iterations());
}

template<class T>
void registerCopy(const char *name)
{
    benchmark::RegisterBenchmark((std::string("copy/") + name).c_str(), copyValue<T>);
}
} // namespace

void registerValueBenchmarks()
{
    benchmark::RegisterBenchmark("copy/reference/atomicIncrementDecrement", atomicIncrementDecrement);
    benchmark::RegisterBenchmark("copy/reference/pointer", pointerCopy);
// #Type turns the type's name into the row's name: Content registers copyValue<Content> as
// "copy/Content".
#define CALVIX_BENCH_COPY(Type) registerCopy<Type>(#Type)
    CALVIX_BENCH_COPY(Content);
    CALVIX_BENCH_COPY(Person);
    CALVIX_BENCH_COPY(Comment);
    CALVIX_BENCH_COPY(Category);
    CALVIX_BENCH_COPY(Provider);
    CALVIX_BENCH_COPY(Metadata);
    CALVIX_BENCH_COPY(AccountBalance);
    CALVIX_BENCH_COPY(Achievement);
    CALVIX_BENCH_COPY(Activity);
    CALVIX_BENCH_COPY(BuildService);
    CALVIX_BENCH_COPY(BuildServiceJob);
    CALVIX_BENCH_COPY(BuildServiceJobOutput);
    CALVIX_BENCH_COPY(Config);
    CALVIX_BENCH_COPY(Distribution);
    CALVIX_BENCH_COPY(DownloadDescription);
    CALVIX_BENCH_COPY(DownloadItem);
    CALVIX_BENCH_COPY(Event);
    CALVIX_BENCH_COPY(Folder);
    CALVIX_BENCH_COPY(Forum);
    CALVIX_BENCH_COPY(HomePageEntry);
    CALVIX_BENCH_COPY(HomePageType);
    CALVIX_BENCH_COPY(Icon);
    CALVIX_BENCH_COPY(KnowledgeBaseEntry);
    CALVIX_BENCH_COPY(License);
    CALVIX_BENCH_COPY(Message);
    CALVIX_BENCH_COPY(PrivateData);
    CALVIX_BENCH_COPY(Project);
    CALVIX_BENCH_COPY(Publisher);
    CALVIX_BENCH_COPY(PublisherField);
    CALVIX_BENCH_COPY(RemoteAccount);
    CALVIX_BENCH_COPY(Topic);
#undef CALVIX_BENCH_COPY
    benchmark::RegisterBenchmark("request/searchContents", searchContents);
    benchmark::RegisterBenchmark("request/requestConfig", requestConfig);
    benchmark::RegisterBenchmark("request/bareSearchRequest", searchRequestByHand);
}
} // namespace CalvixBench
