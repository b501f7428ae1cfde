// Runs the calvix client as a child process against calvix-demo-server, and against a small
// scripted HTTP server for the downloads that must fail or be interrupted.

#include "clirun.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif
#include <memory>

using namespace Qt::StringLiterals;

namespace
{

// Limits each single wait, not a whole test: a test with several waits may take several times as
// long.
constexpr int timeoutMs = 30000;
// The demo server is started with this password, and run() hands it to the client unless a test
// passes another one.
const QString password = u"s3cret-pw"_s;
const QString wrongPassword = u"wr0ng-pw"_s;

using CalvixTest::Result;

// Answers only what a download needs: its provider file, the download link, the content item
// (for its MD5 sum) and the file at the link; with `catalog`, also categories and a search
// without a total. The file is sent the
// way the test asks: cut off, refused, started and then held, or complete with the test's headers.
class FileServer : public QObject
{
public:
    // How a path below /files/ is answered. Stall and Drop send the same first part; Stall then
    // keeps the connection open, while Drop closes it. NotFound spoils just the file itself: the
    // provider file and the download link are still answered, so the client gets as far as the
    // transfer before it fails.
    enum Mode { Stall, Drop, NotFound, Complete };

    FileServer()
    {
        // Port 0 lets the system choose a free port, so several of these servers can run side by
        // side.
        m_server.listen(QHostAddress::LocalHost, 0);
        // One signal may stand for several waiting connections, so they are taken until none is
        // left. The socket is the context of the inner connection, which therefore ends with the
        // socket.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
        });
    }

    // Ends with a slash, so paths are appended without one. The port is known because the
    // constructor has already begun to listen.
    QString root() const { return u"http://127.0.0.1:%1/"_s.arg(m_server.serverPort()); }
    QString providerFile() const { return root() + u"providers.xml"_s; }
    // This and the fields below are read while a request is answered, so a test sets them after
    // creating the server and before starting the client.
    Mode mode = Stall;
    QByteArray link = "files/big.bin"; // the download link, below root() unless it has a scheme
    QByteArray linkMimeType; // in the download reply; none when empty
    QByteArray linkMd5; // in the download reply; none when empty
    QByteArray contentMd5; // downloadmd5sum1 of the content item
    QByteArray fileHeaders = "Content-Type: application/octet-stream\r\n"; // of the file
    QByteArray fileBody = "file contents\n"; // of a Complete file
    QHash<QByteArray, QByteArray> redirects; // path below /files/ to the Location it answers with
    bool catalog = false; // answer the category list and searches
    // Goes to true once and is not reset, so a test that waits for it needs a server of its own.
    bool fileStarted = false; // the first part of the file has left this process

private:
    // A complete reply with its exact length. The closing connection makes the client open a new
    // one for its next request, so each socket carries a single request.
    static QByteArray response(const QByteArray &status, const QByteArray &body)
    {
        return "HTTP/1.1 " + status + "\r\nContent-Type: text/xml\r\nConnection: close\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }
    // An empty text leaves out the whole element, which is how a test says that the server gives
    // no MD5 sum or MIME type. The text is not escaped, so it must not contain markup characters.
    static QByteArray element(const QByteArray &name, const QByteArray &text)
    {
        return text.isEmpty() ? QByteArray() : '<' + name + '>' + text + "</" + name + '>';
    }
    // The envelope of a successful reply. Extra meta elements go after the status, and callers
    // without any pass an empty initializer.
    static QByteArray ocs(const QByteArray &meta, const QByteArray &data)
    {
        return "<ocs><meta><status>ok</status><statuscode>100</statuscode>" + meta + "</meta><data>" + data
            + "</data></ocs>";
    }

    // Runs each time bytes arrive, collects them per socket and answers once the head is complete.
    // The branches are tried from top to bottom and the first match wins, so the order matters
    // where one path is a prefix of another.
    void serve(QTcpSocket *socket)
    {
        // A reference into the hash, so the appended bytes stay there for the next call. The
        // sockets are children of m_server and live as long as it does, so an address is not
        // reused for another connection.
        QByteArray &request = m_requests[socket];
        request += socket->readAll();
        // The blank line ends the request head. Until it has come, the part received so far just
        // waits in the hash.
        if (!request.contains("\r\n\r\n"))
            return;
        // The second word of the request line: "GET /files/big.bin HTTP/1.1" gives
        // "/files/big.bin". A query string would still be attached, and a line without a second
        // word gives an empty path, which ends in the 404 branch.
        const QByteArray path = request.split(' ').value(1);
        const QByteArray root = this->root().toUtf8();
        const QByteArray linkUrl = link.contains(':') ? link : root + link;
        if (path == "/providers.xml") {
            // The location ends in ocs/, which is why the API paths below begin with /ocs/.
            socket->write(response("200 OK",
                "<providers><provider><location>" + root
                    + "ocs/</location>"
                      "<name>Scripted Files</name><services><content ocsversion=\"1.6\"/>"
                      "</services></provider></providers>"));
        } else if (path.startsWith("/ocs/content/download/")) {
            // The link goes into the XML unescaped, so a test's link must do without & and <.
            socket->write(response("200 OK",
                ocs({},
                    "<content details=\"download\"><downloadway>0</downloadway><downloadlink>" + linkUrl
                        + "</downloadlink>" + element("mimetype", linkMimeType)
                        + element("downloadmd5sum", linkMd5) + "</content>")));
        } else if (catalog && path == "/ocs/content/categories") {
            // A tree with an orphan, a category of its own and a cycle.
            QByteArray categories;
            // Each row is id, name and parent. Parent 99 does not exist, 4 and 5 are each other's
            // parent, and 6 is its own. The category row of textLayout_data() expects all six,
            // each printed once.
            for (const auto &[id, name, parent] : {std::tuple {"1", "Top", ""}, {"2", "Child", "1"},
                     {"3", "Orphan", "99"}, {"4", "Loop A", "5"}, {"5", "Loop B", "4"}, {"6", "Self", "6"}}) {
                // The fields are plain character pointers, so the chain has to begin with a
                // QByteArray for + to join text.
                categories += QByteArray("<category><id>") + id + "</id><name>" + name + "</name><parent_id>" + parent
                    + "</parent_id></category>";
            }
            socket->write(response("200 OK", ocs({}, categories)));
        } else if (path.startsWith("/ocs/content/data/")) {
            // The slash at the end of the prefix marks a single item. This branch has to come
            // before the search branch below, whose shorter prefix would match an item's path too.
            socket->write(response("200 OK",
                ocs({},
                    "<content details=\"full\"><id>1</id><name>Scripted</name><downloadlink1>" + linkUrl
                        + "</downloadlink1>" + element("downloadmd5sum1", contentMd5) + "</content>")));
        } else if (catalog && path.startsWith("/ocs/content/data")) {
            // A page that does not say how many there are.
            socket->write(response("200 OK",
                ocs("<itemsperpage>10</itemsperpage>", "<content details=\"summary\"><id>1</id><name>Uncounted</name>"
                                                       "</content>")));
        } else if (redirects.contains(path.mid(qstrlen("/files/")))) {
            // Looked up before the mode is considered, so a path listed here redirects in
            // whichever mode the server is. For "/files/hop" the key is "hop".
            socket->write("HTTP/1.1 302 Found\r\nLocation: " + redirects.value(path.mid(qstrlen("/files/")))
                + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        } else if (path.startsWith("/files/") && mode == Complete) {
            // The announced length is that of the body, so the client can see that the transfer is
            // complete.
            socket->write("HTTP/1.1 200 OK\r\n" + fileHeaders + "Connection: close\r\nContent-Length: "
                + QByteArray::number(fileBody.size()) + "\r\n\r\n" + fileBody);
        } else if (path.startsWith("/files/") && mode != NotFound) {
            // Far more is announced than is sent.
            socket->write("HTTP/1.1 200 OK\r\n" + fileHeaders + "Content-Length: "
                + QByteArray::number(64 * 1024 * 1024) + "\r\n\r\n");
            // 256 KiB out of the announced 64 MiB, that is 262144 of 67108864 bytes, the numbers
            // the "cut off" row looks for in the client's message.
            socket->write(QByteArray(256 * 1024, 'x'));
            // The signal comes as bytes leave Qt's buffer. When the buffer is empty, the whole
            // first part has been handed to the system, and a test may go on to interrupt the
            // client.
            connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
                if (socket->bytesToWrite() == 0)
                    fileStarted = true;
            });
            // Returning here skips the disconnect below, which leaves the client waiting for the
            // rest. In Drop mode the code falls through and closes.
            if (mode == Stall)
                return;
        } else {
            // Also the answer to any path not known above. Without a catalog the category list
            // ends here, which the first-provider row of providerFiles_data() relies on.
            socket->write(response("404 Not Found", "not here"));
        }
        // Closes after the buffered bytes are written, so a reply is not cut short by this call.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_requests;
};

} // namespace

