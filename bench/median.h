// The one median of the benchmark programs.
#ifndef CALVIX_BENCH_MEDIAN_H
#define CALVIX_BENCH_MEDIAN_H

#include <algorithm>
#include <cstddef>

namespace CalvixBench
{
/// The middle of values, or the mean of the two middle ones for an even count; 0 for none.
/// Takes any container with random access (std::vector, QList) by value, since it sorts.
template<typename Values>
double median(Values values)
{
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t n = std::size_t(values.size());
    return n % 2 ? double(values[n / 2]) : (double(values[n / 2 - 1]) + double(values[n / 2])) / 2.0;
}
} // namespace CalvixBench

#endif
