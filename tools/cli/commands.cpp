#include "commands.h"

#include "download.h"
#include "output.h"
#include "session.h"
#include "terminal.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Calvix::Cli
{

namespace
{

// ---- Input checks, run before anything is sent ----

bool isNumber(const QString &text)
{
    static const QRegularExpression digits(u"^[0-9]{1,18}$"_s);
    return digits.match(text).hasMatch();
}

QString checkId(const QString &what, const QString &text)
{
    return isNumber(text) ? QString() : u"%1 must be a number, not '%2'"_s.arg(what, text);
}

// A positive number; *error is set when the text is not one.
int positive(const QString &option, const QString &text, QString *error)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 1) {
        *error = u"--%1 must be a number from 1 on, not '%2'"_s.arg(option, text);
        return 0;
    }
    return value;
}

QString checkPaging(const Invocation &invocation)
{
    QString error;
    for (const QString &option : {u"page"_s, u"pagesize"_s}) {
        if (invocation.has(option) && error.isEmpty())
            positive(option, invocation.value(option), &error);
    }
    return error;
}

const QHash<QString, Provider::SortMode> &sortModes()
{
    static const QHash<QString, Provider::SortMode> modes {
        {u"new"_s, Provider::ByNewest},
        {u"alpha"_s, Provider::ByName},
        {u"high"_s, Provider::ByRating},
        {u"down"_s, Provider::ByDownloads},
    };
    return modes;
}

QString checkSearch(const Invocation &invocation)
{
    const QStringList categories = invocation.values(u"category"_s);
    for (const QString &category : categories) {
        if (const QString error = checkId(u"a category id"_s, category); !error.isEmpty())
            return error;
    }
    if (invocation.has(u"sort"_s) && !sortModes().contains(invocation.value(u"sort"_s)))
        return u"unknown sort mode '%1' (use new, alpha, high or down)"_s.arg(invocation.value(u"sort"_s));
    return checkPaging(invocation);
}

QString checkContentId(const Invocation &invocation)
{
    return checkId(u"the content id"_s, invocation.arguments.value(0));
}

QString checkComments(const Invocation &invocation)
{
    const QString error = checkContentId(invocation);
    return error.isEmpty() ? checkPaging(invocation) : error;
}

QString checkDownload(const Invocation &invocation)
{
    QString error = checkContentId(invocation);
    if (error.isEmpty() && invocation.has(u"item"_s))
        positive(u"item"_s, invocation.value(u"item"_s), &error);
    if (error.isEmpty() && invocation.has(u"output"_s) && invocation.value(u"output"_s).isEmpty())
        error = u"-o needs a file name"_s;
    return error;
}

QString checkVote(const Invocation &invocation)
{
    if (const QString error = checkContentId(invocation); !error.isEmpty())
        return error;
    const QString rating = invocation.arguments.value(1);
    if (!isNumber(rating) || rating.toInt() > 100)
        return u"the rating must be a number from 0 to 100, not '%1'"_s.arg(rating);
    return {};
}

// Application names and keys go into the request path as they are.
QString checkPrivateData(const Invocation &invocation)
{
    const QString action = invocation.arguments.value(0);
    const qsizetype expected = action == u"get" ? 3 : action == u"set" ? 4 : 0;
    if (expected == 0)
        return u"privatedata needs 'get' or 'set', not '%1'"_s.arg(action);
    if (invocation.arguments.size() != expected)
        return action == u"get" ? u"privatedata get needs APP and KEY"_s
                                : u"privatedata set needs APP, KEY and VALUE"_s;
    static const QRegularExpression bad(u"[/?#\\s]"_s);
    for (const QString &part : {invocation.arguments.at(1), invocation.arguments.at(2)}) {
        if (part.isEmpty() || part.contains(bad))
            return u"APP and KEY must not be empty nor contain '/', '?', '#' or spaces: '%1'"_s.arg(part);
    }
    return {};
}

// ---- Conversions for output ----

QJsonObject toJson(const Provider &provider)
{
    QJsonObject services;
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
    };
    for (const auto &service : versions) {
        if (!service.second.isEmpty())
            services.insert(service.first, service.second);
    }
    return QJsonObject {
        {u"name"_s, provider.name()},
        {u"baseUrl"_s, provider.baseUrl().toString()},
        {u"icon"_s, provider.icon().toString()},
        {u"registerUrl"_s, provider.getRegisterAccountUrl()},
        {u"services"_s, services},
    };
}

