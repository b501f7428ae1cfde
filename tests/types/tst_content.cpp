// Readers of content items and download-link replies, and the downloads and home pages a
// content item assembles from its attribute map.
#include "content.h"
#include "downloaditem.h"
#include "readertest.h"

#include <QRegularExpression>
#include <QTest>

#include <time.h>

using namespace Calvix;
using namespace Qt::StringLiterals;
using CalvixTest::fixture;
using CalvixTest::ocsReply;

using ContentText = QString (*)(const Content &);
// Lets a function pointer travel through QVariant, which is how a test table stores the cells of
// its "accessor" column and how QFETCH reads them back.
Q_DECLARE_METATYPE(ContentText)

namespace
{
// A reply holding one content item with the given children.
QString contentReply(const QString &children)
{
    // The children go in verbatim, so a caller must pass well-formed XML and escape any markup
    // characters itself.
    return ocsReply(u"<content>" + children + u"</content>");
}

// Flattens an icon to "WxH url", so that a whole list can be compared in one go and a failure
// shows readable text.
QString describe(const Icon &icon)
{
    return QString::number(icon.width()) + u'x' + QString::number(icon.height()) + u' ' + icon.url().toString();
}

// An entry without type and address comes out as a single space, not as an empty string.
QString describe(const HomePageEntry &entry)
{
    return entry.type() + u' ' + entry.url().toString();
}
} // namespace