// Each run of the client is a process of its own, while one demo server serves the whole suite and
// keeps what earlier tests sent. Tests that post comments therefore use contents 1025, 1026 and
// 1029, apart from 1001, 1002 and 1007, whose comment lists are checked. A slot ending in _data
// fills the table for the slot of the same name, which then runs once per row.
class TestCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void commands_data();
    void commands();
    void jsonOutput_data();
    void jsonOutput();
    void textLayout_data();
    void textLayout();
    void jsonFields_data();
    void jsonFields();
    void loginGoesWithOptionalCommands();
    void privateDataRoundTrip();
    void authentication_data();
    void authentication();
    void badInputSendsNothing_data();
    void badInputSendsNothing();
    void providerFiles_data();
    void providerFiles();
    void download_data();
    void download();
    void scriptedDownload_data();
    void scriptedDownload();
    void downloadToStandardOutput();
    void downloadIntoFifo();
    void failedDownloadLeavesOnlyTheOldFile_data();
    void failedDownloadLeavesOnlyTheOldFile();
    void interruptedDownloadLeavesNoFile_data();
    void interruptedDownloadLeavesNoFile();

private:
    // Puts the provider file in front of the command, so that the client talks to the demo server.
    QStringList demo(const QStringList &arguments) const
    {
        return QStringList {u"--provider-file"_s, m_providerFile} + arguments;
    }
    // Against the demo server, or against a scripted one with a catalog.
    Result runOn(bool scripted, const QStringList &arguments) const
    {
        // Lives until run() has returned, which the scripted case needs because the client's
        // requests are answered from this process. For the demo case it simply stays idle.
        FileServer server;
        server.catalog = true;
        return run(scripted ? QStringList {u"--provider-file"_s, server.providerFile()} + arguments : demo(arguments));
    }
    QByteArray demoFile(const QString &name) const
    {
        // A file that cannot be opened reads as empty.
        QFile file(QStringLiteral(CALVIX_DEMO_DATA_DIR) + u"/files/"_s + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // An empty secret means that no password is set in the environment, and an empty working
    // directory means the suite's own folder.
    Result run(const QStringList &arguments, const QString &secret = password,
        const QString &workingDirectory = QString()) const;
    void prepare(QProcess &process, const QString &secret, const QString &workingDirectory) const;
    QByteArray requestLog() const;
    QByteArray fetch(const QUrl &url) const;

    // Holds the client's cache and configuration, the request log and the files that tests write
    // for the client. It is removed when the test object goes away.
    QTemporaryDir m_dir;
    // It has no catalog, so it hands out its provider file but answers 404 to the category list.
    FileServer m_files; // a second provider
    QProcess m_server;
    // These three are filled in initTestCase() from the address the demo server prints, so they
    // are empty before that.
    QString m_root;
    QString m_baseUrl;
    QString m_providerFile;
};

// Lets the mode be the type of a column in the data tables.
Q_DECLARE_METATYPE(FileServer::Mode)

void TestCli::prepare(QProcess &process, const QString &secret, const QString &workingDirectory) const
{
    // Starts from the environment of the test run, so library paths and the like stay. The two
    // variables removed next could otherwise bring in a password or provider file from the
    // developer's own shell and change what a row tests.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"CALVIX_PASSWORD"_s);
    environment.remove(u"CALVIX_PROVIDER_FILE"_s);
    // The reply cache and the configuration stay in the test's folder.
    environment.insert(u"XDG_CACHE_HOME"_s, m_dir.filePath(u"cache"_s));
    environment.insert(u"XDG_CONFIG_HOME"_s, m_dir.filePath(u"config"_s));
    // With an empty secret the variable stays unset instead of being set to nothing, which the "no
    // password" row needs.
    if (!secret.isEmpty())
        environment.insert(u"CALVIX_PASSWORD"_s, secret);
    process.setProcessEnvironment(environment);
    // Relative names given with -o, and files saved under the link's name, land in this folder, so
    // a test that looks at the results passes a fresh one.
    process.setWorkingDirectory(workingDirectory.isEmpty() ? m_dir.path() : workingDirectory);
    // No terminal: nothing is ever prompted for.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProgram(QStringLiteral(CALVIX_CLI_BINARY));
}

Result TestCli::run(const QStringList &arguments, const QString &secret, const QString &workingDirectory) const
{
    // The wait inside runClient() runs the event loop, so a FileServer in this process can answer
    // meanwhile. A crash or timeout comes back as exit code -1, which no test expects, so the exit
    // code check catches it too.
    QProcess process;
    prepare(process, secret, workingDirectory);
    return CalvixTest::runClient(process, arguments, timeoutMs);
}

QByteArray TestCli::requestLog() const
{
    // Read afresh on each call. A log that cannot be opened counts as empty.
    QFile log(m_dir.filePath(u"requests.log"_s));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

QByteArray TestCli::fetch(const QUrl &url) const
{
    // Owns the reply, which is thus freed on return; the bytes are read out before that.
    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(QNetworkRequest(url));
    // Set up after the request has started, which is early enough because the reply finishes from
    // the event loop, and that does not run until the wait below.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // The wait comes first, since the error is final only when the reply has finished. A failure
    // gives empty bytes, so the caller must check for those.
    if (!finished.wait(timeoutMs) || reply->error() != QNetworkReply::NoError)
        return {};
    return reply->readAll();
}

void TestCli::initTestCase()
{
    // When a check in this function fails, QTest skips the test functions, so they may rely on the
    // server running and its addresses being set.
    QVERIFY(m_dir.isValid());
    m_server.setProgram(QStringLiteral(CALVIX_DEMO_SERVER_BINARY));
    // With port 0 the address is not known in advance; the server prints it as its first line,
    // which is read below. The log is what badInputSendsNothing() compares.
    m_server.setArguments({u"--port"_s, u"0"_s, u"--user"_s, u"tester"_s, u"--password"_s, password, u"--log"_s,
        m_dir.filePath(u"requests.log"_s)});
    // The server's error messages go straight to the test's own error output, while its standard
    // output stays readable here for the address.
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
#ifdef Q_OS_LINUX
    // The server goes with this process even when a failed check aborts it.
    m_server.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
    m_server.start();
    QVERIFY2(m_server.waitForStarted(timeoutMs), qPrintable(m_server.errorString()));
    // Waits for a whole line: reading earlier could return just a part of the address.
    QTRY_VERIFY_WITH_TIMEOUT(m_server.canReadLine(), timeoutMs);
    m_baseUrl = QString::fromUtf8(m_server.readLine().trimmed());
    // Also guards the cut below, which removes a fixed number of characters without looking at
    // them.
    QVERIFY2(m_baseUrl.endsWith(u"/ocs/v1/"), qPrintable(m_baseUrl));
    m_root = m_baseUrl.chopped(int(qstrlen("ocs/v1/")));
    m_providerFile = m_root + u"ocs/providers.xml"_s;
}

void TestCli::cleanupTestCase()
{
    // The wait collects the process, so that m_server is not destroyed while its child still runs.
    m_server.kill();
    m_server.waitForFinished();
}

// For exit code 0 the texts must be on standard output, otherwise on standard error.
void TestCli::commands_data()
{
    // Each expected text must appear and each absent one must not. The texts are looked for
    // separately, so their order is not checked here; textLayout() does that.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");

    QTest::newRow("providers") << QStringList {u"providers"_s} << 0
                               << QStringList {u"Calvix Demo"_s, m_baseUrl, u"content 1.6"_s} << QStringList();
    QTest::newRow("config") << QStringList {u"config"_s} << 0 << QStringList {u"demo@localhost"_s, u"1.6"_s}
                            << QStringList();
    QTest::newRow("categories") << QStringList {u"categories"_s} << 0
                                << QStringList {u"Wallpapers"_s, u"Color Schemes"_s} << QStringList();
    QTest::newRow("search text") << QStringList {u"search"_s, u"Northern"_s} << 0
                                 << QStringList {u"Northern Lights"_s, u"page 1 of 1, 1 item"_s}
                                 << QStringList {u"Tundra"_s};
    // 30 items at 4 to a page make 8 pages, the last with 2 items.
    QTest::newRow("search second page") << QStringList {u"search"_s, u"--sort"_s, u"alpha"_s, u"--pagesize"_s, u"4"_s,
        u"--page"_s, u"2"_s} << 0 << QStringList {u"page 2 of 8, 30 items"_s}
                                        << QStringList();
    QTest::newRow("search by category and author")
        << QStringList {u"search"_s, u"--category"_s, u"3"_s, u"--user"_s, u"ostap"_s} << 0
        << QStringList {u"High Contrast Night"_s} << QStringList {u"Tundra Flat"_s, u"Evergreen"_s};
    QTest::newRow("show") << QStringList {u"show"_s, u"1001"_s} << 0
                          << QStringList {u"Northern Lights"_s, u"CC BY 4.0"_s, u"northern-lights-7680x4320.jpg"_s,
                                 u"previews/aurora.png"_s, u"https://mira-halvorsen.example/blog/northern-lights"_s}
                          << QStringList();
    // Exit code 1 stands for an error that the service itself reported, here its code 101. The
    // other tables expect 2 for a wrong command line and 3 for failures of the login, the provider
    // file or a download.
    QTest::newRow("show unknown id") << QStringList {u"show"_s, u"9999"_s} << 1
                                     << QStringList {u"101"_s, u"content not found"_s} << QStringList();
    QTest::newRow("vote") << QStringList {u"--user"_s, u"tester"_s, u"vote"_s, u"1002"_s, u"80"_s} << 0
                          << QStringList {u"voted 80"_s} << QStringList();
    // CALVIX_PASSWORD is set here as well, but without --user the call goes out anonymously and is
    // still accepted.
    QTest::newRow("vote without login") << QStringList {u"vote"_s, u"1002"_s, u"20"_s} << 0
                                        << QStringList {u"voted 20"_s} << QStringList();
    // The replies are printed, yet the count says 1 item: it covers the comment at the top of the
    // thread and not its replies.
    QTest::newRow("comments with replies")
        << QStringList {u"comments"_s, u"1007"_s} << 0
        << QStringList {u"Missing icon"_s, u"Re: Re: Missing icon"_s, u"page 1 of 1, 1 item"_s} << QStringList();
    QTest::newRow("comment") << QStringList {u"--user"_s, u"tester"_s, u"comment"_s, u"1025"_s, u"Nice"_s,
        u"Works well"_s} << 0 << QStringList {u"added comment"_s}
                             << QStringList();
    QTest::newRow("me") << QStringList {u"--user"_s, u"tester"_s, u"me"_s} << 0
                        << QStringList {u"tester"_s, u"Dana Demo"_s} << QStringList();
    QTest::newRow("help") << QStringList {u"--help"_s} << 0 << QStringList {u"Commands:"_s, u"privatedata"_s}
                          << QStringList();
    QTest::newRow("help of a command") << QStringList {u"search"_s, u"--help"_s} << 0
                                       << QStringList {u"--sort MODE"_s, u"--category ID"_s} << QStringList();
}

void TestCli::commands()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);

    const Result result = run(demo(arguments));
    // On failure the client's own error text is shown, which tells more than the two exit codes.
    QVERIFY2(result.exitCode == exitCode, qPrintable(result.err));
    const QString &text = exitCode == 0 ? result.out : result.err;
    for (const QString &part : std::as_const(expected))
        QVERIFY2(text.contains(part), qPrintable(u"'%1' not in:\n%2"_s.arg(part, text)));
    for (const QString &part : std::as_const(absent))
        QVERIFY2(!text.contains(part), qPrintable(u"'%1' in:\n%2"_s.arg(part, text)));
}

