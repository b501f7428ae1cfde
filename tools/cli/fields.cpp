/*
 * Holds the column tables that turn library objects into command output. A row has a JSON key, a
 * text label and a getter, and an empty key or label leaves the row out of that form. The getters
 * are member pointers, small helper functions or lambdas, and some return a nested list built with
 * another table. The tables are constants initialised from top to bottom, so contentDetailColumns,
 * which is built from two of them, has to stay below both.
 */
#include "fields.h"

#include "output.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Calvix::Cli
{

namespace
{

QMap<QString, QString> servicesOf(const Provider &provider)
{
    const QList<QPair<QString, QString>> versions {
        {u"person"_s, provider.personServiceVersion()},
        {u"friend"_s, provider.friendServiceVersion()},
        {u"message"_s, provider.messageServiceVersion()},
        {u"achievement"_s, provider.achievementServiceVersion()},
        {u"activity"_s, provider.activityServiceVersion()},
        {u"content"_s, provider.contentServiceVersion()},
        {u"fan"_s, provider.fanServiceVersion()},
        {u"forum"_s, provider.forumServiceVersion()},
        {u"knowledgebase"_s, provider.knowledgebaseServiceVersion()},
        {u"comment"_s, provider.commentServiceVersion()},
        {u"event"_s, provider.eventServiceVersion()},
        {u"privatedata"_s, provider.privateDataServiceVersion()},
    };
    QMap<QString, QString> services;
    for (const auto &service : versions) {
        // A service without a version is left out. The map sorts by name, so the order of the list
        // above does not reach the output.
        if (!service.second.isEmpty())
            services.insert(service.first, service.second);
    }
    return services;
}

// The fields the detail view does not show under a name of its own.
QMap<QString, QString> otherAttributes(const Content &content)
{
    // These keys are compared whole; numbered ones are left to the pattern below, which needs
    // digits at the end. There "downloadlink1" fits download[a-z_]*, but "downloadmd5sum1" needs
    // its own alternative because the 5 breaks the run of letters. Both are static, so they are
    // built once, on the first call.
    static const QSet<QString> shown {u"id"_s, u"name"_s, u"version"_s, u"typeid"_s, u"typename"_s, u"personid"_s,
        u"created"_s, u"changed"_s, u"downloads"_s, u"score"_s, u"comments"_s, u"licensetype"_s, u"license"_s,
        u"tags"_s, u"detailpage"_s, u"depend"_s, u"summary"_s, u"description"_s, u"changelog"_s, u"homepage"_s,
        u"homepagetype"_s};
    // The downloads, previews and home pages have their own tables; small previews go with the previews.
    static const QRegularExpression numberedField(
        u"^(download[a-z_]*|downloadmd5sum|previewpic|smallpreviewpic|homepage|homepagetype)[0-9]+$"_s);
    QMap<QString, QString> others;
    const QMap<QString, QString> attributes = content.attributes();
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        if (!shown.contains(it.key()) && !numberedField.match(it.key()).hasMatch())
            others.insert(it.key(), it.value());
    }
    return others;
}

QString categoryText(const Content &content)
{
    const QString id = content.categoryId();
    const QString name = content.categoryName();
    // Id "104" and name "Themes" give "Themes (104)"; without an id the name stands alone, even
    // when empty.
    return id.isEmpty() ? name : u"%1 (%2)"_s.arg(name, id);
}

QString licenseText(const Content &content)
{
    const QString name = content.licenseName();
    const QString type = content.license();
    // Either part may be missing: a name alone or a type alone is shown as it is, and "GPL" with
    // type "5" gives "GPL (type 5)".
    if (type.isEmpty())
        return name;
    return name.isEmpty() ? type : u"%1 (type %2)"_s.arg(name, type);
}

Value sizeOf(const DownloadDescription &download)
{
    const qint64 kib = download.size();
    // JSON keeps the number in KiB, zero included. The text form needs bytes, so 2048 KiB goes to
    // formatSize as 2097152, and a size of 0 gives an empty text.
    return Value(QJsonValue(kib), kib > 0 ? formatSize(kib * 1024) : QString());
}

// "appimage x86-64": the package format and the architecture, either may be missing.
QString packageOf(const DownloadDescription &download)
{
    // With one part empty the join leaves a space at one end, which trimmed() takes off.
    return QStringList {download.packageType(), download.packageArch()}.join(u' ').trimmed();
}

bool located(const Person &person)
{
    // Coordinates 0, 0 are read as no position given. A single zero is fine: latitude 51.5 with
    // longitude 0 still counts as located.
    return person.latitude() != 0.0 || person.longitude() != 0.0;
}

QString birthdayOf(const Person &person)
{
    return person.birthday().isValid() ? person.birthday().toString(Qt::ISODate) : QString();
}

// Text shows packageOf's joined form, while JSON gets type and architecture as separate keys. The
// key sizeKiB names the unit because sizeOf puts the raw number there.
const Columns<DownloadDescription> downloadColumns {
    {u"item"_s, u"item"_s, &DownloadDescription::id},
    {u"name"_s, u"name"_s, &DownloadDescription::name},
    {u"version"_s, u"version"_s, &DownloadDescription::version},
    {u"type"_s, u"type"_s, &DownloadDescription::distributionType},
    {{}, u"package"_s, packageOf},
    {u"packageType"_s, {}, &DownloadDescription::packageType},
    {u"packageArch"_s, {}, &DownloadDescription::packageArch},
    {u"sizeKiB"_s, u"size"_s, sizeOf},
    {u"md5"_s, u"md5"_s, &DownloadDescription::md5Sum},
    {u"link"_s, u"link"_s, &DownloadDescription::link},
    {u"tags"_s, {}, &DownloadDescription::tags},
    {u"packageName"_s, {}, &DownloadDescription::packageName},
    {u"repository"_s, {}, &DownloadDescription::repository},
    {u"hasPrice"_s, {}, &DownloadDescription::hasPrice},
    {u"priceAmount"_s, {}, &DownloadDescription::priceAmount},
    {u"gpgFingerprint"_s, {}, &DownloadDescription::gpgFingerprint},
};

// A preview is a bare QUrl without a member to point at, so the getter hands the item itself back.
const Columns<QUrl> previewColumns {
    {u"url"_s, u"url"_s, [](const QUrl &url) { return url; }},
};

const Columns<HomePageEntry> homePageColumns {
    {u"type"_s, u"type"_s, &HomePageEntry::type},
    {u"url"_s, u"url"_s, &HomePageEntry::url},
};

const Columns<Icon> iconColumns {
    {{}, u"size"_s, [](const Icon &icon) { return u"%1x%2"_s.arg(icon.width()).arg(icon.height()); }},
    {u"url"_s, u"url"_s, &Icon::url},
    {u"width"_s, {}, &Icon::width},
    {u"height"_s, {}, &Icon::height},
};

// The details come after the summary's columns; "downloads" stays the count, "files" lists them.
const Columns<Content> contentDetails {
    {{}, u"id"_s, &Content::id},
    {{}, u"name"_s, &Content::name},
    {{}, u"version"_s, &Content::version},
    {{}, u"category"_s, categoryText},
    {{}, u"author"_s, &Content::author},
    {{}, u"created"_s, &Content::created},
    {{}, u"updated"_s, &Content::updated},
    {{}, u"rating"_s, &Content::rating},
    {{}, u"downloads"_s, &Content::downloads},
    {{}, u"comments"_s, &Content::numberOfComments},
    {u"license"_s, {}, &Content::licenseName},
    {u"licenseType"_s, {}, &Content::license},
    {{}, u"license"_s, licenseText},
    {{}, u"tags"_s, &Content::tags},
    {u"detailPage"_s, u"detail page"_s, &Content::detailpage},
    {{}, u"depends on"_s, &Content::depend},
    {{}, u"summary"_s, &Content::summary},
    {u"description"_s, u"description"_s, &Content::description},
    {u"changelog"_s, u"changelog"_s, &Content::changelog},
    {{}, u"other fields"_s, otherAttributes},
    {u"attributes"_s, {}, &Content::attributes},
    {u"files"_s, u"Downloads"_s, [](const Content &c) { return list(c.downloadFiles(), downloadColumns); }},
    {u"previews"_s, u"Previews"_s, [](const Content &c) { return list(c.previewUrls(), previewColumns); }},
    {u"homePages"_s, u"Home pages"_s, [](const Content &c) { return list(c.homePages(), homePageColumns); }},
    {u"icons"_s, u"Icons"_s, [](const Content &c) { return list(c.icons(), iconColumns); }},
};

} // namespace

