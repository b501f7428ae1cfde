// The client's session as a user meets it: timeouts, what failures say and exit with, TLS,
// the reply cache, the configured provider file and the shell completions. Each case runs the
// calvix binary against a scripted loopback server or calvix-demo-server.

#include "clirun.h"
#include "testserver.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

using namespace Qt::StringLiterals;
using CalvixTest::Response;
using CalvixTest::TestCertificates;
using CalvixTest::TestServer;

namespace
{

// The longest wait, in milliseconds, for a client or demo server to start, answer or end. It is
// far above the one second the timeout cases give the client, so the client's own limit is the one
// that strikes.
constexpr int timeoutMs = 30000;

using CalvixTest::Result;

// Announces one provider at the server's /ocs/; everything else is up to the test.
void announce(TestServer &server)
{
    // The port is known only once the server listens, so the provider file is put together at run
    // time. The client loads it first and sends its calls below the location it names.
    const QByteArray location = server.url(u"/ocs/"_s).toString().toUtf8();
    server.route("/providers.xml",
        Response::ok("<providers><provider><location>" + location
            + "</location><name>Scripted</name><services><content ocsversion=\"1.6\"/></services>"
              "</provider></providers>"));
}

// calvix-demo-server in a child process, with its request counter.
class DemoServer
{
public:
    // Starts the server on a free port and blocks until it has printed its first line, the API
    // address. If it does not start or stays silent, m_baseUrl remains empty, and the tests find
    // that out through isRunning.
    explicit DemoServer(const QStringList &options = {})
    {
        m_process.setProgram(QStringLiteral(CALVIX_DEMO_SERVER_BINARY));
        m_process.setArguments(QStringList {u"--port"_s, u"0"_s} + options);
        // Standard error goes straight to the output of the test program, where it helps to
        // explain a failure. Standard output alone is read, for the address.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
#ifdef Q_OS_LINUX
        // If the test program dies without running the destructor, the kernel kills the server
        // along with it. The modifier runs in the child between fork and exec, where only simple
        // system calls are allowed.
        m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
        m_process.start();
        if (m_process.waitForStarted(timeoutMs) && m_process.waitForReadyRead(timeoutMs))
            m_baseUrl = QString::fromUtf8(m_process.readLine().trimmed());
    }
    ~DemoServer()
    {
        // The server has nothing to save, so it is killed outright. The wait collects the ended
        // process before the QProcess is destroyed.
        m_process.kill();
        m_process.waitForFinished();
    }

    // Tells whether a usable address was read at the start, not whether the process is still
    // alive. root() relies on this ending, so check it before calling providerFile or stat.
    bool isRunning() const { return m_baseUrl.endsWith(u"/ocs/v1/"); }
    QString providerFile() const { return root() + u"ocs/providers.xml"_s; }
    // The server's counters: "requests", "notModified", "rateLimited".
    int stat(const QString &name) const
    {
        // Gives -1 when the server does not answer in time or has no such counter, which no real
        // count can equal. The reply belongs to the local network manager and is deleted with it.
        // The tests that compare counts rely on a call to /stats not being counted itself.
        QNetworkAccessManager network;
        QNetworkReply *reply = network.get(QNetworkRequest(QUrl(root() + u"stats"_s)));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!finished.wait(timeoutMs))
            return -1;
        return QJsonDocument::fromJson(reply->readAll()).object().value(name).toInt(-1);
    }

private:
    // Cuts the seven characters of "ocs/v1/" off the address and leaves the root with its slash,
    // to which paths are appended without one.
    QString root() const { return m_baseUrl.chopped(int(qstrlen("ocs/v1/"))); }

    QProcess m_process;
    QString m_baseUrl;
};

} // namespace

// Makes the kind of certificate usable as a column in the data of the tls test.
Q_DECLARE_METATYPE(CalvixTest::TestCertificates::Server)

class TestCliSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void timeouts_data();
    void timeouts();
    void replyErrors_data();
    void replyErrors();
    void providerFileErrors_data();
    void providerFileErrors();
    void usageAndFileErrors_data();
    void usageAndFileErrors();
    void localFilesAreBounded_data();
    void localFilesAreBounded();
    void signalEndsAWaitingClient_data();
    void signalEndsAWaitingClient();
    void writeErrorOnStandardOutput();
    void verboseSaysWhatHappened();
    void tls_data();
    void tls();
    void secondRunIsAnsweredFromTheCache();
    void staleEntryIsRevalidated();
    void offline();
    void cacheClear();
    void configuredProviderFile_data();
    void configuredProviderFile();
    void helpShowsExitCodesAndWhereItLooked();
    void dailyUse_data();
    void dailyUse();
    void jsonSaysWhatTheServerSaid_data();
    void jsonSaysWhatTheServerSaid();
    void serverTextIsSafeOnATerminal_data();
    void serverTextIsSafeOnATerminal();
    void completionsMatchTheCommandTable_data();
    void completionsMatchTheCommandTable();
    void readmeShowsTheHelp();

private:
    // Runs the client with m_environment as it stands at the moment of the call. A case that
    // changes the variables must put them back, or the cases after it run with them too.
    Result run(const QStringList &arguments, const QByteArray &input = {}) const;
    QString writeFile(const QString &name, const QByteArray &contents) const;

    QTemporaryDir m_home; // cache and configuration folders of the runs
    QProcessEnvironment m_environment;
    QStringList m_commands; // as 'calvix --help' lists them
    // The options by command as the help lists them, "" for the global ones: "--name" and "-x".
    QMap<QString, QSet<QString>> m_options;
    std::unique_ptr<DemoServer> m_demo; // shared by the rows that do not count requests
    // Made by the first tls row and kept for the other rows.
    std::unique_ptr<TestCertificates> m_certificates;
};

Result TestCliSession::run(const QStringList &arguments, const QByteArray &input) const
{
    QProcess process;
    process.setProcessEnvironment(m_environment);
    // Relative names in the arguments, such as file.bin and no-such-file, refer to the temporary
    // folder and not to wherever the test program was started.
    process.setWorkingDirectory(m_home.path());
    process.setProgram(QStringLiteral(CALVIX_CLI_BINARY));
    // Standard input is closed at once when there is nothing to read from it.
    return CalvixTest::runClient(process, arguments, timeoutMs, input.isNull() ? QByteArray("") : input);
}

QString TestCliSession::writeFile(const QString &name, const QByteArray &contents) const
{
    const QString path = m_home.filePath(name);
    // Creates the folders on the way, as for config/calvix/calvix.conf, which init removes before
    // every case.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(contents);
    return path;
}

