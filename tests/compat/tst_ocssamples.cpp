// Reads the example replies published with the OCS protocol and checks what the library makes of
// each: the metadata and, per item, the fields that identify it.
//
// To cover more replies: give the type a describe() overload below (one QString, or a QStringList
// for several lines, per item), add a rows function for it next to the others and call that from
// readSample_data(). Each row names the file, the expected lines and how the file is read.
#include "category.h"
#include "config.h"
#include "content.h"
#include "distribution.h"
#include "downloaditem.h"
#include "buildservice.h"
#include "buildservicejob.h"
#include "buildservicejoboutput.h"
#include "homepagetype.h"
#include "license.h"
#include "privatedata.h"
#include "project.h"
#include "publisher.h"
#include "publisherfield.h"
#include "remoteaccount.h"
#include "accountbalance.h"
#include "activity.h"
#include "comment.h"
#include "event.h"
#include "folder.h"
#include "forum.h"
#include "knowledgebaseentry.h"
#include "message.h"
#include "person.h"
#include "topic.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <time.h>

using namespace Calvix;
using namespace Qt::StringLiterals;

using SampleReader = QStringList (*)(const QString &xml);
// Makes the function pointer type known to Qt's metatype system, so that the "reader" column can
// store it and QFETCH can take it out again. The macro specialises a Qt template and therefore
// stands at global scope, outside the unnamed namespace. Since every reader has this one
// signature, rows for quite different types fit in the same table.
Q_DECLARE_METATYPE(SampleReader)

