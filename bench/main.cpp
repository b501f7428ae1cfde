// calvix-bench: reading, copying and request building, as Google Benchmark tables.
#include "benchmarks.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    // Providers name the application in their User-Agent.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("calvix-bench"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    CalvixBench::registerReadingBenchmarks();
    CalvixBench::registerValueBenchmarks();
    CalvixBench::registerCacheBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