void TestCliSession::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_environment = QProcessEnvironment::systemEnvironment();
    // Values from the developer's own shell would change which provider file and password the
    // client uses, and with them the results.
    for (const QString &name : {u"CALVIX_PASSWORD"_s, u"CALVIX_PROVIDER_FILE"_s})
        m_environment.remove(name);
    m_environment.insert(u"XDG_CACHE_HOME"_s, m_home.filePath(u"cache"_s));
    m_environment.insert(u"XDG_CONFIG_HOME"_s, m_home.filePath(u"config"_s));

    // The client's own help is the source for the commands and options that the completion scripts
    // and the README are later compared with, so a new command needs no change to a list here.
    const Result help = run({u"--help"_s});
    QCOMPARE(help.exitCode, 0);
    // The list of commands runs from its heading to the first blank line. The expression takes the
    // word after exactly two spaces, so lines indented further, such as continued descriptions,
    // give no command.
    const QString commands = help.out.section(u"Commands:\n"_s, 1).section(u"\n\n"_s, 0, 0);
    static const QRegularExpression name(u"^  (\\S+)"_s, QRegularExpression::MultilineOption);
    for (auto it = name.globalMatch(commands); it.hasNext();)
        m_commands.append(it.next().captured(1));
    // If the layout of the help changes, it shows here, and not as an empty list that later
    // comparisons would be made against.
    QVERIFY2(m_commands.size() > 5, qPrintable(help.out));

    // "  -h, --help  ..." and "      --provider-file PATH_OR_URL  ..." under "Options:".
    static const QRegularExpression option(u"^  (?:(-[a-zA-Z]), )?\\s*(--[a-z][a-z-]*)"_s, QRegularExpression::MultilineOption);
    // Collects the options of one section, up to its first blank line. The short form is optional
    // in the expression, and the extra indent of options without one is skipped. For "  -h,
    // --help" it adds both "--help" and "-h".
    const auto optionsOf = [&](const QString &section) {
        QSet<QString> found;
        for (auto it = option.globalMatch(section.section(u"\n\n"_s, 0, 0)); it.hasNext();) {
            const auto match = it.next();
            found.insert(match.captured(2));
            if (match.hasCaptured(1) && !match.captured(1).isEmpty())
                found.insert(match.captured(1));
        }
        return found;
    };
    m_options[QString()] = optionsOf(help.out.section(u"\nOptions:\n"_s, 1));
    QVERIFY(m_options.value(QString()).contains(u"--provider-file"_s));
    for (const QString &command : std::as_const(m_commands)) {
        const Result commandHelp = run({command, u"--help"_s});
        QCOMPARE(commandHelp.exitCode, 0);
        // A command without a section of options gets no entry in the map. Reading it with value()
        // still gives an empty set, and the completion test uses the missing entry to refuse
        // options for such a command.
        const QString section = commandHelp.out.section(u"\nOptions of %1:\n"_s.arg(command), 1);
        if (!section.isEmpty())
            m_options[command] = optionsOf(section);
    }
    // A known short option of one command shows that the sections per command were found and read.
    QVERIFY(m_options.value(u"download"_s).contains(u"-o"_s));
}

void TestCliSession::cleanupTestCase()
{
    m_demo.reset();
    m_certificates.reset();
}

// Every case starts with an empty cache and no configuration.
void TestCliSession::init()
{
    // Only these two folders are emptied. Files that a data function puts elsewhere in m_home
    // stay, which matters because the data function runs before the first init of its rows.
    for (const QString &folder : {u"cache"_s, u"config"_s})
        QDir(m_home.filePath(folder)).removeRecursively();
}

void TestCliSession::timeouts_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<Response::Fault>("fault");
    QTest::addColumn<QString>("message");

    const QStringList categories {u"categories"_s};
    const QStringList download {u"download"_s, u"1"_s, u"-o"_s, u"file.bin"_s};
    // One fault sends nothing at all and the other stops after part of the reply. The time limit
    // has to cover both.
    QTest::newRow("never answers") << categories << Response::Fault::NeverAnswer
                                   << u"content/categories timed out after 1 s"_s;
    QTest::newRow("headers, then silence") << categories << Response::Fault::ShortBody
                                           << u"content/categories timed out after 1 s"_s;
    // SERVER stands for the address of the scripted server, which is not known until the test
    // runs.
    QTest::newRow("download falls silent") << download << Response::Fault::ShortBody
                                           << u"download of SERVER/files/file.bin timed out after 1 s"_s;
    QTest::newRow("provider file never comes")
        << categories << Response::Fault::NeverAnswer
        << u"cannot load the provider file SERVER/silent.xml: timed out after 1 s"_s;
}

void TestCliSession::timeouts()
{
    QFETCH(QStringList, command);
    QFETCH(Response::Fault, fault);
    QFETCH(QString, message);

    TestServer server;
    announce(server);
    const QByteArray link = server.url(u"/files/file.bin"_s).toString().toUtf8();
    // Answers whatever announce did not route. The calls that lead up to a download get proper
    // replies, so the fault strikes at the file itself. For the other rows it strikes at the
    // categories call or at /silent.xml.
    server.setHandler([&](const CalvixTest::Request &request) {
        if (request.path.startsWith("/ocs/content/download/")) {
            return Response::ocs(100, "ok",
                "<content details=\"download\"><downloadway>0</downloadway><downloadlink>" + link
                    + "</downloadlink></content>");
        }
        // Without a checksum in the download reply the client looks for one in the item.
        if (request.path.startsWith("/ocs/content/data/")) {
            return Response::ocs(100, "ok", "<content><id>1</id><name>File</name></content>");
        }
        return Response::withFault(fault, QByteArray(64 * 1024, 'x'));
    });
    // The row that expects a message about silent.xml also uses that address for its provider
    // file, so the client is stuck before it knows any provider.
    const QString providerFile = server.url(message.contains(u"silent.xml") ? u"/silent.xml"_s : u"/providers.xml"_s).toString();
    const Result result = run(QStringList {u"--timeout"_s, u"1"_s, u"--provider-file"_s, providerFile} + command);
    QCOMPARE(result.exitCode, 3);
    // The address ends in a slash and so does SERVER in the messages before its path, hence the
    // character cut off.
    message.replace(u"SERVER"_s, server.url(u""_s).toString().chopped(1));
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    // A download that failed must not leave a part of the file under its final name.
    QVERIFY(!QFile::exists(m_home.filePath(u"file.bin"_s)));
}

void TestCliSession::replyErrors_data()
{
    QTest::addColumn<Response>("response");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    QTest::newRow("web page") << Response::ok("<html><body>Welcome</body></html>", "text/html; charset=utf-8") << 3
                              << u"not an OCS reply from URL (HTTP 200, text/html)"_s;
    QTest::newRow("empty body") << Response::withStatus(200) << 3 << u"not an OCS reply from URL (HTTP 200, no content type)"_s;
    QTest::newRow("other XML") << Response::ok("<feed><entry/></feed>") << 3
                               << u"not an OCS reply from URL (HTTP 200, text/xml)"_s;
    // A well-formed OCS reply that reports a failure ends with 1, while a reply that cannot be
    // understood, as in the rows above, ends with 3.
    QTest::newRow("OCS failure") << Response::ocs(999, "failed", {}, "no such call") << 1
                                 << u"server error 999: no such call"_s;
    // A rate limit can arrive in two ways. Here it is an OCS status with its message and no
    // waiting time, so the advice stays vague. With HTTP 429, Retry-After gives the seconds to
    // name.
    QTest::newRow("rate limit, OCS") << Response::ocs(200, "failed", {}, "too many API requests") << 1
                                     << u"rate limited by SERVER; try again later"_s;
    QTest::newRow("rate limit, HTTP 429")
        << Response::withStatus(429, "slow down").withHeader("Retry-After", "7") << 1
        << u"rate limited by SERVER; try again in 7 s"_s;
    QTest::newRow("HTTP 500") << Response::withStatus(500, "oops") << 3 << u"HTTP status 500"_s;
    // The XML breaks off inside an element. The status in it already reads ok, but the reply is
    // refused as a whole.
    QTest::newRow("reply cut off")
        << Response::ok("<ocs><meta><status>ok</status><statuscode>100</statuscode></meta><data><category><id>1")
        << 3 << u"reply from URL: broken OCS reply (HTTP 200): line 1"_s;
    QTest::newRow("login asked for") << Response::withStatus(401).withHeader("WWW-Authenticate", "Basic realm=\"ocs\"")
                                     << 3 << u"the server at SERVER asks for a login: this command needs --user NAME"_s;
}

