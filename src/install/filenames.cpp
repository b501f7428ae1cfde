/*
 * Reads store file names and decides which of an item's files can be installed at all.
 * installableFiles() drops files by link, name, type and isLinkOnly(), while fileVersion() falls
 * back on splitFileName() when a file states no version of its own.
 */
#include "filenames_p.h"

#include <QRegularExpression>

namespace Calvix::Install
{

NameParts splitFileName(const QString &fileName)
{
    // The last alternative takes an unknown extension only if it starts with a letter, so
    // "theme-1.2" keeps its ".2".
    static const QRegularExpression extension(QStringLiteral(
        R"((\.tar\.(gz|bz2|xz|zst|lzma)|\.(tgz|tbz2?|txz|tar|zip|7z|gz|xz|bz2|zst))$|\.[A-Za-z][A-Za-z0-9]{0,4}$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression version(QStringLiteral(
        R"(^(.*?[^-_. ])[-_. ]+[vV]?(\d+(?:[._]\d+)*(?:[-_.+~]?[A-Za-z]+\d*)?(?:-\d+)?)$)"));
    QString base = fileName.trimmed();
    const QRegularExpressionMatch ext = extension.match(base);
    // A name that is nothing but an extension, such as ".zip", is kept whole instead of leaving an
    // empty stem.
    if (ext.hasMatch() && ext.capturedStart() > 0) {
        base.truncate(ext.capturedStart());
    }
    const QRegularExpressionMatch match = version.match(base);
    if (!match.hasMatch()) {
        return {base, QString()};
    }
    return {match.captured(1), match.captured(2)};
}

bool isLinkOnly(const Content &item, const DownloadDescription &file)
{
    for (const QString &tag : file.tags()) {
        if (tag.trimmed().startsWith(u"link##", Qt::CaseInsensitive)) {
            return true;
        }
    }
    const QString mimeType = file.tagValues().value(QStringLiteral("mimetype"),
        item.attribute(u"downloadmimetype" + QString::number(file.id())));
    // A prefix test also catches a type with parameters, such as "text/html; charset=utf-8".
    return mimeType.startsWith(u"text/html");
}

QList<DownloadDescription> installableFiles(const Content &item)
{
    QList<DownloadDescription> files;
    for (const DownloadDescription &file : item.downloadFiles()) {
        if (!file.link().isEmpty() && !file.name().isEmpty() && file.type() != DownloadDescription::PackageDownload
            && !isLinkOnly(item, file)) {
            files.append(file);
        }
    }
    return files;
}

QString fileVersion(const DownloadDescription &file)
{
    return file.version().isEmpty() ? splitFileName(file.name()).version : file.version();
}

} // namespace Calvix::Install
