/*
 * Builds list replies as XML text and offers a byte count and two plain reader loops to run over
 * them. listReply writes the meta block, then hands each index to the builder of the requested
 * kind, and the builders append to one QString through leaf, open and close. Every varying value
 * is computed from the index, so the same kind and size give the same text on each run. Text is
 * appended without escaping, so it has to be valid XML already. readEveryText depends on
 * isContainer knowing each element the builders nest others in.
 */
#include "ocsreplies.h"

#include <QStringView>
#include <QXmlStreamReader>

namespace CalvixBench
{
namespace
{
// Appends <name>text</name> on its own line, indented like the servers do.
void leaf(QString &out, int depth, QStringView name, QStringView text)
{
    // Takes the newline plus depth spaces; the literal holds ten spaces, and the deepest use is 7,
    // for the fields of a reply to a reply.
    out += QStringView(u"\n          ").left(depth + 1);
    out += u'<' + name + u'>' + text + u"</" + name + u'>';
}

void leaf(QString &out, int depth, QStringView name, const QString &text)
{
    leaf(out, depth, name, QStringView(text));
}

void leaf(QString &out, int depth, QStringView name, qint64 number)
{
    leaf(out, depth, name, QString::number(number));
}

// The tag may carry attributes and is written as it stands, while close needs the bare name:
// content details="summary" is closed with content.
void open(QString &out, int depth, QStringView tag)
{
    out += QStringView(u"\n          ").left(depth + 1);
    out += u'<' + tag + u'>';
}

void close(QString &out, int depth, QStringView name)
{
    // Begins a new line, so it suits elements that hold elements; after a plain text the line
    // break would become part of that text.
    out += QStringView(u"\n          ").left(depth + 1);
    out += u"</" + name + u'>';
}

// A date with an offset, different for every item.
QString date(int i, int yearBase)
{
    // Days stop at 28, so the date is valid in every month. For i = 13 and base 2012: year 2012 +
    // 6, month 1 + 1, day 1 + 13, second 91 % 60, offset 13 % 3, which gives
    // 2018-02-14T13:13:31+01:00.
    return QStringLiteral("%1-%2-%3T%4:%5:%6+0%7:00")
        .arg(yearBase + i % 7)
        .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
        .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
        .arg(i % 24, 2, 10, QLatin1Char('0'))
        .arg(i % 60, 2, 10, QLatin1Char('0'))
        .arg((i * 7) % 60, 2, 10, QLatin1Char('0'))
        .arg(i % 3);
}

// The ampersand is written as an entity because leaf does not escape; a bare one would make each
// content reply malformed.
const QString description = QStringLiteral(
    "A dark theme with rounded corners and soft shadows. Colours follow the system accent; the panel "
    "and the window decorations come in two variants &amp; there is a matching icon set. Works with "
    "recent releases, older ones may miss the blur behind menus. Bug reports and ideas are welcome.");

void content(QString &out, int i)
{
    const QString n = QString::number(i);
    const QString id = QString::number(1000000 + i);
    open(out, 2, u"content details=\"summary\"");
    leaf(out, 3, u"id", id);
    leaf(out, 3, u"name", u"Shade theme " + n);
    leaf(out, 3, u"version", u"2.4." + n);
    leaf(out, 3, u"typeid", 100 + i % 40);
    leaf(out, 3, u"typename", u"Desktop Themes");
    leaf(out, 3, u"language", u"English");
    // Only 5000 designers exist, so items share them: item 5003 belongs to designer3 again, and
    // the profile page uses the same remainder.
    leaf(out, 3, u"personid", u"designer" + QString::number(i % 5000));
    leaf(out, 3, u"profilepage", u"https://store.example/u/designer" + QString::number(i % 5000));
    leaf(out, 3, u"created", date(i, 2012));
    // created falls in the years 2012 to 2018 and changed in 2019 to 2025, so no item is changed
    // before it was created.
    leaf(out, 3, u"changed", date(i + 13, 2019));
    // The product is an int, which limits the index to 271181. Item 100 gives 791900 % 250000 =
    // 41900 downloads.
    leaf(out, 3, u"downloads", (i * 7919) % 250000);
    leaf(out, 3, u"score", 30 + i % 70);
    leaf(out, 3, u"summary", u"Dark theme number " + n + u" with rounded corners");
    leaf(out, 3, u"description", description);
    leaf(out, 3, u"changelog", u"Fixed the panel colours in version 2.4." + n);
    leaf(out, 3, u"feedbackurl", u"https://store.example/p/" + id + u"/feedback");
    leaf(out, 3, u"homepage", u"https://github.example/designer/shade-" + n);
    leaf(out, 3, u"homepagetype", u"Homepage");
    leaf(out, 3, u"license", u"GPLv3");
    leaf(out, 3, u"licensetype", 5);
    leaf(out, 3, u"comments", i % 90);
    leaf(out, 3, u"commentspage", u"https://store.example/p/" + id + u"/comments");
    leaf(out, 3, u"fans", i % 300);
    leaf(out, 3, u"detailpage", u"https://store.example/p/" + id);
    leaf(out, 3, u"depend", u"");
    // The number is part of the element name, as in downloadlink2, so each download adds ten
    // elements; the second differs in type and the third in price.
    for (int d = 1; d <= 3; ++d) {
        const QString k = QString::number(d);
        leaf(out, 3, QString(u"downloadway" + k), 1);
        leaf(out, 3, QString(u"downloadtype" + k), d == 2 ? u"Arch" : u"Fedora");
        leaf(out, 3, QString(u"downloadprice" + k), d == 3 ? u"2.99" : u"0");
        leaf(out, 3, QString(u"downloadlink" + k),
             u"https://files.example/api/files/download/id/" + id + u"/s/" + k + u"/shade-" + n + u".tar.xz");
        leaf(out, 3, QString(u"downloadname" + k), u"shade-" + n + u"-part" + k + u".tar.xz");
        leaf(out, 3, QString(u"downloadsize" + k), 100000 + (i * 31 + d) % 900000);
        leaf(out, 3, QString(u"downloadgpgfingerprint" + k), u"6AD9 150F D8CC 941B 4541 2DCC 68B7 AB89 5754 8D2D");
        leaf(out, 3, QString(u"downloadgpgsignature" + k),
             u"iEYEABECAAYFAkxT52oACgkQMNASEGDVgdegPAbDSMHn/xDQCfSplogMr9x0G0ZNqMUAn3WLVmXADVzWdEToTJ8B5wpdm3zb");
        leaf(out, 3, QString(u"downloadpackagename" + k), u"shade-theme");
        leaf(out, 3, QString(u"downloadrepository" + k), u"https://repo.example/shade");
    }
    for (int p = 1; p <= 3; ++p) {
        const QString k = QString::number(p);
        leaf(out, 3, QString(u"previewpic" + k), u"https://images.example/cache/770x540/img/" + id + u"-" + k + u".png");
    }
    for (int p = 1; p <= 3; ++p) {
        const QString k = QString::number(p);
        leaf(out, 3, QString(u"smallpreviewpic" + k), u"https://images.example/cache/100x100/img/" + id + u"-" + k + u".png");
    }
    // The end tag is appended by hand right after the address: close would put a line break into
    // the text of the icon.
    open(out, 3, u"icon width=\"16\" height=\"16\"");
    out += u"https://images.example/cache/16x16/" + id + u".png</icon>";
    open(out, 3, u"icon width=\"64\" height=\"64\"");
    out += u"https://images.example/cache/64x64/" + id + u".png</icon>";
    leaf(out, 3, u"tags", u"plasma,theme,dark,rounded,shade" + n);
    close(out, 2, u"content");
}

void person(QString &out, int i)
{
    const QString n = QString::number(i);
    open(out, 2, u"person details=\"full\"");
    leaf(out, 3, u"personid", u"member" + n);
    leaf(out, 3, u"privacy", 1);
    leaf(out, 3, u"privacytext", u"visible only for registered users");
    leaf(out, 3, u"firstname", u"Firstname" + n);
    leaf(out, 3, u"lastname", u"Lastname");
    leaf(out, 3, u"gender", i % 2 ? u"female" : u"male");
    leaf(out, 3, u"communityrole", u"developer");
    leaf(out, 3, u"homepage", u"https://member" + n + u".example");
    leaf(out, 3, u"homepagetype", u"Blog");
    leaf(out, 3, u"company", u"Example Software");
    leaf(out, 3, u"avatarpic", u"https://images.example/avatars/" + n + u".jpg");
    leaf(out, 3, u"avatarpicfound", i % 4 ? 1 : 0);
    leaf(out, 3, u"bigavatarpic", u"https://images.example/avatars/big/" + n + u".jpg");
    leaf(out, 3, u"bigavatarpicfound", i % 4 ? 1 : 0);
    // 60 + i % 40 has two digits for each index and needs no padding; item 45 gets 1965-10-18.
    leaf(out, 3, u"birthday", QStringLiteral("19%1-%2-%3").arg(60 + i % 40).arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0')));
    leaf(out, 3, u"jobstatus", u"working");
    leaf(out, 3, u"city", u"Stuttgart");
    leaf(out, 3, u"country", u"Germany");
    leaf(out, 3, u"latitude", QString::number(48.0 + (i % 1000) / 1000.0, 'f', 4));
    leaf(out, 3, u"longitude", QString::number(9.0 + (i % 1000) / 1000.0, 'f', 4));
    leaf(out, 3, u"ircnick", u"nick" + n);
    leaf(out, 3, u"ircchannels", u"desk-dev, plasma");
    leaf(out, 3, u"irclink", u"irc://irc.example/desk-dev");
    leaf(out, 3, u"irclink", u"irc://irc.example/plasma");
    leaf(out, 3, u"likes", u"lots of stuff");
    leaf(out, 3, u"dontlikes", u"nothing");
    leaf(out, 3, u"interests", u"travel, photography");
    leaf(out, 3, u"languages", u"english, german");
    leaf(out, 3, u"programminglanguages", u"php, c++");
    leaf(out, 3, u"favouritequote", u"");
    leaf(out, 3, u"favouritemusic", u"nin");
    leaf(out, 3, u"favouritetvshows", u"");
    leaf(out, 3, u"favouritemovies", u"fightclub");
    leaf(out, 3, u"favouritebooks", u"");
    leaf(out, 3, u"favouritegames", u"ut3");
    leaf(out, 3, u"description", u"Writes themes and fixes bugs in the spare time. Member number " + n + u'.');
    leaf(out, 3, u"profilepage", u"https://store.example/u/member" + n);
    close(out, 2, u"person");
}

// Leaves the comment element open so that children can follow its fields; the caller has to close
// it at the same depth. childCount is only written out, so the caller must add that many children
// itself.
void comment(QString &out, int depth, int id, int childCount)
{
    const QString n = QString::number(id);
    open(out, depth, u"comment");
    leaf(out, depth + 1, u"id", n);
    leaf(out, depth + 1, u"subject", u"Re: theme " + n);
    leaf(out, depth + 1, u"text", u"Looks great on my desktop, but the panel is a little too dark for me. Comment " + n);
    leaf(out, depth + 1, u"childcount", childCount);
    leaf(out, depth + 1, u"user", u"member" + QString::number(id % 997));
    leaf(out, depth + 1, u"date", date(id, 2015));
    leaf(out, depth + 1, u"score", id % 100);
}

// One thread of four comments: two replies, the second with a reply of its own.
void commentThread(QString &out, int firstId)
{
    // With firstId 8 the thread is 8, holding 9 and 10, and 10 holding 11; the next thread starts
    // at 12. The closing calls run from the innermost element outwards.
    comment(out, 2, firstId, 2);
    open(out, 3, u"children");
    comment(out, 4, firstId + 1, 0);
    close(out, 4, u"comment");
    comment(out, 4, firstId + 2, 1);
    open(out, 5, u"children");
    comment(out, 6, firstId + 3, 0);
    close(out, 6, u"comment");
    close(out, 5, u"children");
    close(out, 4, u"comment");
    close(out, 3, u"children");
    close(out, 2, u"comment");
}

void category(QString &out, int i)
{
    const QString n = QString::number(i);
    open(out, 2, u"category");
    leaf(out, 3, u"id", n);
    leaf(out, 3, u"name", u"Wallpapers " + n);
    leaf(out, 3, u"display_name", u"Wallpapers " + n);
    close(out, 2, u"category");
}

// Rough characters per item, used only to reserve: too small a value costs a reallocation, too
// large a one some unused memory, and the text stays the same.
int estimatedItemSize(Kind kind)
{
    switch (kind) {
    case Kind::Content:
        return 4200;
    case Kind::Person:
        return 1900;
    case Kind::Comment:
        return 420;
    case Kind::Category:
        return 110;
    }
    return 1000;
}
} // namespace

const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::Content:
        return "Content";
    case Kind::Person:
        return "Person";
    case Kind::Comment:
        return "Comment";
    case Kind::Category:
        return "Category";
    }
    return "";
}