void TestCliSession::replyErrors()
{
    QFETCH(Response, response);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    TestServer server;
    announce(server);
    server.route("/ocs/content/categories", response);
    const Result result
        = run({u"--provider-file"_s, server.url(u"/providers.xml"_s).toString(), u"categories"_s});
    QCOMPARE(result.exitCode, exitCode);
    // URL is the address of the call and SERVER the API location from the provider file, unlike in
    // the timeout cases, where it is the bare root. The message is copied because replace changes
    // the string it is called on.
    const QString expected = QString(message)
                                 .replace(u"URL"_s, server.url(u"/ocs/content/categories"_s).toString())
                                 .replace(u"SERVER"_s, server.url(u"/ocs/"_s).toString());
    QVERIFY2(result.err.contains(expected), qPrintable(result.err + u"\nexpected: "_s + expected));
    // Standard output stays empty on failure, so a program reading it through a pipe never takes
    // an error message for data.
    QVERIFY(result.out.isEmpty());
}

void TestCliSession::providerFileErrors_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");

    QTest::newRow("missing local file") << m_home.filePath(u"missing.xml"_s) << u"No such file or directory"_s;
    QTest::newRow("folder") << m_home.path() << u"it is a folder"_s;
    QTest::newRow("not XML") << writeFile(u"broken.xml"_s, "<providers>\n<provider></providers>")
                             << u"not XML: line 2: "_s;
    QTest::newRow("remote 404") << u"SERVER/nothing.xml"_s << u"nothing.xml: HTTP 404"_s;
}

void TestCliSession::providerFileErrors()
{
    QFETCH(QString, file);
    QFETCH(QString, message);

    TestServer server;
    // No provider file is announced on this server, so the request for nothing.xml ends in a 404.
    file.replace(u"SERVER"_s, server.url(u""_s).toString());
    const Result result = run({u"--provider-file"_s, file, u"categories"_s});
    QCOMPARE(result.exitCode, 3);
    QVERIFY2(result.err.contains(u"provider file"), qPrintable(result.err));
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
}

void TestCliSession::usageAndFileErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    QTest::newRow("login command without --user") << QStringList {u"me"_s} << 2 << u"needs --user NAME"_s;
    QTest::newRow("missing password file")
        << QStringList {u"--user"_s, u"dana"_s, u"--password-file"_s, u"no-such-file"_s, u"me"_s} << 3
        << u"cannot read the password file no-such-file"_s;
    QTest::newRow("missing CA file") << QStringList {u"--cacert"_s, u"no-such.pem"_s, u"categories"_s} << 3
                                     << u"cannot read the CA file no-such.pem"_s;
    QTest::newRow("negative timeout") << QStringList {u"--timeout"_s, u"-1"_s, u"categories"_s} << 2
                                      << u"--timeout must be seconds"_s;
    // The two options contradict each other: without network and without cache there is nothing to
    // answer from. That is wrong usage, exit code 2, whereas a file that cannot be read gives 3.
    QTest::newRow("offline without a cache")
        << QStringList {u"--offline"_s, u"--no-cache"_s, u"categories"_s} << 2 << u"--offline"_s;
    QTest::newRow("unknown cache action") << QStringList {u"cache"_s, u"drop"_s} << 2 << u"'drop'"_s;
}

void TestCliSession::usageAndFileErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    TestServer server; // nothing may reach it
    announce(server);
    const Result result = run(QStringList {u"--provider-file"_s, server.url(u"/providers.xml"_s).toString()} + arguments);
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    // The mistakes must be found before the client goes online, even though a working provider
    // file is within its reach.
    QCOMPARE(server.requestCount(), 0);
}

void TestCliSession::localFilesAreBounded_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");

    const QString fifo = m_home.filePath(u"fifo"_s);
    // mkfifo fails if the name is taken, so one left from an earlier call is removed first.
    QFile::remove(fifo);
    if (mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0)
        QSKIP("cannot make a FIFO");
    // Each way to name a local file is combined with a device that never ends, a FIFO without a
    // writer, and a file one byte too long. With the row for standard input that makes 16.
    for (const QString &which : {u"calvix.conf"_s, u"$CALVIX_PROVIDER_FILE"_s, u"--provider-file"_s,
             u"--password-file"_s, u"--cacert"_s}) {
        // The case-insensitive search matches both $CALVIX_PROVIDER_FILE and --provider-file.
        // Provider files may have 16 MiB, while the configuration, the password and the
        // certificates may have 1 MiB.
        const QString limit = which.contains(u"provider", Qt::CaseInsensitive) ? u"16.0 MiB"_s : u"1.0 MiB"_s;
        QTest::addRow("%s: /dev/zero", qPrintable(which)) << which << u"/dev/zero"_s << u"(a character device)"_s;
        QTest::addRow("%s: FIFO", qPrintable(which)) << which << fifo << u"(a FIFO)"_s;
        QTest::addRow("%s: past the limit", qPrintable(which)) << which << u"big"_s << u"larger than "_s + limit;
    }
    // Standard input is allowed as a source, so here the kind of file is no reason to refuse. Only
    // the size limit ends the reading of endless zeros.
    QTest::newRow("--password-file -: /dev/zero") << u"--password-file"_s << u"-"_s << u"larger than 1.0 MiB"_s;
}

