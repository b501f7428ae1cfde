// Metadata defaults and copy-on-write.
#include "category.h"
#include "metadata.h"

#include <QDateTime>
#include <QLocale>
#include <QTest>

#include <limits>

using namespace Calvix;

// Covers the values of a fresh Metadata, what a category parser fills in from the meta block of a
// reply, the independence of copies, and the reading of a Retry-After header as seconds. A slot
// ending in _data builds the table for the slot of the same name without the suffix, and Qt Test
// runs that slot once per row. The test slots build their own objects, so no state passes between
// them.
class TestMetadata : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults()
    {
        Metadata metadata;
        QCOMPARE(metadata.error(), Metadata::NoError);
        QCOMPARE(metadata.statusCode(), 0);
        // Both counts start at 1, not 0, so they can't show by themselves whether a server sent
        // them; the two flags checked below start false.
        QCOMPARE(metadata.totalItems(), 1);
        QCOMPARE(metadata.itemsPerPage(), 1);
        QVERIFY(metadata.statusString().isEmpty());
        QVERIFY(metadata.message().isEmpty());
        QVERIFY(metadata.resultingId().isEmpty());
        QVERIFY(metadata.headers().isEmpty());
        QVERIFY(!metadata.hasTotalItems());
        QVERIFY(!metadata.hasItemsPerPage());
    }

    // A list reply without totals reads as one item; only the flags tell that apart from a real 1.
    void totalsPresence_data()
    {
        QTest::addColumn<QString>("meta");
        QTest::addColumn<bool>("hasTotal");
        QTest::addColumn<int>("total");
        QTest::addColumn<bool>("hasPerPage");
        QTest::addColumn<int>("perPage");

        QTest::newRow("neither") << QString() << false << 1 << false << 1;
        QTest::newRow("a real total of 1") << QStringLiteral("<totalitems>1</totalitems>") << true << 1 << false << 1;
        QTest::newRow("both") << QStringLiteral("<totalitems>42</totalitems><itemsperpage>20</itemsperpage>") << true
                              << 42 << true << 20;
        // An element that is there but empty counts as sent: the flag is true and the total reads
        // 0, not the default 1.
        QTest::newRow("empty total") << QStringLiteral("<totalitems/>") << true << 0 << false << 1;
    }

    void totalsPresence()
    {
        QFETCH(QString, meta);
        // Only the text between statuscode and the end of meta changes from row to row. The data
        // block holds one category, so parseList() gives one entry even where the meta claims 42.
        const QString xml = QStringLiteral("<?xml version=\"1.0\"?><ocs><meta><status>ok</status><statuscode>100</statuscode>")
            + meta + QStringLiteral("</meta><data><category><id>1</id></category></data></ocs>");
        Category::Parser parser;
        QCOMPARE(parser.parseList(xml).size(), 1);
        Metadata metadata = parser.metadata();
        // QTEST compares with the named column of the current row, so these columns need no
        // QFETCH.
        QTEST(metadata.hasTotalItems(), "hasTotal");
        QTEST(metadata.totalItems(), "total");
        QTEST(metadata.hasItemsPerPage(), "hasPerPage");
        QTEST(metadata.itemsPerPage(), "perPage");
    }

    void copiesDetachOnWrite()
    {
        Metadata original;
        original.setStatusCode(-5);
        original.setMessage(QStringLiteral("first"));
        // Taken after both setters, so the copy starts out with -5 and "first"; the later writes
        // go through the copy alone.
        Metadata copy = original;
        (void)copy.message(); // a non-const getter detaches, which must not disturb the original
        copy.setMessage(QStringLiteral("second"));
        copy.setTotalItems(9);
        copy.setError(Metadata::OcsError);
        QCOMPARE(original.message(), QStringLiteral("first"));
        QCOMPARE(original.totalItems(), 1);
        QCOMPARE(original.error(), Metadata::NoError);
        QCOMPARE(original.statusCode(), -5);
        QCOMPARE(copy.message(), QStringLiteral("second"));
    }

    void retryAfter_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("seconds");
        // The table is filled once, before its first row runs, so the 90 seconds are already
        // running down when the date rows are checked.
        const QDateTime later = QDateTime::currentDateTimeUtc().addSecs(90);
        const auto date = [&later](const char *format) {
            // The C locale gives English day and month names on every machine, and the time is in
            // UTC, which makes the literal GMT true.
            return QLocale::c().toString(later, QString::fromLatin1(format)).toLatin1();
        };
        QTest::newRow("seconds") << QByteArray(" 30 ") << 30;
        QTest::newRow("zero") << QByteArray("0") << 0;
        QTest::newRow("negative") << QByteArray("-5") << 0;
        // The number doesn't fit an int; it is capped at the largest int instead of wrapping
        // round.
        QTest::newRow("huge") << QByteArray("99999999999") << std::numeric_limits<int>::max();
        QTest::newRow("IMF date") << date("ddd, dd MMM yyyy HH:mm:ss 'GMT'") << 90;
        QTest::newRow("RFC 850 date") << date("dddd, dd-MMM-yy HH:mm:ss 'GMT'") << 90;
        QTest::newRow("asctime date") << date("ddd MMM d HH:mm:ss yyyy") << 90;
        QTest::newRow("past date") << QByteArray("Sun, 06 Nov 1994 08:49:37 GMT") << 0;
        QTest::newRow("junk") << QByteArray("soon") << 0;
        QTest::newRow("absent") << QByteArray() << 0;
    }

    void retryAfter()
    {
        QFETCH(QByteArray, value);
        // The upper end of the accepted range: 90 accepts 88 to 90.
        QFETCH(int, seconds);
        Metadata metadata;
        // A null value leaves the headers unset, which makes the "absent" row differ from a header
        // with an empty value.
        if (!value.isNull()) {
            metadata.setHeaders({{"Content-Type", "text/plain"}, {"retry-after", value}});
        }
        // Dates count from now; a second may pass on the way.
        QVERIFY2(metadata.retryAfter() <= seconds && metadata.retryAfter() >= seconds - 2,
                 qPrintable(QString::number(metadata.retryAfter())));
    }
};

QTEST_GUILESS_MAIN(TestMetadata)
#include "tst_metadata.moc"