QString listReply(Kind kind, int items)
{
    QString out;
    // Reserved up front so building a large reply never holds two copies.
    out.reserve(qsizetype(items) * estimatedItemSize(kind) + 512);
    out += u"<?xml version=\"1.0\"?>\n<ocs>";
    open(out, 0, u"meta");
    leaf(out, 1, u"status", u"ok");
    leaf(out, 1, u"statuscode", 100);
    leaf(out, 1, u"message", u"");
    leaf(out, 1, u"totalitems", items);
    leaf(out, 1, u"itemsperpage", items);
    close(out, 0, u"meta");
    open(out, 0, u"data");
    switch (kind) {
    case Kind::Content:
        for (int i = 0; i < items; ++i) {
            content(out, i);
        }
        break;
    case Kind::Person:
        for (int i = 0; i < items; ++i) {
            person(out, i);
        }
        break;
    case Kind::Comment:
        // Each step writes a whole thread of four, so items has to be a multiple of four to agree
        // with totalitems: 5 would write 8 comments.
        for (int i = 0; i < items; i += 4) {
            commentThread(out, i);
        }
        break;
    case Kind::Category:
        for (int i = 0; i < items; ++i) {
            category(out, i);
        }
        break;
    }
    close(out, 0, u"data");
    out += u"\n</ocs>\n";
    return out;
}

