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

// The names --sort takes.
const QHash<QString, Provider::SortMode> &sortModes();

} // namespace Calvix::Cli
