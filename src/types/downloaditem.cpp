/*
 * Holds the address, package details, signature data and tags of one download and reads them from
 * a "content" element. A rule table maps child tags to fields; three small helpers handle the
 * cases where plain copying is not enough, namely the type, the tags and the repository. Since the
 * item runs to the end of the reply, repeated fields are settled by arrival order, except for the
 * repository, which has its own precedence.
 */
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
    // Also the value left when the reply has no "downloadway" element.
    DownloadDescription::Type type = DownloadDescription::FileDownload;
    QString md5Sum;
    QString version;
    QString packageType;
    QString packageArch;
    QStringList tags;
};

CALVIX_VALUE_TYPE_MEMBERS(DownloadItem)
CALVIX_PROPERTY(DownloadItem, QUrl, url, setUrl)
CALVIX_PROPERTY(DownloadItem, QString, mimeType, setMimeType)
CALVIX_PROPERTY(DownloadItem, QString, packageName, setPackageName)
CALVIX_PROPERTY(DownloadItem, QString, packageRepository, setPackageRepository)
CALVIX_PROPERTY(DownloadItem, QString, gpgFingerprint, setGpgFingerprint)
CALVIX_PROPERTY(DownloadItem, QString, gpgSignature, setGpgSignature)
CALVIX_PROPERTY(DownloadItem, QString, md5Sum, setMd5Sum)
CALVIX_PROPERTY(DownloadItem, QString, version, setVersion)
CALVIX_PROPERTY(DownloadItem, QString, packageType, setPackageType)
CALVIX_PROPERTY(DownloadItem, QString, packageArch, setPackageArch)
CALVIX_PROPERTY(DownloadItem, QStringList, tags, setTags)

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
    // A 3 is thus stored as 3, whereas Content::downloadUrlDescription() turns it into
    // LinkDownload. Code that switches on the type has to cope with numbers outside the named
    // ones.
    return static_cast<DownloadDescription::Type>(Text::toInt(text));
}

// An empty element gives an empty list here, without depending on what splitAtCommas() makes of
// empty text.
QStringList nonEmptyTags(const QString &text)
{
    return text.isEmpty() ? QStringList() : Text::splitAtCommas(text);
}

// "repository" is what many servers send; "packagerepository" wins wherever it stands.
void readRepository(Cursor<DownloadItemPrivate> &cursor)
{
    // The text is read even if it is then dropped, so that the reader has passed this element in
    // either case.
    QString repository = elementText(cursor.xml);
    // If "packagerepository" came first, its value is already here and stays; if it comes later,
    // its own rule overwrites this one. Of two filled "repository" elements the first is kept.
    if (cursor.record.packageRepository.isEmpty()) {
        cursor.record.packageRepository = std::move(repository);
    }
}

const ChildRule<DownloadItemPrivate> downloadItemChildren[] = {
    {u"downloadlink", text<&DownloadItemPrivate::url, &Text::toUrl>},
    {u"mimetype", text<&DownloadItemPrivate::mimeType>},
    {u"packagename", text<&DownloadItemPrivate::packageName>},
    {u"packagerepository", text<&DownloadItemPrivate::packageRepository>},
    {u"gpgfingerprint", text<&DownloadItemPrivate::gpgFingerprint>},
    {u"gpgsignature", text<&DownloadItemPrivate::gpgSignature>},
    {u"downloadway", text<&DownloadItemPrivate::type, &toDownloadType>},
    {u"repository", readRepository},
    {u"downloadmd5sum", text<&DownloadItemPrivate::md5Sum>},
    {u"download_version", text<&DownloadItemPrivate::version>},
    {u"download_package_type", text<&DownloadItemPrivate::packageType>},
    {u"download_package_arch", text<&DownloadItemPrivate::packageArch>},
    {u"downloadtags", text<&DownloadItemPrivate::tags, &nonEmptyTags>},
};
// No end tag closes the item: every field up to the end of the reply counts, later ones overwriting.
const auto downloadItemFormat = ItemFormat<DownloadItemPrivate>({u"content"}, downloadItemChildren).endingAtEndOfInput();
} // namespace

CALVIX_TABLE_PARSER(DownloadItem, downloadItemFormat)

} // namespace Calvix