// Checks the readers by parsing whole replies, either fixture files or short ones built by
// contentReply(), and comparing what the accessors return. Qt Test calls the private slots itself:
// a slot named with _data fills a table, and the slot of the same name then runs once per row.
// Every run parses afresh, so no state passes between tests except the time zone set at the start.
class TestContent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once, before the first test function, so the zone is fixed before any date
    // is built or parsed.
    void initTestCase()
    {
        qputenv("TZ", "UTC");
        // The C library picks up a changed TZ through tzset(), so this has to follow the qputenv()
        // call.
        tzset();
    }

    // Reads one full item and checks both places a value can end up: members with their own
    // accessor, and the attribute map for the other children.
    void readsFields()
    {
        const QString xml = fixture(u"content-item.xml"_s);
        QVERIFY(!xml.isNull());
        // Kept as a named object because the reply's metadata is asked of the same parser after
        // parsing, at the end of this test.
        Content::Parser parser;
        Content content = parser.parse(xml);

        QVERIFY(content.isValid());
        QCOMPARE(content.id(), u"1422"_s);
        QCOMPARE(content.name(), u"Glass Theme"_s);
        QCOMPARE(content.rating(), 75);
        QCOMPARE(content.downloads(), 12);
        QCOMPARE(content.numberOfComments(), 3);

        // Fields with storage of their own are not repeated in the map.
        const QMap<QString, QString> attributes = content.attributes();
        for (const QString &key : {u"id"_s, u"name"_s, u"score"_s, u"downloads"_s, u"comments"_s, u"created"_s,
                                   u"icon"_s, u"video"_s, u"tags"_s}) {
            // The key is given as the message, since the loop would otherwise not tell which of
            // the names failed.
            QVERIFY2(!attributes.contains(key), qPrintable(key));
            QVERIFY(content.attribute(key).isNull());
        }
        // QMap sorts its keys, so this also shows that nothing sorting before "changelog" is left
        // in the map. A "changed" entry, for instance, would come first, because 'd' sorts before
        // 'l'.
        QCOMPARE(attributes.firstKey(), u"changelog"_s);
        QCOMPARE(attributes.value(u"typeid"_s), u"7"_s);
        QCOMPARE(content.categoryId(), u"7"_s);
        // The expected text is taken from the map, which ties the accessor to the "typename" key
        // whatever the fixture holds there.
        QCOMPARE(content.categoryName(), attributes.value(u"typename"_s));

        QStringList icons;
        for (const Icon &icon : content.icons()) {
            icons.append(describe(icon));
        }
        // Order counts here. The last height, 4294967295, is 2^32 - 1: it fits an unsigned 32-bit
        // number but not a signed one, so the text would differ if the height were handled as int.
        QCOMPARE(icons, QStringList({u"32x16 https://collab.example/img/icon-32x16.png"_s,
                                     u"0x0 https://collab.example/img/icon-plain.png"_s,
                                     u"0x4294967295 https://collab.example/img/icon-odd.png"_s}));
        QCOMPARE(content.videos(), QList<QUrl>({QUrl(u"https://collab.example/video/1.webm"_s),
                                                QUrl(u"https://collab.example/video/2.webm"_s)}));
        // The middle tag is the empty part between two commas. QCOMPARE treats a null and an empty
        // QString as equal, so either would match.
        QCOMPARE(content.tags(), QStringList({u"a"_s, QString(), u"b"_s}));
        QCOMPARE(parser.metadata().statusCode(), 100);
    }

    // Each row pairs an accessor with the text it must return for the same fixture. Where accessor
    // and key differ in name, the row name gives the key.
    void mapAccessors_data()
    {
        QTest::addColumn<ContentText>("accessor");
        QTest::addColumn<QString>("expected");

        // The lambda is converted to ContentText explicitly because a cell's type must match its
        // column's type exactly. A bare lambda has a closure type of its own.
        QTest::newRow("summary") << ContentText([](const Content &c) { return c.summary(); }) << u"A clear theme"_s;
        QTest::newRow("description") << ContentText([](const Content &c) { return c.description(); })
                                     << u"Glass everywhere."_s;
        QTest::newRow("detailpage") << ContentText([](const Content &c) { return c.detailpage().toString(); })
                                    << u"https://collab.example/content/show.php?content=1422&tab=1"_s;
        QTest::newRow("changelog") << ContentText([](const Content &c) { return c.changelog(); }) << u"Sharper edges"_s;
        QTest::newRow("depend") << ContentText([](const Content &c) { return c.depend(); }) << u"glass-engine"_s;
        QTest::newRow("version") << ContentText([](const Content &c) { return c.version(); }) << u"2.1"_s;
        QTest::newRow("author is personid") << ContentText([](const Content &c) { return c.author(); }) << u"alice"_s;
        // This row and the next form a pair that is easy to swap: license() gives the value "5"
        // from "licensetype", while licenseName() gives the readable "GPLv3" from "license".
        QTest::newRow("license is licensetype") << ContentText([](const Content &c) { return c.license(); })
                                                << u"5"_s;
        QTest::newRow("licenseName is license") << ContentText([](const Content &c) { return c.licenseName(); })
                                                << u"GPLv3"_s;
        // The picture number is passed as text, not as an int, unlike the numbers of downloads and
        // home pages.
        QTest::newRow("previewPicture") << ContentText([](const Content &c) { return c.previewPicture(u"1"_s); })
                                        << u"https://collab.example/pre/1422-1.png"_s;
        QTest::newRow("smallPreviewPicture")
            << ContentText([](const Content &c) { return c.smallPreviewPicture(u"1"_s); })
            << u"https://collab.example/pre/m1422-1.png"_s;
        // A child without an accessor of its own stays reachable through attribute() under its tag
        // name.
        QTest::newRow("unknown child") << ContentText([](const Content &c) { return c.attribute(u"typeid"_s); })
                                       << u"7"_s;
    }

    void mapAccessors()
    {
        QFETCH(ContentText, accessor);
        const QString xml = fixture(u"content-item.xml"_s);
        QVERIFY(!xml.isNull());
        QTEST(accessor(Content::Parser().parse(xml)), "expected");
    }

    // Nothing is parsed here: a default-constructed item must answer every one of these lookups
    // with an empty value. isNull() is the stricter check, as an empty but non-null string would
    // fail it.
    void absentKeys()
    {
        const Content content;
        QVERIFY(content.attribute(u"summary"_s).isNull());
        QVERIFY(content.previewPicture(u"2"_s).isNull());
        QVERIFY(content.detailpage().isEmpty());
        QCOMPARE(content.homePageEntry(1).type(), QString());
    }

    void dates_data()
    {
        QTest::addColumn<QString>("children");
        QTest::addColumn<QDateTime>("created");
        QTest::addColumn<QDateTime>("updated");

        // Without a time spec QDateTime means local time. The UTC twin below has the same clock
        // reading, and the rows choose between them to say which interpretation is expected.
        const QDateTime nineFiftyEight(QDate(2009, 9, 8), QTime(9, 58, 52));
        const QDateTime nineFiftyEightUtc(QDate(2009, 9, 8), QTime(9, 58, 52), Qt::UTC);
        // 09:58:52 at +02:00 is 07:58:52 UTC, hence the two hours subtracted. With no changed
        // element, updated() returns the creation date.
        QTest::newRow("offset honoured, updated from created")
            << u"<created>2009-09-08T09:58:52+02:00</created>"_s << nineFiftyEightUtc.addSecs(-2 * 3600)
            << nineFiftyEightUtc.addSecs(-2 * 3600);
        // The .250 is dropped, leaving 09:58:52 UTC. For the second date, 10:00 at -05:00 is 15:00
        // UTC, so a negative offset is added.
        QTest::newRow("fraction and Z, negative offset")
            << u"<created>2009-09-08T09:58:52.250Z</created><changed>2009-09-09T10:00:00-05:00</changed>"_s
            << nineFiftyEightUtc << QDateTime(QDate(2009, 9, 9), QTime(15, 0), Qt::UTC);
        // Both spellings of the offset must give the same instant: 14:20:31 less 5:30 is 08:50:31
        // UTC.
        QTest::newRow("half-hour offsets, with and without colon")
            << u"<created>2020-08-30T14:20:31+05:30</created><changed>2020-08-30T14:20:31+0530</changed>"_s
            << QDateTime(QDate(2020, 8, 30), QTime(8, 50, 31), Qt::UTC)
            << QDateTime(QDate(2020, 8, 30), QTime(8, 50, 31), Qt::UTC);
        QTest::newRow("no zone: local time") << u"<created>2009-09-08T09:58:52</created>"_s << nineFiftyEight
                                             << nineFiftyEight;
        // "+2" is not a complete offset. It is ignored rather than making the date invalid, and
        // the remaining text counts as local time.
        QTest::newRow("broken zone: as without one") << u"<created>2009-09-08T09:58:52+2</created>"_s
                                                     << nineFiftyEight << nineFiftyEight;
        // The text ends at the minutes, so it is shorter than a full date and time to the second,
        // and must still parse with zero seconds.
        QTest::newRow("shorter text used whole") << u"<created>2009-09-08T09:58</created>"_s
                                                 << QDateTime(QDate(2009, 9, 8), QTime(9, 58))
                                                 << QDateTime(QDate(2009, 9, 8), QTime(9, 58));
        // The fallback works one way only: updated() borrows from created(), but created() stays
        // invalid when only a change date was sent.
        QTest::newRow("changed without created") << u"<changed>2009-09-08T09:58:52</changed>"_s << QDateTime()
                                                 << nineFiftyEight;
        QTest::newRow("not a date") << u"<created>yesterday</created>"_s << QDateTime() << QDateTime();
        QTest::newRow("neither") << u"<id>1</id>"_s << QDateTime() << QDateTime();
    }

    // Dates are cut to the second; a zone designator gives the instant, a text without one is local time.
    void dates()
    {
        QFETCH(QString, children);
        QFETCH(QDateTime, created);
        QFETCH(QDateTime, updated);
        const Content content = Content::Parser().parse(contentReply(children));
        QCOMPARE(content.created(), created);
        QCOMPARE(content.updated(), updated);
        // An invalid date has no meaningful time spec, so rows expecting one skip the check.
        if (created.isValid()) {
            // Needed besides the comparison above, because QDateTime equality compares instants.
            // With the local zone set to UTC, a local and a UTC 09:58:52 are equal, and only the
            // spec tells them apart.
            QCOMPARE(content.created().timeSpec(), created.timeSpec());
        }
    }

    void tags_data()
    {
        QTest::addColumn<QString>("children");
        QTest::addColumn<QStringList>("tags");

        QTest::newRow("empty part kept") << u"<tags>a,,b</tags>"_s << QStringList({u"a"_s, QString(), u"b"_s});
        // An element that is present but empty gives one empty tag, while a missing element gives
        // an empty list. Callers counting tags see 1 and 0.
        QTest::newRow("empty element") << u"<tags></tags>"_s << QStringList({QString()});
        QTest::newRow("no element") << u"<id>1</id>"_s << QStringList();
        // The second element's list takes the place of the first, so "a" is gone instead of being
        // joined by "b" and "c".
        QTest::newRow("a later element replaces") << u"<tags>a</tags><tags>b,c</tags>"_s
                                                  << QStringList({u"b"_s, u"c"_s});
    }

    void tags()
    {
        QFETCH(QString, children);
        QTEST(Content::Parser().parse(contentReply(children)).tags(), "tags");
    }

    // The value has storage of its own, so the last column is false in every row, including those
    // where the element was sent.
    void xdgType_data()
    {
        QTest::addColumn<QString>("children");
        QTest::addColumn<QString>("xdgType");
        QTest::addColumn<bool>("inAttributes");

        QTest::newRow("sent") << u"<xdg_type>icons</xdg_type>"_s << u"icons"_s << false;
        QTest::newRow("CDATA") << u"<xdg_type><![CDATA[gtk3_themes]]></xdg_type>"_s << u"gtk3_themes"_s << false;
        QTest::newRow("empty element") << u"<xdg_type/>"_s << QString() << false;
        QTest::newRow("absent") << u"<typeid>1</typeid>"_s << QString() << false;
    }

    void xdgType()
    {
        QFETCH(QString, children);
        const Content content = Content::Parser().parse(contentReply(children));
        QTEST(content.xdgType(), "xdgType");
        QTEST(content.attributes().contains(u"xdg_type"_s), "inAttributes");
    }

    // Tags as real stores send them, with the group before "##".
    void downloadTagValues_data()
    {
        QTest::addColumn<QString>("tags");
        QTest::addColumn<QStringList>("pairs"); // key=value, in key order

        // In "data##mimetype=application/x-xz" the part up to "##" is dropped and the rest is
        // split into key and value. The expected pairs are sorted by key, not in the order sent.
        QTest::newRow("store tags")
            << u"data##mimetype=application/x-xz,application##packagetype=appimage,application##architecture=x86_64"_s
            << QStringList({u"architecture=x86_64"_s, u"mimetype=application/x-xz"_s, u"packagetype=appimage"_s});
        // Four rules in one text: the empty part between the commas is skipped, "beta" becomes a
        // key with an empty value, blanks around key and value are trimmed, and "MimeType" is
        // lowered to "mimetype".
        QTest::newRow("no group, no value, empty parts")
            << u"plasma##version=5,,beta, Data##MimeType = image/png "_s
            << QStringList({u"beta="_s, u"mimetype=image/png"_s, u"version=5"_s});
        // Only the first '=' separates, so the key is "note" and the value "a=b".
        QTest::newRow("value with '='") << u"data##note=a=b"_s << QStringList({u"note=a=b"_s});
        QTest::newRow("only a group") << u"data##"_s << QStringList();
        QTest::newRow("none") << QString() << QStringList();
    }

    void downloadTagValues()
    {
        QFETCH(QString, tags);
        // The suffix 1 on both elements is the number passed to downloadUrlDescription() below.
        // The tags are pasted in unescaped, so a row must not contain '<' or '&'.
        const Content content
            = Content::Parser().parse(contentReply(u"<downloadname1>f</downloadname1><downloadtags1>"_s + tags
                                                   + u"</downloadtags1>"_s));
        const QMultiMap<QString, QString> values = content.downloadUrlDescription(1).tagValues();
        QStringList pairs;
        // QMultiMap iterates in ascending key order, which makes the list predictable. A key
        // without a value shows as "beta=".
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            pairs.append(it.key() + u'=' + it.value());
        }
        QTEST(pairs, "pairs");
    }

    // Numbered downloads are found in the map's key order and only when they have a name.
    void discoversDownloads()
    {
        const QString xml = fixture(u"content-downloads.xml"_s);
        QVERIFY(!xml.isNull());
        const QList<DownloadDescription> descriptions = Content::Parser().parse(xml).downloadUrlDescriptions();
        QStringList found;
        for (const DownloadDescription &description : descriptions) {
            found.append(QString::number(description.id()) + u' ' + description.name());
        }
        // Keys compare as text, so number 10 comes before 2. Number 3 is left out because its name
        // is empty, although asking for it directly still works, as downloadDescription() checks.
        QCOMPARE(found, QStringList({u"1 Source"_s, u"10 Package"_s, u"2 Binary"_s, u"4 Odd way"_s, u"5 No way"_s}));
    }

    // One row per number in the fixture, plus one the fixture does not have. Unlike
    // discoversDownloads(), these go straight to downloadUrlDescription(), which assembles a
    // description whether or not a name exists.
    void downloadDescription_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("hasPrice");
        QTest::addColumn<unsigned int>("size");
        QTest::addColumn<QStringList>("tags");
        // distributionType, priceReason, priceAmount, gpgFingerprint, gpgSignature, packageName, repository, category
        QTest::addColumn<QStringList>("texts");

        // Not an empty list: a download without tags reports one empty string, just as an empty
        // tags element does for the item itself.
        const QStringList noTags{QString()};
        // Eight null strings, one for each getter named above. The count must change together with
        // that list and the one in downloadDescription().
        const QStringList noTexts(8);
        QTest::newRow("1: way 0, bought, every field")
            << 1 << 0 << u"Source"_s << u"https://collab.example/get.php?id=1&file=src"_s << true << 2048u
            << QStringList({u"x"_s, u"y"_s})
            << QStringList({u"Debian"_s, u"Support the author"_s, u"2.99"_s, u"6AD9 150F"_s, u"iEYEABECAAYF"_s,
                            u"glass-theme"_s, u"https://repo.collab.example/"_s, QString()});
        // A buy text of "true" does not count as having a price, and a negative size becomes 0
        // instead of wrapping to a huge unsigned number.
        QTest::newRow("2: way 1, buy text true, negative size")
            << 2 << 1 << u"Binary"_s << QString() << false << 0u << noTags << noTexts;
        QTest::newRow("3: empty name still assembles")
            << 3 << 1 << QString() << u"https://collab.example/get.php?id=3"_s << false << 0u << noTags << noTexts;
        // A way that is not known gives type 1, the same as a missing way in the next row. A size
        // that is not a number gives 0.
        QTest::newRow("4: unknown way, size not a number")
            << 4 << 1 << u"Odd way"_s << QString() << false << 0u << noTags << noTexts;
        QTest::newRow("5: no way") << 5 << 1 << u"No way"_s << QString() << false << 0u << noTags << noTexts;
        QTest::newRow("10: way 2") << 10 << 2 << u"Package"_s << QString() << false << 0u << noTags << noTexts;
        // The description carries the number asked for, even though nothing in the reply uses it.
        // Everything else takes the defaults seen in row 5.
        QTest::newRow("99: absent, only the number") << 99 << 1 << QString() << QString() << false << 0u << noTags
                                                     << noTexts;
    }

    void downloadDescription()
    {
        QFETCH(int, number);
        const QString xml = fixture(u"content-downloads.xml"_s);
        QVERIFY(!xml.isNull());
        const DownloadDescription description = Content::Parser().parse(xml).downloadUrlDescription(number);

        QCOMPARE(description.id(), number);
        // Compared as int so that the table can hold plain numbers and the enum needs no metatype
        // declaration for a column.
        QTEST(int(description.type()), "type");
        QTEST(description.name(), "name");
        QTEST(description.link(), "link");
        QTEST(description.hasPrice(), "hasPrice");
        QTEST(description.size(), "size");
        QTEST(description.tags(), "tags");
        // The getters must stay in the order given above the "texts" column, since the lists are
        // compared position by position.
        QTEST(QStringList({description.distributionType(), description.priceReason(), description.priceAmount(),
                           description.gpgFingerprint(), description.gpgSignature(), description.packageName(),
                           description.repository(), description.category()}),
              "texts");
    }

    void homePages_data()
    {
        QTest::addColumn<QString>("children");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QStringList>("entries");

        // The unnumbered pair answers homePageEntry(1), yet the list stays empty because it is
        // built from numbered keys only.
        QTest::newRow("unnumbered pair stands for the first")
            << u"<homepage>http://u.example</homepage><homepagetype>Wiki</homepagetype>"_s
            << u"Wiki http://u.example"_s << QStringList();
        // The numbered page wins over the unnumbered pair for entry 1. Page 3 is missing from the
        // list because its type is empty, and page 10 precedes page 2 as keys sort as text.
        QTest::newRow("numbered pages in key order")
            << u"<homepage>http://u.example</homepage><homepagetype>Wiki</homepagetype>"
               "<homepage1>http://one.example</homepage1><homepagetype1>Blog</homepagetype1>"
               "<homepage2>http://two.example</homepage2><homepagetype2>Forum</homepagetype2>"
               "<homepage3>http://three.example</homepage3><homepagetype3></homepagetype3>"
               "<homepage10>http://ten.example</homepage10><homepagetype10>Shop</homepagetype10>"_s
            << u"Blog http://one.example"_s
            << QStringList({u"Blog http://one.example"_s, u"Shop http://ten.example"_s, u"Forum http://two.example"_s});
        // The fallback replaces address and type together, so the type "Blog" is not mixed with
        // the other address. The empty address does not drop page 1 from the list, as an empty
        // type does for page 3 above.
        QTest::newRow("empty first page falls back to the unnumbered pair")
            << u"<homepage>http://u.example</homepage><homepagetype>Wiki</homepagetype>"
               "<homepage1></homepage1><homepagetype1>Blog</homepagetype1>"_s
            << u"Wiki http://u.example"_s << QStringList({u"Wiki http://u.example"_s});
    }

    void homePages()
    {
        QFETCH(QString, children);
        Content content = Content::Parser().parse(contentReply(children));
        QTEST(describe(content.homePageEntry(1)), "first");
        QStringList entries;
        for (const HomePageEntry &entry : content.homePageEntries()) {
            entries.append(describe(entry));
        }
        QTEST(entries, "entries");
    }

    // A child holding elements cannot be read as text: reading stops there with an XML error.
    void childWithElements()
    {
        const QString xml = fixture(u"content-nested.xml"_s);
        QVERIFY(!xml.isNull());
        // The warning is required, not just tolerated: the test fails if no matching message
        // arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^parse\\(\\):: XML Error: "_s));
        // The pattern matches any non-empty text, so every warning beyond the single one expected
        // above fails the test.
        QTest::failOnWarning(QRegularExpression(u"."_s));
        const Content content = Content::Parser().parse(xml);
        // What was read before the error is kept: the parser returns the partly filled item, with
        // id and name set and the summary still null.
        QCOMPARE(content.id(), u"9"_s);
        QCOMPARE(content.name(), u"Nested"_s);
        QVERIFY(content.summary().isNull());
    }

    void downloadItem_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<int>("type");
        // packageName, packageRepository, gpgFingerprint, gpgSignature
        QTest::addColumn<QStringList>("texts");

        const QString xml = fixture(u"content-downloaditem.xml"_s);
        // A failure here leaves before any row is added, so no row runs on a null text.
        QVERIFY(!xml.isNull());
        // The type is expected as the plain number 7. This reader does not replace an unusual way
        // with a default, whereas downloadUrlDescription() turns an unknown way into 1.
        QTest::newRow("read to the end: later values overwrite, fields after the item count")
            << xml << u"https://collab.example/files/second.tar.gz"_s << u"text/plain"_s << 7
            << QStringList({u"glass-theme"_s, u"https://repo.collab.example/"_s, u"6AD9 150F"_s, u"iEYEABECAAYF"_s});
        // Without a way the type is 0 here, not 1 as for a description assembled from the
        // attribute map. The next row shows the same for text that is not a number.
        QTest::newRow("no way") << contentReply(u"<downloadlink>https://f.example/a</downloadlink>"_s)
                                << u"https://f.example/a"_s << QString() << 0 << QStringList(4);
        QTest::newRow("way not a number") << contentReply(u"<downloadway>two</downloadway>"_s) << QString() << QString()
                                          << 0 << QStringList(4);
    }

    void downloadItem()
    {
        QFETCH(QString, xml);
        DownloadItem item = DownloadItem::Parser().parse(xml);
        QTEST(item.url().toString(), "url");
        QTEST(item.mimeType(), "mimeType");
        QTEST(int(item.type()), "type");
        QTEST(QStringList({item.packageName(), item.packageRepository(), item.gpgFingerprint(), item.gpgSignature()}),
              "texts");
    }

    // The item runs to the end of the reply, so a list of download items holds one.
    void downloadItemList()
    {
        const QString xml = fixture(u"content-downloaditem.xml"_s);
        QVERIFY(!xml.isNull());
        QCOMPARE(DownloadItem::Parser().parseList(xml).size(), 1);
    }

    // Copies must behave as independent values: a change made through one may not show in the
    // other, in either class.
    void copiesDetach()
    {
        Content content;
        content.addAttribute(u"summary"_s, u"original"_s);
        Content copy = content;
        copy.addAttribute(u"summary"_s, u"changed"_s);
        copy.setIcons({Icon()});
        QCOMPARE(content.summary(), u"original"_s);
        QCOMPARE(copy.summary(), u"changed"_s);
        // std::as_const selects the const overload where a non-const one exists too, so checking
        // the lists does not itself go through a mutating accessor.
        QVERIFY(std::as_const(content).icons().isEmpty());
        QCOMPARE(std::as_const(copy).icons().size(), 1);

        DownloadItem item;
        DownloadItem itemCopy = item;
        itemCopy.setType(DownloadDescription::PackageDownload);
        // The original still has the type of a fresh item, FileDownload, after its copy was set to
        // another.
        QCOMPARE(item.type(), DownloadDescription::FileDownload);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include that follows
// is required because a class with Q_OBJECT is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestContent)
#include "tst_content.moc"
