/*
 * Holds the demo server's data in memory: it loads four JSON files and the preview images, answers
 * lookups and searches, and applies changes such as votes, comments and new versions. load() has
 * to succeed before the rest is of use. Changes stay in memory, apart from altered download files,
 * which go to a temporary folder, so the data directory is not written to. Changes that take
 * effect go through touch(), which moves the shared time m_modified forward. File contents come
 * from fileData(), either read from disk or generated, and the stored size and checksum must be
 * kept in step with it.
 */
#include "catalog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace Calvix::Demo
{

namespace
{

// An empty optional means failure, with the reason in *error; on success *error is left alone.
std::optional<QJsonDocument> readJson(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = u"cannot open %1: %2"_s.arg(path, file.errorString());
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = u"%1: %2 at offset %3"_s.arg(path, parseError.errorString()).arg(parseError.offset);
        return std::nullopt;
    }
    return doc;
}

// JSON numbers and strings both read as text, so data files may write either.
QString text(const QJsonValue &value)
{
    // The number 12 and the string "12" both give "12". A missing value, null or a boolean gives
    // an empty string.
    if (value.isDouble())
        return QString::number(value.toInteger());
    return value.toString();
}

// QJsonObject hands out its members sorted by key, not in the order of the file. The field named
// by first is therefore pulled to the front, and the loop skips it so that it does not come twice.
// person() relies on this to find the id in the first field.
QList<QPair<QString, QString>> orderedFields(const QJsonObject &object, const QString &first = {})
{
    QList<QPair<QString, QString>> fields;
    if (!first.isEmpty() && object.contains(first))
        fields.append({first, text(object.value(first))});
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key() != first)
            fields.append({it.key(), text(it.value())});
    }
    return fields;
}

QList<CatalogEntry> readEntries(const QJsonArray &array)
{
    QList<CatalogEntry> entries;
    for (const QJsonValue &value : array) {
        const QJsonObject object = value.toObject();
        entries.append({static_cast<uint>(object.value(u"id"_s).toInteger()), object.value(u"name"_s).toString(),
            object.value(u"link"_s).toString()});
    }
    return entries;
}

// An unknown id gives an empty name, which the public name lookups pass on to their callers.
QString entryName(const QList<CatalogEntry> &entries, uint id)
{
    for (const CatalogEntry &entry : entries) {
        if (entry.id == id)
            return entry.name;
    }
    return {};
}

// Flattens a tree of comments into one list, each parent ahead of its replies. context carries
// what a whole thread shares (type, content and second id) plus the parent's id, which is empty at
// the top level. The tree survives only through Comment::parent.
void readComments(const QJsonArray &array, const Comment &context, QList<Comment> *out, int *maxId)
{
    for (const QJsonValue &value : array) {
        const QJsonObject object = value.toObject();
        Comment comment = context;
        comment.id = text(object.value(u"id"_s));
        comment.user = object.value(u"user"_s).toString();
        comment.date = object.value(u"date"_s).toString();
        comment.subject = object.value(u"subject"_s).toString();
        comment.text = object.value(u"text"_s).toString();
        // A comment without a score gets 50.
        comment.score = object.value(u"score"_s).toInt(50);
        *maxId = std::max(*maxId, comment.id.toInt());
        out->append(comment);
        // Built from the context and not from the comment, so a reply takes over only the thread's
        // fields and its parent's id.
        Comment childContext = context;
        childContext.parent = comment.id;
        readComments(object.value(u"children"_s).toArray(), childContext, out, maxId);
    }
}

} // namespace

