/*
 * Holds one content item as a few typed fields plus a string map for every other child element of
 * the reply. The rules at the end fill both while parsing, and a finishing step then completes the
 * update time. Most getters keep no field of their own: they look up a fixed key in the map and
 * convert its text on each call. Downloads, pictures and home pages are families of keys made of a
 * prefix and a number, such as "downloadname2", so their list getters first collect the numbers
 * present and then build one entry for each.
 */
#include "content.h"
#include "itemreader_p.h"
#include "valuetype_p.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace Calvix
{
class ContentPrivate : public QSharedData
{
public:
    QString id;
    QString name;
    // The counters need initial values because a reply may leave their elements out, and a plain
    // int would then be indeterminate.
    int downloads = 0;
    int numberOfComments = 0;
    int rating = 0;
    QDateTime created;
    QDateTime updated;
    QList<Icon> icons;
    QList<QUrl> videos;
    QStringList tags;
    QString xdgType;
    // Has to be an ordered map: numberedKeys() relies on keys with a common prefix lying next to
    // each other.
    QMap<QString, QString> attributes;
};

CALVIX_VALUE_TYPE_MEMBERS(Content)
CALVIX_PROPERTY(Content, QString, id, setId)
CALVIX_PROPERTY(Content, QString, name, setName)
CALVIX_SCALAR_PROPERTY(Content, int, rating, setRating)
CALVIX_SCALAR_PROPERTY(Content, int, downloads, setDownloads)
CALVIX_SCALAR_PROPERTY(Content, int, numberOfComments, setNumberOfComments)
CALVIX_PROPERTY(Content, QDateTime, created, setCreated)
CALVIX_PROPERTY(Content, QDateTime, updated, setUpdated)
CALVIX_PROPERTY(Content, QStringList, tags, setTags)
CALVIX_PROPERTY(Content, QString, xdgType, setXdgType)

QList<Icon> Content::icons() const
{
    return d->icons;
}

// The list is returned by value, so changing it leaves the content as it was; setIcons() stores a
// changed list.
QList<Icon> Content::icons()
{
    return d->icons;
}

void Content::setIcons(QList<Icon> icons)
{
    d->icons = std::move(icons);
}

QList<QUrl> Content::videos()
{
    return d->videos;
}

void Content::setVideos(QList<QUrl> videos)
{
    d->videos = std::move(videos);
}

QMap<QString, QString> Content::attributes() const
{
    return d->attributes;
}

// A second value for the same key replaces the first. Getters that read the map see it at once:
// adding "version" changes version(), while adding "name" leaves name() alone, which has its own
// field.
void Content::addAttribute(const QString &key, const QString &value)
{
    d->attributes.insert(key, value);
}

// A missing key gives a null string, not an error. The getters built on this pass that on, so an
// absent field reads as empty text, an empty URL or the number 0.
QString Content::attribute(const QString &key) const
{
    return d->attributes.value(key);
}

QString Content::categoryId() const
{
    return d->attributes.value(QStringLiteral("typeid"));
}

QString Content::categoryName() const
{
    return d->attributes.value(QStringLiteral("typename"));
}

// Only the id counts; a content with a name and downloads but no id is not valid.
bool Content::isValid() const
{
    return !d->id.isEmpty();
}

QString Content::summary() const
{
    return attribute(QStringLiteral("summary"));
}

QString Content::description() const
{
    return attribute(QStringLiteral("description"));
}

QUrl Content::detailpage() const
{
    return Text::toUrl(attribute(QStringLiteral("detailpage")));
}

QString Content::changelog() const
{
    return attribute(QStringLiteral("changelog"));
}

QString Content::depend() const
{
    return attribute(QStringLiteral("depend"));
}

QString Content::version() const
{
    return attribute(QStringLiteral("version"));
}

QString Content::author() const
{
    return attribute(QStringLiteral("personid"));
}

// The two license keys are easily swapped: "licensetype" is read here, and "license" holds the
// name that licenseName() returns.
QString Content::license() const
{
    return attribute(QStringLiteral("licensetype"));
}

QString Content::licenseName() const
{
    return attribute(QStringLiteral("license"));
}

QString Content::previewPicture(const QString &number) const
{
    return attribute(u"previewpic" + number);
}

QString Content::smallPreviewPicture(const QString &number) const
{
    return attribute(u"smallpreviewpic" + number);
}

// Does not check that the number exists: for an unknown one the result still carries that id, with
// type LinkDownload, size 0 and empty texts. Callers that need real entries take their numbers
// from the map first, as downloadFiles() does.
DownloadDescription Content::downloadUrlDescription(int number) const
{
    const QString s = QString::number(number);
    const auto field = [this, &s](const char16_t *prefix) { return attribute(QStringView(prefix) + s); };

    DownloadDescription description;
    // Servers differ on the default way; only the two other named values are taken literally.
    const QString way = field(u"downloadway");
    description.setType(way == u"0"   ? DownloadDescription::FileDownload
                            : way == u"2" ? DownloadDescription::PackageDownload
                                          : DownloadDescription::LinkDownload);
    description.setId(number);
    description.setName(field(u"downloadname"));
    description.setDistributionType(field(u"downloadtype"));
    description.setHasPrice(field(u"downloadbuy") == u"1");
    description.setLink(field(u"downloadlink"));
    description.setPriceReason(field(u"downloadreason"));
    description.setPriceAmount(field(u"downloadprice"));
    description.setSize(Text::toUInt(field(u"downloadsize")));
    description.setGpgFingerprint(field(u"downloadgpgfingerprint"));
    description.setGpgSignature(field(u"downloadgpgsignature"));
    description.setPackageName(field(u"downloadpackagename"));
    description.setRepository(field(u"downloadrepository"));
    // Splitting an absent or empty field gives a list with one empty string, not an empty list.
    description.setTags(Text::splitAtCommas(field(u"downloadtags")));
    description.setMd5Sum(field(u"downloadmd5sum"));
    // From here on the prefixes contain underscores, unlike those above: number 2 reads
    // "download_version2".
    description.setVersion(field(u"download_version"));
    description.setPackageType(field(u"download_package_type"));
    description.setPackageArch(field(u"download_package_arch"));
    return description;
}

namespace
{
// The numbers n of the keys prefix+n whose value is not empty, in the map's key order (so 10 before 2).
QList<int> numberedKeys(const QMap<QString, QString> &attributes, QStringView prefix)
{
    QList<int> numbers;
    // Keys sharing a prefix sit together in the ordered map, starting at the prefix itself.
    for (auto it = attributes.lowerBound(prefix.toString()); it != attributes.cend() && it.key().startsWith(prefix);
         ++it) {
        bool ok = false;
        // The whole rest of the key must be a number. With prefix "homepage", "homepage2" gives 2,
        // while "homepagetype2" leaves "type2" and is skipped, as is the bare "homepage".
        const int number = QStringView(it.key()).mid(prefix.size()).toInt(&ok);
        if (ok && !it.value().isEmpty()) {
            numbers.append(number);
        }
    }
    return numbers;
}

// The numbers n of the keys prefix+n (for any of the prefixes) with a non-empty value, ascending.
QList<int> numbersInOrder(const QMap<QString, QString> &attributes, std::initializer_list<QStringView> prefixes)
{
    QList<int> numbers;
    for (QStringView prefix : prefixes) {
        for (int number : numberedKeys(attributes, prefix)) {
            // The conversion also accepts zero and signed numbers, so a key ending in "-1" would
            // otherwise get through.
            if (number > 0) {
                numbers.append(number);
            }
        }
    }
    // Sorting must come before std::unique, which removes only neighbouring duplicates. Links 1,
    // 10, 2 and names 2, 3 are gathered as 1, 10, 2, 2, 3 and end up as 1, 2, 3, 10.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}
} // namespace

// Lists only downloads with a non-empty name, in key order, so 10 comes before 2. A download that
// has just a link is found by downloadFiles() instead.
QList<DownloadDescription> Content::downloadUrlDescriptions() const
{
    QList<DownloadDescription> descriptions;
    const QList<int> numbers = numberedKeys(d->attributes, u"downloadname");
    for (int number : numbers) {
        descriptions.append(downloadUrlDescription(number));
    }
    return descriptions;
}

QList<DownloadDescription> Content::downloadFiles() const
{
    QList<DownloadDescription> files;
    for (int number : numbersInOrder(d->attributes, {u"downloadlink", u"downloadname"})) {
        files.append(downloadUrlDescription(number));
    }
    return files;
}

QList<QUrl> Content::previewUrls() const
{
    QList<QUrl> urls;
    for (int number : numbersInOrder(d->attributes, {u"previewpic"})) {
        urls.append(Text::toUrl(previewPicture(QString::number(number))));
    }
    return urls;
}

QList<QUrl> Content::smallPreviewUrls() const
{
    QList<QUrl> urls;
    for (int number : numbersInOrder(d->attributes, {u"smallpreviewpic"})) {
        urls.append(Text::toUrl(smallPreviewPicture(QString::number(number))));
    }
    return urls;
}

HomePageEntry Content::homePageEntry(int number) const
{
    QString s = QString::number(number);
    // The first home page is often sent without a number.
    if (number == 1 && attribute(QStringLiteral("homepage1")).isEmpty()) {
        // Type and address share this suffix, so with "homepage1" absent or empty both come from
        // the unnumbered keys "homepagetype" and "homepage".
        s.clear();
    }
    HomePageEntry entry;
    entry.setType(attribute(u"homepagetype" + s));
    entry.setUrl(Text::toUrl(attribute(u"homepage" + s)));
    return entry;
}

// Goes by the numbered type keys: a home page with an address but no type is left out here, while
// homePages() goes by the address.
QList<HomePageEntry> Content::homePageEntries()
{
    d.detach();
    QList<HomePageEntry> entries;
    const QList<int> numbers = numberedKeys(d->attributes, u"homepagetype");
    for (int number : numbers) {
        entries.append(homePageEntry(number));
    }
    return entries;
}

QList<HomePageEntry> Content::homePages() const
{
    QList<HomePageEntry> pages;
    // The unnumbered first home page stands for number 1 unless "homepage1" is there too.
    QList<int> numbers = numbersInOrder(d->attributes, {u"homepage"});
    if (!attribute(QStringLiteral("homepage")).isEmpty() && !numbers.contains(1)) {
        // Putting 1 in front keeps the order ascending, since the numbers found are positive and 1
        // is not among them. homePageEntry(1) then falls back to the unnumbered keys by itself.
        numbers.prepend(1);
    }
    for (int number : std::as_const(numbers)) {
        if (number > 0) {
            pages.append(homePageEntry(number));
        }
    }
    return pages;
}

namespace
{
using namespace Reading;

unsigned int sizeAttribute(const QXmlStreamAttributes &attributes, QLatin1String name)
{
    // An absent attribute reads as 0, the same as the default.
    return static_cast<unsigned int>(attributes.value(name).toInt());
}

void readIcon(Cursor<ContentPrivate> &cursor)
{
    Icon icon;
    // The attributes have to be taken before elementText(), which moves the reader on to the end
    // tag, where they are gone.
    const QXmlStreamAttributes attributes = cursor.xml.attributes();
    icon.setWidth(sizeAttribute(attributes, QLatin1String("width")));
    icon.setHeight(sizeAttribute(attributes, QLatin1String("height")));
    icon.setUrl(Text::toUrl(elementText(cursor.xml)));
    cursor.record.icons.append(std::move(icon));
}

// Runs once the children are read, because "changed" may follow "created" and its absence is only
// certain at the end. With neither date present, the update time stays null.
void updatedFromCreated(Cursor<ContentPrivate> &cursor)
{
    if (cursor.record.updated.isNull()) {
        cursor.record.updated = cursor.record.created;
    }
}

// Element names and fields differ in places: "score" fills rating and "changed" fills updated. A
// child listed here does not reach the attribute map, so after parsing attribute("name") finds
// nothing; moving an entry in or out of this table changes what attribute() returns. Repeated
// "icon" and "video" elements add to their lists.
const ChildRule<ContentPrivate> contentChildren[] = {
    {u"id", text<&ContentPrivate::id>},
    {u"name", text<&ContentPrivate::name>},
    {u"score", text<&ContentPrivate::rating, &Text::toInt>},
    {u"downloads", text<&ContentPrivate::downloads, &Text::toInt>},
    {u"comments", text<&ContentPrivate::numberOfComments, &Text::toInt>},
    {u"created", text<&ContentPrivate::created, Dates::catalogTime>},
    {u"changed", text<&ContentPrivate::updated, Dates::catalogTime>},
    {u"icon", readIcon},
    {u"video", append<&ContentPrivate::videos, &Text::toUrl>},
    {u"tags", text<&ContentPrivate::tags, &Text::splitAtCommas>},
    {u"xdg_type", text<&ContentPrivate::xdgType>},
};
// Every other child is a field of the protocol and lands in the attribute map.
const auto contentFormat = ItemFormat<ContentPrivate>({u"content"}, contentChildren)
                               .readingUnknownChildrenWith(attribute<&ContentPrivate::attributes>)
                               .finishingWith(updatedFromCreated);
} // namespace

CALVIX_TABLE_PARSER(Content, contentFormat)

} // namespace Calvix