void TestCli::jsonOutput_data()
{
    // The rows cover both forms of output, a list and a single object; the key is one that a
    // reader of that output would rely on.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("key"); // of the document, or of its first element for an array

    QTest::newRow("providers") << QStringList {u"providers"_s} << u"baseUrl"_s;
    QTest::newRow("categories") << QStringList {u"categories"_s} << u"displayName"_s;
    QTest::newRow("search") << QStringList {u"search"_s, u"--pagesize"_s, u"5"_s} << u"items"_s;
    QTest::newRow("comments") << QStringList {u"comments"_s, u"1001"_s} << u"items"_s;
    QTest::newRow("show") << QStringList {u"show"_s, u"1001"_s} << u"downloads"_s;
    QTest::newRow("me") << QStringList {u"--user"_s, u"tester"_s, u"me"_s} << u"attributes"_s;
}

void TestCli::jsonOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, key);

    const Result result = run(demo(QStringList {u"--json"_s} + arguments));
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    QJsonParseError error;
    // The whole of standard output has to parse, so a stray line printed beside the JSON fails the
    // row.
    const QJsonDocument document = QJsonDocument::fromJson(result.out.toUtf8(), &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString() + u'\n' + result.out));
    // For a list the first element stands for all. An empty list gives an empty object, which then
    // fails the check for the key.
    const QJsonObject object = document.isArray() ? document.array().first().toObject() : document.object();
    QVERIFY2(object.contains(key), qPrintable(result.out));

    // Applies to the paged commands only; other documents have no total and skip this.
    if (object.contains(u"totalItems")) {
        const int total = object.value(u"totalItems").toInt();
        const int pageSize = object.value(u"pageSize").toInt();
        QVERIFY(total > 0);
        QCOMPARE(object.value(u"page").toInt(), 1);
        // Division rounded up: 30 items at 4 to a page give (30 + 3) / 4 = 8 pages.
        QCOMPARE(object.value(u"pages").toInt(), (total + pageSize - 1) / pageSize);
        // The first page is full unless there are fewer items in total than fit on it.
        QCOMPARE(object.value(u"items").toArray().size(), qMin(total, pageSize));
    }
}

