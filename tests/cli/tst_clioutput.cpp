// The client's text helpers on their own: display widths for aligned tables, and the progress line.

#include "output.h"
#include "terminal.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace Calvix::Cli;

// Checks the column counts behind aligned tables and the tail of the progress line without
// starting the client. Qt Test runs a slot once per row of the _data slot that shares its name.
// The slots displayWidth and progressLine hide the functions they test, so calls to those spell
// out Calvix::Cli::.
class TestCliOutput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void displayWidth_data();
    void displayWidth();
    void paddingAlignsWideText();
    void progressLine_data();
    void progressLine();
};

void TestCliOutput::displayWidth_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");

    QTest::newRow("ASCII") << u"Icons"_s << 5;
    QTest::newRow("Latin with a precomposed accent") << u"Caf\u00e9"_s << 4;
    QTest::newRow("combining accent") << u"Cafe\u0301"_s << 4;
    QTest::newRow("CJK ideographs") << u"\u58c1\u7d19"_s << 4;
    QTest::newRow("Hangul") << u"\ud55c\uad6d\uc5b4"_s << 6;
    QTest::newRow("fullwidth Latin") << u"\uff21\uff22"_s << 4;
    QTest::newRow("halfwidth katakana") << u"\uff71"_s << 1;
    // The surrogate pair counts as one character of two columns: 2, plus 1 for the space, plus 2
    // for "ok", gives 5.
    QTest::newRow("emoji beyond the BMP") << u"\U0001F600 ok"_s << 5;
    QTest::newRow("emoji in the BMP") << u"\u2705"_s << 2;
    // The heart takes one column; the selector and the zero-width space add none.
    QTest::newRow("variation selector and zero-width space") << u"\u2764\ufe0f\u200b"_s << 1;
    QTest::newRow("CJK beyond the BMP") << u"\U00020000"_s << 2;
    QTest::newRow("empty") << QString() << 0;
}

void TestCliOutput::displayWidth()
{
    QFETCH(QString, text);
    QFETCH(int, width);

    QCOMPARE(Calvix::Cli::displayWidth(text), width);
}

void TestCliOutput::paddingAlignsWideText()
{
    const QStringList cells {u"\u58c1\u7d19"_s, u"Icons"_s, u"Cafe\u0301"_s, u"\U0001F3A8 Art"_s};
    for (const QString &cell : cells) {
        const QString shown = padded(cell, 8) + u'|';
        QCOMPARE(Calvix::Cli::displayWidth(shown), 9);
    }
    // Text wider than its column comes back whole rather than cut: 8 columns asked to fit into 3.
    QCOMPARE(padded(u"too wide"_s, 3), u"too wide"_s);
}

void TestCliOutput::progressLine_data()
{
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<QString>("expected");

    const qint64 mib = 1024 * 1024;
    // At 2.5 MiB/s the remaining 75 MiB take 30 s; a quarter of the 30 cells is 7.5, which fills
    // 7.
    QTest::newRow("a quarter after 10 s") << 25 * mib << 100 * mib << qint64(10000)
                                          << u"[#######-----------------------]  25%  25.0 MiB of 100.0 MiB  2.5 MiB/s  ETA 0:30"_s;
    // The remaining 999 MiB at 0.1 MiB/s take 9990 s, which is 2:46:30.
    QTest::newRow("over an hour left") << mib << 1000 * mib << qint64(10000)
                                       << u"  ETA 2:46:30"_s;
    QTest::newRow("complete") << 4 * mib << 4 * mib << qint64(2000)
                              << u"[##############################] 100%  4.0 MiB of 4.0 MiB  2.0 MiB/s"_s;
    QTest::newRow("nothing yet") << qint64(0) << 4 * mib << qint64(500) << u"  0%  0 B of 4.0 MiB  0 B/s"_s;
    QTest::newRow("size unknown") << 3 * mib << qint64(-1) << qint64(3000) << u"3.0 MiB  1.0 MiB/s"_s;
}

void TestCliOutput::progressLine()
{
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(qint64, elapsedMs);
    QFETCH(QString, expected);

    const QString line = Calvix::Cli::progressLine(received, total, elapsedMs);
    QVERIFY2(line.endsWith(expected), qPrintable(line));
    // With nothing received there is no rate to estimate from. A total of -1 fails the second
    // comparison, so no ETA is expected there either.
    QCOMPARE(line.contains(u"ETA"), received > 0 && received < total);
}

QTEST_GUILESS_MAIN(TestCliOutput)
#include "tst_clioutput.moc"
