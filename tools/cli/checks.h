// Every check of what the command line means, run before anything is sent.
#pragma once

#include "commands.h"

#include <Calvix/Calvix>

namespace Calvix::Cli
{

// The global options, the argument count, the arguments, the options and the command's own
// check, in that order; returns the first error or an empty string.
QString checkInvocation(const Command &command, const Invocation &invocation);

// Value checks for the command table.
QString checkContentId(const QString &option, const QString &value);
QString checkCategoryId(const QString &option, const QString &value);
QString checkPositive(const QString &option, const QString &value);
QString checkRating(const QString &option, const QString &value);
QString checkSortMode(const QString &option, const QString &value);
QString checkOutputFile(const QString &option, const QString &value);
QString checkSeconds(const QString &option, const QString &value);
QString checkCacheAction(const QString &option, const QString &value);

// Application names and keys of private data.
QString checkPrivateData(const Invocation &invocation);

// Only http and https are fetched: a server's link must not read local files or other schemes.
bool isWebUrl(const QUrl &url);

// The first candidate that is a usable file name once cut to a plain base name: no folders,
// no leading dots, no control characters; the fallback when none is.
QString plainFileName(const QStringList &candidates, const QString &fallback);

// The file name a Content-Disposition header suggests, as sent (filename* preferred); may be empty.
QString contentDispositionName(const QByteArray &header);

// The names --sort takes.
const QHash<QString, Provider::SortMode> &sortModes();

} // namespace Calvix::Cli