// What a terminal shows: the order of rows, the indentation of the tree and the columns.
void TestCli::textLayout_data()
{
    QTest::addColumn<bool>("scripted");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("pattern"); // must match standard output
    QTest::addColumn<QString>("absent"); // must not match it; empty for no check

    // Matches a line that begins with a raw numbered field, such as "downloadlink10:". Used as the
    // absent pattern, it checks that those fields show up in the tables and not a second time as
    // plain lines. A line like "downloads:" has no digit before the colon and does not match.
    const QString numberedLine = uR"((^|\n)(download|smallpreviewpic|previewpic|homepage)[a-z_0-9]*[0-9]:)"_s;
    // Needs a content with more than nine files: sorted as text, 10 and 11 would come before 9.
    QTest::newRow("downloads in numeric order")
        << false << QStringList {u"show"_s, u"1004"_s}
        << uR"(\n  9 +deep-blue-light-2560x1440\.png[^\n]*\n  10 +deep-blue-light-3840x2160\.png[^\n]*\n  11 )"_s
        << numberedLine;
    QTest::newRow("version, size and MD5 of a download")
        << false << QStringList {u"show"_s, u"1004"_s}
        << uR"(\n  10 +deep-blue-light-3840x2160\.png +2\.3 +Any +900\.0 KiB +5d3a6d9db8779c85c28e25135b3f76ed +http://)"_s
        << QString();
    // The version follows the item number directly, since the name is missing; the link at the end
    // of the row still tells which file it is.
    QTest::newRow("download with a link and no name")
        << false << QStringList {u"show"_s, u"1015"_s}
        << uR"(\n  2 +2\.2 +Any +1\.0 KiB +5a268f70413a024ddb30449d153ac4b6 +\S+/solar-amber-terminal\.profile\?\S+\n)"_s
        << numberedLine;
    // The blank line straight after the one address shows that unused preview fields leave no rows
    // behind.
    QTest::newRow("previews without empty rows")
        << false << QStringList {u"show"_s, u"1015"_s} << uR"(\nPreviews:\n  URL\n  \S+/ember\.png\n\n)"_s
        << QString();
    QTest::newRow("home pages")
        << false << QStringList {u"show"_s, u"1015"_s}
        << uR"(\nHome pages:\n  TYPE +URL\n  Homepage +https://priya-raman\.example/solar-amber\n)"_s << QString();
    // The indentation is the point: a top category's name stands three spaces after a one-digit
    // id, and a child's name five. The ids are not in numeric order, because children follow their
    // parent.
    QTest::newRow("category tree")
        << false << QStringList {u"categories"_s}
        << uR"(^ID +NAME +DISPLAY NAME +XDG TYPE\n6   Artwork +Artwork\n)"
           uR"(1     Wallpapers +Wallpapers +wallpapers\n9     Fonts +Fonts +fonts\n7   Themes)"_s
        << QString();
    // An orphan and a category under itself are printed at the top level, and a cycle is opened at
    // one of its members, with the other below it. The pattern runs to the end of the output, so a
    // repeated category fails it.
    QTest::newRow("orphans, cycles and a category under itself")
        << true << QStringList {u"categories"_s}
        << uR"(\n1   Top\n2     Child\n3   Orphan\n6   Self\n4   Loop A\n5     Loop B\n$)"_s << QString();
    // Anchored at both ends, so no table heading and no page line may appear beside the message.
    QTest::newRow("empty search") << false << QStringList {u"search"_s, u"no-such-words-anywhere"_s}
                                  << u"^no items\n$"_s << QString();
    QTest::newRow("no comments") << false << QStringList {u"comments"_s, u"1002"_s} << u"^no items\n$"_s
                                 << QString();
    // Without a total the last line is just "page 1"; a count of pages would be made up.
    QTest::newRow("page without a total") << true << QStringList {u"search"_s} << u"\n1 +Uncounted[^\n]*\npage 1\n$"_s
                                          << u"page 1 of"_s;
}

void TestCli::textLayout()
{
    QFETCH(bool, scripted);
    QFETCH(QStringList, arguments);
    QFETCH(QString, pattern);
    QFETCH(QString, absent);

    const Result result = runOn(scripted, arguments);
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    // The pattern has no options, so ^ and $ stand for the ends of the whole output and the start
    // of a line is written as \n.
    QVERIFY2(QRegularExpression(pattern).match(result.out).hasMatch(), qPrintable(result.out));
    if (!absent.isEmpty())
        QVERIFY2(!QRegularExpression(absent).match(result.out).hasMatch(), qPrintable(result.out));
}

void TestCli::jsonFields_data()
{
    QTest::addColumn<bool>("scripted");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("path"); // keys and array indexes joined by '/'; a last '#' counts the elements
    QTest::addColumn<QString>("expected"); // as text; "*" anything not empty, "-" absent

    const QStringList deepBlue {u"show"_s, u"1004"_s};
    const QStringList solarAmber {u"show"_s, u"1015"_s};
    // The plain number of downloads and the list of files are two separate keys; this row makes
    // sure that the list does not take the place of the number.
    QTest::newRow("show: downloads stays the count") << false << solarAmber << u"downloads"_s << u"15530"_s;
    QTest::newRow("show: every file") << false << deepBlue << u"files/#"_s << u"12"_s;
    // Indexes begin at 0, so element 9 is the tenth file, which must be item 10.
    QTest::newRow("show: files in numeric order") << false << deepBlue << u"files/9/item"_s << u"10"_s;
    QTest::newRow("show: MD5 of a file") << false << deepBlue << u"files/9/md5"_s
                                         << u"5d3a6d9db8779c85c28e25135b3f76ed"_s;
    QTest::newRow("show: version of a file") << false << deepBlue << u"files/9/version"_s << u"2.3"_s;
    // The second file has a link and no name, and must be listed all the same.
    QTest::newRow("show: file without a name") << false << solarAmber << u"files/1/link"_s << u"*"_s;
    QTest::newRow("show: previews") << false << solarAmber << u"previews/#"_s << u"1"_s;
    // An exact time ending in Z, so a date that kept its own offset or was turned into local time
    // fails.
    QTest::newRow("show: date with an offset in UTC") << false << solarAmber << u"created"_s
                                                     << u"2019-09-09T03:39:09Z"_s;
    QTest::newRow("comments: dates in UTC") << false << QStringList {u"comments"_s, u"1007"_s} << u"items/0/date"_s
                                            << u"*Z"_s;
    // The same order as in the text output: the second entry is category 1, which belongs under
    // category 6.
    QTest::newRow("categories: tree order") << false << QStringList {u"categories"_s} << u"1/id"_s << u"1"_s;
    QTest::newRow("categories: parent") << false << QStringList {u"categories"_s} << u"1/parentId"_s << u"6"_s;
    QTest::newRow("categories: XDG type") << false << QStringList {u"categories"_s} << u"1/xdgType"_s
                                          << u"wallpapers"_s;
    // Used by four rows, and each row runs the client again, so content 1026 gets four comments in
    // one pass of the suite.
    const QStringList comment {u"--user"_s, u"tester"_s, u"comment"_s, u"1026"_s, u"Subject line"_s, u"Body"_s};
    QTest::newRow("comment: content id") << false << comment << u"contentId"_s << u"1026"_s;
    QTest::newRow("comment: subject") << false << comment << u"subject"_s << u"Subject line"_s;
    QTest::newRow("comment: message") << false << comment << u"message"_s << u"Body"_s;
    QTest::newRow("comment: new id") << false << comment << u"id"_s << u"*"_s;
    QTest::newRow("empty search") << false << QStringList {u"search"_s, u"no-such-words-anywhere"_s} << u"items/#"_s
                                  << u"0"_s;
    // The keys have to be missing altogether: a 0 or a guessed number would look like an answer
    // from the server.
    QTest::newRow("page without a total") << true << QStringList {u"search"_s} << u"totalItems"_s << u"-"_s;
    QTest::newRow("page without a total: no page count") << true << QStringList {u"search"_s} << u"pages"_s << u"-"_s;
}

void TestCli::jsonFields()
{
    QFETCH(bool, scripted);
    QFETCH(QStringList, arguments);
    QFETCH(QString, path);
    QFETCH(QString, expected);

    const Result result = runOn(scripted, QStringList {u"--json"_s} + arguments);
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    const QJsonDocument document = QJsonDocument::fromJson(result.out.toUtf8());
    // Both forms of document are put into one value, so the walk below can start at either.
    QJsonValue value = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    const QStringList steps = path.split(u'/');
    // Follows one step at a time: in a list of categories "1/id" takes the second element and then
    // its id. A missing key or index gives an undefined value, and the steps after it keep it
    // undefined, so a wrong path does not crash but fails the comparison.
    for (const QString &step : steps) {
        if (step == u"#")
            value = int(value.toArray().size());
        else if (value.isArray())
            value = value.toArray().at(step.toInt());
        else
            value = value.toObject().value(step);
    }
    // Turns numbers into text as well, so that the table can hold everything as strings: the count
    // 15530 becomes "15530".
    const QString text = value.toVariant().toString();
    // Absence is tested on the value and not on its text, because null and an empty string would
    // give the same empty text. For "*Z" the text must end in Z; for "*" nothing is left after the
    // star and any text will do.
    if (expected == u"-")
        QVERIFY2(value.isUndefined(), qPrintable(result.out));
    else if (expected.startsWith(u'*'))
        QVERIFY2(!text.isEmpty() && text.endsWith(expected.mid(1)), qPrintable(result.out));
    else
        QVERIFY2(text == expected, qPrintable(u"%1 is '%2' in:\n%3"_s.arg(path, text, result.out)));
}

