/*
 * Describes one installed file of a store item: where it came from, which version it was and the
 * paths it left on disk. fromDownload() fills in what the store knows before the installation;
 * destination, installation time and paths stay unset there for later steps to supply.
 */
#include "installedrecord.h"
#include "content.h"
#include "downloaddescription.h"
#include "valuetype_p.h"

#include <QDir>

namespace Calvix
{
class InstalledRecordPrivate : public QSharedData
{
public:
    QUrl provider;
    QString contentId;
    QString name;
    QString fileName;
    QString fileMd5;
    qint64 fileSize = 0;
    QString version;
    QDateTime changed;
    QString kind;
    QString destination;
    QDateTime installedAt;
    QList<InstalledRecord::Path> paths;
};

CALVIX_VALUE_TYPE_MEMBERS(InstalledRecord)
CALVIX_PROPERTY(InstalledRecord, QUrl, provider, setProvider)
CALVIX_PROPERTY(InstalledRecord, QString, contentId, setContentId)
CALVIX_PROPERTY(InstalledRecord, QString, name, setName)
CALVIX_PROPERTY(InstalledRecord, QString, fileName, setFileName)
CALVIX_PROPERTY(InstalledRecord, QString, fileMd5, setFileMd5)
CALVIX_SCALAR_PROPERTY(InstalledRecord, qint64, fileSize, setFileSize)
CALVIX_PROPERTY(InstalledRecord, QString, version, setVersion)
CALVIX_PROPERTY(InstalledRecord, QDateTime, changed, setChanged)
CALVIX_PROPERTY(InstalledRecord, QString, kind, setKind)
CALVIX_PROPERTY(InstalledRecord, QString, destination, setDestination)
CALVIX_PROPERTY(InstalledRecord, QDateTime, installedAt, setInstalledAt)
CALVIX_PROPERTY(InstalledRecord, QList<InstalledRecord::Path>, paths, setPaths)

bool InstalledRecord::isValid() const
{
    // These three fields also form the unique key in the registry, so a record lacking one cannot
    // be told apart from others.
    return d->provider.isValid() && !d->contentId.isEmpty() && !d->fileName.isEmpty();
}

QStringList InstalledRecord::topPaths() const
{
    QStringList top;
    // The closing slash keeps "/data/icons-old" from counting as inside "/data/icons". With that
    // destination "/data/icons/Blue" is a top path and "/data/icons/Blue/index.theme" is not.
    const QString prefix = d->destination + u'/';
    for (const Path &path : d->paths) {
        if (path.path.startsWith(prefix) && !QStringView(path.path).mid(prefix.size()).contains(u'/')) {
            top.append(path.path);
        }
    }
    return top;
}

InstalledRecord InstalledRecord::fromDownload(const QUrl &provider, const Content &item,
    const DownloadDescription &download, const QString &categoryXdgType)
{
    InstalledRecord record;
    record.setProvider(provider);
    record.setContentId(item.id());
    record.setName(item.name());
    record.setFileName(download.name());
    // Lower case, to match the form fileMd5() gives.
    record.setFileMd5(download.md5Sum().toLower());
    record.setFileSize(download.size());
    // The file's own version goes before the item's, as one item may offer files of several
    // versions.
    const QString version = download.version().isEmpty() ? item.version() : download.version();
    record.setVersion(version);
    record.setChanged(item.updated());
    record.setKind(item.xdgType().isEmpty() ? categoryXdgType : item.xdgType());
    return record;
}

} // namespace Calvix