// Fills the catalogue from dataDir and meant for a fresh object: the lists are appended to, so
// loading the same contents a second time ends at the duplicate id check. On false, *error has the
// reason, and members filled up to then keep their data.
bool Catalog::load(const QString &dataDir, QString *error)
{
    const QDir dir(dataDir);
    const auto catalog = readJson(dir.filePath(u"catalog.json"_s), error);
    // Each file is read only if the one before it parsed, so *error keeps the first failure and
    // testing the last optional covers all four.
    const auto contents = catalog ? readJson(dir.filePath(u"contents.json"_s), error) : std::nullopt;
    const auto people = contents ? readJson(dir.filePath(u"people.json"_s), error) : std::nullopt;
    const auto comments = people ? readJson(dir.filePath(u"comments.json"_s), error) : std::nullopt;
    if (!comments)
        return false;

    const QJsonObject root = catalog->object();
    const QJsonObject provider = root.value(u"provider"_s).toObject();
    for (auto it = provider.begin(); it != provider.end(); ++it) {
        // Only strings are taken here; the nested "services" object is skipped and read on its own
        // below.
        if (it.value().isString())
            m_provider.insert(it.key(), it.value().toString());
    }
    m_services = orderedFields(provider.value(u"services"_s).toObject());
    m_config = orderedFields(root.value(u"config"_s).toObject());
    for (const QJsonValue &value : root.value(u"categories"_s).toArray()) {
        const QJsonObject object = value.toObject();
        m_categories.append({text(object.value(u"id"_s)), object.value(u"name"_s).toString(),
            object.value(u"display_name"_s).toString(), text(object.value(u"parent_id"_s)),
            object.value(u"xdg_type"_s).toString()});
    }
    m_licenses = readEntries(root.value(u"licenses"_s).toArray());
    m_distributions = readEntries(root.value(u"distributions"_s).toArray());
    m_homePageTypes = readEntries(root.value(u"homepagetypes"_s).toArray());

    for (const QJsonValue &value : contents->array()) {
        const QJsonObject object = value.toObject();
        ContentItem item;
        item.id = text(object.value(u"id"_s));
        item.name = object.value(u"name"_s).toString();
        item.category = text(object.value(u"category"_s));
        item.personId = object.value(u"personid"_s).toString();
        item.version = object.value(u"version"_s).toString();
        item.summary = object.value(u"summary"_s).toString();
        item.description = object.value(u"description"_s).toString();
        item.changelog = object.value(u"changelog"_s).toString();
        item.detailPage = object.value(u"detailpage"_s).toString();
        item.created = object.value(u"created"_s).toString();
        item.changed = object.value(u"changed"_s).toString();
        item.changedTime = QDateTime::fromString(item.changed, Qt::ISODate);
        item.license = static_cast<uint>(object.value(u"license"_s).toInteger());
        item.score = object.value(u"score"_s).toInt(50);
        item.votes = object.value(u"votes"_s).toInt();
        // The sum is kept beside the mean so that vote() can go on from it without piling up
        // rounding errors: score 80 with 10 votes gives 800.
        item.voteSum = qint64(item.score) * item.votes; // the data gives the mean and the count
        item.downloads = object.value(u"downloads"_s).toInt();
        for (const QJsonValue &tag : object.value(u"tags"_s).toArray())
            item.tags.append(tag.toString());
        for (const QJsonValue &preview : object.value(u"previews"_s).toArray())
            item.previews.append(preview.toString());
        for (const QJsonValue &homePage : object.value(u"homepages"_s).toArray()) {
            const QJsonObject page = homePage.toObject();
            item.homePages.append(
                {static_cast<uint>(page.value(u"type"_s).toInteger()), page.value(u"url"_s).toString()});
        }
        for (const QJsonValue &fileValue : object.value(u"files"_s).toArray()) {
            const QJsonObject fileObject = fileValue.toObject();
            DownloadFile file;
            file.name = fileObject.value(u"name"_s).toString();
            file.mimeType = fileObject.value(u"mimetype"_s).toString();
            file.packageName = fileObject.value(u"packagename"_s).toString();
            // A file without a version of its own takes the item's, so item.version must be read
            // before the files.
            file.version = fileObject.value(u"version"_s).toString(item.version);
            for (const QJsonValue &tag : fileObject.value(u"tags"_s).toArray())
                file.tags.append(tag.toString());
            file.packageType = fileObject.value(u"packagetype"_s).toString();
            file.packageArch = fileObject.value(u"arch"_s).toString();
            file.repository = fileObject.value(u"repository"_s).toString();
            file.unnamed = fileObject.value(u"unnamed"_s).toBool();
            file.distribution = static_cast<uint>(fileObject.value(u"distribution"_s).toInteger());
            file.size = fileObject.value(u"size"_s).toInteger();
            const QString committed = fileObject.value(u"file"_s).toString();
            // A file with a path is served from disk and its real size replaces the one in the
            // data. Without a path, the size from the data decides how much filler is generated.
            if (!committed.isEmpty()) {
                file.path = dir.filePath(committed);
                const QFileInfo info(file.path);
                if (!info.isFile()) {
                    *error = u"content %1: missing file %2"_s.arg(item.id, file.path);
                    return false;
                }
                file.size = info.size();
            }
            // Needs name, path and size in place, since fileData() works from them.
            file.md5 = QCryptographicHash::hash(fileData(file), QCryptographicHash::Md5).toHex();
            item.files.append(file);
        }
        // content() searches the items accepted so far, so this has to come before the append;
        // otherwise the item would find itself.
        if (item.id.isEmpty() || content(item.id)) {
            *error = u"contents.json: empty or duplicate content id \"%1\""_s.arg(item.id);
            return false;
        }
        m_modified = std::max(m_modified, item.changedTime);
        m_contents.append(item);
    }

    for (const QJsonValue &value : people->array())
        m_people.append(orderedFields(value.toObject(), u"personid"_s));

    int maxId = 0;
    for (const QJsonValue &value : comments->array()) {
        const QJsonObject object = value.toObject();
        Comment context;
        context.type = text(object.value(u"type"_s));
        context.content = text(object.value(u"content"_s));
        context.content2 = text(object.value(u"content2"_s));
        // Wrapping the object in an array lets a top-level comment go through the same code as its
        // replies, which sit in its "children".
        readComments(QJsonArray {object}, context, &m_comments, &maxId);
    }
    // One above the highest numeric id at any depth: with 17 as the highest, the first new comment
    // is 18. Ids that are not numbers count as 0 and do not matter here.
    m_nextCommentId = maxId + 1;
    for (const Comment &comment : std::as_const(m_comments))
        m_modified = std::max(m_modified, QDateTime::fromString(comment.date, Qt::ISODate));
    // touch() builds its times in UTC too, so the text publish() writes for a changed item is in
    // UTC whatever zone the data used.
    m_modified = m_modified.toUTC();

    const QDir previews(dir.filePath(u"previews"_s));
    const QStringList pngs = previews.entryList({u"*.png"_s}, QDir::Files);
    for (const QString &name : pngs) {
        QFile png(previews.filePath(name));
        // An image that cannot be opened is left out and does not make the load fail.
        if (png.open(QIODevice::ReadOnly))
            m_previews.insert(name, png.readAll());
    }
    return true;
}