// A device, a FIFO nobody writes, or a file past the limit is refused at once, never read.
void TestCliSession::localFilesAreBounded()
{
    QFETCH(QString, which);
    QFETCH(QString, kind);
    QFETCH(QString, message);

    TestServer server; // nothing may reach it
    announce(server);
    QString path = kind;
    if (kind == u"big") {
        path = m_home.filePath(u"big"_s);
        QFile big(path);
        QVERIFY(big.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // One byte past the limit: 16777217 for provider files and 1048577 for the others.
        QVERIFY(big.resize(which.contains(u"provider", Qt::CaseInsensitive) ? (16 << 20) + 1 : (1 << 20) + 1)); // sparse
    }
    const auto removeBig = qScopeGuard([&] { QFile::remove(m_home.filePath(u"big"_s)); });
    const QProcessEnvironment saved = m_environment;
    const auto restore = qScopeGuard([&] { m_environment = saved; });

    // The rows for the password and the certificates need a provider file that works. The three
    // rows about the provider file itself drop or replace this argument, so that the client has to
    // turn to the source under test.
    QStringList arguments {u"--provider-file"_s, server.url(u"/providers.xml"_s).toString()};
    if (which == u"calvix.conf") {
        arguments.clear();
        QDir().mkpath(m_home.filePath(u"config/calvix"_s));
        // The configuration has a fixed path, so a symbolic link there stands in for the device,
        // the FIFO or the large file. init has cleared the folder, which leaves the name free.
        QVERIFY(QFile::link(path, m_home.filePath(u"config/calvix/calvix.conf"_s)));
    } else if (which == u"$CALVIX_PROVIDER_FILE") {
        arguments.clear();
        m_environment.insert(u"CALVIX_PROVIDER_FILE"_s, path);
    } else if (which == u"--provider-file") {
        arguments = QStringList {which, path};
    } else if (which == u"--password-file") {
        arguments += QStringList {u"--user"_s, u"dana"_s, which, path};
    } else {
        arguments += QStringList {which, path};
    }
    // Set up by hand and not through run(), because one row needs standard input connected to
    // /dev/zero.
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.setWorkingDirectory(m_home.path());
    process.setProgram(QStringLiteral(CALVIX_CLI_BINARY));
    if (path == u"-")
        process.setStandardInputFile(u"/dev/zero"_s);
    // Rows without --user also run "me", which alone would end with 2 for the missing name. That
    // they end with 3 shows that the file is checked first.
    const Result result = CalvixTest::runClient(process, arguments + QStringList {u"me"_s}, timeoutMs);
    QVERIFY2(result.exitCode == 3, qPrintable(result.err));
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    QCOMPARE(server.requestCount(), 0);
}

void TestCliSession::signalEndsAWaitingClient_data()
{
    QTest::addColumn<QString>("waitingFor");
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("exitCode");

    // Standard input before any request, the event loop, and a write outside it that never ends.
    for (const QString &waitingFor : {u"password on a silent pipe"_s, u"stalled server"_s, u"FIFO nobody reads"_s}) {
        // The exit codes follow the shell's convention of 128 plus the number of the signal: 128 +
        // 2 for SIGINT and 128 + 15 for SIGTERM.
        QTest::addRow("%s, SIGINT", qPrintable(waitingFor)) << waitingFor << SIGINT << 130;
        QTest::addRow("%s, SIGTERM", qPrintable(waitingFor)) << waitingFor << SIGTERM << 143;
    }
}

// Brings the client to one of three places where it waits, makes sure that it is really there, and
// then sends the signal. A signal sent too early would test the start of the program and not the
// wait.
void TestCliSession::signalEndsAWaitingClient()
{
    QFETCH(QString, waitingFor);
    QFETCH(int, signal);
    QFETCH(int, exitCode);

    TestServer server;
    announce(server);
    server.route("/ocs/person/self", Response::withFault(Response::Fault::NeverAnswer));
    server.route("/ocs/content/download/1/1",
        Response::ocs(100, "ok",
            "<content details=\"download\"><downloadway>0</downloadway><downloadlink>"
                + server.url(u"/files/big.bin"_s).toString().toUtf8() + "</downloadlink></content>"));
    server.route("/ocs/content/data/1", Response::ocs(100, "ok", "<content><id>1</id></content>"));
    // 8 MiB are far more than a pipe holds, so the client's write to the FIFO blocks once the
    // buffer is full.
    server.route("/files/big.bin", Response::ok(QByteArray(8 << 20, 'x'), "application/octet-stream"));
    const QString fifo = m_home.filePath(u"stalled-fifo"_s);
    QFile::remove(fifo);
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Opened for reading, so that the client can open it, and never read.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    // Opening a FIFO for writing waits until someone has it open for reading. O_NONBLOCK lets this
    // side open it first without waiting for a writer in turn.
    QVERIFY(reader >= 0);
    const auto closeReader = qScopeGuard([&] { ::close(reader); QFile::remove(fifo); });

    // The client's own time limit must not end the wait before the signal does.
    QStringList arguments {u"--timeout"_s, u"0"_s, u"--provider-file"_s, server.url(u"/providers.xml"_s).toString()};
    if (waitingFor.startsWith(u"FIFO"))
        arguments += QStringList {u"download"_s, u"1"_s, u"-o"_s, fifo};
    else
        arguments += QStringList {u"--user"_s, u"dana"_s, u"--password-file"_s, u"-"_s, u"me"_s};
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.setWorkingDirectory(m_home.path());
    // The process is started directly, since a helper that waits for the end would leave no moment
    // to send the signal. The spy has to exist before the start so that no finish goes unseen.
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(QStringLiteral(CALVIX_CLI_BINARY), arguments);
    QVERIFY(process.waitForStarted(timeoutMs));
    // On Linux, until the client waits in the system call ("0 0x0": read from standard input,
    // "1 ": write); elsewhere, a while.
    QFile syscall(u"/proc/%1/syscall"_s.arg(process.processId()));
    // Called again and again by QTRY_VERIFY_WITH_TIMEOUT until it gives true. While the client is
    // still computing, the file does not start with the number of a call, so the answer is false
    // and the next try reads it afresh.
    const auto waitsIn = [&](const QByteArray &call) {
        if (!syscall.exists()) {
            QTest::qWait(1000);
            return true;
        }
        if (!syscall.open(QIODevice::ReadOnly))
            return false;
        const bool waiting = syscall.readAll().startsWith(call);
        syscall.close();
        return waiting;
    };
    if (waitingFor.startsWith(u"stalled")) {
        // The password line lets the client go on to the network. Two requests, for the provider
        // file and for person/self, mean that it now waits for the reply that never comes.
        process.write("right-pw\n");
        QTRY_VERIFY_WITH_TIMEOUT(server.requestCount() >= 2, timeoutMs);
    } else if (waitingFor.startsWith(u"FIFO")) {
        QTRY_VERIFY_WITH_TIMEOUT(waitsIn("1 "), timeoutMs); // the FIFO is full
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(waitsIn("0 0x0 "), timeoutMs); // standard input stays open and silent
    }
    QTest::qWait(100);
    // Still running after a short pause, so the end that follows is the work of the signal.
    QVERIFY(finished.isEmpty());
    ::kill(pid_t(process.processId()), signal);
    QVERIFY2(finished.wait(5000), "the client did not end");
    // A process killed by a signal counts as a crash for QProcess. NormalExit shows that the
    // client caught the signal and left by itself with the code and the message.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(err.contains(signal == SIGINT ? u"interrupted"_s : u"terminated"_s), qPrintable(err));
}

void TestCliSession::writeErrorOnStandardOutput()
{
    // Every write to this device fails as if the disk were full, which makes a write error easy to
    // produce. Not every system has it.
    if (!QFile::exists(u"/dev/full"_s))
        QSKIP("no /dev/full");
    DemoServer demo;
    QVERIFY(demo.isRunning());
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.setStandardOutputFile(u"/dev/full"_s);
    process.start(QStringLiteral(CALVIX_CLI_BINARY), {u"--provider-file"_s, demo.providerFile(), u"categories"_s});
    QVERIFY(process.waitForFinished(timeoutMs));
    // The reply was fine and only printing it failed. Without this check a script would take
    // cut-off output for a complete result.
    QCOMPARE(process.exitCode(), 3);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(err.contains(u"cannot write to standard output: No space left on device"), qPrintable(err));
}

void TestCliSession::verboseSaysWhatHappened()
{
    DemoServer demo({u"--user"_s, u"dana"_s, u"--password"_s, u"right-pw"_s});
    QVERIFY(demo.isRunning());
    // The password comes from the environment here, so no password option is given. It is removed
    // afterwards, because the other cases expect it to be unset.
    m_environment.insert(u"CALVIX_PASSWORD"_s, u"wrong-pw"_s);
    const auto restore = qScopeGuard([&] { m_environment.remove(u"CALVIX_PASSWORD"_s); });
    const Result result = run({u"--verbose"_s, u"--provider-file"_s, demo.providerFile(), u"--user"_s, u"dana"_s, u"me"_s});
    QCOMPARE(result.exitCode, 3);
    QVERIFY2(result.err.contains(u"person/self: HTTP 401"), qPrintable(result.err));
    QVERIFY2(result.err.contains(u"The server refused the login for dana"), qPrintable(result.err));
    // The client explains the refusal in its own words and leaves out the server's text. The
    // password itself must not appear even in verbose output.
    QVERIFY2(!result.err.contains(u"No authentication credentials provided"), qPrintable(result.err));
    QVERIFY(!result.err.contains(u"wrong-pw"));
}

void TestCliSession::tls_data()
{
    QTest::addColumn<TestCertificates::Server>("certificate");
    QTest::addColumn<bool>("trustAuthority");
    QTest::addColumn<QString>("message"); // empty: success

    QTest::newRow("trusted with --cacert") << TestCertificates::Server::Trusted << true << QString();
    // The certificate is good, but its authority is not known to the client because --cacert is
    // left out. The message then points to the option that helps.
    QTest::newRow("authority unknown") << TestCertificates::Server::Trusted << false
                                       << u"(--cacert FILE trusts another certificate authority)"_s;
    // The authority is trusted here, so the name of the host is the one thing left to object to.
    QTest::newRow("wrong host") << TestCertificates::Server::WrongHost << true
                                << u"TLS error with 127.0.0.1: The host name did not match"_s;
    QTest::newRow("untrusted authority") << TestCertificates::Server::Untrusted << true
                                         << u"TLS error with 127.0.0.1: "_s;
}

void TestCliSession::tls()
{
    QFETCH(TestCertificates::Server, certificate);
    QFETCH(bool, trustAuthority);
    QFETCH(QString, message);

    if (!m_certificates)
        m_certificates = std::make_unique<TestCertificates>();
    const TestCertificates &certificates = *m_certificates;
    // Where certificates cannot be made, the case is skipped with the reason instead of failing.
    if (!certificates.isValid())
        QSKIP(qPrintable(certificates.errorString()));
    TestServer server(certificates.serverConfiguration(certificate));
    QVERIFY(server.isListening());
    // The provider file is served over TLS as well, so a certificate problem already stops the
    // client there, before any call to the API.
    announce(server);
    server.route("/ocs/content/categories",
        Response::ocs(100, "ok", "<category><id>1</id><name>Icons</name></category>", {}, "<totalitems>1</totalitems>"));
    const QString authority = writeFile(u"ca.pem"_s, certificates.authority().toPem());

    QStringList arguments {u"--provider-file"_s, server.url(u"/providers.xml"_s).toString(), u"categories"_s};
    if (trustAuthority)
        arguments = QStringList {u"--cacert"_s, authority} + arguments;
    const Result result = run(arguments);
    if (message.isEmpty()) {
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        QVERIFY2(result.out.contains(u"Icons"), qPrintable(result.out));
    } else {
        QCOMPARE(result.exitCode, 3);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
    }
}

void TestCliSession::secondRunIsAnsweredFromTheCache()
{
    // The server lets its replies be reused for 600 s, far longer than the test takes, so the
    // second run finds them still fresh.
    DemoServer demo({u"--max-age"_s, u"600"_s});
    QVERIFY(demo.isRunning());
    const QStringList search {u"--provider-file"_s, demo.providerFile(), u"search"_s, u"Northern"_s};
    const Result first = run(search);
    QVERIFY2(first.exitCode == 0, qPrintable(first.err));
    const int requests = demo.stat(u"requests"_s);
    QVERIFY(requests >= 2); // the provider file and the search

    const Result second = run(search);
    QVERIFY2(second.exitCode == 0, qPrintable(second.err));
    QCOMPARE(second.out, first.out);
    // Not one request more: the provider file and the search were both answered from the cache,
    // with identical output.
    QCOMPARE(demo.stat(u"requests"_s), requests);

    // --no-cache asks the server again.
    QCOMPARE(run(QStringList {u"--no-cache"_s} + search).exitCode, 0);
    // Again one request for the provider file and one for the search.
    QCOMPARE(demo.stat(u"requests"_s), requests + 2);
}

void TestCliSession::staleEntryIsRevalidated()
{
    DemoServer demo({u"--max-age"_s, u"1"_s});
    QVERIFY(demo.isRunning());
    const QStringList categories {u"--provider-file"_s, demo.providerFile(), u"categories"_s};
    const Result first = run(categories);
    QVERIFY2(first.exitCode == 0, qPrintable(first.err));
    QCOMPARE(demo.stat(u"notModified"_s), 0);
    // Entries may be used for one second. The wait of a little over two leaves room for times that
    // are kept in whole seconds.
    QTest::qWait(2100); // until the entries are stale

    const Result second = run(categories);
    QVERIFY2(second.exitCode == 0, qPrintable(second.err));
    QCOMPARE(second.out, first.out);
    // The client asked whether its copy was still good, and the server answered without sending
    // the contents again. The output above had to come from the stored copy.
    QVERIFY(demo.stat(u"notModified"_s) >= 1);
}

void TestCliSession::offline()
{
    DemoServer demo({u"--max-age"_s, u"1"_s});
    QVERIFY(demo.isRunning());
    const QStringList categories {u"--provider-file"_s, demo.providerFile(), u"categories"_s};

    // init has emptied the cache, so there is nothing to fall back on. The counter stays at 0
    // because --offline sends no request, not even for the provider file.
    const Result miss = run(QStringList {u"--offline"_s} + categories);
    QCOMPARE(miss.exitCode, 3);
    QVERIFY2(miss.err.contains(u"not in the cache; run without --offline first"), qPrintable(miss.err));
    QCOMPARE(demo.stat(u"requests"_s), 0);

    QCOMPARE(run(categories).exitCode, 0);
    const int requests = demo.stat(u"requests"_s);
    QTest::qWait(2100); // stale, but offline takes it as it is
    const Result hit = run(QStringList {u"--offline"_s} + categories);
    QVERIFY2(hit.exitCode == 0, qPrintable(hit.err));
    QVERIFY(hit.out.contains(u"Wallpapers"));
    // The provider file is cached now, the search is not.
    const Result searchMiss = run({u"--offline"_s, u"--provider-file"_s, demo.providerFile(), u"search"_s});
    QCOMPARE(searchMiss.exitCode, 3);
    QVERIFY2(searchMiss.err.contains(u"is not in the cache; run without --offline first"), qPrintable(searchMiss.err));
    QCOMPARE(demo.stat(u"requests"_s), requests);
}

void TestCliSession::cacheClear()
{
    DemoServer demo;
    QVERIFY(demo.isRunning());
    QCOMPARE(run({u"--provider-file"_s, demo.providerFile(), u"categories"_s}).exitCode, 0);
    const QDir cache(m_home.filePath(u"cache/calvix"_s));
    // Lists the cache's entries by their ending. The iterator does not follow symbolic links to
    // folders, so keep.e behind the link made below is not counted and the list can become empty.
    const auto entries = [&cache] {
        QStringList found;
        for (QDirIterator it(cache.path(), {u"*.e"_s}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            found << it.next();
        return found;
    };
    QVERIFY(!entries().isEmpty());
    // What the cache did not write stays, also behind a symbolic link in its folder.
    QTemporaryDir outside;
    QFile foreign(outside.filePath(u"keep.e"_s));
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    foreign.close();
    // The link lies among the cache's own folders. A clear that followed it would delete keep.e,
    // which is outside the cache.
    QVERIFY(QFile::link(outside.path(), cache.filePath(u"replies/0123456789abcdef0123456789abcdef"_s)));
    QFile beside(cache.filePath(u"notes.txt"_s));
    QVERIFY(beside.open(QIODevice::WriteOnly));
    beside.close();

    const Result cleared = run({u"cache"_s, u"clear"_s});
    QVERIFY2(cleared.exitCode == 0, qPrintable(cleared.err));
    // The count has to start with a digit from 1 to 9, so a clear that found nothing does not
    // pass.
    static const QRegularExpression freed(u"^freed [0-9.]+ (B|KiB) \\([1-9][0-9]* files?\\) in "_s);
    QVERIFY2(freed.match(cleared.out).hasMatch(), qPrintable(cleared.out));
    QVERIFY(entries().isEmpty());
    QVERIFY(foreign.exists());
    QVERIFY(beside.exists());

    const Result again = run({u"--json"_s, u"cache"_s, u"clear"_s});
    // Nothing is left to free the second time. The default of -1 keeps a missing "bytes" key from
    // passing as zero.
    QCOMPARE(QJsonDocument::fromJson(again.out.toUtf8()).object().value(u"bytes").toInt(-1), 0);
}

void TestCliSession::configuredProviderFile_data()
{
    QTest::addColumn<bool>("fromEnvironment");

    QTest::newRow("CALVIX_PROVIDER_FILE") << true;
    QTest::newRow("calvix.conf") << false;
}

void TestCliSession::configuredProviderFile()
{
    QFETCH(bool, fromEnvironment);

    DemoServer demo;
    QVERIFY(demo.isRunning());
    const QProcessEnvironment saved = m_environment;
    const auto restore = qScopeGuard([&] { m_environment = saved; });
    if (fromEnvironment) {
        m_environment.insert(u"CALVIX_PROVIDER_FILE"_s, demo.providerFile());
        // The environment comes before the configuration file: the file names an address that does
        // not work, so the run would fail if it were used.
        writeFile(u"config/calvix/calvix.conf"_s, "provider-file=http://127.0.0.1:1/not-this.xml\n");
    } else {
        // The file may hold comment lines and spaces around the equals sign.
        writeFile(u"config/calvix/calvix.conf"_s, "# the demo\nprovider-file = " + demo.providerFile().toUtf8() + '\n');
    }
    const Result result = run({u"categories"_s});
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    QVERIFY(result.out.contains(u"Wallpapers"));

    const Result help = run({u"--help"_s});
    // The help also names the provider file in force, so a user can see which setting has won.
    QVERIFY2(help.out.contains(u"Now: "_s + demo.providerFile()), qPrintable(help.out));
}

void TestCliSession::helpShowsExitCodesAndWhereItLooked()
{
    const Result help = run({u"--help"_s});
    // The places looked at are named even when they are not there, with a note that the variable
    // is not set or the file does not exist.
    for (const QString &part : QStringList {u"$CALVIX_PROVIDER_FILE (not set)"_s,
             m_home.filePath(u"config/calvix/calvix.conf"_s) + u" (no such file)"_s,
             m_home.filePath(u"cache/calvix"_s), u"  2  wrong usage"_s, u"  3  network"_s, u"130  interrupted"_s,
             u"143  terminated"_s}) {
        QVERIFY2(help.out.contains(part), qPrintable(u"'%1' not in:\n%2"_s.arg(part, help.out)));
    }
}

void TestCliSession::dailyUse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input"); // on standard input
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err"); // in standard error
    QTest::addColumn<QString>("out"); // in standard output

    const QStringList login {u"--user"_s, u"dana"_s, u"--password-file"_s, u"-"_s, u"me"_s};
    // The demo server has 30 items, which makes three pages. Asking for the seventh counts as
    // wrong usage and not as an empty result.
    QTest::newRow("page past the last") << QStringList {u"search"_s, u"--page"_s, u"7"_s} << QByteArray() << 2
                                        << u"page 7 is past the last page (3)"_s << QString();
    QTest::newRow("last page") << QStringList {u"search"_s, u"--page"_s, u"3"_s} << QByteArray() << 0 << QString()
                               << u"page 3 of 3, 30 items"_s;
    // The request still succeeds; the warning goes to standard error and the items to standard
    // output.
    QTest::newRow("page size above the cap")
        << QStringList {u"search"_s, u"--pagesize"_s, u"150"_s} << QByteArray() << 0
        << u"warning: servers send at most 100 items per page"_s << u"30 items"_s;
    QTest::newRow("password from standard input") << login << QByteArray("right-pw\n") << 0 << QString() << u"dana"_s;
    QTest::newRow("wrong password from standard input")
        << login << QByteArray("wrong-pw\n") << 3 << u"authentication failed for dana"_s << QString();
}

void TestCliSession::dailyUse()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    QFETCH(QString, out);

    // These rows count no requests, so they share one server. The first row to run starts it.
    if (!m_demo)
        m_demo = std::make_unique<DemoServer>(QStringList {u"--user"_s, u"dana"_s, u"--password"_s, u"right-pw"_s});
    QVERIFY(m_demo->isRunning());
    const Result result = run(QStringList {u"--provider-file"_s, m_demo->providerFile()} + arguments, input);
    QVERIFY2(result.exitCode == exitCode, qPrintable(result.err));
    // An empty expected text is contained in any output, so rows that leave it empty check nothing
    // here.
    QVERIFY2(result.err.contains(err), qPrintable(result.err));
    QVERIFY2(result.out.contains(out), qPrintable(result.out));
}

void TestCliSession::jsonSaysWhatTheServerSaid_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("path"); // in the JSON document: keys and array indexes, '/' between
    QTest::addColumn<QJsonValue>("value"); // undefined: the key is left out

    const QStringList search {u"search"_s, u"--pagesize"_s, u"10"_s};
    // The scripted server leaves out the page size for this search. The JSON then has no pageSize,
    // rather than the number that was asked for as if the server had confirmed it.
    QTest::newRow("page size not given") << search << u"pageSize"_s << QJsonValue(QJsonValue::Undefined);
    // 25 items at the 10 asked for need three pages. In the "sized" rows the server states 5 per
    // page, and the same 25 items make five.
    QTest::newRow("pages from the size asked for") << search << u"pages"_s << QJsonValue(3);
    QTest::newRow("page size given") << QStringList {u"search"_s, u"sized"_s} << u"pageSize"_s << QJsonValue(5);
    QTest::newRow("pages from the size given") << QStringList {u"search"_s, u"sized"_s} << u"pages"_s << QJsonValue(5);
    const QStringList download {u"download"_s, u"1"_s, u"-o"_s, u"-"_s};
    // An empty or missing list of tags comes out as an empty array, so a reader can loop over it
    // without checking for the key.
    QTest::newRow("download without tags") << download << u"tags"_s << QJsonValue(QJsonArray());
    QTest::newRow("item without tags") << QStringList {u"show"_s, u"1"_s} << u"tags"_s << QJsonValue(QJsonArray());
    QTest::newRow("file of an item without tags")
        << QStringList {u"show"_s, u"1"_s} << u"files/0/tags"_s << QJsonValue(QJsonArray());
    QTest::newRow("every service of a provider: event") << QStringList {u"providers"_s} << u"0/services/event"_s
                                                         << QJsonValue(u"1.5"_s);
    QTest::newRow("every service of a provider: private data")
        << QStringList {u"providers"_s} << u"0/services/privatedata"_s << QJsonValue(u"1.4"_s);
}