namespace
{
// The choice is a template argument of readSample() and addSample(), made per row and not per
// type: Content, for one, has replies of both kinds. It decides which parser call is made and
// which function name an expected XML warning must start with.
enum class Read {
    List, ///< with parseList, as a ListJob does
    Item, ///< with parse, as an ItemJob does
};

// ---- One description per type: the lines an item contributes ----

QString describe(const Category &category)
{
    // Empty values keep their separators. A category without a display name ends in " | ", which
    // is why the expected lines of catalogRows() seem to stop short. Trimming them would make
    // every such row fail.
    return category.id() + u" | " + category.name() + u" | " + category.displayName();
}

QString describe(const License &license)
{
    // An invalid or missing address turns into an empty text, so licence 1000, which has neither
    // name nor address, is expected as "1000 |  | ".
    return QString::number(license.id()) + u" | " + license.name() + u" | " + license.url().toString();
}

QString describe(const Distribution &distribution)
{
    return QString::number(distribution.id()) + u" | " + distribution.name();
}

QString describe(const HomePageType &type)
{
    return QString::number(type.id()) + u" | " + type.name();
}

QString describe(const Config &config)
{
    return config.version() + u" | " + config.website() + u" | " + config.host() + u" | " + config.contact()
        + (config.ssl() ? u" | ssl" : u" | no ssl");
}

// An item gives at least six lines: the four fixed ones, the icon line and the "home page 1" line.
// Downloads add one line each before the home page line, and listed home pages one each after it.
// Item 1420 in contentRows() has neither and shows exactly these six.
QStringList describe(Content content)
{
    // The dates are printed as the library returns them, without the toUTC() used for most other
    // types. Qt::ISODate writes a "Z" only for a time held in UTC, so the "Z" in the expected
    // lines also pins the time specification and not just the clock time.
    QStringList lines{
        content.id() + u" | " + content.name() + u" | score " + QString::number(content.rating()) + u" | downloads "
            + QString::number(content.downloads()) + u" | comments " + QString::number(content.numberOfComments()),
        u"  created " + content.created().toString(Qt::ISODate) + u" | updated "
            + content.updated().toString(Qt::ISODate),
        u"  version " + content.version() + u" | author " + content.author() + u" | summary " + content.summary(),
        u"  preview " + content.previewPicture(u"1"_s) + u" | detail " + content.detailpage().toString(),
    };
    // Icons are reduced to their sizes, as in "16x16 32x32 64x64". Without icons the joined text
    // is empty and leaves two spaces in "icons  | videos 0".
    QStringList icons;
    for (const Icon &icon : content.icons()) {
        icons.append(QString::number(icon.width()) + u'x' + QString::number(icon.height()));
    }
    lines.append(u"  icons " + icons.join(u' ') + u" | videos " + QString::number(content.videos().size()));
    // Price is printed as the text the library holds, "2.99" or "0", while id, type and size go
    // through QString::number(). A missing size therefore cannot be told from a size of 0 here.
    for (const DownloadDescription &download : content.downloadUrlDescriptions()) {
        lines.append(u"  download " + QString::number(download.id()) + u" | " + download.name() + u" | way "
                     + QString::number(download.type()) + u" | " + download.distributionType() + u" | price "
                     + download.priceAmount() + u" | size " + QString::number(download.size()) + u" | "
                     + download.link() + u" | package " + download.packageName());
    }
    // Entry 1 is asked for by number in addition to the loop over the list, because the two can
    // differ: for content 100 the number gives the Wikipedia entry while the list holds only the
    // Blog one. The line is written even when there is no such entry, and then reads "home page 1
    // |  | ".
    const HomePageEntry first = content.homePageEntry(1);
    lines.append(u"  home page 1 | " + first.type() + u" | " + first.url().toString());
    for (const HomePageEntry &entry : content.homePageEntries()) {
        lines.append(u"  home page | " + entry.type() + u" | " + entry.url().toString());
    }
    return lines;
}

QString describe(DownloadItem item)
{
    // The url comes first, so a download whose url is empty gives a line that starts with " | ",
    // as both DownloadItem rows expect.
    return item.url().toString() + u" | " + item.mimeType() + u" | way " + QString::number(item.type()) + u" | "
        + item.packageName() + u" | " + item.packageRepository() + u" | " + item.gpgFingerprint() + u" | "
        + item.gpgSignature();
}

QString describe(const PrivateData &data)
{
    // Each attribute becomes "key = value @ time", in the order keys() returns them. An item
    // without attributes gets a text of its own, because a blank line in a failed comparison would
    // say little.
    QStringList entries;
    const QStringList keys = data.keys();
    for (const QString &key : keys) {
        entries.append(key + u" = " + data.attribute(key) + u" @ "
                       + data.timestamp(key).toUTC().toString(Qt::ISODate));
    }
    return entries.isEmpty() ? u"no attributes"_s : entries.join(u" | ");
}

QStringList describe(const Project &project)
{
    // A null and an empty QString compare equal, so comparing the text alone could not tell them
    // apart. Writing the word "null" makes the difference visible. Of a real spec file only the
    // part before the first line break is shown: one that starts with a line "#" gives "specfile
    // #".
    const QString specFile = project.specFile();
    return {
        project.id() + u" | " + project.name() + u" | " + project.version() + u" | " + project.license() + u" | "
            + project.url(),
        u"  summary " + project.summary() + u" | developers " + project.developers().join(u" ; "),
        u"  specfile " + (specFile.isNull() ? u"null"_s : specFile.section(u'\n', 0, 0)),
    };
}

QStringList describe(const BuildService &service)
{
    // The first line is the service itself; its targets follow as indented lines in the order of
    // the list, so a change of order fails the comparison too.
    QStringList lines{service.id() + u" | " + service.name() + u" | " + service.url()};
    for (const Target &target : service.targets()) {
        lines.append(u"  target " + target.id + u" | " + target.name);
    }
    return lines;
}

QString describe(const BuildServiceJob &job)
{
    // The first state that holds wins: a job that reported itself both running and completed would
    // be shown as running. The last branch covers a job for which none of the three holds.
    const QString status = job.isRunning() ? u"running"_s
        : job.isCompleted()                ? u"completed"_s
        : job.isFailed()                   ? u"failed"_s
                                           : u"no status"_s;
    return job.id() + u" | " + job.name() + u" | project " + job.projectId() + u" | service " + job.buildServiceId()
        + u" | target " + job.target() + u" | " + status + u" | progress " + QString::number(job.progress()) + u" | "
        + job.url() + u" | " + job.message();
}

QString describe(const BuildServiceJobOutput &output)
{
    // QString::replace() changes the text in place, hence the copy. Line breaks become " / " so
    // that one output stays one line; blanks are left alone, which explains the run of spaces at
    // the end of the expected text.
    return output.isValid() ? QString(output.output()).replace(u'\n', u" / "_s) : u"no output"_s;
}

QStringList describe(const Publisher &publisher)
{
    // Fields come before targets whatever their order in the reply. The options of a field are
    // joined by commas without a space, as in "Game,Productivity,Gadget", and a field without
    // options ends in "options ".
    QStringList lines{publisher.id() + u" | " + publisher.name() + u" | " + publisher.url()};
    for (const Field &field : publisher.fields()) {
        lines.append(u"  field " + field.name + u" | " + field.type + u" | size " + QString::number(field.fieldsize)
                     + (field.required ? u" | required" : u" | optional") + u" | options "
                     + field.options.join(u','));
    }
    for (const Target &target : publisher.targets()) {
        lines.append(u"  target " + target.id + u" | " + target.name);
    }
    return lines;
}

QString describe(const PublisherField &field)
{
    return field.name() + u" | " + field.type() + u" | " + field.data();
}

QString describe(const RemoteAccount &account)
{
    // The data value stands between the service id and the login. It is empty in the sample
    // accounts, which accounts for the two spaces in the middle of their lines.
    return account.id() + u" | " + account.type() + u" | " + account.remoteServiceId() + u" | " + account.data()
        + u" | " + account.login() + u" | " + account.password();
}

QStringList describe(const Person &person)
{
    // Only two attributes are shown by value; the total number stands in for the rest, so an
    // attribute that is lost or newly added still fails the row. A person without a birthday has
    // an invalid date, which prints as nothing after "born". bareUser() repeats this layout and
    // has to change with it.
    return {
        person.id() + u" | " + person.firstName() + u" | " + person.lastName() + u" | born "
            + person.birthday().toString(Qt::ISODate) + u" | " + person.city() + u" | " + person.country() + u" | "
            + QString::number(person.latitude()) + u", " + QString::number(person.longitude()),
        u"  homepage " + person.homepage() + u" | avatar " + person.avatarUrl().toString(),
        u"  " + QString::number(person.extendedAttributes().size()) + u" attributes | irclink "
            + person.extendedAttribute(u"irclink"_s) + u" | company " + person.extendedAttribute(u"company"_s),
    };
}

QStringList describe(const Activity &activity)
{
    // The person inside an activity gets a shorter form than describe(const Person &) gives, with
    // only the number of attributes. The sample activities expect 0, so an extra field that became
    // an attribute would show up.
    const Person person = activity.associatedPerson();
    return {
        activity.id() + u" | " + activity.timestamp().toUTC().toString(Qt::ISODate) + u" | " + activity.message()
            + u" | " + activity.link().toString(),
        u"  person " + person.id() + u" | " + person.firstName() + u" | " + person.lastName() + u" | "
            + person.avatarUrl().toString() + u" | attributes " + QString::number(person.extendedAttributes().size()),
    };
}

QString describe(const AccountBalance &balance)
{
    return balance.balance() + u" | " + balance.currency();
}

QString describe(const Folder &folder)
{
    return folder.id() + u" | " + folder.name() + u" | " + QString::number(folder.messageCount()) + u" | "
        + folder.type();
}

QString describe(const Message &message)
{
    // The time is converted to UTC before printing, so the line ends in "Z" whichever way the
    // library holds it. The status stays a bare number.
    return message.id() + u" | " + message.from() + u" -> " + message.to() + u" | "
        + message.sent().toUTC().toString(Qt::ISODate) + u" | status " + QString::number(message.status()) + u" | "
        + message.subject() + u" | " + message.body();
}

// Walks the replies depth first: each call adds its own line and then those of its children, two
// spaces deeper. Comment 315 below 235 thus starts with two spaces. The default indent is what
// lets readSample() call this overload with the item alone.
QStringList describe(const Comment &comment, const QString &indent = QString())
{
    // Blanks around the comment text are trimmed away, so the rows do not check them. The child
    // count is printed beside the replies that are really held, which lets a row notice when the
    // two disagree.
    QStringList lines{indent + comment.id() + u" | " + comment.subject() + u" | " + comment.text().trimmed() + u" | "
                      + comment.user() + u" | " + comment.date().toUTC().toString(Qt::ISODate) + u" | score "
                      + QString::number(comment.score()) + u" | childcount " + QString::number(comment.childCount())};
    for (const Comment &child : comment.children()) {
        lines += describe(child, indent + u"  ");
    }
    return lines;
}

// Uses the same depth-first indentation as the comments: a forum inside another is printed right
// after its parent, two spaces deeper, and before the parent's next sibling.
QStringList describe(const Forum &forum, const QString &indent = QString())
{
    QStringList lines{indent + forum.id() + u" | " + forum.name() + u" | " + forum.description() + u" | "
                      + forum.date().toUTC().toString(Qt::ISODate) + u" | " + forum.icon().toString()
                      + u" | childcount " + QString::number(forum.childCount()) + u" | topics "
                      + QString::number(forum.topics())};
    for (const Forum &child : forum.children()) {
        lines += describe(child, indent + u"  ");
    }
    return lines;
}

QString describe(const Topic &topic)
{
    // A topic without a date has an invalid QDateTime. Converting that to UTC leaves it invalid
    // and it prints as an empty text, so the line has two spaces between the separators.
    return topic.id() + u" | forum " + topic.forumId() + u" | " + topic.user() + u" | "
        + topic.date().toUTC().toString(Qt::ISODate) + u" | " + topic.subject() + u" | " + topic.content()
        + u" | comments " + QString::number(topic.comments());
}

QStringList describe(const KnowledgeBaseEntry &entry)
{
    // Of the extended attributes only the names are listed. A row therefore notices an attribute
    // that appears or disappears, but not one whose value changes.
    return {
        entry.id() + u" | content " + QString::number(entry.contentId()) + u" | " + entry.status() + u" | "
            + entry.user() + u" | " + entry.changed().toUTC().toString(Qt::ISODate) + u" | " + entry.name()
            + u" | comments " + QString::number(entry.comments()),
        u"  " + entry.description() + u" | answer " + entry.answer() + u" | " + entry.detailPage().toString(),
        u"  attributes " + entry.extendedAttributes().keys().join(u','),
    };
}

QStringList describe(const Event &event)
{
    // Start and end are printed without a UTC conversion, and the samples expect plain dates such
    // as "2010-08-02". Coordinates go through QString::number() with its default precision of six
    // significant digits, enough for 48.767.
    return {
        event.id() + u" | " + event.name() + u" | " + event.user() + u" | " + event.startDate().toString(Qt::ISODate)
            + u" to " + event.endDate().toString(Qt::ISODate) + u" | " + event.city() + u" | " + event.country()
            + u" | " + QString::number(event.latitude()) + u", " + QString::number(event.longitude()) + u" | "
            + event.homepage().toString(),
        u"  " + event.description() + u" | attributes " + event.extendedAttributes().keys().join(u','),
    };
}

// ---- Reading a sample ----

QString describeMeta(Metadata metadata)
{
    // This is the first line of every expected list. The totals are what the reply states and are
    // not compared with the items found: the categories row expects "per page 1" together with
    // four items.
    return u"meta " + QString::number(metadata.statusCode()) + u' ' + metadata.statusString() + u" | total "
        + QString::number(metadata.totalItems()) + u" | per page " + QString::number(metadata.itemsPerPage());
}

// All describe() overloads must stand above this template. The call to describe() depends on T,
// and when the template is instantiated the compiler looks for further overloads only in the
// namespace of the argument, which is Calvix and not this unnamed one. An overload added below
// would not be found.
template<typename T, Read how>
QStringList readSample(const QString &xml)
{
    // A new parser is made for each call, so the metadata of one sample cannot carry over into the
    // next.
    typename T::Parser parser;
    QStringList lines;
    // The choice is made at compile time, so only the parser call that the row asks for is
    // instantiated for T.
    if constexpr (how == Read::List) {
        const QList<T> items = parser.parseList(xml);
        for (const T &item : items) {
            // QStringList takes both a QString and a QStringList with +=, so an overload may
            // return either one line or several without any change here.
            lines += describe(item);
        }
    } else {
        lines += describe(parser.parse(xml));
    }
    // The metadata can be asked for only after the parser has read the reply, yet it should head
    // the result. It is therefore put in front at the end.
    lines.prepend(describeMeta(parser.metadata()));
    return lines;
}

// cutOff: the published file is not well-formed, so the one XML warning of the reader is expected.
template<typename T, Read how = Read::List>
void addSample(const char *type, const char *file, const QStringList &expected, bool cutOff = false)
{
    // An empty pattern means that no warning is expected; readSample() of the test class tests for
    // just that. Otherwise the pattern is anchored and has its parentheses escaped, so a warning
    // from parse() does not satisfy a row read with parseList().
    QString warning;
    if (cutOff) {
        warning = how == Read::List ? u"^parseList\\(\\):: XML Error: "_s : u"^parse\\(\\):: XML Error: "_s;
    }
    // The values must follow the order of the columns in readSample_data(): file, reader, warning,
    // expected. The row name joins type and file, for example "Category content-categories.xml",
    // so a file read as two types would still give two distinct names.
    QTest::addRow("%s %s", type, file) << QString::fromLatin1(file) << &readSample<T, how> << warning << expected;
}

// ---- Rows: one function per area, the rows of each type together ----

void catalogRows()
{
    addSample<Category>("Category", "content-categories.xml",
                        {u"meta 100 ok | total 4 | per page 1"_s, u"1 | Desktop Wallpaper 640x480 | "_s,
                         u"2 | Desktop Wallpaper 800x600 | "_s, u"3 | Desktop Wallpaper 1024x768 | "_s,
                         u"4 | Desktop Wallpaper 1280x1024 | "_s});
    // The reply lists three of the seventeen licences it counts.
    addSample<License>("License", "content-licenses.xml",
                       {u"meta 100 ok | total 17 | per page 1"_s, u"1000 |  | "_s,
                        u"3 | Artistic 2.0 | http://dev.perl.org/perl6/rfc/346.html"_s,
                        u"6 | BSD | http://www.opensource.org/licenses/bsd-license.php"_s});
    // The expected lines follow the order of the reply, 0, 2200, 2000, 1100, so a reader that
    // sorted by id would fail. The first item has an id but an empty name.
    addSample<Distribution>("Distribution", "content-distributions.xml",
                            {u"meta 100 ok | total 23 | per page 1"_s, u"0 | "_s, u"2200 | Arch"_s, u"2000 | Ark"_s,
                             u"1100 | Debian"_s});
    // The example names its items "homepagetypes".
    addSample<HomePageType>("HomePageType", "content-homepagetypes.xml",
                            {u"meta 100 ok | total 14 | per page 1"_s, u"0 | &nbsp;"_s, u"10 | Blog"_s,
                             u"20 | Facebook"_s});
    // The configuration is one object and not a list, hence Read::Item. The first column is the
    // version, and the last word stands for the ssl flag.
    addSample<Config, Read::Item>(
        "Config", "config.xml",
        {u"meta 100 ok | total 1 | per page 1"_s,
         u"1.4 | collab.example | api.collab.example | frank@collab.example | ssl"_s});
}

void contentRows()
{
    // The shared address beginnings are kept apart so that the rows below show only what differs:
    // previewBase followed by "1420-1.png" is the whole preview address.
    const QString previewBase = u"http://www.art-look.example/CONTENT/content-pre1/"_s;
    const QString buy = u"http://www.collab.example/content/buy.php?content="_s;
    const QString download = u"http://www.collab.example/content/download.php?content="_s;
    // Item 1420 reads the same from both list replies, so its whole block is shared. It has no
    // detail page, icons, downloads or home pages, and the matching places stay empty.
    const QStringList list1420{
        u"1420 | name | score 50 | downloads 5 | comments 0"_s,
        u"  created 2007-11-01T21:28:24Z | updated 2007-11-24T21:41:08Z"_s,
        u"  version 11122 | author Frank | summary "_s,
        u"  preview " + previewBase + u"1420-1.png | detail ",
        u"  icons  | videos 0"_s,
        u"  home page 1 |  | "_s,
    };
    // The shared head of item 1422 ends before the version line, because that line also holds the
    // summary, which only one of the two replies fills.
    const QStringList list1422Head{
        u"1422 | testy2 | score 50 | downloads 8 | comments 0"_s,
        u"  created 2007-11-01T21:43:21Z | updated 2007-11-01T21:45:20Z"_s,
    };
    // The two spaces before "| price" are intended: the distribution value itself ends in a blank,
    // which the reader keeps. "Ubuntu " followed by " | price" gives "Ubuntu  | price".
    const QStringList list1422MoreDownloads{
        u"  download 2 | free download | way 1 | Ubuntu  | price 0 | size 0 | " + download + u"1422&id=2 | package ",
        u"  download 3 | free item | way 1 | SUSE  | price 0 | size 0 | " + download + u"1422&id=3 | package ",
        u"  home page 1 |  | "_s,
    };
    // Serves items 100 and 1422 alike: the sample gives 1422 a detail page with content=100, so
    // the number in the address need not match the id of the item.
    const QString detail100 = u"http://www.art-look.example/content/show.php?content=100"_s;

    // The two list rows differ only in item 1422: this reply has a summary, three icons and
    // "Fedora" without a trailing blank, while the v1.5 one has neither summary nor icons and
    // keeps the blank.
    addSample<Content>("Content", "content-list.xml",
                       QStringList{u"meta 100 ok | total 2 | per page 10"_s} + list1420 + list1422Head
                           + QStringList{u"  version 11 | author Frank | summary this is a short summary"_s,
                                         u"  preview " + previewBase + u"1422-1.jpg | detail " + detail100,
                                         u"  icons 16x16 32x32 64x64 | videos 0"_s,
                                         u"  download 1 | pay item 1 | way 1 | Fedora | price 2.99 | size 2 | " + buy
                                             + u"1422&id=1 | package "}
                           + list1422MoreDownloads);
    addSample<Content>("Content", "v1.5-content-list.xml",
                       QStringList{u"meta 100 ok | total 2 | per page 10"_s} + list1420 + list1422Head
                           + QStringList{u"  version 11 | author Frank | summary "_s,
                                         u"  preview " + previewBase + u"1422-1.jpg | detail " + detail100,
                                         u"  icons  | videos 0"_s,
                                         u"  download 1 | pay item 1 | way 1 | Fedora  | price 2.99 | size 2 | " + buy
                                             + u"1422&id=1 | package "}
                           + list1422MoreDownloads);

    // The first home page comes unnumbered; of the numbered ones only the third has a type.
    const QStringList get100Head{
        u"meta 100 ok | total 1 | per page 1"_s,
        u"100 | GradE8 | score 67 | downloads 2 | comments 0"_s,
        u"  created 2001-09-28T16:45:40Z | updated 2001-09-28T16:45:40Z"_s,
        u"  version  | author Hans | summary this is a short summary"_s,
        u"  preview " + previewBase + u"100-1.jpg | detail " + detail100,
    };
    const QStringList get100HomePages{
        u"  home page 1 | Wikipedia | http://en.wikipedia.org/foo111"_s,
        u"  home page | Blog | http://myhomepage.com"_s,
    };
    // The number after "download" is not the id in the link: download 1 links to id=2 and download
    // 2 to id=1. A reader that took the number from the link would swap them and fail here.
    addSample<Content, Read::Item>(
        "Content", "content-get.xml",
        get100Head
            + QStringList{u"  icons 16x16 32x32 64x64 | videos 3"_s,
                          u"  download 1 | gdfgd22 | way 1 | Fedora  | price 0 | size 2 | "_s + download
                              + u"1423&id=2 | package packname",
                          u"  download 2 | gdgg22 | way 1 | Fedora  | price 2.99 | size 0 | "_s + buy
                              + u"1423&id=1 | package packname"}
            + get100HomePages);
    // The v1.5 reply differs from the newer one in the head only by its missing summary. Index 3
    // counts from the metadata line: 0 metadata, 1 name, 2 dates, 3 version. Adding or removing a
    // line above it in get100Head means adjusting the index.
    QStringList v15Head = get100Head;
    v15Head[3] = u"  version  | author Hans | summary "_s;
    // Icons, videos and package names are missing from this reply as well, so those places are
    // empty while the two downloads and the home pages stay the same.
    addSample<Content, Read::Item>(
        "Content", "v1.5-content-get.xml",
        v15Head
            + QStringList{u"  icons  | videos 0"_s,
                          u"  download 1 | gdfgd22 | way 1 | Fedora  | price 0 | size 2 | "_s + download
                              + u"1423&id=2 | package ",
                          u"  download 2 | gdgg22 | way 1 | Fedora  | price 2.99 | size 0 | "_s + buy
                              + u"1423&id=1 | package "}
            + get100HomePages);

    // The examples' placeholder link "http://www......tar.gz" is no valid URL, so the url stays empty.
    addSample<DownloadItem, Read::Item>(
        "DownloadItem", "content-download.xml",
        {u"meta 100 ok | total 1 | per page 1"_s,
         u" | image/jpeg | way 0 | glibc-2.10.1-10.4.i686.rpm | "
         "http://download.opensuse.org/distribution/11.2/repo/oss/ | "
         "6AD9 150F D8CC 941B 4541 2DCC 68B7 AB89 5754 8D2D | "
         "iEYEABECAAYFAkxT52oACgkQMNASEGDVgdegPAbDSMHn/xDQCfSplogMr9x0G0ZNqMUAn3WLVmXADVzWdEToTJ8B5wpdm3zb=A6Dy"_s});
    // Apart from the MIME type this reply yields nothing that describe() shows, and the way falls
    // to 0. The three empty texts at the end are the repository, fingerprint and signature.
    addSample<DownloadItem, Read::Item>(
        "DownloadItem", "v1.5-content-download.xml",
        {u"meta 100 ok | total 1 | per page 1"_s, u" | image/jpeg | way 0 |  |  |  | "_s});
}

void privateDataRows()
{
    // The example lists "attribute" items with "lastmodified"; this reader takes "privatedata" items only.
    addSample<PrivateData, Read::Item>("PrivateData", "privatedata-get.xml",
                                       {u"meta 100 ok | total 1 | per page 1"_s, u"no attributes"_s});
}
void buildServiceRows()
{
    // The lines both project replies share; each row adds its own spec file line. Adjacent
    // literals are merged before the suffix applies, so the u prefix on the first piece and the _s
    // on the last hold for the whole text.
    const QStringList project122{
        u"122 | A Project | 1.0pre1 | Creative Commons Attribution Share-Alike 2.0 | http://somesite.com/"_s,
        u"  summary A neat little project which does something | developers Frank Example <frank@desktop.example> ; "
        "Dan Jensen <admin@leinir.dk>"_s,
    };
    addSample<Project, Read::Item>("Project", "buildservice-projects-get.xml",
                                   QStringList{u"meta 100 ok | total 1 | per page 1"_s} + project122
                                       + QStringList{u"  specfile #"_s});
    // An empty "specfile" element reads as a null text.
    addSample<Project>("Project", "buildservice-projects-list.xml",
                       QStringList{u"meta 100 ok | total 1 | per page 1"_s} + project122
                           + QStringList{u"  specfile null"_s});

    // Both replies describe the same service, so one block serves the single read and the list
    // read and checks that the two ways agree.
    const QStringList service1{
        u"1 | Some Build Service | http://bs.some.com/user/new"_s,
        u"  target 1 | i386"_s,
        u"  target 2 | x86_64"_s,
        u"  target 3 | armv5"_s,
    };
    addSample<BuildService, Read::Item>("BuildService", "buildservice-buildservices-get.xml",
                                        QStringList{u"meta 100 ok | total 1 | per page 1"_s} + service1);
    addSample<BuildService>("BuildService", "buildservice-buildservices-list.xml",
                            QStringList{u"meta 100 ok | total 1 | per page 1"_s} + service1);

    // The line ends in " | " because the job has no message. The progress is a fraction, here
    // 0.56, and not a percentage.
    const QString job12 = u"12 | armv5 job 12 | project 122 | service mbs | target 2 | running | progress 0.56 | "
                          "http://bs.some.com/job/54322 | "_s;
    addSample<BuildServiceJob, Read::Item>("BuildServiceJob", "buildservice-buildjobs-get.xml",
                                           {u"meta 100 ok | total 1 | per page 1"_s, job12});
    addSample<BuildServiceJob>("BuildServiceJob", "buildservice-buildjobs-list.xml",
                               {u"meta 100 ok | total 1 | per page 1"_s, job12,
                                u"18 | armv5 job 14 | project 122 | service obs | target 4 | running | progress 0.88 | "
                                "http://bs.some.com/job/54324 | "_s});
    addSample<BuildServiceJobOutput, Read::Item>(
        "BuildServiceJobOutput", "buildservice-buildjobs-getoutput.xml",
        {u"meta 100 ok | total 1 | per page 1"_s,
         u"-- Found GCC: /usr/bin/gcc / -- Found X11: /usr/lib64/libX11.so / (etc etc) /     "_s});

    // A field size beyond 32 bits reads as 0.
    const QStringList storeFields{
        u"1 | Some App Store | http://store.some.com/user/new"_s,
        u"  field Name | string | size 256 | required | options "_s,
        u"  field Description | longtext | size 0 | optional | options "_s,
        u"  field Category | item | size 0 | required | options Game,Productivity,Gadget"_s,
    };
    // The targets of a publisher come out with a name but an empty id, hence the two spaces,
    // whereas those of the build service above have the ids 1 to 3.
    const QStringList storeTargets{u"  target  | i386"_s, u"  target  | x86_64"_s, u"  target  | armv5"_s};
    addSample<Publisher, Read::Item>("Publisher", "buildservice-publishing-getpublisher.xml",
                                     QStringList{u"meta 100 ok | total 1 | per page 1"_s} + storeFields + storeTargets);
    // The second publisher has no fields, so its target line follows directly after its own line.
    addSample<Publisher>("Publisher", "buildservice-publishing-getpublishingcapabilities.xml",
                         QStringList{u"meta 100 ok | total 1 | per page 1"_s} + storeFields + storeTargets
                             + QStringList{u"2 | Somewhere | http://store.some.where/register"_s,
                                           u"  target  | i386"_s});
    // These items carry the value of a field for one project. The fields inside a Publisher
    // describe what may be entered, with size and options, and are a different type with its own
    // layout.
    addSample<PublisherField>("PublisherField", "buildservice-publishing-getfields.xml",
                              {u"meta 100 ok | total 1 | per page 1"_s, u"Name | string | A Project"_s,
                               u"Summary | string | A neat little project which does something"_s,
                               u"Category | item | Gadget"_s});

    addSample<RemoteAccount, Read::Item>("RemoteAccount", "buildservice-remoteaccounts-get.xml",
                                         {u"meta 100 ok | total 1 | per page 1"_s, u"7 | 2 | 1 |  | frank | bet123ter"_s});
    // Account 7 is in both replies, but its last value differs between them, so the two rows
    // cannot share a line.
    addSample<RemoteAccount>("RemoteAccount", "buildservice-remoteaccounts-list.xml",
                             {u"meta 100 ok | total 1 | per page 1"_s, u"2 | 1 | mbs |  | frank | password"_s,
                              u"7 | 2 | 1 |  | frank | password"_s});
}

// A person the reply gives only its id and, at most, attributes without an accessor.
QStringList bareUser(const char *id, int attributes = 0)
{
    // Mirrors the three lines of describe(const Person &) with everything but the id and the
    // attribute count empty. Coordinates that are not given read as 0, which is why "0, 0" appears
    // and not a blank.
    return {QString::fromLatin1(id) + u" |  |  | born  |  |  | 0, 0", u"  homepage  | avatar "_s,
            u"  " + QString::number(attributes) + u" attributes | irclink  | company "};
}

void peopleRows()
{
    // A non-zero avatarpicfound keeps the avatar; fields without an accessor are attributes, the repeated
    // irclink keeping its last value.
    const auto frank = [](int attributes) {
        // The list starts with the metadata line and is thus complete for a row. Only the
        // attribute count varies between the replies: 38 for the newer person-get.xml and 24 for
        // the other three.
        return QStringList{
            u"meta 100 ok | total 1 | per page 1"_s,
            u"Frank | Frank | Test | born 1973-07-25 | Stuttgart | Germany | 0, 0"_s,
            u"  homepage collab.example | avatar http://www.art-look.example/CONTENT/user-pics/0/Frank.jpg"_s,
            u"  " + QString::number(attributes)
                + u" attributes | irclink irc://irc.freenode.org/plasma | company collab.example",
        };
    };
    addSample<Person, Read::Item>("Person", "person-get.xml", frank(38));
    for (const char *file : {"person-get-self.xml", "v1.5-person-get.xml", "v1.5-person-get-self.xml"}) {
        addSample<Person, Read::Item>("Person", file, frank(24));
    }
    addSample<Person, Read::Item>("Person", "person-check.xml",
                                  QStringList{u"meta 100 ok | total 1 | per page 1"_s} + bareUser("frank"));
    // The first column is the id, so "Testy | Peter | -" is the person with id Testy. In the last
    // line "company company" is the label followed by a value that happens to be the same word.
    const QStringList searched{
        u"meta 100 ok | total 2 | per page 10"_s,
        u"Testy | Peter | - | born  | London |  | 0, 0"_s,
        u"  homepage  | avatar "_s,
        u"  5 attributes | irclink  | company "_s,
        u"peter | Frank | Test | born  | London |  | 0, 0"_s,
        u"  homepage  | avatar "_s,
        u"  5 attributes | irclink  | company company"_s,
    };
    for (const char *file : {"person-search.xml", "v1.5-person-search.xml"}) {
        addSample<Person>("Person", file, searched);
    }
    // Friends and invitations come as "user" items.
    addSample<Person>("Person", "friend-list.xml",
                      QStringList{u"meta 100 ok | total 3 | per page 10"_s} + bareUser("cornelius") + bareUser("dave")
                          + bareUser("fen"));
    for (const char *file : {"friend-receivedinvitations.xml", "friend-sentinvitations.xml"}) {
        addSample<Person>("Person", file, QStringList{u"meta 100 ok | total 1 | per page 10"_s} + bareUser("testy"));
    }
    // A fan's timestamp has no accessor and is kept as an attribute.
    addSample<Person>("Person", "fan-list.xml",
                      QStringList{u"meta 100 ok | total 2 | per page 10"_s} + bareUser("Frank", 1)
                          + bareUser("Test", 1));
    addSample<AccountBalance, Read::Item>("AccountBalance", "person-balance.xml",
        {u"meta 100 ok | total 1 | per page 1"_s,
        u"1.49 | USD"_s});
    // The +02:00 offsets are dropped: the times stay as written.
    addSample<Activity>("Activity", "activity-list.xml",
        {u"meta 100 ok | total 2 | per page 10"_s,
        u"42 | 2008-08-01T18:30:19Z | testy2 has updated: \"Extract And Compress\" | http://www.art-look.example/content/show.php?content=84206"_s,
        u"  person testy2 | Test | Te | http://www.collab.example/usermanager/nopic.png | attributes 0"_s,
        u"43 | 2008-08-02T17:38:10Z | foobar2 has updated: \"Arezzo\" | http://www.art-look.example/content/show.php?content=84403"_s,
        u"  person foobar2 | Foo | Bar | http://www.collab.example/usermanager/nopic.png | attributes 0"_s});
    // The fourth folder has no type, so its line ends in an empty column; the type is not filled
    // in from the name.
    addSample<Folder>("Folder", "message-folders.xml",
        {u"meta 100 ok | total 4 | per page 1"_s,
        u"0 | inbox | 27 | inbox"_s,
        u"1 | send | 9 | send"_s,
        u"2 | trash | 0 | trash"_s,
        u"3 | archive | 0 | "_s});
    addSample<Message>("Message", "message-list.xml",
        {u"meta 100 ok | total 2 | per page 10"_s,
        u"8490 | testy -> Frank | 2008-08-10T14:03:59Z | status 1 | test message | Sorry for bothering but did you ..."_s,
        u"8491 | testy1 -> Frank1 | 2008-08-12T14:03:59Z | status 1 | test message | Testy 2 ..."_s});
    // This message is also the first one in message-list.xml. The same expected line shows that
    // the single read and the list read agree.
    addSample<Message, Read::Item>("Message", "message-get.xml",
        {u"meta 100 ok | total 1 | per page 1"_s,
        u"8490 | testy -> Frank | 2008-08-10T14:03:59Z | status 1 | test message | Sorry for bothering but did you ..."_s});
}

void discussionRows()
{
    // The reply states a total of 1 although two comments stand at the top level. Comment 315 is
    // indented because it is held as a child of 235, whose child count is 1.
    addSample<Comment>("Comment", "comments-list.xml",
        {u"meta 100 ok | total 1 | per page 1"_s,
        u"234 | vfvvdsx | vdxvvsx | test | 2005-01-29T17:58:40Z | score 50 | childcount 0"_s,
        u"235 | vxvdfvd | gfdgfdgfgfgf | test | 2005-01-29T18:17:06Z | score 60 | childcount 1"_s,
        u"  315 | Re: jjjjjjjjjjjjjjj | gfdg | Frank | 2007-03-13T20:34:43Z | score 40 | childcount 0"_s});
    // Version 1.5 calls the replies "childs", which is no child of a comment: the reply's fields overwrite
    // its parent's and its end tag closes the parent.
    addSample<Comment>("Comment", "v1.5-comments-list.xml",
        {u"meta 100 ok | total 1 | per page 1"_s,
        u"234 | vfvvdsx | vdxvvsx | test | 2005-01-29T17:58:40Z | score 0 | childcount 0"_s,
        u"315 | Re: jjjjjjjjjjjjjjj | gfdg | Frank | 2007-03-13T20:34:43Z | score 0 | childcount 0"_s});
    // The id 234 occurs twice, once at the top level and once as a child of 876, with different
    // names. Both must be kept, so forums may not be merged by id.
    addSample<Forum>("Forum", "forum-list.xml",
        {u"meta 100 ok | total 1 | per page 1"_s,
        u"234 | vfvvdsx | test | 2005-01-29T17:58:40Z | http://forum.example.org/images/forum-img.png | childcount 0 | topics 123"_s,
        u"876 | yheweq | foobar | 2005-01-29T17:58:40Z | http://forum.example.org/img/forum-icon.gif | childcount 1 | topics 789"_s,
        u"  234 | cameras | new forum | 2005-01-29T17:58:40Z | http://forum.example.org/images/icon.jpg | childcount 0 | topics 5"_s});
    // The example spells "forumid" and dates the topic with "changed", so neither is read; the reply lacks </ocs>.
    addSample<Topic>("Topic", "forum-topics-list.xml",
        {u"meta 100 ok | total 2 | per page 10"_s,
        u"1 | forum  | testy |  | Random forum post | Just testing | comments 0"_s}, true);
    // The example names the entry "knowledgebase".
    addSample<KnowledgeBaseEntry, Read::Item>("KnowledgeBaseEntry", "knowledgebase-get.xml",
        {u"meta 100 ok | total 1 | per page 1"_s,
        u"1 | content 12345 | not answered | testy | 2009-02-07T22:14:11Z | app question | comments 0"_s,
        u"  How can I ........ | answer  | http://www.collab.example/content/show.php?action=knowledgebase&content=11&kbid=12345"_s,
        u"  attributes answeruser,category"_s});
    // The reply lacks </ocs>; both entries are read before the end.
    addSample<KnowledgeBaseEntry>("KnowledgeBaseEntry", "knowledgebase-list.xml",
        {u"meta 100 ok | total 2 | per page 10"_s,
        u"1 | content 12345 | not answered | testy | 2009-02-07T22:14:11Z | app question | comments 0"_s,
        u"  How can I ........ | answer  | http://www.collab.example/content/show.php?action=knowledgebase&content=11&kbid=12345"_s,
        u"  attributes answeruser,category"_s,
        u"2 | content 12345 | answered | testy | 2009-02-03T20:11:01Z | app question 22 | comments 0"_s,
        u"  How can I 22........ | answer  | http://www.collab.example/content/show.php?action=knowledgebase&content=11&kbid=12"_s,
        u"  attributes answeruser,category"_s}, true);
    // Start and end dates drop their time and offset.
    addSample<Event, Read::Item>("Event", "event-get.xml",
        {u"meta 100 ok | total 1 | per page 1"_s,
        u"6 | bbb | Frank | 1970-01-01 to 1970-01-01 |  | Germany | 0, 0 | "_s,
        u"  here is the description text | attributes badge,category,changed,comments,detailpage,email,fax,image,location,organizer,participants,tel"_s});
    // The events have no description, which leaves three spaces before the separator: two from the
    // indent and one from " | ". Coordinates are read here, while the event of the row above has
    // none and shows "0, 0".
    addSample<Event>("Event", "event-list.xml",
        {u"meta 100 ok | total 2 | per page 10"_s,
        u"4 | Test Party | Frank | 2010-08-02 to 2011-10-03 | Stuttgart | Germany | 48.767, 9.183 | "_s,
        u"   | attributes badge,category,changed,comments,detailpage,participants"_s,
        u"3 | Another Party | Frank | 1979-01-01 to 1979-01-01 | Stuttgart | Germany | 1.1, 1.2 | "_s,
        u"   | attributes badge,category,changed,comments,detailpage,participants"_s});
}
} // namespace

