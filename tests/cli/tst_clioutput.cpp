// The client's helpers on their own: the exit code of each kind of failure, server text made
// safe for a terminal, display widths for aligned tables, and the progress line.

#include "commands.h"
#include "output.h"
#include "terminal.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Calvix::Cli;

// Lets QtTest keep a Failure in a test data column and hand it back through QFETCH.
Q_DECLARE_METATYPE(Calvix::Metadata::Failure)

class TestCliOutput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls a slot ending in _data once to fill the table, then runs the slot of the same
    // name once per row.
    void exitCodeOfEveryFailure_data();
    void exitCodeOfEveryFailure();
    void terminalSafe_data();
    void terminalSafe();
    void jsonEscapesWhatTerminalsActOn();
    void tableCellsAndFieldsAreSafe();
    void displayWidth_data();
    void displayWidth();
    void paddingAlignsWideText();
    void progressLine_data();
    void progressLine();
};

void TestCliOutput::exitCodeOfEveryFailure_data()
{
    using Failure = Calvix::Metadata::Failure;
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<int>("exitCode"); // as the exit table in --help and the README documents it

    // 1: the server answered in OCS with a failure or asks to wait; 3: network, timeout, HTTP,
    // TLS, login or file error, a reply that is not OCS; 130: interrupted.
    const QList<QPair<Failure, int>> table {
        {Failure::None, 0},
        {Failure::Ocs, 1},
        {Failure::Http, 3},
        {Failure::Transport, 3},
        {Failure::Timeout, 3},
        {Failure::Tls, 3},
        {Failure::LoginRefused, 3},
        {Failure::NotOcs, 3},
        {Failure::BrokenReply, 3},
        {Failure::NotInCache, 3},
        {Failure::RateLimited, 1},
        {Failure::TooLarge, 3},
        {Failure::Aborted, 130},
        {Failure::ChecksumMismatch, 3},
        {Failure::NotAFile, 3},
        {Failure::TargetExists, 3},
        {Failure::WriteFailed, 3},
        {Failure::ArchiveRefused, 3},
    };
    // One row per kind, in the order of the enumeration; a new kind needs its row.
    QCOMPARE(table.size(), qsizetype(Failure::ArchiveRefused) + 1);
    // Together with the size check above, the comparison by position proves that each value from
    // None to ArchiveRefused has exactly one row. A missing, doubled or misplaced row breaks the
    // match between index and enumerator.
    for (qsizetype i = 0; i < table.size(); ++i) {
        QCOMPARE(int(table.at(i).first), int(i));
        QTest::addRow("failure %d", int(i)) << table.at(i).first << table.at(i).second;
    }
}

void TestCliOutput::exitCodeOfEveryFailure()
{
    QFETCH(Calvix::Metadata::Failure, failure);
    QFETCH(int, exitCode);

    QCOMPARE(int(exitCodeOf(failure)), exitCode);
}

