// Replies shaped like those of real content stores: many numbered downloads with checksums and
// package details, downloads that have a link but no name, the unnumbered first home page,
// empty elements and CDATA.
#include "content.h"
#include "downloaditem.h"
#include "readertest.h"

#include <QTest>

using namespace Calvix;
using namespace Qt::StringLiterals;
using CalvixTest::fixture;

// Checks how content and download items are read from replies with many numbered fields. One large
// fixture is parsed once in initTestCase() and kept in m_item, which the later tests only read, so
// they can run in any order. Cases the fixture does not cover are written inline and wrapped by
// ocsReply(). The numbers in element names serve as the identity of a download: they decide the
// order, may have gaps and are the key for looking up details.
class TestStoreReplies : public QObject
{
    Q_OBJECT

    Content m_item;

private Q_SLOTS:
    // If a check fails here Qt Test does not run the remaining tests, so none of them works on an
    // item that was never filled. The id check rules out a parse that returned an empty item.
    void initTestCase()
    {
        const QString xml = fixture(u"store-content.xml"_s);
        QVERIFY(!xml.isNull());
        m_item = Content::Parser().parse(xml);
        QCOMPARE(m_item.id(), u"1601"_s);
    }

    void downloadFilesInNumericOrder()
    {
        QList<int> numbers;
        for (const DownloadDescription &file : m_item.downloadFiles()) {
            numbers.append(file.id());
        }
        // Number 3 has a link but no name; 10..12 come after 9.
        QCOMPARE(numbers, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
        // This count is read as a value of its own and has nothing to do with the twelve files
        // listed above.
        QCOMPARE(m_item.downloads(), 48213);
    }

    // A download is listed if it has a name or a link. Number 1 has both elements but they are
    // empty, and its size of 5 does not save it; 2 has only a link and 4 only a name. The result
    // keeps the original numbers 2 and 4 and is not renumbered.
    void downloadFilesSkipEmptyOnes()
    {
        const QString xml = CalvixTest::ocsReply(
            u"<content><id>1</id><downloadname1></downloadname1><downloadlink1/><downloadsize1>5</downloadsize1>"
            "<downloadlink2>https://files.example.org/2</downloadlink2><downloadname4>only a name</downloadname4>"
            "</content>"_s);
        QList<int> numbers;
        for (const DownloadDescription &file : Content::Parser().parse(xml).downloadFiles()) {
            numbers.append(file.id());
        }
        QCOMPARE(numbers, QList<int>({2, 4}));
    }

    void downloadDetails_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("md5Sum");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("packageType");
        QTest::addColumn<QString>("packageArch");
        // The column type has to match what size() returns for QTEST, hence the u suffix on the
        // sizes in the rows.
        QTest::addColumn<unsigned int>("size");

        QTest::newRow("1") << 1 << u"aurora-1.tar.xz"_s << u"ff1e0283123d14cf8bd52ac449770017"_s << u"2.1"_s
                           << u"appimage"_s << u"x86-64"_s << 1000u;
        // The missing name stays empty and is not filled in from the link, while the other details
        // are still found under number 3.
        QTest::newRow("3: link without a name") << 3 << QString() << u"426d539b91225abc6f8858494bf658a2"_s
                                                << u"2.3"_s << u"appimage"_s << u"x86-64"_s << 3000u;
        // A two-digit number makes sure that details are looked up by the full number: 12 must not
        // return the values of 1 or 2.
        QTest::newRow("12: empty package fields") << 12 << u"aurora-12.tar.xz"_s
                                                  << u"bf659511b818cbf1b42b0edef6bf29c5"_s << u"2.12"_s << QString()
                                                  << QString() << 12000u;
    }

    void downloadDetails()
    {
        QFETCH(int, number);
        const DownloadDescription file = m_item.downloadUrlDescription(number);
        QTEST(file.name(), "name");
        QTEST(file.md5Sum(), "md5Sum");
        QTEST(file.version(), "version");
        QTEST(file.packageType(), "packageType");
        QTEST(file.packageArch(), "packageArch");
        QTEST(file.size(), "size");
        // The link is derived from the number and needs no column: 12 must end in
        // "/aurora-12.tar.xz". This holds for number 3 too, although it has no name.
        QVERIFY(file.link().endsWith(u"/aurora-"_s + QString::number(number) + u".tar.xz"_s));
    }