QList<StoredValue> storedValues(const PrivateData &data)
{
    QList<StoredValue> values;
    // One entry per key, in the order keys() gives; value and time are looked up by the same key.
    const QStringList keys = data.keys();
    for (const QString &key : keys)
        values.append({key, data.attribute(key), data.timestamp(key)});
    return values;
}

const Columns<Provider> providerColumns {
    {u"name"_s, u"name"_s, &Provider::name},
    {u"baseUrl"_s, u"base url"_s,
        [](const Provider &p) { return Value(p.baseUrl().toString(), p.baseUrl().toDisplayString()); }},
    {u"icon"_s, {}, &Provider::icon},
    {u"registerUrl"_s, {}, &Provider::getRegisterAccountUrl},
    {u"services"_s, u"services"_s, servicesOf},
};

const Columns<Config> configColumns {
    {u"version"_s, u"version"_s, &Config::version},
    {u"website"_s, u"website"_s, &Config::website},
    {u"host"_s, u"host"_s, &Config::host},
    {u"contact"_s, u"contact"_s, &Config::contact},
    {u"ssl"_s, u"ssl"_s, &Config::ssl},
};

QList<CategoryNode> categoryTree(const QList<Category> &categories)
{
    // The models' order, so the command line and the store show one tree.
    QList<CategoryNode> tree;
    // Each pair holds an index into categories and a depth, so the indices are good only for this
    // very list. The pairs (2, 0), (0, 1) give categories[2] at the top and categories[0] one
    // level below it.
    const QList<QPair<int, int>> order = CategoryModel::treeOrder(categories);
    for (const auto &[index, depth] : order)
        tree.append({categories.at(index), depth});
    return tree;
}