QString Catalog::categoryName(const QString &id) const
{
    for (const Category &category : m_categories) {
        if (category.id == id)
            return category.name;
    }
    return {};
}

QString Catalog::licenseName(uint id) const
{
    return entryName(m_licenses, id);
}

QString Catalog::distributionName(uint id) const
{
    return entryName(m_distributions, id);
}

QString Catalog::homePageTypeName(uint id) const
{
    return entryName(m_homePageTypes, id);
}

// Moves m_modified to the next full second, or one second past its old value if that is later. Two
// changes within second 5, starting from a time of 5, give 6 and then 7, so a comparison in whole
// seconds can still tell them apart.
void Catalog::touch()
{
    const QDateTime nextSecond = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() + 1, Qt::UTC);
    m_modified = std::max(nextSecond, m_modified.addSecs(1));
}

// Adds the subcategories at any depth to the given ids. With 2 below 1 and 3 below 2, the input 1
// becomes 1, 2, 3, because the outer loop also reaches the ids appended on the way. An empty list
// stays empty, which search() takes as no filter.
QStringList Catalog::withDescendants(const QStringList &categories) const
{
    QStringList all = categories;
    // Breadth first; each id is added once, so a cycle in the data cannot loop.
    for (qsizetype i = 0; i < all.size(); ++i) {
        for (const Category &category : m_categories) {
            if (category.parentId == all.at(i) && !all.contains(category.id))
                all.append(category.id);
        }
    }
    return all;
}