    void homePages()
    {
        QStringList pages;
        for (const HomePageEntry &page : m_item.homePages()) {
            // Type and address are joined into one string, so a type paired with the wrong address
            // fails the comparison. The expected list also fixes the order of the pages.
            pages.append(page.type() + u' ' + page.url().toString());
        }
        QCOMPARE(pages, QStringList({u"Homepage https://aurora.example.org"_s, u"Source https://git.example.org/aurora"_s,
                                     u"Blog https://blog.example.org/aurora"_s}));
    }

    // The unnumbered home page and number 1 compete for the same first place. When both are
    // present, the numbered one is returned and the other does not appear as an extra entry.
    void homePagesPreferTheNumberedFirst()
    {
        const QString xml = CalvixTest::ocsReply(
            u"<content><id>1</id><homepage>https://a.example</homepage><homepagetype>A</homepagetype>"
            "<homepage1>https://one.example</homepage1><homepagetype1>One</homepagetype1></content>"_s);
        const QList<HomePageEntry> pages = Content::Parser().parse(xml).homePages();
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages.first().url(), QUrl(u"https://one.example"_s));
    }

    // The file names end in 1, 3 and 11, so gaps are skipped without leaving empty URLs, and 11
    // follows 3 although it would precede it as text.
    void previewUrls()
    {
        QCOMPARE(m_item.previewUrls(),
                 QList<QUrl>({QUrl(u"https://images.example.org/cache/770x540/1601-1.png"_s),
                              QUrl(u"https://images.example.org/cache/770x540/1601-3.png"_s),
                              QUrl(u"https://images.example.org/cache/770x540/1601-11.png"_s)}));
    }

    void downloadItemDetails()
    {
        const QString xml = fixture(u"store-download.xml"_s);
        QVERIFY(!xml.isNull());
        DownloadItem item = DownloadItem::Parser().parse(xml);
        QCOMPARE(item.url(), QUrl(u"https://files.example.org/api/files/download/id/1604/aurora-4.tar.xz"_s));
        QCOMPARE(item.md5Sum(), u"8f2c6a3d9b0e4f1a7c5d2e6b9a0f3c4d"_s);
        QCOMPARE(item.version(), u"2.4"_s);
        QCOMPARE(item.packageType(), u"appimage"_s);
        QCOMPARE(item.packageArch(), u"x86-64"_s);
        QCOMPARE(item.tags(), QStringList({u"data##mimetype=application/x-xz"_s, u"file##version=2.4"_s}));
        QCOMPARE(item.packageRepository(), u"https://repo.example.org/aurora"_s);
    }

    // The packagerepository element wins over repository wherever it stands, so the two middle
    // rows differ only in order. The plain repository is used when it is the only one.
    void downloadItemRepository_data()
    {
        QTest::addColumn<QString>("children");
        QTest::addColumn<QString>("repository");
        QTest::newRow("only repository") << u"<repository>r</repository>"_s << u"r"_s;
        QTest::newRow("packagerepository first") << u"<packagerepository>p</packagerepository><repository>r</repository>"_s
                                                 << u"p"_s;
        QTest::newRow("packagerepository last") << u"<repository>r</repository><packagerepository>p</packagerepository>"_s
                                                << u"p"_s;
        QTest::newRow("neither, empty tags") << u"<downloadtags></downloadtags>"_s << QString();
    }

    void downloadItemRepository()
    {
        QFETCH(QString, children);
        DownloadItem item = DownloadItem::Parser().parse(CalvixTest::ocsReply(u"<content>"_s + children + u"</content>"_s));
        QTEST(item.packageRepository(), "repository");
        // Only the last row contains this element. An empty element must give an empty list, not a
        // list holding one empty string, which is what splitting an empty text yields by default.
        if (children.contains(u"downloadtags"_s)) {
            QVERIFY(item.tags().isEmpty());
        }
    }

    void cdataDescriptionKeepsMarkup()
    {
        // Text in a CDATA section is taken literally: the tags stay, and &amp; remains five
        // characters instead of becoming a single ampersand.
        QCOMPARE(m_item.description(), u"<p>A <b>glassy</b> theme &amp; icons.</p><br/>Second line"_s);
        // QString() equals any empty string, so this accepts a null summary as well as an empty
        // one.
        QCOMPARE(m_item.summary(), QString());
        QCOMPARE(m_item.changelog(), QString());
    }
};

QTEST_GUILESS_MAIN(TestStoreReplies)
#include "tst_storereplies.moc"
