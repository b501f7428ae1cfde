/*
 * Stateless helpers that pass between file URLs and local paths; remove() and folderOf() turn down
 * a URL that is not local with false or an empty URL.
 */
#include "localfiles.h"

#include <Calvix/downloadjob.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace Calvix
{
LocalFiles::LocalFiles(QObject *parent)
    : QObject(parent)
{ }

QUrl LocalFiles::downloadFolder()
{
    return QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
}

QUrl LocalFiles::existingFile(const QUrl &folder, const QString &name, const QString &contentId, int number)
{
    // An empty folder means the download folder, the same default FileDownload has.
    const QString base = folder.isEmpty() ? downloadFolder().toLocalFile() : folder.toLocalFile();
    // The name FileDownload would save under.
    const QString path = QDir(base).filePath(DownloadJob::safeFileName(name, contentId, number));
    // A directory of that name does not count as an existing file.
    return QFileInfo(path).isFile() ? QUrl::fromLocalFile(path) : QUrl();
}

bool LocalFiles::remove(const QUrl &file)
{
    return file.isLocalFile() && QFile::remove(file.toLocalFile());
}

QUrl LocalFiles::folderOf(const QUrl &file)
{
    return file.isLocalFile() ? QUrl::fromLocalFile(QFileInfo(file.toLocalFile()).absolutePath()) : QUrl();
}

} // namespace Calvix