// An item must pass each filter that is set, while one match within a filter is enough; an empty
// filter lets everything through. The result points into m_contents, so the caller owns none of
// the items, and sorting leaves the catalogue's own order alone.
QList<const ContentItem *> Catalog::search(const SearchQuery &query) const
{
    const QStringList categories = withDescendants(query.categories);
    QList<const ContentItem *> found;
    for (const ContentItem &item : m_contents) {
        if (!categories.isEmpty() && !categories.contains(item.category))
            continue;
        if (!query.user.isEmpty() && item.personId != query.user)
            continue;
        if (!query.licenses.isEmpty() && !query.licenses.contains(item.license))
            continue;
        // One file for a wanted distribution is enough. An item without files fails, as none_of()
        // is true for an empty range.
        if (!query.distributions.isEmpty()
            && std::none_of(item.files.cbegin(), item.files.cend(),
                [&](const DownloadFile &file) { return query.distributions.contains(file.distribution); }))
            continue;
        if (!query.search.isEmpty()) {
            // Finds the text anywhere in a field, ignoring case; the same test serves for the tags
            // below.
            const auto matches
                = [&](const QString &field) { return field.contains(query.search, Qt::CaseInsensitive); };
            if (!matches(item.name) && !matches(item.summary) && !matches(item.description)
                && std::none_of(item.tags.cbegin(), item.tags.cend(), matches))
                continue;
        }
        found.append(&item);
    }

    // Ties fall back to the id so that paging never shows an item twice.
    const auto byId = [](const ContentItem *a, const ContentItem *b) { return a->id < b->id; };
    // The ids that break ties are compared as text, so "10" comes before "9". The lambdas hold
    // byId by reference, which is fine as long as less is not used beyond this function.
    std::function<bool(const ContentItem *, const ContentItem *)> less;
    if (query.sortMode == u"alpha") {
        less = [&](const ContentItem *a, const ContentItem *b) {
            const int order = a->name.compare(b->name, Qt::CaseInsensitive);
            return order != 0 ? order < 0 : byId(a, b);
        };
    } else if (query.sortMode == u"high") {
        less = [&](const ContentItem *a, const ContentItem *b) {
            return a->score != b->score ? a->score > b->score : byId(a, b);
        };
    } else if (query.sortMode == u"down") {
        less = [&](const ContentItem *a, const ContentItem *b) {
            return a->downloads != b->downloads ? a->downloads > b->downloads : byId(a, b);
        };
    } else {
        // Newest first; this also takes an empty or unknown sort mode.
        less = [&](const ContentItem *a, const ContentItem *b) {
            return a->changedTime != b->changedTime ? a->changedTime > b->changedTime : byId(a, b);
        };
    }
    std::stable_sort(found.begin(), found.end(), less);
    return found;
}