// A server that accepts a call anonymously must still see the login the user gave.
void TestCli::loginGoesWithOptionalCommands()
{
    // The time makes the subject unique, so the comment can be found again among others on the
    // same content.
    const QString subject = u"Signed comment %1"_s.arg(QDateTime::currentMSecsSinceEpoch());
    const Result added = run(demo({u"--user"_s, u"tester"_s, u"comment"_s, u"1029"_s, subject, u"text"_s}));
    QVERIFY2(added.exitCode == 0, qPrintable(added.err));

    // Listed without a login, and with a large page so that the new comment is on the first one.
    const Result listed = run(demo({u"--json"_s, u"comments"_s, u"1029"_s, u"--pagesize"_s, u"100"_s}));
    QVERIFY2(listed.exitCode == 0, qPrintable(listed.err));
    const QJsonArray items = QJsonDocument::fromJson(listed.out.toUtf8()).object().value(u"items").toArray();
    // Searched by subject, since the order of the list and the number of comments are not known
    // here. The check after it must stay in front of the use of the result, which may be the end
    // of the list.
    const auto mine = std::find_if(items.begin(), items.end(),
        [&](const QJsonValue &item) { return item.toObject().value(u"subject").toString() == subject; });
    QVERIFY2(mine != items.end(), qPrintable(listed.out));
    QCOMPARE(mine->toObject().value(u"user").toString(), u"tester"_s);
}

void TestCli::privateDataRoundTrip()
{
    const QStringList login {u"--user"_s, u"tester"_s};
    // The value contains a space, so a value split or cut on its way to the server or back shows
    // up below.
    const Result stored
        = run(demo(login + QStringList {u"privatedata"_s, u"set"_s, u"viewer"_s, u"theme"_s, u"dark blue"_s}));
    QVERIFY2(stored.exitCode == 0, qPrintable(stored.err));

    const Result read = run(demo(login + QStringList {u"privatedata"_s, u"get"_s, u"viewer"_s, u"theme"_s}));
    QVERIFY2(read.exitCode == 0, qPrintable(read.err));
    QVERIFY2(read.out.contains(u"dark blue"), qPrintable(read.out));

    const Result json
        = run(demo(login + QStringList {u"--json"_s, u"privatedata"_s, u"get"_s, u"viewer"_s, u"theme"_s}));
    QVERIFY2(json.exitCode == 0, qPrintable(json.err));
    const QJsonArray values = QJsonDocument::fromJson(json.out.toUtf8()).object().value(u"values").toArray();
    // Asking for one key must give that one value and not all that is stored for the application.
    QCOMPARE(values.size(), 1);
    QCOMPARE(values.first().toObject().value(u"value").toString(), u"dark blue"_s);
}

void TestCli::authentication_data()
{
    // The two password columns are separate, so a row can set the environment and the file against
    // each other.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("secret"); // in CALVIX_PASSWORD
    QTest::addColumn<QString>("passwordFile"); // written to a file given with --password-file
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    const QStringList login {u"--user"_s, u"tester"_s};
    const QString failed = u"authentication failed for tester at "_s;
    QTest::newRow("wrong password") << login + QStringList {u"me"_s} << wrongPassword << QString() << 3 << failed;
    QTest::newRow("wrong password, multipart call")
        << login + QStringList {u"privatedata"_s, u"set"_s, u"app"_s, u"key"_s, u"value"_s} << wrongPassword
        << QString() << 3 << failed;
    // Voting works without a login too. With --user given, a refused password must still end in an
    // error and not in a silent anonymous vote.
    QTest::newRow("wrong password, anonymous call")
        << login + QStringList {u"vote"_s, u"1003"_s, u"50"_s} << wrongPassword << QString() << 3 << failed;
    // This row and the next give the file and the environment opposite passwords, so the result
    // tells which one was used: the file wins. The line break at the end of the file must not
    // count as part of the password.
    QTest::newRow("wrong password file") << login + QStringList {u"me"_s} << password << wrongPassword + u'\n' << 3
                                         << failed;
    QTest::newRow("password file") << login + QStringList {u"me"_s} << wrongPassword << password + u'\n' << 0
                                   << QString();
    // A password without a user name is a mistake in the command line, hence 2 and not 3.
    QTest::newRow("no login") << QStringList {u"me"_s} << password << QString() << 2 << u"this command needs --user"_s;
    // Standard input is the null device, so the client cannot ask and has to give up.
    QTest::newRow("no password") << login + QStringList {u"me"_s} << QString() << QString() << 3
                                 << u"no password for tester"_s;
}

void TestCli::authentication()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, secret);
    QFETCH(QString, passwordFile);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    // The file is closed at the end of this block, which puts its contents on disk before the
    // client starts. The option is prepended after its value, so the two end up in the right
    // order.
    if (!passwordFile.isEmpty()) {
        QFile file(m_dir.filePath(u"password"_s));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(passwordFile.toUtf8());
        arguments.prepend(file.fileName());
        arguments.prepend(u"--password-file"_s);
    }
    const Result result = run(demo(arguments), secret);
    QVERIFY2(result.exitCode == exitCode, qPrintable(result.err));
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    // Checked on both streams and for each row, whether the login worked or not. The message is a
    // fixed text, so a failure does not copy the output into the test log.
    for (const QString &word : {password, wrongPassword})
        QVERIFY2(!result.out.contains(word) && !result.err.contains(word), "a password was printed");
}

// Each row would send something if it got past the checks.
void TestCli::badInputSendsNothing_data()
{
    // Each row is expected to end with exit code 2; the message column holds the part of the
    // command line that the client must name.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    QTest::newRow("non-numeric id") << QStringList {u"show"_s, u"12a"_s} << u"content id"_s;
    QTest::newRow("non-numeric rating") << QStringList {u"vote"_s, u"1001"_s, u"good"_s} << u"rating"_s;
    // One above the highest rating, so it tests the edge of the range.
    QTest::newRow("rating above 100") << QStringList {u"vote"_s, u"1001"_s, u"101"_s} << u"rating"_s;
    QTest::newRow("unknown sort mode") << QStringList {u"search"_s, u"--sort"_s, u"best"_s} << u"sort mode"_s;
    QTest::newRow("page 0") << QStringList {u"search"_s, u"--page"_s, u"0"_s} << u"--page"_s;
    QTest::newRow("non-numeric category") << QStringList {u"search"_s, u"--category"_s, u"art"_s} << u"category"_s;
    QTest::newRow("unknown option") << QStringList {u"categories"_s, u"--colour"_s} << u"--colour"_s;
    // The option is the last word, so nothing is left to be its value.
    QTest::newRow("option without its value") << QStringList {u"download"_s, u"1001"_s, u"-o"_s} << u"-o"_s;
    QTest::newRow("missing argument") << QStringList {u"comment"_s, u"1001"_s, u"subject only"_s}
                                      << u"missing arguments"_s;
    QTest::newRow("too many arguments") << QStringList {u"show"_s, u"1001"_s, u"1002"_s} << u"too many"_s;
    QTest::newRow("unknown command") << QStringList {u"frobnicate"_s} << u"frobnicate"_s;
    QTest::newRow("unknown private data action")
        << QStringList {u"--user"_s, u"tester"_s, u"privatedata"_s, u"drop"_s, u"a"_s, u"b"_s} << u"drop"_s;
    QTest::newRow("slash in a key") << QStringList {u"--user"_s, u"tester"_s, u"privatedata"_s, u"get"_s, u"a"_s,
        u"b/c"_s} << u"b/c"_s;
    // The message must name the option but not repeat what follows the equals sign, which the
    // check in badInputSendsNothing() looks for.
    QTest::newRow("password as an option") << QStringList {u"--password="_s + password, u"me"_s} << u"--password"_s;
}

void TestCli::badInputSendsNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    // Taken just before the run and compared after the client has ended, so requests of earlier
    // tests do not matter.
    const QByteArray before = requestLog();
    const Result result = run(demo(arguments));
    QCOMPARE(result.exitCode, 2);
    // The form of a usage message: the program's name first, then the cause, and a pointer to the
    // help.
    QVERIFY2(result.err.startsWith(u"calvix: "), qPrintable(result.err));
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    QVERIFY2(result.err.contains(u"--help"), qPrintable(result.err));
    QVERIFY2(!result.err.contains(password), "a password was printed");
    QVERIFY(result.out.isEmpty());
    QCOMPARE(requestLog(), before);
}

