// The local files the client reads itself (calvix.conf, password, CA and provider files), read
// with bounds: never waiting on a FIFO or device, never holding more than a limit.
#pragma once

#include <QByteArray>
#include <QString>

namespace Calvix::Cli
{

inline constexpr qint64 smallFileLimit = 1 << 20; // calvix.conf, password and CA files
inline constexpr qint64 providerFileLimit = 16 << 20;

// Checks that path opens, without blocking, as a regular file of at most limit bytes; returns
// why not ("it is a folder", "not a regular file (a FIFO)", "larger than 1 MiB", the system's
// error) or an empty string.
QString checkLocalFile(const QString &path, qint64 limit);
// The same checks, then the whole file into *contents.
QString readLocalFile(const QString &path, qint64 limit, QByteArray *contents);
// The first line of standard input without its line break, read up to the first line break or
// the end, at most limit bytes; a pipe that stays silent can be interrupted by a signal.
QString readStandardInputLine(qint64 limit, QByteArray *line);

} // namespace Calvix::Cli
