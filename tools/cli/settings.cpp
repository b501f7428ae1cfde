#include "settings.h"

#include "localfile.h"
#include "output.h"
#include "record.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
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
    if (const QString fromEnvironment = qEnvironmentVariable("CALVIX_PROVIDER_FILE"); !fromEnvironment.isEmpty()) {
        *source = u"$CALVIX_PROVIDER_FILE"_s;
        return fromEnvironment;
    }
    const QString path = configFile();
    QFileInfo info(path);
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
        if (!line.contains(u'=') || key != u"provider-file") {
            *error = u"%1 line %2: unknown setting '%3' (only provider-file=PATH_OR_URL)"_s.arg(
                path, QString::number(number), key);
            return {};
        }
        value = line.section(u'=', 1).trimmed();
    }
    if (!value.isEmpty())
        *source = path;
    return value;
}

int runCacheClear(const Invocation &invocation)
{
    const QString folder = cacheFolder();
    qint64 bytes = 0;
    qint64 files = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        bytes += it.nextFileInfo().size();
        ++files;
    }
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const bool removed
            = entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively() : QFile::remove(entry.filePath());
        if (!removed) {
            printError(u"cannot remove %1 from the cache"_s.arg(QDir::toNativeSeparators(entry.filePath())));
            return ExitNetwork;
        }
    }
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
