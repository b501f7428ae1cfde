// Internal header, not part of the public API.
#ifndef CALVIX_INSTALLTASK_P_H
#define CALVIX_INSTALLTASK_P_H

#include "archiveextractor_p.h"
#include "installedrecord.h"

#include <QSet>
#include <QString>

namespace Calvix::Install
{

// One install, as the worker thread runs it.
struct Task
{
    QString file; // the local file to install
    InstalledRecord item; // what it is; destination set
    InstalledRecord replaces; // may be invalid
    QString registryFile;
    ArchiveLimits limits;
};

struct Result
{
    Outcome outcome;
    InstalledRecord record;
};

// Runs on any thread; the registry is opened there with its own connection.
Result runTask(const Task &task, const Progress &progress, const std::atomic_bool &cancel);

struct Removed
{
    QStringList removed;
    QStringList kept;
};

// Deletes record's paths below its destination, deepest first, except those in spare; changed
// files are kept.
Removed removePaths(const InstalledRecord &record, const QSet<QString> &spare = {});

// A name from a server cut to a plain file name: no folders, no leading dots; empty if nothing is left.
QString plainName(const QString &name);

} // namespace Calvix::Install

#endif
