// The benchmark groups of calvix-bench; main() registers them.
#ifndef CALVIX_BENCH_BENCHMARKS_H
#define CALVIX_BENCH_BENCHMARKS_H

#include <cstdint>

namespace CalvixBench
{
void registerReadingBenchmarks();
void registerValueBenchmarks();
void registerCacheBenchmarks();

/// Calls of the global operator new so far (every new of the process, libraries included).
std::uint64_t newCalls();
} // namespace CalvixBench

#endif
