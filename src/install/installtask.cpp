/*
 * Installs one file or archive into a destination folder, and deletes the paths of an install.
 * runTask builds the new content in a staging folder inside the destination, swaps it in by
 * renames, writes the registry record, and only then has removePaths clear what earlier installs
 * left elsewhere. Failures between the first rename and the registry write go through rollBack,
 * which returns the new paths to staging and then the old ones to their places. The staging folder
 * lives as long as a guard object in runTask, so what was replaced is deleted with it on return.
 */
#include "installtask_p.h"
#include "installregistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <future>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace Calvix::Install
{
namespace
{
const QString stagingPrefix = QStringLiteral(".calvix-staging-");

QByteArray local(const QString &path)
{
    return QFile::encodeName(path);
}

// lstat() looks at the link itself, so a dangling symbolic link still counts as something that
// occupies the name.
bool exists(const QString &path)
{
    struct stat info;
    return ::lstat(local(path).constData(), &info) == 0;
}

// rename() works only within one file system and, on POSIX, silently replaces an existing file.
// runTask therefore moves old targets aside before it moves new ones in.
bool move(const QString &from, const QString &to)
{
    return std::rename(local(from).constData(), local(to).constData()) == 0;
}

// Staging folders of installs whose process is gone: left by a crash or a kill.
void removeStaleStaging(const QString &destination)
{
    // QDir::Hidden is needed because the prefix starts with a dot.
    const QStringList names = QDir(destination).entryList({stagingPrefix + u'*'}, QDir::Dirs | QDir::Hidden);
    for (const QString &name : names) {
        // The name ".calvix-staging-4711-k3x" yields 4711; text that is no number yields 0 and the
        // folder is left alone.
        const qint64 pid = QStringView(name).mid(stagingPrefix.size()).split(u'-').value(0).toLongLong();
        // Signal 0 delivers nothing and only tests whether the process exists. EPERM means it runs
        // under another user, so ESRCH alone counts as gone. Zero and negative values would
        // address process groups.
        if (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH) {
            QDir(destination + u'/' + name).removeRecursively();
        }
    }
}

QString folderNameFor(const InstalledRecord &item)
{
    const QString name = plainName(item.name());
    return name.isEmpty() ? plainName(item.contentId()) : name;
}

class Staging
{
public:
    // The process id lets removeStaleStaging tell a live folder from an abandoned one; the random
    // part keeps tasks of the same process apart.
    explicit Staging(const QString &destination)
        : path(destination + u'/' + stagingPrefix + QString::number(QCoreApplication::applicationPid()) + u'-'
              + QString::number(QRandomGenerator::global()->generate64(), 36))
    { }
    // This also deletes the replaced content parked under "old", so anything worth keeping must be
    // moved back before the object goes out of scope.
    ~Staging() { QDir(path).removeRecursively(); }

    const QString path;
};

Result fail(Outcome outcome)
{
    return {std::move(outcome), {}};
}
} // namespace

// Cuts at the last slash, then the last backslash, trims, and strips leading dots: "../..\.theme "
// becomes "theme". A name of dots alone, or one ending in a slash, becomes empty, which callers
// have to check.
QString plainName(const QString &name)
{
    QString plain = name.section(u'/', -1).section(u'\\', -1).trimmed();
    while (plain.startsWith(u'.')) {
        plain.remove(0, 1);
    }
    return plain;
}

Result runTask(const Task &task, const Progress &progress, const std::atomic_bool &cancel)
{
    const QString destination = task.item.destination();
    if (!QDir().mkpath(destination)) {
        return fail(Outcome::fileError(QStringLiteral("cannot make the folder %1").arg(destination)));
    }
    removeStaleStaging(destination);
    const QFileInfo source(task.file);
    if (!source.isFile()) {
        return fail(Outcome::fileError(QStringLiteral("%1 is not a file").arg(task.file)));
    }

    // Lying inside the destination, the folder is normally on the same file system, as the renames
    // below require.
    Staging staging(destination);
    const QString fresh = staging.path + u"/new";
    const QString old = staging.path + u"/old";
    if (!QDir().mkpath(fresh) || !QDir().mkpath(old)) {
        return fail(Outcome::fileError(QStringLiteral("cannot make a staging folder in %1").arg(destination)));
    }

    InstalledRecord record = task.item;
    record.setFileSize(source.size());
    // The sum of the whole file is taken on a thread of its own while the archive is unpacked.
    std::future<QString> md5 = std::async(std::launch::async, [file = task.file] { return fileMd5(file); });
    QList<InstalledRecord::Path> paths; // relative to fresh
    const bool archive = isArchive(task.file);
    if (archive) {
        if (Outcome extracted = extractArchive(task.file, fresh, task.limits, progress, cancel, &paths); !extracted.ok()) {
            // Returning early still waits for the checksum thread, because the destructor of a
            // future from std::async blocks until its task has ended.
            return fail(extracted);
        }
        // One top folder or several (themes side by side) go in as they are; anything else
        // goes into a folder named after the item.
        bool allFolders = !paths.isEmpty();
        for (const InstalledRecord::Path &path : std::as_const(paths)) {
            if (!path.path.contains(u'/') && !QFileInfo(fresh + u'/' + path.path).isDir()) {
                allFolders = false;
            } else if (!path.path.contains(u'/') && QFileInfo(fresh + u'/' + path.path).isSymLink()) {
                // isDir() follows links, so a top-level link to a folder passes the first test and
                // is caught here.
                allFolders = false;
            }
        }
        if (!allFolders) {
            const QString folder = folderNameFor(task.item);
            const QString wrapped = staging.path + u"/wrap";
            // Two renames add the folder level: fresh becomes wrap/Blue, then wrap takes the free
            // name fresh, so "readme.txt" ends up as fresh/Blue/readme.txt. The test for an empty
            // name comes first, as there would be no folder to move into.
            if (folder.isEmpty() || !QDir().mkpath(wrapped) || !move(fresh, wrapped + u'/' + folder)
                || !move(wrapped, fresh)) {
                return fail(Outcome::fileError(QStringLiteral("cannot make the item's folder in %1").arg(destination)));
            }
            for (InstalledRecord::Path &path : paths) {
                path.path.prepend(folder + u'/');
            }
            // The folder stands before its contents because removePaths walks the list backwards.
            // Its sum is empty, without which removePaths would not delete a folder.
            paths.prepend({folder, -1, QString()});
        }
    } else {
        const QString name = plainName(task.item.fileName());
        if (name.isEmpty()) {
            return fail(Outcome::fileError(QStringLiteral("the file has no usable name")));
        }
        if (!QFile::copy(task.file, fresh + u'/' + name)) {
            return fail(Outcome::fileError(QStringLiteral("cannot copy %1 into %2").arg(task.file, destination)));
        }
        // QFile::copy carries over the permissions of the source, so the installed file is set to
        // 0644 whatever mode the download had.
        QFile(fresh + u'/' + name).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        paths.append({name, record.fileSize(), QString()}); // the file's sum, filled in below
        if (progress) {
            progress(source.size(), source.size());
        }
    }
    record.setFileMd5(md5.get());
    if (!archive) {
        paths.first().md5 = record.fileMd5();
    }
    // Last point at which a cancel is honoured. Nothing in the destination has been replaced yet;
    // from here on the task either completes or rolls back.
    if (cancel.load()) {
        return fail(Outcome::aborted());
    }

    // Opened before the first rename, so a registry that cannot be opened leaves the installed
    // content where it is.
    InstallRegistry registry(task.registryFile);
    if (!registry.isOpen()) {
        return fail(Outcome::fileError(registry.errorString()));
    }
    // What may be replaced: the item's earlier install of the same file, and the record it updates.
    const InstalledRecord same = registry.record(task.item.provider(), task.item.contentId(), task.item.fileName());
    QSet<QString> replaceable;
    for (const InstalledRecord *earlier : {&same, &task.replaces}) {
        for (const QString &top : earlier->topPaths()) {
            replaceable.insert(top);
        }
    }

    QStringList tops;
    // Only entries without a slash are renamed; whatever lies below them moves along.
    for (const InstalledRecord::Path &path : std::as_const(paths)) {
        if (!path.path.contains(u'/')) {
            tops.append(path.path);
        }
    }
    QStringList movedOld;
    QStringList movedNew;
    // New paths leave first to free their names: destination/Blue goes back to fresh before
    // old/Blue can return. Both lists hold only names whose rename succeeded.
    const auto rollBack = [&] {
        for (const QString &top : std::as_const(movedNew)) {
            move(destination + u'/' + top, fresh + u'/' + top);
        }
        for (const QString &top : std::as_const(movedOld)) {
            move(old + u'/' + top, destination + u'/' + top);
        }
    };
    // All targets are checked and cleared before any new path goes in, so a conflict at the last
    // name is found while only old content has moved.
    for (const QString &top : std::as_const(tops)) {
        const QString target = destination + u'/' + top;
        if (!exists(target)) {
            continue;
        }
        if (!replaceable.contains(target)) {
            rollBack();
            return fail({Metadata::Failure::TargetExists,
                QStringLiteral("%1 is already there and was not installed from this item").arg(target)});
        }
        if (!move(target, old + u'/' + top)) {
            rollBack();
            return fail(Outcome::fileError(QStringLiteral("cannot move %1 aside").arg(target)));
        }
        movedOld.append(top);
    }
    for (const QString &top : std::as_const(tops)) {
        if (!move(fresh + u'/' + top, destination + u'/' + top)) {
            rollBack();
            return fail(Outcome::fileError(QStringLiteral("cannot move %1 into %2").arg(top, destination)));
        }
        movedNew.append(top);
    }

    // The record needs absolute paths, as removePaths compares them with the destination. rollBack
    // uses the relative names in tops and is not affected.
    for (InstalledRecord::Path &path : paths) {
        path.path = destination + u'/' + path.path;
    }
    record.setPaths(paths);
    record.setInstalledAt(QDateTime::currentDateTimeUtc());
    if (!registry.add(record, task.replaces)) {
        rollBack();
        return fail(Outcome::fileError(registry.errorString()));
    }
    // What the earlier installs had outside the replaced folders goes too, unless it is in the new one.
    QSet<QString> spare;
    for (const InstalledRecord::Path &path : std::as_const(paths)) {
        spare.insert(path.path);
    }
    // This cannot be rolled back, so it waits until the registry holds the new record. If both
    // records list the same path, the second pass no longer finds it and skips it.
    for (const InstalledRecord *earlier : {&same, &task.replaces}) {
        if (earlier->isValid()) {
            removePaths(*earlier, spare);
        }
    }
    return {Outcome(), record};
}

Removed removePaths(const InstalledRecord &record, const QSet<QString> &spare)
{
    Removed removed;
    // The closing slash keeps "/data/themes-old" from passing as a path inside "/data/themes".
    const QString inside = QDir::cleanPath(record.destination()) + u'/';
    const QList<InstalledRecord::Path> paths = record.paths();
    // Folders are listed before what they hold, so the reverse order empties them first.
    for (auto it = paths.crbegin(); it != paths.crend(); ++it) {
        const QString path = QDir::cleanPath(it->path);
        // An empty destination leaves just "/", one character long, and then nothing is deleted.
        // Paths are cleaned before the prefix test, so ".." parts cannot lead out of the
        // destination by name.
        if (inside.size() <= 1 || !path.startsWith(inside) || spare.contains(it->path)) {
            continue;
        }
        struct stat info;
        if (::lstat(local(path).constData(), &info) != 0) {
            continue;
        }
        if (S_ISLNK(info.st_mode)) {
            if (it->md5.isEmpty() && ::unlink(local(path).constData()) == 0) {
                removed.removed.append(path);
            }
        } else if (S_ISDIR(info.st_mode)) {
            // rmdir() fails on a folder that still holds something, so one with added or changed
            // files stays. It is not listed in kept, which names regular files only.
            if (it->md5.isEmpty() && ::rmdir(local(path).constData()) == 0) {
                removed.removed.append(path);
            }
        } else if (S_ISREG(info.st_mode)) {
            // The size is compared first, so the file is read for its sum only when the sizes
            // agree.
            if (qint64(info.st_size) == it->size && fileMd5(path) == it->md5) {
                if (::unlink(local(path).constData()) == 0) {
                    removed.removed.append(path);
                }
            } else {
                removed.kept.append(path);
            }
        }
    }
    return removed;
}

} // namespace Calvix::Install