void TestCliSession::jsonSaysWhatTheServerSaid()
{
    QFETCH(QStringList, command);
    QFETCH(QString, path);
    QFETCH(QJsonValue, value);

    TestServer server;
    server.route("/providers.xml",
        Response::ok("<providers><provider><location>" + server.url(u"/ocs/"_s).toString().toUtf8()
            + "</location><name>Scripted</name><services><content ocsversion=\"1.6\"/><event ocsversion=\"1.5\"/>"
              "<privatedata ocsversion=\"1.4\"/></services></provider></providers>"));
    const QByteArray item = "<content details=\"summary\"><id>1</id><name>One</name></content>";
    server.setHandler([&](const CalvixTest::Request &request) {
        // The exact path has to be tested first, since the prefix in the next condition matches it
        // as well.
        if (request.path == "/ocs/content/data/1")
            return Response::ocs(100, "ok",
                "<content details=\"full\"><id>1</id><name>One</name><tags></tags><downloadname1>f.bin</downloadname1>"
                "<downloadlink1>http://127.0.0.1:1/f.bin</downloadlink1><downloadtags1/></content>");
        if (request.path.startsWith("/ocs/content/data"))
            return Response::ocs(100, "ok", item, {},
                request.query.contains("search=sized") ? "<totalitems>25</totalitems><itemsperpage>5</itemsperpage>"
                                                      : "<totalitems>25</totalitems>");
        if (request.path.startsWith("/ocs/content/download/"))
            return Response::ocs(100, "ok",
                "<content details=\"download\"><downloadway>0</downloadway><downloadlink>"
                    + server.url(u"/files/f.bin"_s).toString().toUtf8()
                    + "</downloadlink><mimetype>application/octet-stream</mimetype><downloadmd5sum/>"
                      "<downloadtags></downloadtags></content>");
        if (request.path == "/files/f.bin")
            return Response::ok("bytes", "application/octet-stream");
        return Response::withStatus(404);
    });
    const Result result = run(QStringList {u"--json"_s, u"--provider-file"_s, server.url(u"/providers.xml"_s).toString()} + command);
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    // With -o - the summary is on standard error.
    const QJsonDocument document = QJsonDocument::fromJson((command.contains(u"-"_s) ? result.err : result.out).toUtf8());
    // Follows the path step by step, taking a step as an index in an array and as a key in an
    // object. "files/0/tags" goes to the list of files, its first entry and that entry's tags. A
    // key that does not exist gives an undefined value, which is what the row for the missing page
    // size compares with.
    QJsonValue found = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    for (const QString &step : path.split(u'/'))
        found = found.isArray() ? found.toArray().at(step.toInt()) : found.toObject().value(step);
    QCOMPARE(found, value);
}