// The numbers of the attributes "<prefix>N", in ascending order.
QList<int> attributeNumbers(const Content &content, const QString &prefix)
{
    const QRegularExpression pattern(u"^%1([0-9]+)$"_s.arg(prefix));
    QList<int> numbers;
    const QStringList keys = content.attributes().keys();
    for (const QString &key : keys) {
        const auto match = pattern.match(key);
        if (match.hasMatch())
            numbers.append(match.captured(1).toInt());
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

QList<DownloadDescription> downloadsOf(const Content &content)
{
    QList<DownloadDescription> downloads = content.downloadUrlDescriptions();
    std::sort(downloads.begin(), downloads.end(),
        [](const DownloadDescription &a, const DownloadDescription &b) { return a.id() < b.id(); });
    return downloads;
}

QJsonObject toJson(Content content, bool full)
{
    QJsonObject object {
        {u"id"_s, content.id()},
        {u"name"_s, content.name()},
        {u"version"_s, content.version()},
        {u"categoryId"_s, content.attribute(u"typeid"_s)},
        {u"category"_s, content.attribute(u"typename"_s)},
        {u"author"_s, content.author()},
        {u"rating"_s, content.rating()},
        {u"downloads"_s, content.downloads()},
        {u"comments"_s, content.numberOfComments()},
        {u"created"_s, jsonDate(content.created())},
        {u"updated"_s, jsonDate(content.updated())},
        {u"summary"_s, content.summary()},
        {u"tags"_s, QJsonArray::fromStringList(content.tags())},
    };
    if (!full)
        return object;

    object.insert(u"description"_s, content.description());
    object.insert(u"changelog"_s, content.changelog());
    object.insert(u"license"_s, content.licenseName());
    object.insert(u"licenseType"_s, content.license());
    object.insert(u"detailPage"_s, content.detailpage().toString());
    QJsonArray downloads;
    for (const DownloadDescription &download : downloadsOf(content)) {
        downloads.append(QJsonObject {
            {u"item"_s, download.id()},
            {u"name"_s, download.name()},
            {u"type"_s, download.distributionType()},
            {u"link"_s, download.link()},
            {u"sizeKiB"_s, qint64(download.size())},
            {u"packageName"_s, download.packageName()},
            {u"repository"_s, download.repository()},
            {u"hasPrice"_s, download.hasPrice()},
            {u"priceAmount"_s, download.priceAmount()},
            {u"gpgFingerprint"_s, download.gpgFingerprint()},
        });
    }
    object.insert(u"downloads"_s, downloads);
    QJsonArray previews;
    for (int number : attributeNumbers(content, u"previewpic"_s)) {
        const QString key = QString::number(number);
        previews.append(QJsonObject {
            {u"number"_s, number},
            {u"picture"_s, content.previewPicture(key)},
            {u"small"_s, content.smallPreviewPicture(key)},
        });
    }
    object.insert(u"previews"_s, previews);
    QJsonArray homePages;
    for (const HomePageEntry &page : content.homePageEntries())
        homePages.append(QJsonObject {{u"type"_s, page.type()}, {u"url"_s, page.url().toString()}});
    object.insert(u"homePages"_s, homePages);
    QJsonArray icons;
    for (const Icon &icon : content.icons()) {
        icons.append(QJsonObject {{u"url"_s, icon.url().toString()}, {u"width"_s, qint64(icon.width())},
            {u"height"_s, qint64(icon.height())}});
    }
    object.insert(u"icons"_s, icons);
    QJsonObject attributes;
    const QMap<QString, QString> map = content.attributes();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        attributes.insert(it.key(), it.value());
    object.insert(u"attributes"_s, attributes);
    return object;
}

QJsonObject toJson(const Comment &comment)
{
    QJsonArray children;
    const QList<Comment> replies = comment.children();
    for (const Comment &reply : replies)
        children.append(toJson(reply));
    return QJsonObject {
        {u"id"_s, comment.id()},
        {u"subject"_s, comment.subject()},
        {u"text"_s, comment.text()},
        {u"user"_s, comment.user()},
        {u"date"_s, jsonDate(comment.date())},
        {u"score"_s, comment.score()},
        {u"childCount"_s, comment.childCount()},
        {u"children"_s, children},
    };
}

QJsonObject pagedJson(int page, int pageSize, int totalItems, const QJsonArray &items)
{
    return QJsonObject {
        {u"page"_s, page},
        {u"pages"_s, pageCount(totalItems, pageSize)},
        {u"pageSize"_s, pageSize},
        {u"totalItems"_s, totalItems},
        {u"items"_s, items},
    };
}

// The page the user asked for (from 1) and the page size, and what the server reported.
struct Paging
{
    int page = 1;
    int pageSize = 10;

    explicit Paging(const Invocation &invocation)
    {
        if (invocation.has(u"page"_s))
            page = invocation.value(u"page"_s).toInt();
        if (invocation.has(u"pagesize"_s))
            pageSize = invocation.value(u"pagesize"_s).toInt();
    }
    // Servers count pages from 0.
    unsigned int wirePage() const { return unsigned(page - 1); }

    QString summary(Metadata metadata) const
    {
        const int perPage = metadata.itemsPerPage() > 0 ? metadata.itemsPerPage() : pageSize;
        return pageSummary(page, pageCount(metadata.totalItems(), perPage), metadata.totalItems());
    }
    QJsonObject json(Metadata metadata, const QJsonArray &items) const
    {
        const int perPage = metadata.itemsPerPage() > 0 ? metadata.itemsPerPage() : pageSize;
        return pagedJson(page, perPage, metadata.totalItems(), items);
    }
};

// ---- The commands ----

int runProviders(Session &session, const Invocation &invocation)
{
    const QList<Provider> providers = session.providers();
    if (invocation.json()) {
        QJsonArray list;
        for (const Provider &provider : providers)
            list.append(toJson(provider));
        printJson(list);
        return ExitSuccess;
    }
    Table table({u"NAME"_s, u"BASE URL"_s, u"SERVICES"_s});
    for (const Provider &provider : providers) {
        const QJsonObject services = toJson(provider).value(u"services"_s).toObject();
        QStringList offered;
        for (auto it = services.constBegin(); it != services.constEnd(); ++it)
            offered.append(it.key() + u' ' + it.value().toString());
        table.addRow({provider.name(), provider.baseUrl().toDisplayString(), offered.join(u", "_s)});
    }
    table.print();
    return ExitSuccess;
}

int runConfig(Session &session, const Invocation &invocation)
{
    auto *job = session.provider().requestConfig();
    Config config;
    if (int code = session.report(session.run(job, [&] { config = job->result(); })))
        return code;
    if (invocation.json()) {
        printJson(QJsonObject {{u"version"_s, config.version()}, {u"website"_s, config.website()},
            {u"host"_s, config.host()}, {u"contact"_s, config.contact()}, {u"ssl"_s, config.ssl()}});
        return ExitSuccess;
    }
    printFields({{u"server"_s, session.provider().baseUrl().toDisplayString()}, {u"version"_s, config.version()},
        {u"website"_s, config.website()}, {u"host"_s, config.host()}, {u"contact"_s, config.contact()},
        {u"ssl"_s, config.ssl() ? u"yes"_s : u"no"_s}});
    return ExitSuccess;
}

int runCategories(Session &session, const Invocation &invocation)
{
    auto *job = session.provider().requestCategories();
    QList<Category> categories;
    if (int code = session.report(session.run(job, [&] { categories = job->itemList(); })))
        return code;
    if (invocation.json()) {
        QJsonArray list;
        for (const Category &category : std::as_const(categories)) {
            list.append(QJsonObject {
                {u"id"_s, category.id()}, {u"name"_s, category.name()}, {u"displayName"_s, category.displayName()}});
        }
        printJson(list);
        return ExitSuccess;
    }
    Table table({u"ID"_s, u"NAME"_s, u"DISPLAY NAME"_s});
    for (const Category &category : std::as_const(categories))
        table.addRow({category.id(), category.name(), category.displayName()});
    table.print();
    return ExitSuccess;
}

int runSearch(Session &session, const Invocation &invocation)
{
    QList<Category> categories;
    const QStringList ids = invocation.values(u"category"_s);
    for (const QString &id : ids) {
        Category category;
        category.setId(id);
        categories.append(category);
    }
    const Paging paging(invocation);
    const Provider::SortMode mode = sortModes().value(invocation.value(u"sort"_s), Provider::ByNewest);
    auto *job = session.provider().searchContents(categories, invocation.value(u"user"_s), {}, {},
        invocation.arguments.join(u' '), mode, paging.wirePage(), unsigned(paging.pageSize));
    QList<Content> found;
    const Metadata metadata = session.run(job, [&] { found = job->itemList(); });
    if (int code = session.report(metadata))
        return code;
    if (invocation.json()) {
        QJsonArray items;
        for (const Content &content : std::as_const(found))
            items.append(toJson(content, false));
        printJson(paging.json(metadata, items));
        return ExitSuccess;
    }
    if (!found.isEmpty()) {
        Table table({u"ID"_s, u"NAME"_s, u"CATEGORY"_s, u"AUTHOR"_s, u"RATING"_s, u"DOWNLOADS"_s, u"UPDATED"_s});
        for (const Content &content : std::as_const(found)) {
            table.addRow({content.id(), content.name(), content.attribute(u"typename"_s), content.author(),
                QString::number(content.rating()), QString::number(content.downloads()),
                formatDate(content.updated())});
        }
        table.print();
    }
    out() << paging.summary(metadata) << '\n';
    return ExitSuccess;
}

int runShow(Session &session, const Invocation &invocation)
{
    const QString id = invocation.arguments.at(0);
    auto *job = session.provider().requestContent(id);
    Content content;
    if (int code = session.report(session.run(job, [&] { content = job->result(); })))
        return code;
    if (invocation.json()) {
        printJson(toJson(content, true));
        return ExitSuccess;
    }

    QString license = content.licenseName();
    if (!content.license().isEmpty())
        license = license.isEmpty() ? content.license() : u"%1 (type %2)"_s.arg(license, content.license());
    QString category = content.attribute(u"typename"_s);
    if (!content.attribute(u"typeid"_s).isEmpty())
        category = u"%1 (%2)"_s.arg(category, content.attribute(u"typeid"_s));
    Fields fields {
        {u"id"_s, content.id()},
        {u"name"_s, content.name()},
        {u"version"_s, content.version()},
        {u"category"_s, category},
        {u"author"_s, content.author()},
        {u"created"_s, formatDate(content.created())},
        {u"updated"_s, formatDate(content.updated())},
        {u"rating"_s, QString::number(content.rating())},
        {u"downloads"_s, QString::number(content.downloads())},
        {u"comments"_s, QString::number(content.numberOfComments())},
        {u"license"_s, license},
        {u"tags"_s, content.tags().join(u", "_s)},
        {u"detail page"_s, content.detailpage().toString()},
        {u"depends on"_s, content.depend()},
        {u"summary"_s, content.summary()},
        {u"description"_s, content.description()},
        {u"changelog"_s, content.changelog()},
    };
    // Every other field the server sent, under its own name.
    static const QSet<QString> shown {u"id"_s, u"name"_s, u"version"_s, u"typeid"_s, u"typename"_s, u"personid"_s,
        u"created"_s, u"changed"_s, u"downloads"_s, u"score"_s, u"comments"_s, u"licensetype"_s, u"license"_s,
        u"tags"_s, u"detailpage"_s, u"depend"_s, u"summary"_s, u"description"_s, u"changelog"_s, u"homepage"_s,
        u"homepagetype"_s};
    static const QRegularExpression numberedField(
        u"^(download[a-z]*|previewpic|smallpreviewpic|homepage|homepagetype)[0-9]+$"_s);
    const QMap<QString, QString> attributes = content.attributes();
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        if (!shown.contains(it.key()) && !numberedField.match(it.key()).hasMatch())
            fields.append({it.key(), it.value()});
    }
    printFields(fields);

    const QList<DownloadDescription> downloads = downloadsOf(content);
    if (!downloads.isEmpty()) {
        out() << "\nDownloads:\n";
        Table table({u"ITEM"_s, u"NAME"_s, u"TYPE"_s, u"SIZE"_s, u"LINK"_s});
        for (const DownloadDescription &download : downloads) {
            table.addRow({QString::number(download.id()), download.name(), download.distributionType(),
                download.size() > 0 ? formatSize(qint64(download.size()) * 1024) : QString(), download.link()});
        }
        table.print(u"  "_s);
    }
    const QList<int> previews = attributeNumbers(content, u"previewpic"_s);
    if (!previews.isEmpty()) {
        out() << "\nPreviews:\n";
        Table table({u"N"_s, u"PICTURE"_s, u"SMALL"_s});
        for (int number : previews) {
            const QString key = QString::number(number);
            table.addRow({key, content.previewPicture(key), content.smallPreviewPicture(key)});
        }
        table.print(u"  "_s);
    }
    const QList<HomePageEntry> homePages = content.homePageEntries();
    if (!homePages.isEmpty()) {
        out() << "\nHome pages:\n";
        Table table({u"TYPE"_s, u"URL"_s});
        for (const HomePageEntry &page : homePages)
            table.addRow({page.type(), page.url().toString()});
        table.print(u"  "_s);
    }
    const QList<Icon> icons = content.icons();
    if (!icons.isEmpty()) {
        out() << "\nIcons:\n";
        Table table({u"SIZE"_s, u"URL"_s});
        for (const Icon &icon : icons)
            table.addRow({u"%1x%2"_s.arg(icon.width()).arg(icon.height()), icon.url().toString()});
        table.print(u"  "_s);
    }
    return ExitSuccess;
}

int runDownload(Session &session, const Invocation &invocation)
{
    const QString id = invocation.arguments.at(0);
    const QString item = invocation.has(u"item"_s) ? invocation.value(u"item"_s) : u"1"_s;
    auto *job = session.provider().downloadLink(id, item);
    DownloadItem link;
    if (int code = session.report(session.run(job, [&] { link = job->result(); })))
        return code;
    const QUrl url = link.url();
    if (!url.isValid() || url.scheme().isEmpty()) {
        printError(u"the server gave no download link for item %1 of content %2"_s.arg(item, id));
        return ExitServerError;
    }

    QString name = url.fileName();
    if (name.isEmpty() || name == u".." || name == u".")
        name = u"download"_s;
    QString target = invocation.has(u"output"_s) ? invocation.value(u"output"_s) : name;
    if (QFileInfo(target).isDir())
        target = QDir(target).filePath(name);

    qint64 bytes = 0;
    const bool progress = isTerminal(STDERR_FILENO);
    if (int code = downloadFile(url, target, progress, &bytes))
        return code;
    if (invocation.json()) {
        printJson(QJsonObject {{u"file"_s, QFileInfo(target).absoluteFilePath()}, {u"bytes"_s, bytes},
            {u"url"_s, url.toString()}, {u"mimeType"_s, link.mimeType()}});
    } else {
        out() << "saved " << QDir::toNativeSeparators(target) << " (" << formatSize(bytes) << ")\n";
    }
    return ExitSuccess;
}

int runVote(Session &session, const Invocation &invocation)
{
    const QString id = invocation.arguments.at(0);
    const unsigned int rating = invocation.arguments.at(1).toUInt();
    if (int code = session.report(session.run(session.provider().voteForContent(id, rating))))
        return code;
    if (invocation.json())
        printJson(QJsonObject {{u"id"_s, id}, {u"rating"_s, int(rating)}});
    else
        out() << "voted " << rating << " for content " << id << '\n';
    return ExitSuccess;
}

void printComment(const Comment &comment, int depth)
{
    const QString indent(depth * 4, u' ');
    QStringList header {
        u'#' + comment.id(), comment.user(), formatDate(comment.date()), u"score %1"_s.arg(comment.score())};
    header.removeAll(QString());
    out() << indent << header.join(u"  "_s) << '\n';
    if (!comment.subject().isEmpty())
        out() << indent << "    " << comment.subject() << '\n';
    const QStringList lines = comment.text().split(u'\n');
    for (const QString &line : lines) {
        if (!line.isEmpty())
            out() << indent << "    " << line << '\n';
    }
    const QList<Comment> replies = comment.children();
    for (const Comment &reply : replies) {
        out() << '\n';
        printComment(reply, depth + 1);
    }
}

int runComments(Session &session, const Invocation &invocation)
{
    const Paging paging(invocation);
    // Content items have no second id; servers take "0" for none.
    auto *job = session.provider().requestComments(
        Comment::OnContent, invocation.arguments.at(0), u"0"_s, int(paging.wirePage()), paging.pageSize);
    QList<Comment> comments;
    const Metadata metadata = session.run(job, [&] { comments = job->itemList(); });
    if (int code = session.report(metadata))
        return code;
    if (invocation.json()) {
        QJsonArray items;
        for (const Comment &comment : std::as_const(comments))
            items.append(toJson(comment));
        printJson(paging.json(metadata, items));
        return ExitSuccess;
    }
    for (const Comment &comment : std::as_const(comments)) {
        printComment(comment, 0);
        out() << '\n';
    }
    out() << paging.summary(metadata) << '\n';
    return ExitSuccess;
}

int runComment(Session &session, const Invocation &invocation)
{
    const QString id = invocation.arguments.at(0);
    auto *job = session.provider().addNewComment(
        Comment::OnContent, id, u"0"_s, u"0"_s, invocation.arguments.at(1), invocation.arguments.at(2));
    Comment added;
    if (int code = session.report(session.run(job, [&] { added = job->result(); })))
        return code;
    if (invocation.json())
        printJson(toJson(added));
    else if (added.isValid())
        out() << "added comment #" << added.id() << " to content " << id << '\n';
    else
        out() << "added a comment to content " << id << '\n';
    return ExitSuccess;
}

int runMe(Session &session, const Invocation &invocation)
{
    auto *job = session.provider().requestPersonSelf();
    Person person;
    if (int code = session.report(session.run(job, [&] { person = job->result(); })))
        return code;
    const QMap<QString, QString> extra = person.extendedAttributes();
    const bool located = person.latitude() != 0.0 || person.longitude() != 0.0;
    if (invocation.json()) {
        QJsonObject attributes;
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            attributes.insert(it.key(), it.value());
        QJsonObject object {
            {u"id"_s, person.id()},
            {u"firstName"_s, person.firstName()},
            {u"lastName"_s, person.lastName()},
            {u"birthday"_s, person.birthday().isValid() ? person.birthday().toString(Qt::ISODate) : QString()},
            {u"city"_s, person.city()},
            {u"country"_s, person.country()},
            {u"homepage"_s, person.homepage()},
            {u"avatar"_s, person.avatarUrl().toString()},
            {u"attributes"_s, attributes},
        };
        if (located) {
            object.insert(u"latitude"_s, person.latitude());
            object.insert(u"longitude"_s, person.longitude());
        }
        printJson(object);
        return ExitSuccess;
    }
    Fields fields {
        {u"login"_s, person.id()},
        {u"name"_s, QStringList {person.firstName(), person.lastName()}.join(u' ').trimmed()},
        {u"birthday"_s, person.birthday().isValid() ? person.birthday().toString(Qt::ISODate) : QString()},
        {u"city"_s, person.city()},
        {u"country"_s, person.country()},
        {u"location"_s, located ? u"%1, %2"_s.arg(person.latitude()).arg(person.longitude()) : QString()},
        {u"homepage"_s, person.homepage()},
        {u"avatar"_s, person.avatarUrl().toString()},
    };
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        fields.append({it.key(), it.value()});
    printFields(fields);
    return ExitSuccess;
}

int runPrivateData(Session &session, const Invocation &invocation)
{
    const QString app = invocation.arguments.at(1);
    const QString key = invocation.arguments.at(2);
    if (invocation.arguments.at(0) == u"set") {
        const QString value = invocation.arguments.at(3);
        if (int code = session.report(session.run(session.provider().setPrivateData(app, key, value))))
            return code;
        if (invocation.json())
            printJson(QJsonObject {{u"app"_s, app}, {u"key"_s, key}, {u"value"_s, value}});
        else
            out() << "stored " << app << '/' << key << '\n';
        return ExitSuccess;
    }

    auto *job = session.provider().requestPrivateData(app, key);
    PrivateData data;
    if (int code = session.report(session.run(job, [&] { data = job->result(); })))
        return code;
    const QStringList keys = data.keys();
    if (invocation.json()) {
        QJsonArray values;
        for (const QString &name : keys) {
            values.append(QJsonObject {{u"key"_s, name}, {u"value"_s, data.attribute(name)},
                {u"timestamp"_s, jsonDate(data.timestamp(name))}});
        }
        printJson(QJsonObject {{u"app"_s, app}, {u"key"_s, key}, {u"values"_s, values}});
        return ExitSuccess;
    }
    if (keys.isEmpty()) {
        out() << "no value stored under " << app << '/' << key << '\n';
        return ExitSuccess;
    }
    Table table({u"KEY"_s, u"VALUE"_s, u"CHANGED"_s});
    for (const QString &name : keys)
        table.addRow({name, data.attribute(name), formatDate(data.timestamp(name))});
    table.print();
    return ExitSuccess;
}

const OptionSpec pageOption {u"page"_s, u"N"_s, u"page to show, counted from 1 (default 1)"_s};
const OptionSpec pageSizeOption {u"pagesize"_s, u"N"_s, u"items per page (default 10)"_s};

} // namespace