// Runs the table of samples: Qt Test calls initTestCase() once, then readSample_data() to build
// the rows, then readSample() once per row. A failing row does not stop the following ones.
// Because the class has Q_OBJECT and lives in a .cpp file, its moc output is included at the end
// of the file.
class TestOcsSamples : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Fixes the time zone before the first date is handled. Otherwise a time held as local
        // time would print differently from machine to machine: 18:30:19 at UTC+2 would become
        // 16:30:19Z. tzset() makes the C library take up the new value.
        qputenv("TZ", "UTC");
        tzset();
        // The macro is a string fixed at build time. Skipping here skips the whole test, so a
        // machine without the samples reports no failure. If the folder exists but a single file
        // is missing, that row does fail, in readSample().
        if (!QDir(QStringLiteral(CALVIX_OCS_SAMPLES_DIR)).exists()) {
            QSKIP("The published OCS example replies are not there: point the CMake cache entry "
                  "CALVIX_OCS_SAMPLES_DIR to their folder to run this test.");
        }
    }

    // Columns must be added before the first row. Their names and types must match the QFETCH
    // lines of readSample(), and their order must match the values addSample() streams in.
    void readSample_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<SampleReader>("reader");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QStringList>("expected");

        // The order of these calls only sets the order in which the rows run; no row depends on an
        // earlier one.
        catalogRows();
        contentRows();
        privateDataRows();
        buildServiceRows();
        peopleRows();
        discussionRows();
    }

    void readSample()
    {
        QFETCH(QString, file);
        QFETCH(SampleReader, reader);
        QFETCH(QString, warning);
        QFETCH(QStringList, expected);

        // The macro and "/" are merged into one literal by the compiler; the file name of the row
        // is appended at run time.
        QFile sample(QStringLiteral(CALVIX_OCS_SAMPLES_DIR "/") + file);
        QVERIFY2(sample.open(QIODevice::ReadOnly), qPrintable(sample.fileName()));
        // The whole reply is decoded as UTF-8 here because the readers take a QString.
        const QString xml = QString::fromUtf8(sample.readAll());

        // Has to be registered before the reader runs. It covers one matching warning and also
        // demands it: if the warning does not come, the row fails, so a sample that turns
        // well-formed is noticed.
        if (!warning.isEmpty()) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        }
        // Turns any other non-empty warning printed while reading into a failure. The one
        // announced through ignoreMessage() is exempt, but a second warning of the same kind is
        // not.
        QTest::failOnWarning(QRegularExpression(u"."_s));
        // Compares the metadata line and all item lines at once. On a mismatch Qt Test reports the
        // first index that differs or the different lengths; index 0 is the metadata line.
        QCOMPARE(reader(xml), expected);
    }
};

// The guiless variant creates a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestOcsSamples)
#include "tst_ocssamples.moc"
