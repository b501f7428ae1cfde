/*
 * Checks the order that compareVersions() gives two version strings. Each row of compare_data()
 * holds a pair and the expected result, and compare() tests that pair in both directions, so one
 * row covers both argument orders.
 */
#include "versioncompare.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace Calvix;

class TestVersionCompare : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compare_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order"); // of a against b

        QTest::newRow("numbers as numbers") << u"1.10"_s << u"1.9"_s << 1;
        QTest::newRow("equal") << u"2.5"_s << u"2.5"_s << 0;
        QTest::newRow("release after the version") << u"2.5-1"_s << u"2.5"_s << 1;
        QTest::newRow("leading v") << u"v2"_s << u"2"_s << 0;
        QTest::newRow("capital V") << u"V1.2"_s << u"1.1"_s << 1;
        QTest::newRow("trailing zeros") << u"2.0.0"_s << u"2"_s << 0;
        QTest::newRow("leading zeros") << u"1.02"_s << u"1.2"_s << 0;
        QTest::newRow("pre-release older") << u"1.0rc1"_s << u"1.0"_s << -1;
        QTest::newRow("beta before rc") << u"1.0beta2"_s << u"1.0rc1"_s << -1;
        QTest::newRow("letters case-insensitive") << u"1.0RC1"_s << u"1.0rc1"_s << 0;
        QTest::newRow("number beats letters") << u"1.0.1"_s << u"1.0b"_s << 1;
        QTest::newRow("separators alike") << u"1_2-3"_s << u"1.2.3"_s << 0;
        // Both second parts are close to 10^20, past the range of an unsigned 64-bit integer, and
        // differ only in the last digit, so they have to be compared without converting them to
        // such a number.
        QTest::newRow("huge numbers") << u"1.99999999999999999999"_s << u"1.99999999999999999998"_s << 1;
        QTest::newRow("dates") << u"20240101"_s << u"20231231"_s << 1;
        QTest::newRow("empty against text") << QString() << u"1"_s << -1;
        QTest::newRow("both empty") << QString() << u" "_s << 0;
        QTest::newRow("word v alone") << u"v"_s << u"w"_s << -1;
    }

    void compare()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(compareVersions(a, b), order);
        // Swapping the arguments must negate the result exactly: "1.10" against "1.9" gives 1, so
        // the reverse has to give -1 and not just some negative number.
        QCOMPARE(compareVersions(b, a), -order);
    }
};

QTEST_GUILESS_MAIN(TestVersionCompare)
#include "tst_versioncompare.moc"