const QList<OptionSpec> &globalOptions()
{
    static const QList<OptionSpec> options {
        {u"provider-file"_s, u"PATH_OR_URL"_s,
            u"read the servers from this provider file (repeatable); default: the platform's list"_s},
        {u"provider"_s, u"BASE_URL"_s, u"use this server when several are announced (default: the first)"_s},
        {u"user"_s, u"NAME"_s,
            u"log in as NAME; the password comes from $CALVIX_PASSWORD, --password-file or a prompt"_s},
        {u"password-file"_s, u"FILE"_s, u"read the password from the first line of FILE"_s},
        {u"json"_s, {}, u"print one JSON document instead of tables"_s},
        {u"verbose"_s, {}, u"show the library's messages on standard error"_s},
        {u"help"_s, {}, u"show help (also after a command)"_s, u'h'},
        {u"version"_s, {}, u"show the version"_s},
    };
    return options;
}

const QList<Command> &commands()
{
    static const QList<Command> table {
        {u"providers"_s, {}, u"list the servers the provider files announce"_s, {}, {}, 0, 0, Login::None, false,
            nullptr, runProviders},
        {u"config"_s, {}, u"show the server's configuration"_s, {}, {}, 0, 0, Login::None, true, nullptr, runConfig},
        {u"categories"_s, {}, u"list the content categories"_s, {}, {}, 0, 0, Login::None, true, nullptr,
            runCategories},
        {u"search"_s, u"[TEXT]"_s, u"search content items"_s,
            u"After the command, --user filters by author; give the login --user before the command."_s,
            {{u"category"_s, u"ID"_s, u"only items in this category (repeatable)"_s},
                {u"user"_s, u"NAME"_s, u"only items published by NAME"_s},
                {u"sort"_s, u"MODE"_s, u"new, alpha, high (rating) or down (downloads); default new"_s}, pageOption,
                pageSizeOption},
            0, -1, Login::None, true, checkSearch, runSearch},
        {u"show"_s, u"ID"_s, u"show every field of a content item, its downloads, previews and home pages"_s, {}, {}, 1,
            1, Login::None, true, checkContentId, runShow},
        {u"download"_s, u"ID"_s, u"download a file of a content item"_s,
            u"The file is written under a temporary name beside the target and renamed when complete;\n"
            "a failed or interrupted download leaves nothing behind."_s,
            {{u"item"_s, u"N"_s, u"which download of the item (default 1)"_s},
                {u"output"_s, u"FILE"_s,
                    u"write to FILE, or into the folder FILE (default: the link's file name, here)"_s, u'o'}},
            1, 1, Login::None, true, checkDownload, runDownload},
        {u"vote"_s, u"ID RATING"_s, u"rate a content item from 0 to 100"_s, {}, {}, 2, 2, Login::Optional, true,
            checkVote, runVote},
        {u"comments"_s, u"ID"_s, u"show the comments on a content item, with their replies"_s, {},
            {pageOption, pageSizeOption}, 1, 1, Login::None, true, checkComments, runComments},
        {u"comment"_s, u"ID SUBJECT MESSAGE"_s, u"comment on a content item"_s, {}, {}, 3, 3, Login::Optional, true,
            checkContentId, runComment},
        {u"me"_s, {}, u"show the profile of the logged-in user"_s, {}, {}, 0, 0, Login::Required, true, nullptr, runMe},
        {u"privatedata"_s, u"get APP KEY | set APP KEY VALUE"_s,
            u"read or store a value the server keeps for the logged-in user"_s, {}, {}, 3, 4, Login::Required, true,
            checkPrivateData, runPrivateData},
    };
    return table;
}

const Command *findCommand(const QString &name)
{
    const QList<Command> &all = commands();
    const auto it
        = std::find_if(all.cbegin(), all.cend(), [&](const Command &command) { return command.name == name; });
    return it == all.cend() ? nullptr : &*it;
}

} // namespace Calvix::Cli
