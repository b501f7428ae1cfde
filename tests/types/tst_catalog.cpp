// Readers of the catalog types (categories, licences, distributions, home page types, server
// configuration) and the reply frame they run in.
#include "category.h"
#include "config.h"
#include "distribution.h"
#include "homepagetype.h"
#include "license.h"
#include "readertest.h"

#include <QRegularExpression>
#include <QTest>

#include <limits>
#include <time.h>

using namespace Calvix;
using namespace Qt::StringLiterals;
using CalvixTest::fixture;
using CalvixTest::ocsReply;

namespace
{
// Equals 4294967295 where unsigned int has 32 bits. It is the id that licences, distributions and
// home page types have before one is set, and also what "-1" turns into, so those two cases cannot
// be told apart by the id.
constexpr unsigned int AllBits = std::numeric_limits<unsigned int>::max();

// Reduces a list to its ids, so one comparison checks which categories were read, how many and in
// what order.
QStringList ids(const QList<Category> &categories)
{
    QStringList result;
    for (const Category &category : categories) {
        result.append(category.id());
    }
    return result;
}
} // namespace

// Each "_data" slot fills the table for the slot of the same name, which then runs once per row.
// Most tables here hold an index into a fixture list, so the order of items in the fixture is part
// of the test.
class TestCatalog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot once, before the first test function.
    void initTestCase()
    {
        qputenv("TZ", "UTC");
        // Makes the C library read TZ again; setting the variable alone need not affect a time
        // zone that was already loaded.
        tzset();
    }

    // Stores send their tree flattened: each category names its parent and the XDG type of its items.
    void categoryTree_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("parentId");
        QTest::addColumn<QString>("xdgType");

        // A null expectation also matches an empty string in QTEST, so this row accepts either for
        // an element sent without text.
        QTest::newRow("root, empty elements") << 0 << u"6"_s << QString() << QString();
        QTest::newRow("child with a type") << 1 << u"295"_s << u"6"_s << u"wallpapers"_s;
        // The parent comes back as the text "0" and is not turned into an empty one. Code that
        // looks for an empty parentId alone will therefore treat category 132 as having a parent.
        QTest::newRow("parent 0, kept as sent") << 2 << u"132"_s << u"0"_s << u"icons"_s;
        QTest::newRow("no parent element") << 3 << u"107"_s << QString() << u"cursors"_s;
    }

    void categoryTree()
    {
        QFETCH(int, index);
        const QList<Category> categories = Category::Parser().parseList(fixture(QStringLiteral("catalog-category-tree.xml")));
        // Has to come before at(index), which must not be called with an index past the end.
        QCOMPARE(categories.size(), 4);
        const Category &category = categories.at(index);
        QTEST(category.id(), "id");
        QTEST(category.parentId(), "parentId");
        QTEST(category.xdgType(), "xdgType");
        // A bare ampersand is not allowed in XML text, so finding one here shows that the name is
        // returned decoded.
        QCOMPARE(categories.at(0).displayName(), u"Artwork & Wallpapers"_s);
    }

    void category_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<bool>("valid");

        QTest::newRow("all fields") << 0 << u"1"_s << u"Wallpapers"_s << u"Desktop Wallpapers"_s << true;
        // A display name by itself does not make a category valid, yet the item is still delivered
        // in the list. Callers have to ask isValid() themselves.
        QTest::newRow("only display name") << 1 << QString() << QString() << u"Unnamed"_s << false;
        QTest::newRow("repeated name, the later wins") << 2 << u"3"_s << u"Late"_s << QString() << true;
    }

    void category()
    {
        QFETCH(int, index);
        const QString xml = fixture(QStringLiteral("catalog-categories.xml"));
        QVERIFY(!xml.isNull());
        const QList<Category> categories = Category::Parser().parseList(xml);
        QCOMPARE(categories.size(), 3);

        const Category &category = categories.at(index);
        QTEST(category.id(), "id");
        QTEST(category.name(), "name");
        QTEST(category.displayName(), "displayName");
        QTEST(category.isValid(), "valid");
    }

    // Items are recognised anywhere by parse (the last one wins) but only inside "data" by parseList.
    void itemsOutsideData()
    {
        const QString xml = fixture(QStringLiteral("catalog-categories.xml"));
        QVERIFY(!xml.isNull());
        Category::Parser parser;
        // The item with the id "after" stands outside "data" and is the last in the document, so
        // parse() returns it while parseList() below leaves it out.
        QCOMPARE(parser.parse(xml).id(), u"after"_s);
        // The empty id in the middle is the category that has just a display name; it keeps its
        // place in the list.
        QCOMPARE(ids(parser.parseList(xml)), QStringList({u"1"_s, QString(), u"3"_s}));
        QCOMPARE(parser.metadata().statusCode(), 100);
        // The same parser object has now read the reply twice, and its metadata must still hold
        // the plain values of one reply.
        QCOMPARE(parser.metadata().totalItems(), 3);
    }

    void truncatedDocument_data()
    {
        QTest::addColumn<bool>("list");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QStringList>("ids");

        // Both readers meet the same cut. parseList() returns the items 1 to 3, while parse()
        // keeps the last one, 3. The doubled backslashes reach the regular expression as single
        // ones, so the parentheses are matched literally.
        QTest::newRow("parseList") << true << u"^parseList\\(\\):: XML Error: "_s
                                   << QStringList({u"1"_s, u"2"_s, u"3"_s});
        QTest::newRow("parse") << false << u"^parse\\(\\):: XML Error: "_s << QStringList({u"3"_s});
    }

    // What was read before the cut stands, including the fields of the item being read; one warning.
    void truncatedDocument()
    {
        QFETCH(bool, list);
        QFETCH(QString, warning);
        const QString xml = fixture(QStringLiteral("catalog-truncated.xml"));
        QVERIFY(!xml.isNull());

        // Has to be set up before parsing. It swallows one matching message and fails the test if
        // none arrives; together with the next line, which fails on further warnings, it demands
        // exactly one.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        Category::Parser parser;
        // Wraps the single result of parse() in a list, so that both modes go through the same
        // checks.
        const QList<Category> categories = list ? parser.parseList(xml) : QList<Category>{parser.parse(xml)};
        QTEST(ids(categories), "ids");
        // The last item was cut off while being read: it has its id, 3, but no name.
        QCOMPARE(categories.constLast().name(), QString());
        QCOMPARE(parser.metadata().statusCode(), 100);
    }

    // The id column is unsigned int, so the values need the u suffix; a plain 7 would be an int
    // and not match the column type.
    void license_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<unsigned int>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");

        QTest::newRow("id, name and link") << 0 << 7u << u"GPLv3"_s << u"https://www.gnu.org/licenses/gpl-3.0.html"_s;
        // Text that is no number gives 0, whereas a missing id gives AllBits. The two kinds of
        // absent id therefore look different to a caller.
        QTest::newRow("id not a number") << 1 << 0u << u"Not a number"_s << QString();
        // A value that does not fit counts as a failed conversion and gives 0; it is not cut down
        // to its low 32 bits.
        QTest::newRow("id beyond 32 bits") << 2 << 0u << u"Beyond 32 bits"_s << QString();
        QTest::newRow("no id keeps all bits set") << 3 << AllBits << u"No id"_s << QString();
        // Minus one is accepted and wraps to 4294967295, the same value as in the row above.
        QTest::newRow("minus one wraps") << 4 << AllBits << u"Minus one"_s << QString();
        QTest::newRow("repeated name, the later wins") << 5 << 8u << u"Second name"_s << QString();
    }

    void license()
    {
        QFETCH(int, index);
        const QString xml = fixture(QStringLiteral("catalog-licenses.xml"));
        QVERIFY(!xml.isNull());
        const QList<License> licenses = License::Parser().parseList(xml);
        // Items with an unusable id are still counted, so the reader does not drop them.
        QCOMPARE(licenses.size(), 6);

        const License &license = licenses.at(index);
        QTEST(license.id(), "id");
        QTEST(license.name(), "name");
        QTEST(license.url().toString(), "url");
    }

    void distribution_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<unsigned int>("id");
        QTest::addColumn<QString>("name");

        QTest::newRow("id and name") << 0 << 2200u << u"Arch"_s;
        // -2 wraps to 4294967294, which is AllBits - 1. Unlike -1, it stays distinct from the
        // value for a missing id.
        QTest::newRow("minus two wraps") << 1 << AllBits - 1 << u"Minus two"_s;
        QTest::newRow("no id keeps all bits set") << 2 << AllBits << u"No id"_s;
    }

    void distribution()
    {
        QFETCH(int, index);
        const QString xml = fixture(QStringLiteral("catalog-distributions.xml"));
        QVERIFY(!xml.isNull());
        const QList<Distribution> distributions = Distribution::Parser().parseList(xml);
        QCOMPARE(distributions.size(), 3);
        QTEST(distributions.at(index).id(), "id");
        QTEST(distributions.at(index).name(), "name");
    }

    // Servers name the items "homepagetype" or, as the protocol's own example does, "homepagetypes";
    // each item ends with the name that opened it, so mixing both loses nothing.
    void homePageTypeNames()
    {
        HomePageType::Parser parser;
        // The parser announces both element names, which is what lets one list hold items of
        // either spelling.
        QCOMPARE(parser.xmlElement(), QStringList({u"homepagetype"_s, u"homepagetypes"_s}));

        const QString xml = fixture(QStringLiteral("catalog-homepagetypes.xml"));
        QVERIFY(!xml.isNull());
        const QList<HomePageType> types = parser.parseList(xml);
        // If an item opened under one name were closed only by the other, it would run on into its
        // neighbour and the count would fall below three.
        QCOMPARE(types.size(), 3);
        QCOMPARE(types.at(0).id(), 10u);
        QCOMPARE(types.at(0).name(), u"Blog"_s);
        QCOMPARE(types.at(1).id(), 20u);
        QCOMPARE(types.at(1).name(), u"Facebook"_s);
        QCOMPARE(types.at(2).id(), 30u);
        QCOMPARE(types.at(2).name(), u"Wiki"_s);
        // The value before any reply is read, the same as for licences and distributions.
        QCOMPARE(HomePageType().id(), AllBits);
    }

    void config()
    {
        const QString xml = fixture(QStringLiteral("catalog-config.xml"));
        QVERIFY(!xml.isNull());
        Config::Parser parser;
        const Config config = parser.parse(xml);
        QVERIFY(config.isValid());
        QCOMPARE(config.version(), u"1.6"_s);
        QCOMPARE(config.website(), u"collab.example"_s);
        QCOMPARE(config.host(), u"api.collab.example"_s);
        QCOMPARE(config.contact(), u"admin@collab.example"_s);
        QVERIFY(config.ssl());
        QCOMPARE(parser.metadata().statusCode(), 100);
    }

    // The flag is true for the exact text "true" and false for capitals, a leading blank, "1" and
    // an empty element. Nothing is trimmed or converted first.
    void configSslAndVersion_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("ssl");
        QTest::addColumn<bool>("valid");

        QTest::newRow("true") << u"<version>1.6</version><ssl>true</ssl>"_s << true << true;
        QTest::newRow("capitals") << u"<version>1.6</version><ssl>TRUE</ssl>"_s << false << true;
        QTest::newRow("leading blank") << u"<version>1.6</version><ssl> true</ssl>"_s << false << true;
        QTest::newRow("digit one") << u"<version>1.6</version><ssl>1</ssl>"_s << false << true;
        QTest::newRow("empty") << u"<version>1.6</version><ssl></ssl>"_s << false << true;
        // Validity hangs on the version and not on the flag: without a version the configuration
        // is invalid, though ssl is still read as true.
        QTest::newRow("no version") << u"<host>api.collab.example</host><ssl>true</ssl>"_s << true << false;
    }

    void configSslAndVersion()
    {
        QFETCH(QString, data);
        // ocsReply() puts the row's fragment into a reply, so a row needs to spell out just the
        // elements that matter to it.
        const Config config = Config::Parser().parse(ocsReply(data));
        QTEST(config.ssl(), "ssl");
        QTEST(config.isValid(), "valid");
    }

    // Copies share until written: a setter on the copy leaves the original as it was.
    void copiesDetach()
    {
        Category category;
        category.setName(QStringLiteral("original"));
        Category categoryCopy = category;
        categoryCopy.setName(QStringLiteral("changed"));
        QCOMPARE(category.name(), u"original"_s);
        QCOMPARE(categoryCopy.name(), u"changed"_s);

        License license;
        License licenseCopy = license;
        // The copy is made from an untouched licence, so this also checks that the first write to
        // default data does not change the default seen through the other object.
        licenseCopy.setId(3);
        QCOMPARE(license.id(), AllBits);
        QCOMPARE(licenseCopy.id(), 3u);

        Config config;
        Config configCopy = config;
        configCopy.setSsl(true);
        QVERIFY(!config.ssl());
    }
};

// The .moc include after this line supplies the meta-object code for the class above, which is
// defined in this source file.
QTEST_GUILESS_MAIN(TestCatalog)
#include "tst_catalog.moc"