const Columns<CategoryNode> categoryColumns {
    {u"id"_s, u"id"_s, [](const CategoryNode &node) { return node.category.id(); }},
    {u"name"_s, u"name"_s,
        [](const CategoryNode &node) {
            const QString name = node.category.name();
            // Only the text form is indented, by two spaces a level, so depth 2 puts four in
            // front. JSON keeps the bare name and tells the structure through parentId.
            return Value(name, QString(node.depth * 2, u' ') + name);
        }},
    {u"displayName"_s, u"display name"_s, [](const CategoryNode &node) { return node.category.displayName(); }},
    {u"parentId"_s, {}, [](const CategoryNode &node) { return node.category.parentId(); }},
    {u"xdgType"_s, u"xdg type"_s, [](const CategoryNode &node) { return node.category.xdgType(); }},
};

// contentDetailColumns takes over the JSON keys of this table, so a key added here also appears in
// the detail output and must not be repeated in contentDetails.
const Columns<Content> contentColumns {
    {u"id"_s, u"id"_s, &Content::id},
    {u"name"_s, u"name"_s, &Content::name},
    {u"version"_s, {}, &Content::version},
    {u"categoryId"_s, {}, [](const Content &c) { return c.categoryId(); }},
    {u"category"_s, u"category"_s, [](const Content &c) { return c.categoryName(); }},
    {u"author"_s, u"author"_s, &Content::author},
    {u"rating"_s, u"rating"_s, &Content::rating},
    {u"downloads"_s, u"downloads"_s, &Content::downloads},
    {u"comments"_s, {}, &Content::numberOfComments},
    {u"created"_s, {}, &Content::created},
    {u"updated"_s, u"updated"_s, &Content::updated},
    {u"summary"_s, {}, &Content::summary},
    {u"tags"_s, {}, &Content::tags},
};

// jsonOnly keeps the summary's keys but not its labels, since contentDetails brings text rows of
// its own. That is why rows there such as id and author have an empty key: JSON already has them
// from the summary.
const Columns<Content> contentDetailColumns = jsonOnly(contentColumns) + contentDetails;

// Without labels these rows appear in JSON only. The last one uses the table inside its own
// initialiser, which works because the lambda runs later, when the table is complete; the nesting
// ends at a comment without children.
const Columns<Comment> commentColumns {
    {u"id"_s, {}, &Comment::id},
    {u"subject"_s, {}, &Comment::subject},
    {u"text"_s, {}, &Comment::text},
    {u"user"_s, {}, &Comment::user},
    {u"date"_s, {}, &Comment::date},
    {u"score"_s, {}, &Comment::score},
    {u"childCount"_s, {}, &Comment::childCount},
    {u"children"_s, {}, [](const Comment &c) { return list(c.children(), commentColumns); }},
};

// The name is joined for text and split for JSON. The three position rows ask located(), so a
// person without a position gets empty values, not 0, 0.
const Columns<Person> personColumns {
    {u"id"_s, u"login"_s, &Person::id},
    {u"firstName"_s, {}, &Person::firstName},
    {u"lastName"_s, {}, &Person::lastName},
    {{}, u"name"_s, [](const Person &p) { return QStringList {p.firstName(), p.lastName()}.join(u' ').trimmed(); }},
    {u"birthday"_s, u"birthday"_s, birthdayOf},
    {u"city"_s, u"city"_s, &Person::city},
    {u"country"_s, u"country"_s, &Person::country},
    {{}, u"location"_s,
        [](const Person &p) { return located(p) ? u"%1, %2"_s.arg(p.latitude()).arg(p.longitude()) : QString(); }},
    {u"latitude"_s, {}, [](const Person &p) { return located(p) ? Value(p.latitude()) : Value(); }},
    {u"longitude"_s, {}, [](const Person &p) { return located(p) ? Value(p.longitude()) : Value(); }},
    {u"homepage"_s, u"homepage"_s, &Person::homepage},
    {u"avatar"_s, u"avatar"_s, &Person::avatarUrl},
    {u"attributes"_s, u"attributes"_s, &Person::extendedAttributes},
};

const Columns<StoredValue> storedValueColumns {
    {u"key"_s, u"key"_s, &StoredValue::key},
    {u"value"_s, u"value"_s, &StoredValue::value},
    {u"timestamp"_s, u"changed"_s, &StoredValue::changed},
};

} // namespace Calvix::Cli
