/*
 * Works out which provider file a run uses when none is given, keeps the timeout for transfers
 * outside the session, and empties the reply cache. The timeout is a file-wide variable that holds
 * 30 seconds until the setter replaces it, so the setter has to run before a transfer asks for the
 * value. Clearing the cache walks two folder layouts and hands the matching subfolders to a single
 * Removal, which adds up its counts over those calls and remembers a file it could not delete.
 */
#include "settings.h"

#include "localfile.h"
#include "output.h"
#include "record.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace Calvix::Cli
{

namespace
{
std::chrono::seconds timeout {30};
} // namespace

std::chrono::seconds transferTimeout()
{
    return timeout;
}

void setTransferTimeout(std::chrono::seconds value)
{
    timeout = value;
}

QString cacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

QString configFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath(u"calvix.conf"_s);
}

QString defaultProviderFile(QString *source, QString *error)
{
    // The environment is looked at before the configuration file is opened, so a bad line in that
    // file does no harm while the variable is set. A variable set to nothing counts as unset.
    if (const QString fromEnvironment = qEnvironmentVariable("CALVIX_PROVIDER_FILE"); !fromEnvironment.isEmpty()) {
        *source = u"$CALVIX_PROVIDER_FILE"_s;
        return fromEnvironment;
    }
    const QString path = configFile();
    QFileInfo info(path);
    // A missing file means no setting and no error. exists() is also false for a link whose target
    // is gone, and the isSymLink() test sends that case on to the read.
    if (!info.exists() && !info.isSymLink())
        return {};
    QByteArray contents;
    if (const QString why = readLocalFile(path, smallFileLimit, &contents); !why.isEmpty()) {
        *error = u"cannot read %1: %2"_s.arg(path, why);
        return {};
    }
    // "key=value" lines; '#' starts a comment line.
    QString value;
    const QList<QByteArray> lines = contents.split('\n');
    for (int number = 1; number <= lines.size(); ++number) {
        const QString line = QString::fromUtf8(lines.at(number - 1)).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QString key = line.section(u'=', 0, 0).trimmed();
        // Without a '=' the whole line becomes the key, so a bare "provider-file" has to be caught
        // by the first test.
        if (!line.contains(u'=') || key != u"provider-file") {
            *error = u"%1 line %2: unknown setting '%3' (only provider-file=PATH_OR_URL)"_s.arg(
                path, QString::number(number), key);
            return {};
        }
        // Takes all that follows the first '=': "provider-file=a=b" gives "a=b". The last such
        // line wins, and an empty one there clears an earlier value.
        value = line.section(u'=', 1).trimmed();
    }
    if (!value.isEmpty())
        *source = path;
    return value;
}

namespace
{
bool isHexName(const QString &name, qsizetype size = -1)
{
    static const QRegularExpression hex(u"^[0-9a-f]+$"_s);
    return (size < 0 || name.size() == size) && hex.match(name).hasMatch();
}

// The library's own files in folder, by the names it gives them: entries "<hex>.e" and its
// temporary files ".t-…" (the reply cache), or "<name>.d" (the cache of earlier versions).
// Symbolic links are never followed nor removed; a folder left empty goes too.
struct Removal
{
    qint64 files = 0;
    qint64 bytes = 0;
    QString failed;

    void inFolder(const QString &folder, bool oldEntries)
    {
        const QFileInfo here(folder);
        if (here.isSymLink() || !here.isDir())
            return;
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo &file : files) {
            const QString name = file.fileName();
            // "3fa0.e" is tested as "3fa0". A file named just ".e" leaves an empty string, which
            // the pattern rejects.
            const bool own = oldEntries ? name.endsWith(u".d"_s)
                                        : ((name.endsWith(u".e"_s) && isHexName(name.chopped(2))) || name.startsWith(u".t-"_s));
            if (!own || file.isSymLink())
                continue;
            // Gives up on this folder at the first failure, but runCacheClear() still goes on to
            // the other folders before it reports the error.
            if (!QFile::remove(file.filePath())) {
                failed = file.filePath();
                return;
            }
            // The local list has the same name as the counter, hence this->.
            ++this->files;
            bytes += file.size();
        }
        // rmdir() removes only an empty folder, so one that still holds foreign files stays.
        QDir().rmdir(folder);
    }
};
} // namespace

int runCacheClear(const Invocation &invocation)
{
    const QString folder = cacheFolder();
    Removal removal;
    const QString replies = QDir(folder).filePath(u"replies"_s);
    const QFileInfo owned(replies);
    // The marker file must be there before anything below "replies" is deleted.
    if (!owned.isSymLink() && owned.isDir() && QFileInfo::exists(QDir(replies).filePath(u"CALVIX-CACHE"_s))) {
        const QFileInfoList subfolders = QDir(replies).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QFileInfo &sub : subfolders) {
            if (isHexName(sub.fileName(), 32) || sub.fileName().startsWith(u".trash-"_s))
                removal.inFolder(sub.filePath(), false);
        }
    }
    // Entries of earlier versions: data8/<digit>/<name>.d
    const QString old = QDir(folder).filePath(u"data8"_s);
    if (const QFileInfo oldInfo(old); !oldInfo.isSymLink() && oldInfo.isDir()) {
        const QFileInfoList subfolders = QDir(old).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QFileInfo &sub : subfolders) {
            if (isHexName(sub.fileName(), 1))
                removal.inFolder(sub.filePath(), true);
        }
        QDir().rmdir(old);
    }
    if (!removal.failed.isEmpty()) {
        printError(u"cannot remove %1 from the cache"_s.arg(QDir::toNativeSeparators(removal.failed)));
        return ExitNetwork;
    }
    const qint64 bytes = removal.bytes;
    const qint64 files = removal.files;
    const Record cleared {
        {u"folder"_s, {}, QDir::toNativeSeparators(folder)},
        {u"files"_s, {}, files},
        {u"bytes"_s, {}, bytes},
    };
    print(invocation.json(), cleared,
        u"freed %1 (%2 %3) in %4"_s.arg(formatSize(bytes), QString::number(files), files == 1 ? u"file"_s : u"files"_s,
            QDir::toNativeSeparators(folder)));
    return ExitSuccess;
}

} // namespace Calvix::Cli