QByteArray configReply()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\"?>\n<ocs>\n <meta>\n  <status>ok</status>\n  <statuscode>100</statuscode>\n"
        "  <message></message>\n </meta>\n <data>\n  <version>1.6</version>\n  <website>store.example</website>\n"
        "  <host>api.store.example</host>\n  <contact>admin@store.example</contact>\n  <ssl>true</ssl>\n </data>\n"
        "</ocs>\n");
}

std::size_t utf8Size(const QString &reply)
{
    // Counted, not converted: a converted copy of the largest replies would take hundreds of megabytes.
    std::size_t bytes = 0;
    for (const QChar c : reply) {
        const char16_t u = c.unicode();
        // One UTF-16 unit at a time: a takes 1 byte, é 2, € 3, and each half of a surrogate pair
        // adds 2.
        bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : c.isSurrogate() ? 2 : 3; // a surrogate pair is 4 bytes
    }
    return bytes;
}

std::size_t readNextOnly(const QString &reply)
{
    QXmlStreamReader xml(reply);
    std::size_t tokens = 0;
    // atEnd() also turns true on a parse error, so a malformed reply ends the loop with a smaller
    // count instead of hanging it.
    while (!xml.atEnd()) {
        xml.readNext();
        ++tokens;
    }
    return tokens;
}

namespace
{
// The elements that hold other elements in these replies; every other element is a leaf.
bool isContainer(QStringView name)
{
    // A new element with children must be listed here, because readElementText() treats a child
    // element as an error and the loop in readEveryText would end there.
    return name == u"content" || name == u"person" || name == u"comment" || name == u"category" || name == u"children"
        || name == u"data" || name == u"meta" || name == u"ocs";
}
} // namespace

std::size_t readEveryText(const QString &reply)
{
    QXmlStreamReader xml(reply);
    std::size_t length = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && !isContainer(xml.name())) {
            // Consumes everything up to the leaf's end tag, so the loop's readNext() does not see
            // that tag; the size is in UTF-16 units.
            length += std::size_t(xml.readElementText().size());
        }
    }
    return length;
}
} // namespace CalvixBench