void TestCliSession::serverTextIsSafeOnATerminal_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QStringList>("shown"); // each in standard output or error

    // A carriage return (as a character reference, which XML keeps), CSI (U+009B) and the
    // right-to-left override, as a hostile server would send them.
    QTest::newRow("show") << QStringList {u"show"_s, u"7"_s}
                          << QStringList {u"Fine\\x0dEVIL\\x9b2J\\u202etxt.exe"_s, u"first\n"_s,
                                 u"second\\u202e"_s};
    // The same name is shown differently by command: a table cell turns the carriage return into a
    // space, while the field of show writes it out.
    QTest::newRow("search table") << QStringList {u"search"_s}
                                  << QStringList {u"Fine EVIL\\x9b2J\\u202etxt.exe"_s, u"mira\\x9b"_s};
    QTest::newRow("comments") << QStringList {u"comments"_s, u"7"_s}
                              << QStringList {u"Re\\u202e: hi"_s, u"    line one\n"_s, u"    line\\x0d two\n"_s};
    QTest::newRow("server error message") << QStringList {u"show"_s, u"8"_s}
                                          << QStringList {u"server error 101: gone\\x9b\\u2066"_s};
}

void TestCliSession::serverTextIsSafeOnATerminal()
{
    QFETCH(QStringList, command);
    QFETCH(QStringList, shown);

    // The literal is split after \x9b because a hexadecimal escape takes every hex digit that
    // follows and would swallow the 2.
    const QByteArray name = "Fine&#13;EVIL\xc2\x9b" "2J\xe2\x80\xaetxt.exe";
    const QByteArray content = "<content details=\"full\"><id>7</id><name>" + name
        + "</name><personid>mira\xc2\x9b</personid><description>first&#13;\nsecond\xe2\x80\xae</description>"
          "</content>";
    TestServer server;
    announce(server);
    server.route("/ocs/content/data/7", Response::ocs(100, "ok", content));
    server.route("/ocs/content/data/8", Response::ocs(101, "failed", {}, "gone\xc2\x9b\xe2\x81\xa6"));
    server.route("/ocs/content/data", Response::ocs(100, "ok", content, {}, "<totalitems>1</totalitems>"));
    server.route("/ocs/comments/data/1/7/0",
        Response::ocs(100, "ok",
            "<comment><id>3</id><subject>Re\xe2\x80\xae: hi</subject><text>line one\nline&#13; two</text>"
            "<user>ana</user></comment>"));
    const QStringList base {u"--provider-file"_s, server.url(u"/providers.xml"_s).toString()};
    const Result text = run(base + command);
    // Both streams are searched together, as the server's error message is printed to standard
    // error and everything else to standard output.
    const QString printed = text.out + text.err;
    for (const QString &part : std::as_const(shown))
        QVERIFY2(printed.contains(part), qPrintable(u"'%1' not in:\n%2"_s.arg(part, printed)));
    // Showing the escaped form is not enough: none of the raw characters may come through beside
    // it.
    for (const QChar raw : {QChar(u'\r'), QChar(0x9b), QChar(0x202e), QChar(0x2066)})
        QVERIFY2(!printed.contains(raw), qPrintable(printed));

    // JSON carries the same text, escaped.
    const Result json = run(base + QStringList {u"--json"_s} + command);
    for (const QChar raw : {QChar(u'\r'), QChar(0x9b), QChar(0x202e)})
        QVERIFY2(!json.out.contains(raw), qPrintable(json.out));
    // This is the one row whose document has the name at its top level, so the round trip is
    // checked here.
    if (command == QStringList {u"show"_s, u"7"_s})
        QCOMPARE(QJsonDocument::fromJson(json.out.toUtf8()).object().value(u"name"_s).toString(),
            QString::fromUtf8("Fine\rEVIL\xc2\x9b" "2J\xe2\x80\xaetxt.exe"));
}

