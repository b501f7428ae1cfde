// Shared by the fuzz targets: quiet start-up and a sink that reads every value it is given.
#ifndef CALVIX_FUZZ_COMMON_H
#define CALVIX_FUZZ_COMMON_H

#include <QDebug>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace Calvix
{
namespace Fuzz
{
/// Creates the application object and drops debug, info and warning messages: readers warn
/// about every malformed reply, and printing them would cost more than reading.
void init(int *argc, char ***argv);

/// The input as text, as a network reply reaches the readers.
inline QString text(const uint8_t *data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

/// A broken invariant is a finding like a crash.
inline void check(bool holds, const char *what)
{
    if (!holds) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

/// Streams every value into a string, so their contents are really read.
template<typename... Values>
void use(const Values &...values)
{
    QString out;
    QDebug debug(&out);
    ((debug << values), ...);
}
} // namespace Fuzz
} // namespace Calvix

#endif
