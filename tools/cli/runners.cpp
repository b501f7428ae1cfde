/*
 * Carries out the commands: a runner takes its arguments from the Invocation, asks the Session's
 * provider for what it needs and prints the outcome as text or JSON. Apart from the download,
 * which has downloadFile(), requests go through session.fetch() or session.send(), and a nonzero
 * code from there ends the runner with that code. Column descriptions turn results into a Record
 * or List for print(), and paged commands go through Paging::print(). Arguments are read by
 * position, so their number must have been checked before a runner is called.
 */
#include "runners.h"

#include "checks.h"
#include "download.h"
#include "fields.h"
#include "output.h"
#include "session.h"
#include "terminal.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Calvix::Cli
{

namespace
{

// The page the user asked for (from 1) and the page size; the server's count decides the rest.
struct Paging
{
    int page = 1;
    int pageSize = 10;

    explicit Paging(const Invocation &invocation)
    {
        // The defaults stay when an option is absent. toInt() gives 0 for text that is no number,
        // and page 0 would wrap around in wirePage(), so both options must be checked as positive
        // beforehand.
        if (invocation.has(u"page"_s))
            page = invocation.value(u"page"_s).toInt();
        if (invocation.has(u"pagesize"_s))
            pageSize = invocation.value(u"pagesize"_s).toInt();
    }
    // Servers count pages from 0.
    unsigned int wirePage() const { return unsigned(page - 1); }

    // The page as one JSON document, or as `items` in text followed by a line on where it is;
    // returns the exit code. Without a count from the server, the total and the number of pages
    // stay unknown. A page past the last is wrong usage, said instead of an empty page.
    int print(bool json, Metadata metadata, const List &items, const std::function<void()> &text) const
    {
        // The server may apply another page size than the one asked for, so its own figure is
        // preferred when it gives one; the number of pages has to be worked out from the size
        // really used.
        const int perPage = metadata.itemsPerPage() > 0 ? metadata.itemsPerPage() : pageSize;
        const bool counted = metadata.hasTotalItems();
        const int total = counted ? metadata.totalItems() : -1;
        // With 30 items at 10 a page, asking for page 4 ends here. A total of 0 is an ordinary
        // empty result and passes, and so does a page that holds items although the count says it
        // should not exist.
        if (counted && total > 0 && page > pageCount(total, perPage) && items.rows.isEmpty()) {
            printError(u"page %1 is past the last page (%2)"_s.arg(page).arg(pageCount(total, perPage)));
            return ExitUsage;
        }
        // The fields have keys but no labels, as the text form comes from the callback below.
        // Value() drops "pages" and "totalItems" from the JSON when the server gave no count,
        // rather than writing a made-up number.
        const Record document {
            {u"page"_s, {}, page},
            {u"pages"_s, {}, counted ? Value(pageCount(total, perPage)) : Value()},
            {u"pageSize"_s, {}, perPage},
            {u"totalItems"_s, {}, counted ? Value(total) : Value()},
            {u"items"_s, {}, items},
        };
        Cli::print(json, document, [&] {
            if (items.rows.isEmpty())
                out() << noItems << '\n';
            else
                text();
            // A total of 0 has been covered by the "no items" line, while -1, the unknown total,
            // still gets a summary with the page alone.
            if (total != 0)
                out() << pageSummary(page, pageCount(total, perPage), total) << '\n';
        });
        return ExitSuccess;
    }
};

// Prints a comment and then its replies by calling itself, each level indented by four more
// columns: a reply to a reply has depth 2 and starts at column 8, its text at column 12.
void printComment(const Comment &comment, int depth)
{
    const QString indent(depth * 4, u' ');
    QStringList header {
        u'#' + comment.id(), comment.user(), formatDate(comment.date()), u"score %1"_s.arg(comment.score())};
    // A comment without a user or a date would otherwise leave a gap of four spaces in the header
    // line.
    header.removeAll(QString());
    out() << indent << header.join(u"  "_s) << '\n';
    if (!comment.subject().isEmpty())
        out() << indent << "    " << comment.subject() << '\n';
    const QStringList lines = comment.text().split(u'\n');
    for (const QString &line : lines) {
        // Blank lines inside a comment are dropped, since a blank line is what sets one comment
        // off from the next.
        if (!line.isEmpty())
            out() << indent << "    " << line << '\n';
    }
    const QList<Comment> replies = comment.children();
    for (const Comment &reply : replies) {
        out() << '\n';
        printComment(reply, depth + 1);
    }
}

// One item as a record, several as a list.
template<typename T>
Record shape(const T &item, const Columns<T> &columns)
{
    // The column type decides between the two overloads: T must be the same in both parameters, so
    // a QList<T> with Columns<T> matches only the list version below.
    return record(item, columns);
}

template<typename T>
List shape(const QList<T> &items, const Columns<T> &columns)
{
    return list(items, columns);
}

// What most commands do: fetch one item or list and print it with its columns.
template<typename Job, typename T>
int fetchAndPrint(Session &session, const Invocation &invocation, Job *job, const Columns<T> &columns)
{
    // The job is created by the caller and handed straight to fetch(); the result may be used only
    // when the code is 0.
    const auto fetched = session.fetch(job);
    if (fetched.code)
        return fetched.code;
    print(invocation.json(), shape(fetched.result, columns));
    return ExitSuccess;
}

} // namespace

int runProviders(Session &session, const Invocation &invocation)
{
    print(invocation.json(), list(session.providers(), providerColumns));
    return ExitSuccess;
}

int runConfig(Session &session, const Invocation &invocation)
{
    const auto config = session.fetch(session.provider().requestConfig());
    if (config.code)
        return config.code;
    Record shown = record(config.result, configColumns);
    // Without a key the server line appears in text but not in the JSON, and prepending it puts it
    // above the server's own fields.
    shown.prepend({{}, u"server"_s, session.provider().baseUrl().toDisplayString()});
    print(invocation.json(), shown);
    return ExitSuccess;
}

int runCategories(Session &session, const Invocation &invocation)
{
    const auto categories = session.fetch(session.provider().requestCategories());
    if (categories.code)
        return categories.code;
    print(invocation.json(), list(categoryTree(categories.result), categoryColumns));
    return ExitSuccess;
}

int runSearch(Session &session, const Invocation &invocation)
{
    QList<Category> categories;
    const QStringList ids = invocation.values(u"category"_s);
    for (const QString &id : ids) {
        // The search needs no more than the id, so the categories are built here without fetching
        // the server's list.
        Category category;
        category.setId(id);
        categories.append(category);
    }
    const Paging paging(invocation);
    // A sort name that the table does not hold falls back to newest first.
    const Provider::SortMode mode = sortModes().value(invocation.value(u"sort"_s), Provider::ByNewest);
    // The words of the command line form one search term: the arguments dark and theme are sent as
    // "dark theme".
    const auto found = session.fetch(session.provider().searchContents(categories, invocation.value(u"user"_s), {},
        {}, invocation.arguments.join(u' '), mode, paging.wirePage(), unsigned(paging.pageSize)));
    if (found.code)
        return found.code;
    const List items = list(found.result, contentColumns);
    return paging.print(invocation.json(), found.metadata, items, [&] { printList(items); });
}

int runShow(Session &session, const Invocation &invocation)
{
    return fetchAndPrint(
        session, invocation, session.provider().requestContent(invocation.arguments.at(0)), contentDetailColumns);
}

// A path below the current folder as a relative one, as it was asked for.
static QString shownPath(const QString &path)
{
    // From /home/u, the file /home/u/a/b.zip is shown as a/b.zip, while /tmp/b.zip would become
    // ../../tmp/b.zip and is therefore shown as given.
    const QString relative = QDir().relativeFilePath(path);
    return relative.startsWith(u".."_s) ? path : relative;
}

int runDownload(Session &session, const Invocation &invocation)
{
    DownloadRequest request;
    request.contentId = invocation.arguments.at(0);
    // Items count from 1, and without --item the first one is taken.
    request.number = invocation.has(u"item"_s) ? invocation.value(u"item"_s).toInt() : 1;
    request.output = invocation.value(u"output"_s);
    request.force = invocation.has(u"force"_s);
    // Progress is tied to standard error, not standard output, so it still shows when the output
    // is piped but stays out of a redirected log.
    request.showProgress = isTerminal(STDERR_FILENO);

    Downloaded saved;
    if (int code = downloadFile(session.provider(), request, &saved))
        return code;
    // These notes go to standard error in either mode, so that standard output carries just the
    // file or the summary.
    if (saved.resumedFrom > 0)
        err() << "resumed after " << formatSize(saved.resumedFrom) << Qt::endl;
    if (saved.verified)
        err() << "MD5 verified" << Qt::endl;
    // A file name of "-" stands for standard output and must not be made absolute, which would
    // turn it into a path in the current folder.
    const bool toStdout = saved.file == u"-";
    const DownloadItem &link = saved.link;
    const Record summary {
        {u"file"_s, {}, toStdout ? saved.file : QFileInfo(saved.file).absoluteFilePath()},
        {u"bytes"_s, {}, saved.bytes},
        {u"url"_s, {}, link.url()},
        {u"mimeType"_s, {}, link.mimeType()},
        {u"version"_s, {}, link.version()},
        {u"packageType"_s, {}, link.packageType()},
        {u"packageArch"_s, {}, link.packageArch()},
        {u"tags"_s, {}, link.tags()},
        {u"md5"_s, {}, saved.md5.isEmpty() ? Value() : Value(saved.md5)},
        {u"md5Verified"_s, {}, saved.verified},
    };
    const QString line = toStdout
        ? u"wrote %1 to standard output"_s.arg(formatSize(saved.bytes))
        : u"saved %1 (%2)"_s.arg(QDir::toNativeSeparators(shownPath(saved.file)), formatSize(saved.bytes));
    // With -o - the file is on standard output, so the summary goes to standard error.
    if (toStdout) {
        err() << (invocation.json() ? QString::fromUtf8(QJsonDocument(toJson(summary)).toJson()) : line + u'\n')
              << Qt::flush;
    } else {
        print(invocation.json(), summary, line);
    }
    return ExitSuccess;
}

int runVote(Session &session, const Invocation &invocation)
{
    const QString id = invocation.arguments.at(0);
    const unsigned int rating = invocation.arguments.at(1).toUInt();
    // The vote is confirmed on the screen only after the server has accepted it.
    if (int code = session.send(session.provider().voteForContent(id, rating)))
        return code;
    print(invocation.json(), {{u"id"_s, {}, id}, {u"rating"_s, {}, rating}},
        u"voted %1 for content %2"_s.arg(rating).arg(id));
    return ExitSuccess;
}

int runComments(Session &session, const Invocation &invocation)
{
    const Paging paging(invocation);
    // Content items have no second id; servers take "0" for none.
    const auto comments = session.fetch(session.provider().requestComments(
        Comment::OnContent, invocation.arguments.at(0), u"0"_s, int(paging.wirePage()), paging.pageSize));
    if (comments.code)
        return comments.code;
    return paging.print(invocation.json(), comments.metadata, list(comments.result, commentColumns), [&] {
        // printComment() puts a blank line before each reply but none at the end; this one
        // separates the threads and sets the last apart from the page summary.
        for (const Comment &comment : comments.result) {
            printComment(comment, 0);
            out() << '\n';
        }
    });
}

int runComment(Session &session, const Invocation &invocation)
{
    const QString id = invocation.arguments.at(0);
    const auto added = session.fetch(session.provider().addNewComment(
        Comment::OnContent, id, u"0"_s, u"0"_s, invocation.arguments.at(1), invocation.arguments.at(2)));
    if (added.code)
        return added.code;
    // Many servers answer with the status alone; then the new id, if any, is in the metadata.
    Metadata metadata = added.metadata;
    const QString newId = added.result.isValid() ? added.result.id() : metadata.resultingId();
    const Record sent {
        {u"contentId"_s, {}, id},
        {u"subject"_s, {}, invocation.arguments.at(1)},
        {u"message"_s, {}, invocation.arguments.at(2)},
        {u"id"_s, {}, newId.isEmpty() ? Value() : Value(newId)},
    };
    print(invocation.json(), sent,
        newId.isEmpty() ? u"added a comment to content %1"_s.arg(id)
                        : u"added comment #%1 to content %2"_s.arg(newId, id));
    return ExitSuccess;
}

int runMe(Session &session, const Invocation &invocation)
{
    return fetchAndPrint(session, invocation, session.provider().requestPersonSelf(), personColumns);
}

int runPrivateData(Session &session, const Invocation &invocation)
{
    const QString app = invocation.arguments.at(1);
    const QString key = invocation.arguments.at(2);
    // "set" takes four arguments, the value being the last; any other word reads the value back
    // and needs three.
    if (invocation.arguments.at(0) == u"set") {
        const QString value = invocation.arguments.at(3);
        if (int code = session.send(session.provider().setPrivateData(app, key, value)))
            return code;
        print(invocation.json(), {{u"app"_s, {}, app}, {u"key"_s, {}, key}, {u"value"_s, {}, value}},
            u"stored %1/%2"_s.arg(app, key));
        return ExitSuccess;
    }

    const auto data = session.fetch(session.provider().requestPrivateData(app, key));
    if (data.code)
        return data.code;
    const List values = list(storedValues(data.result), storedValueColumns);
    // The JSON document keeps an empty "values" array when nothing is stored, while the text names
    // the app and key that were looked up.
    print(invocation.json(), {{u"app"_s, {}, app}, {u"key"_s, {}, key}, {u"values"_s, {}, values}}, [&] {
        if (values.rows.isEmpty())
            out() << "no value stored under " << app << '/' << key << '\n';
        else
            printList(values);
    });
    return ExitSuccess;
}

} // namespace Calvix::Cli