// Returns a pointer into m_contents, or null for an unknown id.
const ContentItem *Catalog::content(const QString &id) const
{
    for (const ContentItem &item : m_contents) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

// Gives the same bytes for the same name and size, so a checksum taken earlier still fits when the
// file is served. A file on disk that cannot be opened gives an empty array.
QByteArray Catalog::fileData(const DownloadFile &file) const
{
    if (!file.path.isEmpty()) {
        QFile committed(file.path);
        return committed.open(QIODevice::ReadOnly) ? committed.readAll() : QByteArray();
    }
    // Filler: numbered text lines, so a truncated or reordered transfer is easy to spot.
    QByteArray data;
    data.reserve(file.size + 80);
    const QByteArray name = file.name.toUtf8();
    // Appends whole lines until the size is reached, then cuts the surplus. For "a.txt" a line has
    // 47 bytes, so a size of 100 takes three lines, 141 bytes, cut to 100. The reserve leaves room
    // for that last line.
    for (qint64 line = 1; data.size() < file.size; ++line) {
        data
            += "calvix-demo " + name + " line " + QByteArray::number(line).rightJustified(8, '0') + " of filler data\n";
    }
    data.truncate(file.size);
    return data;
}

namespace
{
// "2.0" -> "2.1", "1.0.3" -> "1.0.4", "5" -> "6"; a version without a number gets ".1".
QString nextVersion(const QString &version)
{
    // Finds the last run of digits and whatever follows it: "2.0-beta" splits into "2.", "0" and
    // "-beta" and becomes "2.1-beta". The number is raised as a whole, so "1.9" gives "1.10".
    static const QRegularExpression lastNumber(u"(\\d+)(\\D*)$"_s);
    const QRegularExpressionMatch match = lastNumber.match(version);
    if (!match.hasMatch())
        return version + u".1"_s;
    return version.left(match.capturedStart(1)) + QString::number(match.captured(1).toLongLong() + 1) + match.captured(2);
}
} // namespace

// Acts out a new release of an item: raises its version and those of its files, and changes each
// file's name or its bytes. Returns the new version, or an empty string for an unknown id.
QString Catalog::publish(const QString &contentId)
{
    const auto it = std::find_if(m_contents.begin(), m_contents.end(),
        [&](const ContentItem &item) { return item.id == contentId; });
    if (it == m_contents.end())
        return {};
    // Made at the first publish. QTemporaryDir deletes the folder with its last owner, so the
    // paths stored in the files below depend on m_published staying alive.
    if (!m_published)
        m_published = std::make_shared<QTemporaryDir>();
    const QString version = nextVersion(it->version);
    for (DownloadFile &file : it->files) {
        const QString oldVersion = file.version.isEmpty() ? it->version : file.version;
        // A file that shares the item's version, or has none, follows the item; one with its own
        // version counts on separately. With item 2.0 and file 1.4, the results are 2.1 and 1.5.
        const QString newVersion = file.version == it->version || file.version.isEmpty() ? version : nextVersion(file.version);
        if (!oldVersion.isEmpty() && file.name.contains(oldVersion)) {
            // Only the last occurrence is replaced: "app-2.0.zip" becomes "app-2.1.zip". For
            // generated files the new name changes the bytes as well, since each filler line
            // contains it.
            file.name.replace(file.name.lastIndexOf(oldVersion), oldVersion.size(), newVersion);
        } else if (!file.path.isEmpty()) {
            // The same name with other bytes: a text line at the end, which the formats served here allow.
            const QString copy = m_published->filePath(u"%1-%2-%3"_s.arg(contentId, newVersion, file.name));
            QFile out(copy);
            if (out.open(QIODevice::WriteOnly)) {
                // fileData() still reads from the old path here, which may itself be a copy from
                // an earlier publish. The path is switched only once the new copy is written and
                // closed.
                out.write(fileData(file) + "\n# published " + newVersion.toUtf8() + '\n');
                out.close();
                file.path = copy;
                file.size = out.size();
            }
        } else {
            // One more byte of filler is enough to give a generated file other contents under the
            // same name.
            ++file.size;
        }
        file.version = newVersion;
        // After the branches above, because any of them may have changed what fileData() returns.
        file.md5 = QCryptographicHash::hash(fileData(file), QCryptographicHash::Md5).toHex();
    }
    it->version = version;
    // Must come before m_modified is copied: the item then gets a time later than the others have
    // and leads the default search order.
    touch();
    it->changedTime = m_modified;
    it->changed = m_modified.toString(Qt::ISODate);
    return version;
}

// An unknown id changes nothing, not even the modification time.
void Catalog::countDownload(const QString &contentId)
{
    for (ContentItem &item : m_contents) {
        if (item.id == contentId) {
            ++item.downloads;
            touch();
        }
    }
}

bool Catalog::vote(const QString &contentId, int value)
{
    for (ContentItem &item : m_contents) {
        if (item.id != contentId)
            continue;
        item.voteSum += value;
        ++item.votes;
        // Adding half the count rounds the mean to the nearest whole number. From 800 over 10
        // votes, a vote of 100 gives (900 + 5) / 11 = 82. An item with no votes starts from a sum
        // of 0, so the first vote alone sets its score. The count is raised first, so the divisor
        // is at least 1.
        item.score = int((item.voteSum + item.votes / 2) / item.votes);
        touch();
        return true;
    }
    return false;
}

std::optional<Profile> Catalog::person(const QString &id) const
{
    for (const Profile &profile : m_people) {
        // The isEmpty() test has to come first, because first() must not be called on an empty
        // list.
        if (!profile.isEmpty() && profile.first().second == id)
            return profile;
    }
    return std::nullopt;
}

// Returns one level of a thread: the direct replies to parent, or the top-level comments when
// parent is empty. Deeper levels take further calls with the ids found.
QList<Comment> Catalog::comments(
    const QString &type, const QString &content, const QString &content2, const QString &parent) const
{
    // "0" and an empty second id both mean "none": clients send either.
    const auto sameSecondId = [](const QString &a, const QString &b) {
        const auto normal = [](const QString &id) { return id == u"0" ? QString() : id; };
        return normal(a) == normal(b);
    };
    QList<Comment> result;
    for (const Comment &comment : m_comments) {
        if (comment.type == type && comment.content == content && sameSecondId(comment.content2, content2)
            && comment.parent == parent)
            result.append(comment);
    }
    return result;
}

// Counts replies at any depth and ignores the second id, so the number can be higher than what one
// call of comments() returns.
int Catalog::commentCount(const QString &type, const QString &content) const
{
    return int(std::count_if(m_comments.cbegin(), m_comments.cend(),
        [&](const Comment &comment) { return comment.type == type && comment.content == content; }));
}

// The pointer leads into m_comments. addComment() appends to that list and may move its storage,
// so do not keep the pointer across such a call.
const Comment *Catalog::comment(const QString &id) const
{
    for (const Comment &comment : m_comments) {
        if (comment.id == id)
            return &comment;
    }
    return nullptr;
}

// Replaces whatever id the caller filled in and returns the stored comment, which is how the
// caller learns the new one.
Comment Catalog::addComment(Comment comment)
{
    comment.id = QString::number(m_nextCommentId++);
    m_comments.append(comment);
    touch();
    return comment;
}

void Catalog::setPrivateValue(const QString &user, const QString &app, const QString &key, const QString &value)
{
    // Creates the user's entry on first use. Setting the same app and key again replaces the value
    // and its time.
    m_privateData[user].insert({app, key}, {app, key, value, QDateTime::currentDateTimeUtc()});
    touch();
}

bool Catalog::removePrivateValue(const QString &user, const QString &app, const QString &key)
{
    auto it = m_privateData.find(user);
    // find() and not operator[], so asking about an unknown user does not create an empty entry.
    // The time moves on only when something was really removed.
    if (it == m_privateData.end() || it->remove({app, key}) == 0)
        return false;
    touch();
    return true;
}

// An empty app or key matches everything, so with both empty the user's whole store comes back. An
// unknown user gives an empty list.
QList<PrivateValue> Catalog::privateValues(const QString &user, const QString &app, const QString &key) const
{
    QList<PrivateValue> values;
    const auto data = m_privateData.value(user);
    for (const PrivateValue &value : data) {
        if ((app.isEmpty() || value.app == app) && (key.isEmpty() || value.key == key))
            values.append(value);
    }
    return values;
}

} // namespace Calvix::Demo
