/*
 * Keeps the record of one download behind shared data and gives it plain accessors, which macros
 * write out from the field names. A getter named in the list below must therefore have a field of
 * the same name in the record. The one computed result is the tag lookup, which splits the stored
 * tag strings anew on each call, so it follows the tags last set.
 */
#include "downloaddescription.h"
#include "valuetype_p.h"

namespace Calvix
{
class DownloadDescriptionPrivate : public QSharedData
{
public:
    int id = 0;
    DownloadDescription::Type type = DownloadDescription::FileDownload;
    bool hasPrice = false;
    QString category;
    QString name;
    QString link;
    QString distributionType;
    QString priceReason;
    QString priceAmount;
    QString gpgFingerprint;
    QString gpgSignature;
    QString packageName;
    QString repository;
    unsigned int size = 0;
    QStringList tags;
    QString md5Sum;
    QString version;
    QString packageType;
    QString packageArch;
};

CALVIX_VALUE_TYPE_MEMBERS(DownloadDescription)
CALVIX_SCALAR_PROPERTY(DownloadDescription, int, id, setId)
CALVIX_SCALAR_PROPERTY(DownloadDescription, DownloadDescription::Type, type, setType)
CALVIX_SCALAR_PROPERTY(DownloadDescription, bool, hasPrice, setHasPrice)
CALVIX_PROPERTY(DownloadDescription, QString, category, setCategory)
CALVIX_PROPERTY(DownloadDescription, QString, name, setName)
CALVIX_PROPERTY(DownloadDescription, QString, link, setLink)
CALVIX_PROPERTY(DownloadDescription, QString, distributionType, setDistributionType)
CALVIX_PROPERTY(DownloadDescription, QString, priceReason, setPriceReason)
CALVIX_PROPERTY(DownloadDescription, QString, priceAmount, setPriceAmount)
CALVIX_PROPERTY(DownloadDescription, QString, gpgFingerprint, setGpgFingerprint)
CALVIX_PROPERTY(DownloadDescription, QString, gpgSignature, setGpgSignature)
CALVIX_PROPERTY(DownloadDescription, QString, packageName, setPackageName)
CALVIX_PROPERTY(DownloadDescription, QString, repository, setRepository)
CALVIX_SCALAR_PROPERTY(DownloadDescription, unsigned int, size, setSize)
CALVIX_PROPERTY(DownloadDescription, QStringList, tags, setTags)
CALVIX_PROPERTY(DownloadDescription, QString, md5Sum, setMd5Sum)
CALVIX_PROPERTY(DownloadDescription, QString, version, setVersion)
CALVIX_PROPERTY(DownloadDescription, QString, packageType, setPackageType)
CALVIX_PROPERTY(DownloadDescription, QString, packageArch, setPackageArch)

QMultiMap<QString, QString> DownloadDescription::tagValues() const
{
    // A multimap, since two tags may share a key; both values are then kept.
    QMultiMap<QString, QString> values;
    for (const QString &tag : d->tags) {
        QStringView rest = QStringView(tag).trimmed();
        // What stands before the first ## is dropped: "app##Arch=x86" leaves "Arch=x86", stored as
        // key "arch" with value "x86".
        if (const qsizetype group = rest.indexOf(u"##"); group >= 0) {
            rest = rest.mid(group + 2);
        }
        // The first = splits the tag, so "k=a=b" has the value "a=b".
        const qsizetype equals = rest.indexOf(u'=');
        const QStringView key = (equals < 0 ? rest : rest.left(equals)).trimmed();
        if (!key.isEmpty()) {
            // Keys go in as lower case, so a lookup must use lower case too, while values keep
            // their case. A tag without = is kept with an empty value.
            values.insert(key.toString().toLower(), equals < 0 ? QString() : rest.mid(equals + 1).trimmed().toString());
        }
    }
    return values;
}

} // namespace Calvix