void TestCli::providerFiles_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expected");

    // Listening for a moment finds a port that is free; after close() a connection to it is
    // refused at once, without waiting for a timeout. The port has to be read before closing,
    // since it is 0 afterwards.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const QString refused = u"http://127.0.0.1:%1/providers.xml"_s.arg(closed.serverPort());
    closed.close();

    // These files go into the suite's folder and not a temporary one made here, because the rows
    // run after this function has returned.
    const QString local = m_dir.filePath(u"local-providers.xml"_s);
    const QString empty = m_dir.filePath(u"no-providers.xml"_s);
    QFile localFile(local);
    QVERIFY(localFile.open(QIODevice::WriteOnly));
    // Names the demo server's address, so the file is read locally while the categories still come
    // over HTTP.
    localFile.write(u"<providers><provider><location>%1</location><name>Local Copy</name><services>"
                    "<content ocsversion=\"1.6\"/></services></provider></providers>"_s.arg(m_baseUrl)
                        .toUtf8());
    localFile.close();
    QFile emptyFile(empty);
    QVERIFY(emptyFile.open(QIODevice::WriteOnly));
    emptyFile.write("<providers/>");
    emptyFile.close();

    QTest::newRow("local file") << QStringList {u"--provider-file"_s, local, u"categories"_s} << 0 << u"Wallpapers"_s;
    // A file that cannot be fetched and one that cannot be read from disk, the next row, have
    // different messages but the same exit code.
    QTest::newRow("download refused") << QStringList {u"--provider-file"_s, refused, u"categories"_s} << 3
                                      << u"cannot load the provider file"_s;
    QTest::newRow("missing local file") << QStringList {u"--provider-file"_s, m_dir.filePath(u"missing.xml"_s),
        u"categories"_s} << 3 << u"cannot read the provider file"_s;
    // The file is well formed and merely lists nothing, so this is not an error in reading it.
    QTest::newRow("no provider in the file")
        << QStringList {u"--provider-file"_s, empty, u"categories"_s} << 3 << u"no provider"_s;
    // The provider file loads well; what is wrong is the option, so the exit code is the one for
    // the command line.
    QTest::newRow("unknown --provider") << QStringList {u"--provider-file"_s, m_providerFile, u"--provider"_s,
        u"http://127.0.0.1:1/ocs/"_s, u"categories"_s}
                                        << 2 << u"no provider at"_s;
    // Provider files are read in the order given, so the first provider is the scripted one.
    const QStringList both {u"--provider-file"_s, m_files.providerFile(), u"--provider-file"_s, m_providerFile};
    // The 404 shows that the scripted provider was asked, since it has no category list. With
    // --provider, in the next row, the same two files lead to the demo server.
    QTest::newRow("two files, the first provider") << both + QStringList {u"categories"_s} << 3 << u"HTTP status 404"_s;
    QTest::newRow("two files, --provider")
        << both + QStringList {u"--provider"_s, m_baseUrl, u"categories"_s} << 0 << u"Wallpapers"_s;
}

void TestCli::providerFiles()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);

    // Called without demo(), because each row brings its own provider file.
    const Result result = run(arguments);
    QVERIFY2(result.exitCode == exitCode, qPrintable(result.err));
    QVERIFY2((exitCode == 0 ? result.out : result.err).contains(expected), qPrintable(result.out + result.err));
}

void TestCli::download_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("fileName"); // where the file must appear, in a fresh folder
    QTest::addColumn<QString>("source"); // the demo data file, or the URL to compare with

    const QString dusk = QStringLiteral(CALVIX_DEMO_DATA_DIR) + u"/files/Dusk.colors"_s;
    QTest::newRow("committed file, name from the link")
        << QStringList {u"download"_s, u"1013"_s} << u"Dusk.colors"_s << dusk;
    // For this row the source is the address of a download reply, and download() follows the link
    // in it to get the bytes to compare with.
    QTest::newRow("large file, chosen item")
        << QStringList {u"download"_s, u"1001"_s, u"--item"_s, u"3"_s} << u"northern-lights-7680x4320.jpg"_s
        << m_baseUrl + u"content/download/1001/3"_s;
    QTest::newRow("-o file") << QStringList {u"download"_s, u"1013"_s, u"-o"_s, u"scheme.txt"_s} << u"scheme.txt"_s
                             << dusk;
    // The folder is created by download() before the client runs. An existing folder after -o
    // means that the file keeps its own name inside it.
    QTest::newRow("-o folder") << QStringList {u"download"_s, u"1013"_s, u"-o"_s, u"sub"_s} << u"sub/Dusk.colors"_s
                               << dusk;
}

void TestCli::download()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, fileName);
    QFETCH(QString, source);

    QByteArray expected;
    if (source.startsWith(u"http")) {
        // A download link reply: the file is where its signed link leads.
        static const QRegularExpression link(u"<downloadlink>([^<]+)</downloadlink>"_s);
        const QString reply = QString::fromUtf8(fetch(QUrl(source)));
        // The link is cut out of the raw XML, where & is written as &amp;, so it has to be turned
        // back before it is a usable address.
        expected = fetch(QUrl(link.match(reply).captured(1).replace(u"&amp;"_s, u"&"_s)));
    } else {
        QFile file(source);
        QVERIFY(file.open(QIODevice::ReadOnly));
        expected = file.readAll();
    }
    // fetch() gives empty bytes on failure; without this check an empty download would then pass
    // as equal.
    QVERIFY(!expected.isEmpty());

    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(u"sub"_s));
    const Result result = run(demo(arguments), password, folder.path());
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    QFile written(QDir(folder.path()).filePath(fileName));
    QVERIFY2(written.open(QIODevice::ReadOnly), qPrintable(written.fileName()));
    QVERIFY(written.readAll() == expected);
    const QDir where = QFileInfo(written).dir();
    // The finished file must be alone in its folder, with no partial or hidden temporary file
    // beside it. The listing is of files only, so the sub folder does not count.
    QCOMPARE(where.entryList(QDir::Files | QDir::Hidden), QStringList {QFileInfo(written).fileName()});
    // Every demo download comes with its MD5 sum.
    QVERIFY2(result.err.contains(u"MD5 verified"), qPrintable(result.err));
}