namespace
{

QSet<QString> words(const QString &text)
{
    const QStringList list = text.split(u' ', Qt::SkipEmptyParts);
    return QSet<QString>(list.cbegin(), list.cend());
}

// "--name" and "-x" options named in text.
QSet<QString> optionsIn(const QString &text)
{
    // The conditions on both sides keep parts of words from matching: the "-c" in "--no-cache" or
    // the hyphen inside an ordinary word is not an option.
    static const QRegularExpression option(u"(?<![\\w-])(--[a-z][a-z-]*|-[a-zA-Z])(?![\\w-])"_s);
    QSet<QString> found;
    for (auto it = option.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured(1));
    return found;
}

// What a completion script offers: the commands, and the options by command ("" for global).
struct Offered
{
    QSet<QString> commands;
    QMap<QString, QSet<QString>> options;
};

// Reads the two word lists from their variables and the options of each command from the lines of
// the form NAME) options="...". If the script is written differently, the sets stay empty and the
// comparison reports every name as missing.
Offered offeredByBash(const QString &script)
{
    Offered offered;
    static const QRegularExpression commands(u"local commands=\"([^\"]*)\""_s);
    static const QRegularExpression globals(u"local globals=\"([^\"]*)\""_s);
    static const QRegularExpression perCommand(u"^\\s*([a-z]+)\\) options=\"([^\"]*)\""_s,
        QRegularExpression::MultilineOption);
    offered.commands = words(commands.match(script).captured(1));
    offered.options[QString()] = words(globals.match(script).captured(1));
    for (auto it = perCommand.globalMatch(script); it.hasNext();) {
        const auto match = it.next();
        offered.options[match.captured(1)] = words(match.captured(2));
    }
    return offered;
}

Offered offeredByZsh(const QString &script)
{
    Offered offered;
    // The commands stand one per line as 'name:description'. The closing bracket on a line of its
    // own ends the list, so brackets within a description do not.
    const QString commands = script.section(u"commands=("_s, 1).section(u"\n)"_s, 0, 0);
    static const QRegularExpression command(u"^\\s*'([a-z]+):"_s, QRegularExpression::MultilineOption);
    for (auto it = command.globalMatch(commands); it.hasNext();)
        offered.commands.insert(it.next().captured(1));
    offered.options[QString()] = optionsIn(script.section(u"_arguments -C"_s, 1).section(u"'1:command:"_s, 0, 0));
    const QString perCommand = script.section(u"case $words[1] in"_s, 1).section(u"esac"_s, 0, 0);
    // A branch may span several lines, so the dot matches line ends too, and the shortest match
    // stops at the first ";;" instead of running on to the last.
    static const QRegularExpression branch(u"^\\s*([a-z]+)\\)(.*?);;"_s,
        QRegularExpression::MultilineOption | QRegularExpression::DotMatchesEverythingOption);
    for (auto it = branch.globalMatch(perCommand); it.hasNext();) {
        const auto match = it.next();
        // Branches that only complete arguments have no options and add no entry. An empty entry
        // would fail the check for commands without options.
        if (QSet<QString> options = optionsIn(match.captured(2)); !options.isEmpty())
            offered.options[match.captured(1)] = options;
    }
    return offered;
}

Offered offeredByFish(const QString &script)
{
    Offered offered;
    static const QRegularExpression line(u"^complete -c calvix(?: -n \"(not )?__fish_seen_subcommand_from ([^\"]*)\")?(.*)$"_s,
        QRegularExpression::MultilineOption);
    static const QRegularExpression argument(u" -a ([a-z]+) -d"_s);
    static const QRegularExpression longName(u" -l ([a-z-]+)"_s);
    static const QRegularExpression shortName(u" -s ([a-zA-Z])"_s);
    for (auto it = line.globalMatch(script); it.hasNext();) {
        const auto match = it.next();
        // A line is global when it has no condition, or when its condition says that no command
        // has been typed yet.
        const bool global = match.captured(2).isEmpty() || !match.captured(1).isEmpty();
        const QString rest = match.captured(3);
        QSet<QString> options;
        if (const auto name = longName.match(rest); name.hasMatch())
            options.insert(u"--"_s + name.captured(1));
        if (const auto name = shortName.match(rest); name.hasMatch())
            options.insert(u"-"_s + name.captured(1));
        // A word offered with -a is a command only on a global line. After a command it is one of
        // that command's arguments.
        if (const auto name = argument.match(rest); global && name.hasMatch())
            offered.commands.insert(name.captured(1));
        // One line can serve several commands. Its options are then added to each of them, on top
        // of what earlier lines gave.
        const QStringList scopes = global ? QStringList {QString()} : match.captured(2).split(u' ');
        for (const QString &scope : scopes) {
            if (!options.isEmpty())
                offered.options[scope] += options;
        }
    }
    return offered;
}

} // namespace

