#include "downloaditem.h"
#include "itemreader_p.h"
#include "valuetype_p.h"

namespace Calvix
{
class DownloadItemPrivate : public QSharedData
{
public:
    QUrl url;
    QString mimeType;
    QString packageName;
    QString packageRepository;
    QString gpgFingerprint;
    QString gpgSignature;
    DownloadDescription::Type type = DownloadDescription::FileDownload;
};

CALVIX_VALUE_TYPE_MEMBERS(DownloadItem)
CALVIX_PROPERTY(DownloadItem, QUrl, url, setUrl)
CALVIX_PROPERTY(DownloadItem, QString, mimeType, setMimeType)
CALVIX_PROPERTY(DownloadItem, QString, packageName, setPackageName)
CALVIX_PROPERTY(DownloadItem, QString, packageRepository, setPackageRepository)
CALVIX_PROPERTY(DownloadItem, QString, gpgFingerprint, setGpgFingerprint)
CALVIX_PROPERTY(DownloadItem, QString, gpgSignature, setGpgSignature)

DownloadDescription::Type DownloadItem::type()
{
    return d->type;
}

void DownloadItem::setType(DownloadDescription::Type type)
{
    d->type = type;
}

namespace
{
using namespace Reading;

// Kept as sent: the enumeration has a fixed int base, so any number is a valid value.
DownloadDescription::Type toDownloadType(const QString &text)
{
    return static_cast<DownloadDescription::Type>(Text::toInt(text));
}

const ChildRule<DownloadItemPrivate> downloadItemChildren[] = {
    {u"downloadlink", text<&DownloadItemPrivate::url, &Text::toUrl>},
    {u"mimetype", text<&DownloadItemPrivate::mimeType>},
    {u"packagename", text<&DownloadItemPrivate::packageName>},
    {u"packagerepository", text<&DownloadItemPrivate::packageRepository>},
    {u"gpgfingerprint", text<&DownloadItemPrivate::gpgFingerprint>},
    {u"gpgsignature", text<&DownloadItemPrivate::gpgSignature>},
    {u"downloadway", text<&DownloadItemPrivate::type, &toDownloadType>},
};
// No end tag closes the item: every field up to the end of the reply counts, later ones overwriting.
const auto downloadItemFormat = ItemFormat<DownloadItemPrivate>({u"content"}, downloadItemChildren).endingAtEndOfInput();
} // namespace

CALVIX_TABLE_PARSER(DownloadItem, downloadItemFormat)

} // namespace Calvix
