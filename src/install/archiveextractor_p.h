// Internal header, not part of the public API.
#ifndef CALVIX_ARCHIVEEXTRACTOR_P_H
#define CALVIX_ARCHIVEEXTRACTOR_P_H

#include "installedrecord.h"
#include "metadata.h"

#include <QString>

#include <atomic>
#include <functional>

namespace Calvix::Install
{

// What an archive may hold before it is refused.
struct ArchiveLimits
{
    qint64 members = 100000;
    qint64 bytes = qint64(4) << 30; // unpacked
    qint64 ratio = 100; // unpacked bytes per archive byte
};

// Called now and then from the extracting thread with the archive bytes read so far and in all.
using Progress = std::function<void(qint64 done, qint64 total)>;

struct Outcome
{
    Metadata::Failure failure = Metadata::Failure::None;
    QString reason; // for a person, naming the member at fault

    bool ok() const { return failure == Metadata::Failure::None; }
    static Outcome refused(QString reason) { return {Metadata::Failure::ArchiveRefused, std::move(reason)}; }
    static Outcome fileError(QString reason) { return {Metadata::Failure::WriteFailed, std::move(reason)}; }
    static Outcome aborted() { return {Metadata::Failure::Aborted, QStringLiteral("cancelled")}; }
};

// True when the file starts like an archive this reader takes apart (tar, maybe compressed, zip, 7z).
bool isArchive(const QString &file);

// Extracts archive into the existing empty folder root, checking every member before it is
// written: no absolute or ".." paths, no duplicates, links inside root, no devices or FIFOs, and
// the limits. On success paths holds every path written, relative to root, folders first. On
// failure what was written is left for the caller to remove with root.
Outcome extractArchive(const QString &archive, const QString &root, const ArchiveLimits &limits,
    const Progress &progress, const std::atomic_bool &cancel, QList<InstalledRecord::Path> *paths);

// The MD5 of a file's bytes, lower-case hexadecimal; empty when it cannot be read.
QString fileMd5(const QString &file);

} // namespace Calvix::Install

#endif