// Every row gives the two expected forms of one text. As a Line, tab, CR and LF each become one
// space. As Lines, LF stays, the CR of a CR LF pair is dropped, and a lone CR or a tab is written
// out as an escape. Other control characters are written out in both.
void TestCliOutput::terminalSafe_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line"); // as a table cell shows it
    QTest::addColumn<QString>("lines"); // as a field of several lines shows it

    // A backslash that is already in the text is not doubled, so ordinary text passes unchanged.
    QTest::newRow("plain text") << u"Northern Lights \\ 1.0"_s << u"Northern Lights \\ 1.0"_s
                                << u"Northern Lights \\ 1.0"_s;
    QTest::newRow("wide, combining and beyond the BMP")
        << u"\u58c1\u7d19 Cafe\u0301 \U0001F600"_s << u"\u58c1\u7d19 Cafe\u0301 \U0001F600"_s
        << u"\u58c1\u7d19 Cafe\u0301 \U0001F600"_s;
    QTest::newRow("ESC sequence") << u"a\x1b[2Jb"_s << u"a\\x1b[2Jb"_s << u"a\\x1b[2Jb"_s;
    // The literal carries its length, so the text goes on after the zero character instead of
    // ending at it.
    QTest::newRow("NUL, BEL, backspace") << u"a\0b\ac\bd"_s
                                         << u"a\\x00b\\x07c\\x08d"_s << u"a\\x00b\\x07c\\x08d"_s;
    // On a terminal a lone CR moves the cursor back to the start of the line, where "EVIL" would
    // overwrite "safe".
    QTest::newRow("CR alone") << u"safe\rEVIL"_s << u"safe EVIL"_s << u"safe\\x0dEVIL"_s;
    // CR and LF are replaced one by one in a cell, which is why two spaces stand between "one" and
    // "two" but one between "two" and "three".
    QTest::newRow("CR LF and LF") << u"one\r\ntwo\nthree"_s << u"one  two three"_s << u"one\ntwo\nthree"_s;
    QTest::newRow("tab, vertical tab, form feed") << u"a\tb\vc\fd"_s << u"a b\\x0bc\\x0cd"_s
                                                  << u"a\\x09b\\x0bc\\x0cd"_s;
    QTest::newRow("DEL") << u"a\x7f"_s << u"a\\x7f"_s << u"a\\x7f"_s;
    QTest::newRow("C1: CSI and NEL") << u"a\u009b2Jb\u0085c"_s << u"a\\x9b2Jb\\x85c"_s << u"a\\x9b2Jb\\x85c"_s;
    QTest::newRow("Latin-1 above C1 stays") << u"\u00a0\u00e9\u00ff"_s << u"\u00a0\u00e9\u00ff"_s
                                            << u"\u00a0\u00e9\u00ff"_s;
    QTest::newRow("right-to-left override") << u"invoice\u202efdp.exe"_s << u"invoice\\u202efdp.exe"_s
                                            << u"invoice\\u202efdp.exe"_s;
    QTest::newRow("embeddings and isolates")
        << u"\u202a\u202b\u202c\u202d\u2066\u2067\u2068\u2069"_s
        << u"\\u202a\\u202b\\u202c\\u202d\\u2066\\u2067\\u2068\\u2069"_s
        << u"\\u202a\\u202b\\u202c\\u202d\\u2066\\u2067\\u2068\\u2069"_s;
    // These sit right at the edges of the escaped ranges: U+2029 before U+202A, U+202F after
    // U+202E, U+2065 before U+2066 and U+206A after U+2069. A range that is off by one fails here.
    QTest::newRow("neighbours of the bidi controls stay") << u"\u2029\u202f\u2065\u206a"_s
                                                          << u"\u2029\u202f\u2065\u206a"_s
                                                          << u"\u2029\u202f\u2065\u206a"_s;
    QTest::newRow("empty") << QString() << QString() << QString();
}

void TestCliOutput::terminalSafe()
{
    QFETCH(QString, text);
    QFETCH(QString, line);
    QFETCH(QString, lines);

    // The qualified name is needed because the test slot of the same name hides the function
    // inside this class.
    QCOMPARE(Calvix::Cli::terminalSafe(text, TextShape::Line), line);
    QCOMPARE(Calvix::Cli::terminalSafe(text, TextShape::Lines), lines);
}

void TestCliOutput::jsonEscapesWhatTerminalsActOn()
{
    // Control characters and the override must come out as JSON escapes, while the emoji stays as
    // it is. Unlike the terminal form, this one can be undone: parsing gives back the exact name.
    const QString name = u"a\x1b[2J\r\u009b\x7f\u202e\U0001F600"_s;
    const QString text = jsonText(QJsonObject {{u"name"_s, name}});
    QCOMPARE(text, u"{\n    \"name\": \"a\\u001b[2J\\r\\u009b\\u007f\\u202e\U0001F600\"\n}\n"_s);
    // The same data for a reader of JSON.
    QCOMPARE(QJsonDocument::fromJson(text.toUtf8()).object().value(u"name"_s).toString(), name);
}