// Downloads from a server that cannot be trusted: each ends in time with its exit code, and
// nothing is written outside the folder or where it was not asked for.
void TestCli::scriptedDownload_data()
{
    QTest::addColumn<QByteArray>("link"); // "{root}" is the scripted server
    QTest::addColumn<FileServer::Mode>("mode");
    QTest::addColumn<QByteArray>("fileHeaders");
    QTest::addColumn<QByteArray>("redirect"); // where files/hop leads
    QTest::addColumn<QByteArray>("linkMimeType");
    QTest::addColumn<QByteArray>("linkMd5");
    QTest::addColumn<QByteArray>("contentMd5");
    QTest::addColumn<QStringList>("existing"); // files in the folder before, holding "old"
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // on standard error
    QTest::addColumn<QStringList>("after"); // the folder's files afterwards
    QTest::addColumn<QByteArray>("contents"); // of the first of them; empty: not checked

    const QByteArray body = "file contents\n"; // what a complete file holds
    const QByteArray binary = "Content-Type: application/octet-stream\r\n";
    const QByteArray md5 = QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex();
    // Well formed, with 32 hex digits, but not the sum of the body, so the rows that use it reach
    // the comparison.
    const QByteArray wrongMd5 = "0123456789abcdef0123456789abcdef";
    // Builds on the usual content type, so the rows differ only in the name that the server
    // suggests.
    const auto disposition = [&](const QByteArray &name) -> QByteArray {
        return binary + "Content-Disposition: attachment; filename=\"" + name + "\"\r\n";
    };
    using Mode = FileServer::Mode;
    const QStringList none;
    const QString refused = u"refusing to download from a file: link"_s;

    // The address must be refused by its scheme, although the file may well exist on the machine
    // running the test.
    QTest::newRow("file: link") << QByteArray("file:///etc/hostname") << Mode::Complete << binary << QByteArray()
                                << QByteArray() << QByteArray() << QByteArray() << none << none << 3 << refused << none
                                << QByteArray();
    // The first link is plain HTTP and the forbidden scheme comes only with the redirect, so
    // checking the first link is not enough.
    QTest::newRow("redirect to file:") << QByteArray("files/hop") << Mode::Complete << binary
                                       << QByteArray("file:///etc/hostname") << QByteArray() << QByteArray()
                                       << QByteArray() << none << none << 3 << refused << none << QByteArray();
    // The saved name comes from the first link, "hop", and not from "real.txt", where the redirect
    // leads.
    QTest::newRow("redirect to http") << QByteArray("files/hop") << Mode::Complete << binary
                                      << QByteArray("{root}files/real.txt") << QByteArray() << QByteArray()
                                      << QByteArray() << none << none << 0 << QString() << QStringList {u"hop"_s}
                                      << body;
    // The name comes from the link, known before the transfer, so that a part file can be found.
    QTest::newRow("../ in Content-Disposition")
        << QByteArray("files/big.bin") << Mode::Complete << disposition("../../escape.txt") << QByteArray()
        << QByteArray() << QByteArray() << QByteArray() << none << none << 0 << QString()
        << QStringList {u"big.bin"_s} << body;
    // Decoded, the last part of the link reads "../../escape.txt". Only the name after the final
    // slash may be left.
    QTest::newRow("encoded ../ in the link")
        << QByteArray("files/..%2F..%2Fescape.txt") << Mode::Complete << binary << QByteArray() << QByteArray()
        << QByteArray() << QByteArray() << none << none << 0 << QString() << QStringList {u"escape.txt"_s} << body;
    // The leading dot is dropped, so a download does not become a hidden settings file.
    QTest::newRow("dot file") << QByteArray("files/.bashrc") << Mode::Complete << binary << QByteArray()
                              << QByteArray() << QByteArray() << QByteArray() << none << none << 0 << QString()
                              << QStringList {u"bashrc"_s} << body;
    QTest::newRow("dot file in Content-Disposition")
        << QByteArray("files/big.bin") << Mode::Complete << disposition("..profile") << QByteArray() << QByteArray()
        << QByteArray() << QByteArray() << none << none << 0 << QString() << QStringList {u"big.bin"_s} << body;
    QTest::newRow("control characters in Content-Disposition")
        << QByteArray("files/big.bin") << Mode::Complete << disposition("evil\x1b]0;title\x07.txt") << QByteArray()
        << QByteArray() << QByteArray() << QByteArray() << none << none << 0 << QString()
        << QStringList {u"big.bin"_s} << body;
    // The link decodes to a name with a line break and an escape character; both are left out,
    // which joins "new" and "line".
    QTest::newRow("control characters in the link")
        << QByteArray("files/new%0Aline%1B.txt") << Mode::Complete << binary << QByteArray() << QByteArray()
        << QByteArray() << QByteArray() << none << none << 0 << QString() << QStringList {u"newline.txt"_s} << body;
    // The path ends in a slash and gives no name, so one is made up: content-1-1 for content 1.
    QTest::newRow("no name at all") << QByteArray("files/") << Mode::Complete << binary << QByteArray()
                                    << QByteArray() << QByteArray() << QByteArray() << none << none << 0 << QString()
                                    << QStringList {u"content-1-1"_s} << body;
    // Refused without --force, and the old contents are checked as well, since the name alone
    // would not show an overwrite.
    QTest::newRow("existing file") << QByteArray("files/big.bin") << Mode::Complete << binary << QByteArray()
                                   << QByteArray() << QByteArray() << QByteArray() << QStringList {u"big.bin"_s} << none
                                   << 3 << u"big.bin exists; use --force to replace it"_s
                                   << QStringList {u"big.bin"_s} << QByteArray("old");
    QTest::newRow("existing -o file") << QByteArray("files/big.bin") << Mode::Complete << binary << QByteArray()
                                      << QByteArray() << QByteArray() << QByteArray() << QStringList {u"kept.txt"_s}
                                      << QStringList {u"-o"_s, u"kept.txt"_s} << 3
                                      << u"kept.txt exists; use --force to replace it"_s
                                      << QStringList {u"kept.txt"_s} << QByteArray("old");
    QTest::newRow("existing file, --force")
        << QByteArray("files/big.bin") << Mode::Complete << binary << QByteArray() << QByteArray() << QByteArray()
        << QByteArray() << QStringList {u"big.bin"_s} << QStringList {u"--force"_s} << 0 << QString()
        << QStringList {u"big.bin"_s} << body;
    // The reply with the link promised a zip archive, so an HTML page is taken as a wrong answer.
    // In the next row HTML is what was promised, and the page is saved.
    QTest::newRow("HTML page instead of the file")
        << QByteArray("files/big.bin") << Mode::Complete << QByteArray("Content-Type: text/html; charset=utf-8\r\n")
        << QByteArray() << QByteArray("application/zip") << QByteArray() << QByteArray() << none << none << 3
        << u"the server sent an HTML page instead of big.bin"_s << none << QByteArray();
    QTest::newRow("HTML page offered") << QByteArray("files/page.html") << Mode::Complete
                                       << QByteArray("Content-Type: text/html\r\n") << QByteArray()
                                       << QByteArray("text/html") << QByteArray() << QByteArray() << none << none << 0
                                       << QString() << QStringList {u"page.html"_s} << body;
    // Without an ETag nothing ties the part to a later reply, so no part is kept.
    QTest::newRow("cut off") << QByteArray("files/big.bin") << Mode::Drop << binary << QByteArray() << QByteArray()
                             << QByteArray() << QByteArray() << none << none << 3
                             << u"connection closed after 262144 of 67108864 bytes"_s << none << QByteArray();
    // The same cut, but now the ETag can tell whether the file has changed since. The part stays,
    // together with a second file for the validator.
    QTest::newRow("cut off with an ETag keeps the part")
        << QByteArray("files/big.bin") << Mode::Drop << binary + "ETag: \"v1\"\r\n" << QByteArray() << QByteArray()
        << QByteArray() << QByteArray() << none << none << 3 << u"big.bin.part is kept, and the next download resumes it"_s
        << QStringList {u"big.bin.part"_s, u"big.bin.part.validator"_s} << QByteArray();
    QTest::newRow("MD5 verified") << QByteArray("files/big.bin") << Mode::Complete << binary << QByteArray()
                                  << QByteArray() << md5 << QByteArray() << none << none << 0 << u"MD5 verified"_s
                                  << QStringList {u"big.bin"_s} << body;
    QTest::newRow("MD5 mismatch") << QByteArray("files/big.bin") << Mode::Complete << binary << QByteArray()
                                  << QByteArray() << wrongMd5 << QByteArray() << none << none << 3
                                  << u"checksum mismatch for big.bin: expected MD5 %1, got %2"_s.arg(
                                         QString::fromLatin1(wrongMd5), QString::fromLatin1(md5))
                                  << none << QByteArray();
    // The reply with the link gives no sum here, so the one of the content item has to be used.
    QTest::newRow("MD5 of the content item verified")
        << QByteArray("files/big.bin") << Mode::Complete << binary << QByteArray() << QByteArray() << QByteArray()
        << md5 << none << none << 0 << u"MD5 verified"_s << QStringList {u"big.bin"_s} << body;
    // --force allows the old file to be replaced, but not by one whose sum is wrong: it must still
    // hold "old".
    QTest::newRow("MD5 of the content item mismatch")
        << QByteArray("files/big.bin") << Mode::Complete << binary << QByteArray() << QByteArray() << QByteArray()
        << wrongMd5 << QStringList {u"big.bin"_s} << QStringList {u"--force"_s} << 3 << u"checksum mismatch"_s
        << QStringList {u"big.bin"_s} << QByteArray("old");
}

