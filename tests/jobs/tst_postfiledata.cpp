// Multipart bodies, byte for byte.
#include "credentialattributes_p.h"
#include "postfiledata_p.h"

#include <QRegularExpression>
#include <QTest>

using namespace Calvix;

namespace
{
// Builds form bodies with PostFileData and compares them with the bytes expected on the wire. The
// boundary differs between objects, so the tests read it back from the Content-Type header and put
// it into the expected text. Asking for request() or data() closes the body with the final
// delimiter, so fields and files have to be added before either call; the last test pins down what
// happens when they come later.
QByteArray boundaryOf(PostFileData &body)
{
    const QByteArray type = body.request().header(QNetworkRequest::ContentTypeHeader).toByteArray();
    // The prefix is cut off by length without being compared, so the header has to start with
    // exactly this text for the rest to be the boundary.
    return type.mid(QByteArray("multipart/form-data; boundary=").size());
}
} // namespace

class TestPostFileData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyBodyIsTheClosingDelimiter()
    {
        PostFileData body(QUrl(QStringLiteral("http://ocs.example/upload")));
        const QByteArray data = body.data();
        const QByteArray boundary = boundaryOf(body);
        QCOMPARE(data, QByteArray("--" + boundary + "--"));
        // Two dashes, the 65 characters of the boundary and two more dashes: 2 + 65 + 2 = 69. No
        // line break follows the closing delimiter.
        QCOMPARE(data.size(), 69);
    }

    void boundaryForm()
    {
        PostFileData first(QUrl(QStringLiteral("http://ocs.example/")));
        PostFileData second(QUrl(QStringLiteral("http://ocs.example/")));
        const QByteArray boundary = boundaryOf(first);
        QCOMPARE(boundary.size(), 65);
        // Ten dashes and 55 letters or digits make 65 characters, within the 70 that the multipart
        // format allows.
        QVERIFY(QRegularExpression(QStringLiteral("^-{10}[0-9A-Za-z]{55}$")).match(QString::fromLatin1(boundary)).hasMatch());
        // Both bodies have the same URL and no content, so the boundary can't be derived from
        // those alone.
        QVERIFY(boundary != boundaryOf(second));
    }

    void parts_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        // A null file name marks an argument row; parts() picks the method to call by it.
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("expectedPart");
        // B stands for the boundary.
        QTest::newRow("argument") << QStringLiteral("contentid") << QStringLiteral("42") << QString()
                                  << QByteArray("--B\r\nContent-Disposition: form-data; name=\"contentid\"\r\n\r\n42\r\n");
        // Values are sent as UTF-8, so the one letter ü becomes the two bytes c3 bc.
        QTest::newRow("argument, UTF-8 value") << QStringLiteral("value") << QStringLiteral("dünkel") << QString()
                                               << QByteArray("--B\r\nContent-Disposition: form-data; name=\"value\"\r\n\r\nd\xc3\xbcnkel\r\n");
        // Field names are sent as Latin-1, unlike values and file names: ä is the single byte e4,
        // and the euro sign, which Latin-1 lacks, turns into a question mark.
        QTest::newRow("argument, Latin-1 name") << QStringLiteral("n\u00e4me\u20ac") << QStringLiteral("v") << QString()
                                                << QByteArray("--B\r\nContent-Disposition: form-data; name=\"n\xe4me?\"\r\n\r\nv\r\n");
        // In the name a quote becomes %22 and the line break %0D%0A, since either would end the
        // quoted text or the header line. The value comes after the blank line and stays as it is,
        // so the part ends in two line breaks: the value's own and the one before the next
        // delimiter.
        QTest::newRow("argument, quote and line breaks escaped in the name")
            << QStringLiteral("a\"b\r\nc") << QStringLiteral("x\"\r\n") << QString()
            << QByteArray("--B\r\nContent-Disposition: form-data; name=\"a%22b%0D%0Ac\"\r\n\r\nx\"\r\n\r\n");
        QTest::newRow("file") << QStringLiteral("localfile") << QStringLiteral("bytes") << QStringLiteral("pic.png")
                              << QByteArray("--B\r\nContent-Disposition: form-data; name=\"localfile\"; filename=\"pic.png\"\r\n"
                                            "Content-Type: application/octet-stream\r\n\r\nbytes\r\n");
        // Unescaped, the line break would end the header early and the rest of the name would be
        // read as a header of its own.
        QTest::newRow("file name escaped")
            << QStringLiteral("source") << QStringLiteral("x") << QStringLiteral("evil\"\r\nX-Injected: 1.tar")
            << QByteArray("--B\r\nContent-Disposition: form-data; name=\"source\"; filename=\"evil%22%0D%0AX-Injected: 1.tar\"\r\n"
                          "Content-Type: application/octet-stream\r\n\r\nx\r\n");
        QTest::newRow("file name UTF-8") << QStringLiteral("localfile") << QStringLiteral("x") << QStringLiteral("bild-ä.png")
                                         << QByteArray("--B\r\nContent-Disposition: form-data; name=\"localfile\"; filename=\"bild-\xc3\xa4.png\"\r\n"
                                                       "Content-Type: application/octet-stream\r\n\r\nx\r\n");
    }
    void parts()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, expectedPart);
        PostFileData body(QUrl(QStringLiteral("http://ocs.example/")));
        if (fileName.isNull()) {
            body.addArgument(field, value);
        } else {
            body.addFile(fileName, value.toUtf8(), QStringLiteral("application/octet-stream"), field);
        }
        // This calls request() and so closes the body; it has to come after the part is added.
        const QByteArray boundary = boundaryOf(body);
        QByteArray expected = expectedPart;
        // The line break is part of the search text, so only the delimiter line is replaced and
        // not some other B in the part.
        expected.replace("--B\r\n", QByteArray("--" + boundary + "\r\n"));
        QCOMPARE(body.data(), QByteArray(expected + "--" + boundary + "--"));
    }

    void requestCarriesOnlyTypeAndLength()
    {
        const QUrl url(QStringLiteral("http://ocs.example/privatedata/setattribute/a/b"));
        PostFileData body(url);
        body.addArgument(QStringLiteral("value"), QStringLiteral("dark"));
        const QNetworkRequest request = body.request();
        QCOMPARE(request.url(), url);
        // The length counts the closing delimiter too, because request() closes the body before
        // the size is compared with data().
        QCOMPARE(request.header(QNetworkRequest::ContentLengthHeader).toLongLong(), body.data().size());
        // Content type and length are the two; any further header set by the class would make this
        // fail.
        QCOMPARE(request.rawHeaderList().size(), 2);
        QVERIFY(!request.attribute(Calvix::UserAttribute).isValid());
        QCOMPARE(body.data(), body.data()); // closed once
    }

    void addingAfterClosingWarnsAndAppends()
    {
        PostFileData body(QUrl(QStringLiteral("http://ocs.example/")));
        const QByteArray closed = body.data();
        // The expected warning must be registered before the call that causes it. One registration
        // covers one message, hence the second one below, and the slot fails if a registered
        // message never comes.
        QTest::ignoreMessage(QtWarningMsg, "PostFileData::addFile: should not add data after calling request() or data()");
        body.addArgument(QStringLiteral("late"), QStringLiteral("1"));
        QTest::ignoreMessage(QtWarningMsg, "PostFileData::addFile: should not add data after calling request() or data()");
        body.addFile(QStringLiteral("f"), "x", QStringLiteral("text/plain"), QStringLiteral("localfile"));
        const QByteArray after = body.data();
        // Bytes handed out earlier stay at the front unchanged, and the late parts follow the
        // closing delimiter.
        QVERIFY(after.startsWith(closed));
        QVERIFY(after.size() > closed.size());
        // The body isn't closed a second time: it ends with the line break of the last part.
        QVERIFY(!after.endsWith("--"));
    }
};

QTEST_GUILESS_MAIN(TestPostFileData)
#include "tst_postfiledata.moc"
