/*
 * Decides whether an installed record has an update in the content now offered, and carries the
 * answer as a value. Update::find first looks for a file of the same stem with a higher version in
 * its name. Failing that, it takes the file with the installed name and compares versions, then
 * checksums. A result that is not valid means there is nothing to offer.
 */
#include "update.h"
#include "filenames_p.h"
#include "valuetype_p.h"
#include "versioncompare.h"

namespace Calvix
{
class UpdatePrivate : public QSharedData
{
public:
    // Set only by offer in find, so a default Update stands for "no update".
    bool valid = false;
    InstalledRecord installed;
    Content content;
    DownloadDescription file;
    QString installedVersion;
    QString availableVersion;
    QString reason;
};

CALVIX_VALUE_TYPE_MEMBERS(Update)

bool Update::isValid() const
{
    return d->valid;
}

InstalledRecord Update::installed() const
{
    return d->installed;
}

Content Update::content() const
{
    return d->content;
}

DownloadDescription Update::file() const
{
    return d->file;
}

QString Update::installedVersion() const
{
    return d->installedVersion;
}

QString Update::availableVersion() const
{
    return d->availableVersion;
}

QString Update::reason() const
{
    return d->reason;
}

Update Update::find(const InstalledRecord &installed, const Content &current)
{
    using namespace Install;
    const NameParts installedName = splitFileName(installed.fileName());
    // The version in the record takes precedence; the one in the file name only fills in when the
    // record has none.
    const QString installedVersion = installed.version().isEmpty() ? installedName.version : installed.version();
    Update update;
    const auto offer = [&](const DownloadDescription &file, const QString &available, const QString &reason) {
        update.d->valid = true;
        update.d->installed = installed;
        update.d->content = current;
        update.d->file = file;
        update.d->installedVersion = installedVersion;
        update.d->availableVersion = available;
        update.d->reason = reason;
    };

    // A newer name of the same stem wins: stores often keep the old file beside the new one.
    const QList<DownloadDescription> files = installableFiles(current);
    const DownloadDescription *newest = nullptr;
    QString newestVersion;
    // Names are measured against names where possible. If the installed name gives 1.2 and the
    // record says 5, a file named 1.3 still counts as newer.
    const QString installedNameVersion = installedName.version.isEmpty() ? installedVersion : installedName.version;
    for (const DownloadDescription &file : files) {
        if (file.name() == installed.fileName() || installedName.stem.isEmpty() || installedNameVersion.isEmpty()) {
            continue;
        }
        const NameParts name = splitFileName(file.name());
        if (name.stem.compare(installedName.stem, Qt::CaseInsensitive) != 0 || name.version.isEmpty()) {
            continue;
        }
        // The comparison is strict, so of two files with equally high versions the first listed is
        // kept.
        if (compareVersions(name.version, installedNameVersion) > 0
            && (!newest || compareVersions(name.version, newestVersion) > 0)) {
            newest = &file;
            newestVersion = name.version;
        }
    }
    if (newest) {
        offer(*newest, newest->version().isEmpty() ? newestVersion : newest->version(),
            QStringLiteral("new file name %1").arg(newest->name()));
        return update;
    }

    for (const DownloadDescription &file : files) {
        if (file.name() != installed.fileName()) {
            continue;
        }
        const QString md5 = file.md5Sum().toLower();
        // Only the offered sum is lowercased here; the match relies on the record holding its sum
        // in lower case.
        if (!md5.isEmpty() && md5 == installed.fileMd5()) {
            return update; // the very file installed
        }
        const QString available = file.version().isEmpty() ? current.version() : file.version();
        // A version missing on either side counts as equal, which leaves the decision to the
        // checksums.
        const int order = installedVersion.isEmpty() || available.isEmpty() ? 0 : compareVersions(available, installedVersion);
        if (order > 0) {
            offer(file, available, QStringLiteral("version %1 → %2").arg(installedVersion, available));
        } else if (order == 0 && !md5.isEmpty() && !installed.fileMd5().isEmpty()) {
            // Equal sums have returned above, so two known sums differ at this point. A lower
            // offered version never gets here and is not an update, even with another sum.
            offer(file, available, QStringLiteral("file changed (MD5)"));
        }
        return update;
    }
    return update;
}

} // namespace Calvix