void TestCli::scriptedDownload()
{
    QFETCH(QByteArray, link);
    QFETCH(FileServer::Mode, mode);
    QFETCH(QByteArray, fileHeaders);
    QFETCH(QByteArray, redirect);
    QFETCH(QByteArray, linkMimeType);
    QFETCH(QByteArray, linkMd5);
    QFETCH(QByteArray, contentMd5);
    QFETCH(QStringList, existing);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(QStringList, after);
    QFETCH(QByteArray, contents);

    FileServer server;
    const QByteArray root = server.root().toUtf8();
    server.link = link;
    server.mode = mode;
    server.fileHeaders = fileHeaders;
    // The address of the server is known only now, since its port changes with each run, so the
    // table holds a placeholder for it.
    if (!redirect.isEmpty())
        server.redirects.insert("hop", redirect.replace("{root}", root));
    server.linkMimeType = linkMimeType;
    server.linkMd5 = linkMd5;
    server.contentMd5 = contentMd5;

    // The download goes into work/; nothing may appear beside it.
    QTemporaryDir base;
    QVERIFY(QDir(base.path()).mkdir(u"work"_s));
    const QDir work(base.filePath(u"work"_s));
    for (const QString &name : std::as_const(existing)) {
        QFile file(work.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
    }

    // No password is needed, as the scripted server does not ask for a login.
    const Result result = run(QStringList {u"--provider-file"_s, server.providerFile(), u"download"_s, u"1"_s}
            + options,
        QString(), work.path());
    QVERIFY2(result.exitCode == exitCode, qPrintable(u"exit code %1: %2"_s.arg(result.exitCode).arg(result.err)));
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    // Includes hidden entries and special files, so a leftover temporary file cannot go unnoticed.
    const auto everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    // The listing is sorted by name, so the table has to give its names in the same order.
    QCOMPARE(work.entryList(everything, QDir::Name), after);
    QCOMPARE(QDir(base.path()).entryList(everything), QStringList {u"work"_s});
    // A row that sets contents must also name a file in its after column, since the first name
    // there is opened.
    if (!contents.isEmpty()) {
        QFile file(work.filePath(after.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), contents);
    }
}

// The file on standard output, everything else on standard error; no file anywhere.
void TestCli::downloadToStandardOutput()
{
    QTemporaryDir folder;
    // The name - after -o stands for standard output.
    const Result result = run(demo({u"download"_s, u"1013"_s, u"-o"_s, u"-"_s}), password, folder.path());
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    // The output went through a QString, so this comparison suits a file that is valid UTF-8;
    // other bytes would not survive the way back.
    QCOMPARE(result.out.toUtf8(), demoFile(u"Dusk.colors"_s));
    QVERIFY2(result.err.contains(u"MD5 verified"), qPrintable(result.err));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// A FIFO is written into, not replaced by a renamed temporary file.
void TestCli::downloadIntoFifo()
{
    QTemporaryDir folder;
    const QString fifo = folder.filePath(u"pipe"_s);
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    // Not blocking, so that a client that never opens the FIFO cannot hold the test.
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(fd >= 0);
    // Closes the descriptor also when one of the checks below returns early.
    const auto closeFifo = qScopeGuard([fd] { ::close(fd); });

    // Started by hand and not with run(), because the pipe has to be emptied while the client is
    // writing. The demo server is a separate process, so blocking here does not hold it up.
    QProcess process;
    prepare(process, QString(), folder.path());
    process.setArguments(demo({u"download"_s, u"1013"_s, u"-o"_s, fifo}));
    process.start();
    QVERIFY(process.waitForStarted(timeoutMs));
    QByteArray received;
    const QDeadlineTimer deadline(timeoutMs);
    // Reads until the client has ended and the pipe is empty, or the time is up. A read returns 0
    // while nobody has the pipe open for writing and -1 while a writer has sent nothing new;
    // neither means the end by itself, so the state of the process decides.
    for (bool ended = false; !deadline.hasExpired();) {
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            received.append(buffer, n);
            continue;
        }
        if (ended) // read once more after the client ended
            break;
        // Noting the end and then reading again catches bytes written between the last read and
        // the exit.
        ended = process.state() == QProcess::NotRunning;
        if (!ended)
            process.waitForFinished(10);
    }
    // Fails when the loop stopped because of the deadline with the client still running.
    QCOMPARE(process.state(), QProcess::NotRunning);
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    QCOMPARE(received, demoFile(u"Dusk.colors"_s));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList {u"pipe"_s});
    struct stat info;
    // Still a FIFO under the same name, so the client did not put a regular file in its place.
    QVERIFY(::stat(QFile::encodeName(fifo).constData(), &info) == 0 && S_ISFIFO(info.st_mode));
}

void TestCli::failedDownloadLeavesOnlyTheOldFile_data()
{
    QTest::addColumn<FileServer::Mode>("mode");
    QTest::addColumn<QString>("message");

    // One failure comes before any byte of the file has arrived, the other in the middle of the
    // transfer.
    QTest::newRow("HTTP 404") << FileServer::NotFound << u"404"_s;
    QTest::newRow("connection closed early") << FileServer::Drop << u"connection closed after"_s;
}

void TestCli::failedDownloadLeavesOnlyTheOldFile()
{
    QFETCH(FileServer::Mode, mode);
    QFETCH(QString, message);

    FileServer server;
    server.mode = mode;
    QTemporaryDir folder;
    QFile old(QDir(folder.path()).filePath(u"big.bin"_s));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    // Closes the file so that the old contents are on disk before the client looks; it is opened
    // again by name at the end, which would show a replacement.
    old.close();

    QProcess process;
    prepare(process, QString(), folder.path());
    // --force: the old file may be replaced, but only by a complete download.
    process.setArguments({u"--provider-file"_s, server.providerFile(), u"download"_s, u"1"_s, u"--force"_s});
    process.start();
    QVERIFY(process.waitForStarted(timeoutMs));
    // The file server runs in this process, so wait in the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, timeoutMs);
    QCOMPARE(process.exitCode(), 3);
    QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains(message));
    // The server sends no ETag here, so no part file may be left either.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList {u"big.bin"_s});
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old contents"));
}

void TestCli::interruptedDownloadLeavesNoFile_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("exitCode");

    // The usual shell convention of 128 plus the signal's number: 128 + 15 for SIGTERM and 128 + 2
    // for SIGINT.
    QTest::newRow("SIGTERM") << int(SIGTERM) << 143;
    QTest::newRow("SIGINT") << int(SIGINT) << 130;
}

void TestCli::interruptedDownloadLeavesNoFile()
{
    QFETCH(int, signal);
    QFETCH(int, exitCode);

    FileServer server;
    server.mode = FileServer::Stall;
    QTemporaryDir folder;
    QProcess process;
    // With a stalled server the client might not end by itself, so it is killed when a check
    // fails. The guard is declared after the process and the server and therefore runs while both
    // still exist.
    const auto stop = qScopeGuard([&] {
        process.kill();
        process.waitForFinished();
    });
    prepare(process, QString(), folder.path());
    process.setArguments({u"--provider-file"_s, server.providerFile(), u"download"_s, u"1"_s});
    process.start();
    QVERIFY(process.waitForStarted(timeoutMs));

    // The server holds back the rest of the file, so the transfer stays under way.
    QTRY_VERIFY_WITH_TIMEOUT(server.fileStarted, timeoutMs);
#ifdef Q_OS_LINUX
    // Wait for the first bytes in the client's file, whose name may be hidden (O_TMPFILE).
    const auto bytesWritten = [&] {
        // Each entry is a link to an open file. Those that point into the download folder are
        // added up, and since the target is compared as text, a file without a visible name is
        // found too.
        const QDir descriptors(u"/proc/%1/fd"_s.arg(process.processId()));
        qint64 size = 0;
        const QFileInfoList links = descriptors.entryInfoList(QDir::Files | QDir::System);
        for (const QFileInfo &link : links) {
            if (link.symLinkTarget().startsWith(folder.path()))
                size += link.size();
        }
        return size;
    };
    QTRY_VERIFY_WITH_TIMEOUT(bytesWritten() > 0, timeoutMs);
#endif
    const QDir dir(folder.path());
    // While the transfer is under way, the final name must not exist yet: it appears only with a
    // complete file.
    QVERIFY(!dir.exists(u"big.bin"_s));

    // terminate() sends SIGTERM on Unix. QProcess has no call for SIGINT, so that one is sent by
    // process id.
    if (signal == SIGTERM)
        process.terminate();
    else
        ::kill(pid_t(process.processId()), SIGINT);
    QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, timeoutMs);
    // A process that dies from the signal itself is reported as a crash. A normal exit shows that
    // the client caught the signal and ended on its own, with the code checked next.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    // Nothing may be left, whether under the final name, as a part or as a hidden file.
    QCOMPARE(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), QStringList());
}

// Runs with QCoreApplication and thus an event loop, but without a GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
