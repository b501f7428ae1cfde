// Private key/value data: the two maps and the reader that pairs keys with values and timestamps.
#include "privatedata.h"
#include "readertest.h"

#include <QTest>

#include <time.h>

using namespace Calvix;
using namespace Qt::StringLiterals;
using CalvixTest::fixture;

// Checks that private data keeps values and timestamps in step per key, both when set by hand and
// when read from XML. Setting an attribute also stamps its key with the current time, while
// setting a timestamp touches no value. The reading tests show the effect of this on element
// order: a server timestamp counts if it follows the value, and is replaced by the time of reading
// if it comes first. Times that cannot be known beforehand are checked against clock readings
// taken just before and after the call.
class TestPrivateData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this slot before the tests. tzset() makes the C library take up the new TZ
    // value, so local times equal UTC whatever the machine's own zone is.
    void initTestCase()
    {
        qputenv("TZ", "UTC");
        tzset();
    }

    void setAttributeStampsTheKey()
    {
        PrivateData data;
        const QDateTime before = QDateTime::currentDateTime();
        data.setAttribute(u"k"_s, u"v"_s);
        const QDateTime after = QDateTime::currentDateTime();

        QCOMPARE(data.attribute(u"k"_s), u"v"_s);
        QCOMPARE(data.keys(), QStringList({u"k"_s}));
        const QDateTime stamp = data.timestamp(u"k"_s);
        QVERIFY(stamp.isValid());
        // Both bounds are inclusive because the calls can fall within the same clock tick.
        QVERIFY(before <= stamp && stamp <= after);
    }

    void setTimestampLeavesValues()
    {
        PrivateData data;
        data.setAttribute(u"k"_s, u"v"_s);
        const QDateTime when(QDate(2010, 1, 2), QTime(3, 4, 5), Qt::UTC);
        data.setTimestamp(u"other"_s, when);
        // keys() lists only keys that have a value, so a key with nothing but a timestamp stays
        // out of it.
        QCOMPARE(data.keys(), QStringList({u"k"_s}));
        QVERIFY(data.attribute(u"other"_s).isNull());
        QCOMPARE(data.timestamp(u"other"_s), when);
    }

    void absentKey()
    {
        const PrivateData data;
        QVERIFY(data.attribute(u"missing"_s).isNull());
        // Null is required here, so a caller can tell a key without a stamp from one that was
        // stamped.
        QVERIFY(data.timestamp(u"missing"_s).isNull());
        QVERIFY(data.keys().isEmpty());
    }

    // The three lists run in parallel: entry i of values and of stamps belongs to entry i of keys,
    // so a row needs lists of equal length.
    void reading_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("values");
        // Per key, the stamp in UTC as ISO text; an empty entry stands for the time of reading.
        QTest::addColumn<QStringList>("stamps");

        QTest::newRow("timestamp after value: the server's time") << u"privatedata-server-time.xml"_s
                                                                  << QStringList({u"language"_s})
                                                                  << QStringList({u"english"_s})
                                                                  << QStringList({u"2007-11-01T21:45:20Z"_s});
        // The value arrives last and stamps its key anew, which overwrites the server's earlier
        // time.
        QTest::newRow("timestamp before value: the time of reading")
            << u"privatedata-reading-time.xml"_s << QStringList({u"language"_s}) << QStringList({u"english"_s})
            << QStringList({QString()});
        // The two stamps differ by one second, :06 for theme and :05 for zoom, so a stamp filed
        // under the wrong key would show.
        QTest::newRow("two groups, keys sorted")
            << u"privatedata-two-keys.xml"_s << QStringList({u"theme"_s, u"zoom"_s})
            << QStringList({u"dark"_s, u"150"_s})
            << QStringList({u"2010-01-02T03:04:06Z"_s, u"2010-01-02T03:04:05Z"_s});
        // A value with no key before it is not dropped; it can be fetched, stamp included, under
        // the empty string.
        QTest::newRow("value before any key: the empty key")
            << u"privatedata-no-key.xml"_s << QStringList({QString()}) << QStringList({u"orphan"_s})
            << QStringList({u"2010-01-02T03:04:05Z"_s});
        QTest::newRow("runs past privatedata to the end of data")
            << u"privatedata-runs-on.xml"_s << QStringList({u"language"_s}) << QStringList({u"german"_s})
            << QStringList({u"2010-01-02T03:04:05Z"_s});
        QTest::newRow("ends at the end of user") << u"privatedata-user.xml"_s << QStringList({u"language"_s})
                                                 << QStringList({u"english"_s})
                                                 << QStringList({u"2010-01-02T03:04:05Z"_s});
    }

    void reading()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, values);
        QFETCH(QStringList, stamps);
        const QString xml = fixture(file);
        // Stops here if the fixture gives a null string, so the failure points at the file and not
        // at the parser.
        QVERIFY(!xml.isNull());

        const QDateTime before = QDateTime::currentDateTime();
        PrivateData::Parser parser;
        const PrivateData data = parser.parse(xml);
        const QDateTime after = QDateTime::currentDateTime();

        // Comparing the whole list first also settles its length and order, which the index-based
        // checks below rely on.
        QCOMPARE(data.keys(), keys);
        for (int i = 0; i < keys.size(); ++i) {
            QCOMPARE(data.attribute(keys.at(i)), values.at(i));
            const QDateTime stamp = data.timestamp(keys.at(i));
            if (stamps.at(i).isEmpty()) {
                QVERIFY(before <= stamp && stamp <= after);
            } else {
                // Converting to UTC first makes the text end in Z, as in the table. Qt::ISODate
                // leaves out milliseconds.
                QCOMPARE(stamp.toUTC().toString(Qt::ISODate), stamps.at(i));
            }
        }
        QCOMPARE(parser.metadata().statusCode(), 100);
    }

    // The copy is taken while both objects are empty, so a key or stamp that shows up in the first
    // one can only have leaked from the copy.
    void copiesDetach()
    {
        PrivateData data;
        PrivateData copy = data;
        copy.setAttribute(u"k"_s, u"v"_s);
        QVERIFY(data.keys().isEmpty());
        QVERIFY(data.timestamp(u"k"_s).isNull());
        QCOMPARE(copy.keys(), QStringList({u"k"_s}));
    }
};

QTEST_GUILESS_MAIN(TestPrivateData)
#include "tst_privatedata.moc"
