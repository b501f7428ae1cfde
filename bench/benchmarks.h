// The benchmark groups of calvix-bench; main() registers them.
#ifndef CALVIX_BENCH_BENCHMARKS_H
#define CALVIX_BENCH_BENCHMARKS_H

#include <cstdint>

class QNetworkRequest;
class QString;

namespace CalvixBench
{
void registerReadingBenchmarks();
void registerValueBenchmarks();
void registerCacheBenchmarks();

/// Calls of the global operator new so far (every new of the process, libraries included).
std::uint64_t newCalls();

/// A content search under the OCS base URL base, put together by hand as an application using Qt
/// alone would: the URL, the query and the headers the library's search job sends.
QNetworkRequest bareSearchRequest(const QString &base, const QString &search, const QString &sortMode, int pageSize);
} // namespace CalvixBench

#endif
