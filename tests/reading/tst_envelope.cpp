// The envelope of a reply: characters XML forbids found wherever they fall in the scanner's blocks,
// and the root element found however long the prolog.
#include "envelope_p.h"

#include <QTest>

using namespace Calvix;

namespace
{
// filler characters with insert at position at (at the end when at is -1).
QString text(qsizetype length, const QString &insert = {}, qsizetype at = -1)
{
    // The result is length plus insert.size() characters long, so text(99, esc, at) gives 100.
    // Keep at within length, since QString::insert pads with spaces beyond the end.
    QString result(length, u'a');
    result.insert(at < 0 ? length : at, insert);
    return result;
}

// Typed as QChar because the bare enumerator would need two user-defined conversions to reach the
// QString parameter of text().
const QChar Replacement = QChar::ReplacementCharacter;
} // namespace

// Qt Test runs a slot once for each row its _data twin adds; QFETCH finds columns by name, so
// names and types must agree in both.
class TestEnvelope : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each forbidden UTF-16 unit becomes one U+FFFD, so the length stays the same and first is an
    // index valid in both input and expected.
    void replaceForbidden_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("first"); // -1: nothing replaced

        const QString esc(QChar(0x1b));
        const QString high(QChar(0xd83d));
        const QString low(QChar(0xde00));
        QTest::newRow("clean, long") << text(1000) << text(1000) << 0 << -1;
        QTest::newRow("empty") << QString() << QString() << 0 << -1;
        QTest::newRow("tab, LF, CR") << text(40, QStringLiteral("\t\n\r"), 20) << text(40, QStringLiteral("\t\n\r"), 20)
                                     << 0 << -1;
        // XML 1.0 allows DEL, the C1 controls and the characters up to U+FFFD.
        const QString allowed = QStringLiteral("\u007f\u0085\u009b\ue000\ufffd\U0001F600");
        // The U+FFFD already in the input must not be counted as a replacement.
        QTest::newRow("DEL, C1, private use, U+FFFD, a pair")
            << text(40, allowed, 3) << text(40, allowed, 3) << 0 << -1;
        // The scanner tests blocks of 32 characters at once: either side of each edge.
        for (const qsizetype at : {0, 31, 32, 33, 64, 99}) {
            // With 100 characters there are three full blocks and a rest of four: 31 ends the
            // first block, 32 starts the second, and 99 is the last of the rest.
            QTest::addRow("ESC at %lld of 100", qlonglong(at))
                << text(99, esc, at) << text(99, Replacement, at) << 1 << int(at);
        }
        QTest::newRow("ESC in a short text") << text(5, esc, 2) << text(5, Replacement, 2) << 1 << 2;
        QTest::newRow("NUL") << text(40, QString(QChar(0)), 7) << text(40, Replacement, 7) << 1 << 7;
        QTest::newRow("U+FFFE, U+FFFF") << text(40, QStringLiteral("\ufffe\uffff"), 35)
                                        << text(40, QString(2, Replacement), 35) << 2 << 35;
        // The high half at 31 ends one block and the low half at 32 starts the next, so neither
        // may be judged by its own block alone.
        QTest::newRow("pair across a block edge") << text(62, high + low, 31) << text(62, high + low, 31) << 0 << -1;
        // Nothing follows index 40, so the look ahead for a low half has to stop at the end of the
        // text.
        QTest::newRow("high surrogate at the end") << text(40, high) << text(40, Replacement) << 1 << 40;
        QTest::newRow("high surrogate before a letter") << text(40, high, 10) << text(40, Replacement, 10) << 1 << 10;
        QTest::newRow("low surrogate alone") << text(40, low, 32) << text(40, Replacement, 32) << 1 << 32;
        // Only the unit at 5 is replaced; the one at 6 must still be tested as the start of a pair
        // with 7.
        QTest::newRow("high surrogate before a pair")
            << text(40, high + high + low, 5) << text(40, Replacement + high + low, 5) << 1 << 5;
        // Inserting from back to front shifts the earlier ones: the ESCs end up at 5, 41 and 152,
        // in three different blocks.
        QTest::newRow("three, far apart")
            << text(200, esc, 150).insert(40, esc).insert(5, esc)
            << text(200, Replacement, 150).insert(40, Replacement).insert(5, Replacement) << 3 << 5;
    }
    void replaceForbidden()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QFETCH(int, count);
        QFETCH(int, first);
        // This second reference to the shared data forces a detach on the first write to input, so
        // the pointer comparison below reveals whether anything was written.
        const QString original = input;
        qsizetype firstFound = -1;
        QCOMPARE(Reading::replaceForbidden(input, &firstFound), qsizetype(count));
        QCOMPARE(input, expected);
        QCOMPARE(firstFound, qsizetype(first));
        // Clean text is only read: it still shares its characters with the original.
        QCOMPARE(input.constData() == original.constData(), count == 0);
    }

    void openEnvelope_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<bool>("ocs");
        QTest::addColumn<QString>("why");

        const QString prolog = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
        QTest::newRow("OCS reply") << prolog + QStringLiteral("<ocs><meta><statuscode>100</statuscode></meta></ocs>")
                                   << QStringLiteral("text/xml") << true << QString();
        QTest::newRow("OCS reply without meta")
            << QStringLiteral("<ocs><status>ok</status></ocs>") << QStringLiteral("text/xml") << true << QString();
        // Only the root is looked at; the reader finds what breaks after it.
        QTest::newRow("OCS reply broken after its root")
            << QStringLiteral("<ocs><meta></ocs>") << QStringLiteral("text/xml") << true << QString();
        // The root starts at index 10047: 39 characters of prolog, then the comment and a line
        // feed. The empty content type doesn't prevent a match.
        QTest::newRow("prolog longer than a slice")
            << prolog + QStringLiteral("<!--") + text(10000) + QStringLiteral("-->\n<ocs/>") << QString() << true
            << QString();
        // XML 1.0 forbids ESC even inside a comment, yet the root behind it must still be found.
        QTest::newRow("ESC in a comment before the root")
            << prolog + QStringLiteral("<!-- \u001b[0m -->\n<ocs/>") << QString() << true << QString();
        QTest::newRow("HTML page") << QStringLiteral("<!DOCTYPE html>\n<html><body><p>Welcome<br></body></html>")
                                   << QStringLiteral("text/html") << false
                                   << QStringLiteral("not an OCS reply (HTTP 200, text/html)");
        // An XML content type is not enough; the root's name decides.
        QTest::newRow("other XML") << prolog + QStringLiteral("<rss><channel/></rss>") << QStringLiteral("text/xml")
                                   << false << QStringLiteral("not an OCS reply (HTTP 200, text/xml)");
        QTest::newRow("plain text without a type") << QStringLiteral("Service unavailable") << QString() << false
                                                   << QStringLiteral("not an OCS reply (HTTP 200, no content type)");
        // White space counts as an empty body, and that reason is given even though a content type
        // is present.
        QTest::newRow("white space") << QStringLiteral(" \r\n") << QStringLiteral("text/xml") << false
                                     << QStringLiteral("not an OCS reply (HTTP 200, empty body)");
        QTest::newRow("empty") << QString() << QString() << false
                               << QStringLiteral("not an OCS reply (HTTP 200, empty body)");
    }
    void openEnvelope()
    {
        QFETCH(QString, body);
        QFETCH(QString, contentType);
        QFETCH(bool, ocs);
        QFETCH(QString, why);
        QString said;
        // The qualification is needed because this slot's own name hides the function under test.
        // The status is always 200, hence the "HTTP 200" in each expected reason.
        QCOMPARE(Calvix::openEnvelope(body, 200, contentType, &said), ocs ? Envelope::Whole : Envelope::Missing);
        QCOMPARE(said, why);
    }
};

QTEST_GUILESS_MAIN(TestEnvelope)
#include "tst_envelope.moc"