// What the tables and field lists print, not only the helper.
void TestCliOutput::tableCellsAndFieldsAreSafe()
{
    QString printed;
    QFile standardOutput;
    QVERIFY(standardOutput.open(stdout, QIODevice::WriteOnly));
    const auto restore = qScopeGuard([&] { out().setDevice(&standardOutput); });
    // out() is the stream the printing functions share, so pointing it at a string catches what
    // they would write to the terminal.
    out().setString(&printed);
    Table table({u"NAME"_s, u"AUTHOR"_s});
    // Column widths are measured on the escaped text. The first cell becomes 8 + 4 + 8 + 4 = 24
    // characters, so with a gap of two AUTHOR starts at column 26. The leading spaces of the cell
    // are kept.
    table.addRow({u"  nested\x1b]0;title\x07"_s, u"mira\r\u202e"_s});
    table.print();
    // The label takes 10 columns with its escape and colon, plus two spaces, so the second line of
    // the value is indented by 12 to stand under the first.
    printFields({{u"label\x1b"_s, u"first\r\nsecond\u009b"_s}});
    out().flush();
    QCOMPARE(printed,
        u"NAME                      AUTHOR\n"
        "  nested\\x1b]0;title\\x07  mira \\u202e\n"
        "label\\x1b:  first\n"
        "            second\\x9b\n"_s);
}

// Widths are terminal columns, not QChars. A combining accent, a variation selector and a
// zero-width space take none, while ideographs, Hangul, fullwidth letters and emoji take two. A
// character beyond the BMP is two QChars but is measured once: the emoji row gives 2 + 1 + 2 = 5.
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
    QTest::newRow("emoji beyond the BMP") << u"\U0001F600 ok"_s << 5;
    QTest::newRow("emoji in the BMP") << u"\u2705"_s << 2;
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

// Padding has to count columns too. The two ideographs fill four columns and get four spaces, and
// the emoji with " Art" fills six and gets two. With the bar behind it, each cell is nine wide.
void TestCliOutput::paddingAlignsWideText()
{
    const QStringList cells {u"\u58c1\u7d19"_s, u"Icons"_s, u"Cafe\u0301"_s, u"\U0001F3A8 Art"_s};
    for (const QString &cell : cells) {
        const QString shown = padded(cell, 8) + u'|';
        QCOMPARE(Calvix::Cli::displayWidth(shown), 9);
    }
    // Text wider than the column comes back whole. It is never cut.
    QCOMPARE(padded(u"too wide"_s, 3), u"too wide"_s);
}

void TestCliOutput::progressLine_data()
{
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<QString>("expected");

    const qint64 mib = 1024 * 1024;
    // The numbers follow from each other: 25 MiB in 10 s is 2.5 MiB/s, and the 75 MiB left need 30
    // s at that rate. A quarter of the 30 places in the bar is 7.5, shown as 7.
    QTest::newRow("a quarter after 10 s") << 25 * mib << 100 * mib << qint64(10000)
                                          << u"[#######-----------------------]  25%  25.0 MiB of 100.0 MiB  2.5 MiB/s  ETA 0:30"_s;
    // 999 MiB are left at 0.1 MiB/s, which makes 9990 s, or 2 h 46 min 30 s. The row gives only
    // the end of the line.
    QTest::newRow("over an hour left") << mib << 1000 * mib << qint64(10000)
                                       << u"  ETA 2:46:30"_s;
    QTest::newRow("complete") << 4 * mib << 4 * mib << qint64(2000)
                              << u"[##############################] 100%  4.0 MiB of 4.0 MiB  2.0 MiB/s"_s;
    QTest::newRow("nothing yet") << qint64(0) << 4 * mib << qint64(500) << u"  0%  0 B of 4.0 MiB  0 B/s"_s;
    // A total of -1 means the server did not say how large the file is, so there is no bar,
    // percentage or remaining time.
    QTest::newRow("size unknown") << 3 * mib << qint64(-1) << qint64(3000) << u"3.0 MiB  1.0 MiB/s"_s;
}

void TestCliOutput::progressLine()
{
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(qint64, elapsedMs);
    QFETCH(QString, expected);

    const QString line = Calvix::Cli::progressLine(received, total, elapsedMs);
    // Only the end is compared, since some rows leave out the bar. The line is printed if it
    // differs.
    QVERIFY2(line.endsWith(expected), qPrintable(line));
    // A remaining time needs a rate and something left to fetch, so it is missing at zero bytes,
    // when complete, and when the total is unknown, as no received count is below -1.
    QCOMPARE(line.contains(u"ETA"), received > 0 && received < total);
}

QTEST_GUILESS_MAIN(TestCliOutput)
#include "tst_clioutput.moc"
