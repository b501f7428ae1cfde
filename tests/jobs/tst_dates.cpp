// OCS date-time texts to the UTC instant they denote.
#include "textconversions_p.h"

#include <QTest>

#include <time.h>

using namespace Calvix;
using namespace Qt::StringLiterals;

class TestDates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Pinning the zone keeps the machine's own offset out of the results; tzset() makes the C
        // library read the variable again.
        qputenv("TZ", "UTC");
        tzset();
    }

    void parseIsoDateTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("instant");

        // The expected instant is the wall time minus the offset: 09:58:52 at +02:00 gives
        // 07:58:52 UTC, and at -05:30 it gives 15:28:52 UTC.
        const QDate day(2009, 9, 8);
        QTest::newRow("plus with colon")
            << u"2009-09-08T09:58:52+02:00"_s << QDateTime(day, QTime(7, 58, 52), Qt::UTC);
        QTest::newRow("minus after the time")
            << u"2009-09-08T09:58:52-05:30"_s << QDateTime(day, QTime(15, 28, 52), Qt::UTC);
        QTest::newRow("plus without colon")
            << u"2009-09-08T09:58:52+0200"_s << QDateTime(day, QTime(7, 58, 52), Qt::UTC);
        QTest::newRow("no offset is UTC wall time")
            << u"2009-09-08T09:58:52"_s << QDateTime(day, QTime(9, 58, 52), Qt::UTC);
        QTest::newRow("unreadable") << u"next tuesday"_s << QDateTime();
    }

    void parseIsoDateTime()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, instant);
        const QDateTime result = Utils::parseIsoDateTime(text);
        QCOMPARE(result.isValid(), instant.isValid());
        if (result.isValid()) {
            QCOMPARE(result, instant);
            // QDateTime compares instants, so 09:58:52+02:00 would equal 07:58:52 UTC. This check
            // makes sure the result is also expressed in UTC.
            QCOMPARE(result.offsetFromUtc(), 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestDates)
#include "tst_dates.moc"