void TestCliSession::completionsMatchTheCommandTable_data()
{
    QTest::addColumn<QString>("file");

    const QString folder = QStringLiteral(CALVIX_COMPLETIONS_DIR);
    QTest::newRow("bash") << folder + u"/calvix.bash"_s;
    QTest::newRow("zsh") << folder + u"/_calvix"_s;
    QTest::newRow("fish") << folder + u"/calvix.fish"_s;
}

// Every command and every option of the help, global and per command, and nothing else.
void TestCliSession::completionsMatchTheCommandTable()
{
    QFETCH(QString, file);

    QFile completions(file);
    QVERIFY2(completions.open(QIODevice::ReadOnly), qPrintable(file));
    const QString script = QString::fromUtf8(completions.readAll());
    // The name of the row selects the parser, so the rows must keep these names.
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    const Offered offered = tag == u"bash" ? offeredByBash(script)
        : tag == u"zsh"                    ? offeredByZsh(script)
                                           : offeredByFish(script);
    QCOMPARE(offered.commands, QSet<QString>(m_commands.cbegin(), m_commands.cend()));
    for (auto it = m_options.cbegin(); it != m_options.cend(); ++it) {
        const QString scope = it.key().isEmpty() ? u"global options"_s : it.key();
        const QSet<QString> found = offered.options.value(it.key());
        // The message lists the differences in both directions: what the script lacks and what it
        // has too much.
        QVERIFY2(found == it.value(),
            qPrintable(u"%1, %2: misses %3; has %4 besides"_s.arg(file, scope,
                QStringList((it.value() - found).values()).join(u' '), QStringList((found - it.value()).values()).join(u' '))));
    }
    // The loop above goes through the commands that have options in the help. This one finds
    // options that a script offers for a command without them.
    for (auto it = offered.options.cbegin(); it != offered.options.cend(); ++it)
        QVERIFY2(m_options.contains(it.key()), qPrintable(u"%1: options for %2, which has none"_s.arg(file, it.key())));
}

// The README shows 'calvix --help' as it is, in a home folder of /home/you, and names every
// option of every command in its line per command.
void TestCliSession::readmeShowsTheHelp()
{
    QFile readme(QStringLiteral(CALVIX_README));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    // Takes the text between the code fences below the heading. A renamed heading gives an empty
    // block, which the next line reports.
    const QString block = text.section(u"## The command-line client\n\n```\n"_s, 1).section(u"```\n"_s, 0, 0);
    QVERIFY(!block.isEmpty());
    QString help = run({u"--help"_s}).out;
    // The client prints the temporary folders of this run, so they are replaced by the paths the
    // README uses.
    help.replace(m_home.filePath(u"config"_s), u"/home/you/.config"_s).replace(m_home.filePath(u"cache"_s), u"/home/you/.cache"_s);
    QCOMPARE(block, help);

    const QString perCommand = text.section(u"\nPer command: "_s, 1).section(u"\n`calvix COMMAND --help`"_s, 0, 0);
    QMap<QString, QSet<QString>> named;
    // The entries are separated by semicolons and may be wrapped over lines, which simplified()
    // joins again. The first word is the command, and the options are picked out of the whole
    // entry.
    for (const QString &part : perCommand.split(u';')) {
        const QString entry = part.simplified();
        named[entry.section(u' ', 0, 0)] = optionsIn(entry);
    }
    for (const QString &command : std::as_const(m_commands)) {
        if (command == u"providers" || command == u"config" || command == u"categories")
            continue; // neither arguments nor options
        QVERIFY2(named.contains(command), qPrintable(command));
        // A command that takes arguments but no options must be named as well, and then both sides
        // are empty sets.
        QCOMPARE(named.value(command), m_options.value(command));
    }
}

QTEST_GUILESS_MAIN(TestCliSession)
#include "tst_clisession.moc"
