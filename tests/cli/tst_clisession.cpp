// The client's session as a user meets it: timeouts, what failures say and exit with, TLS,
// the reply cache, the configured provider file and the shell completions. Each case runs the
// calvix binary against a scripted loopback server or calvix-demo-server.

#include "clirun.h"
#include "testserver.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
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
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

using namespace Qt::StringLiterals;
using CalvixTest::Response;
using CalvixTest::TestCertificates;
using CalvixTest::TestServer;

namespace
{

constexpr int timeoutMs = 30000;

using CalvixTest::Result;

// Announces one provider at the server's /ocs/; everything else is up to the test.
void announce(TestServer &server)
{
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
    explicit DemoServer(const QStringList &options = {})
    {
        m_process.setProgram(QStringLiteral(CALVIX_DEMO_SERVER_BINARY));
        m_process.setArguments(QStringList {u"--port"_s, u"0"_s} + options);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
#ifdef Q_OS_LINUX
        m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
        m_process.start();
        if (m_process.waitForStarted(timeoutMs) && m_process.waitForReadyRead(timeoutMs))
            m_baseUrl = QString::fromUtf8(m_process.readLine().trimmed());
    }
    ~DemoServer()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    bool isRunning() const { return m_baseUrl.endsWith(u"/ocs/v1/"); }
    QString providerFile() const { return root() + u"ocs/providers.xml"_s; }
    // The server's counters: "requests", "notModified", "rateLimited".
    int stat(const QString &name) const
    {
        QNetworkAccessManager network;
        QNetworkReply *reply = network.get(QNetworkRequest(QUrl(root() + u"stats"_s)));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!finished.wait(timeoutMs))
            return -1;
        return QJsonDocument::fromJson(reply->readAll()).object().value(name).toInt(-1);
    }

private:
    QString root() const { return m_baseUrl.chopped(int(qstrlen("ocs/v1/"))); }

    QProcess m_process;
    QString m_baseUrl;
};

} // namespace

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
    void completionsNameEveryCommand_data();
    void completionsNameEveryCommand();

private:
    Result run(const QStringList &arguments, const QByteArray &input = {}) const;
    QString writeFile(const QString &name, const QByteArray &contents) const;

    QTemporaryDir m_home; // cache and configuration folders of the runs
    QProcessEnvironment m_environment;
    QStringList m_commands; // as 'calvix --help' lists them
    std::unique_ptr<DemoServer> m_demo; // shared by the rows that do not count requests
    std::unique_ptr<TestCertificates> m_certificates;
};

Result TestCliSession::run(const QStringList &arguments, const QByteArray &input) const
{
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.setWorkingDirectory(m_home.path());
    process.setProgram(QStringLiteral(CALVIX_CLI_BINARY));
    // Standard input is closed at once when there is nothing to read from it.
    return CalvixTest::runClient(process, arguments, timeoutMs, input.isNull() ? QByteArray("") : input);
}

QString TestCliSession::writeFile(const QString &name, const QByteArray &contents) const
{
    const QString path = m_home.filePath(name);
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
    for (const QString &name : {u"CALVIX_PASSWORD"_s, u"CALVIX_PROVIDER_FILE"_s})
        m_environment.remove(name);
    m_environment.insert(u"XDG_CACHE_HOME"_s, m_home.filePath(u"cache"_s));
    m_environment.insert(u"XDG_CONFIG_HOME"_s, m_home.filePath(u"config"_s));

    const Result help = run({u"--help"_s});
    QCOMPARE(help.exitCode, 0);
    const QString commands = help.out.section(u"Commands:\n"_s, 1).section(u"\n\n"_s, 0, 0);
    static const QRegularExpression name(u"^  (\\S+)"_s, QRegularExpression::MultilineOption);
    for (auto it = name.globalMatch(commands); it.hasNext();)
        m_commands.append(it.next().captured(1));
    QVERIFY2(m_commands.size() > 5, qPrintable(help.out));
}

void TestCliSession::cleanupTestCase()
{
    m_demo.reset();
    m_certificates.reset();
}

// Every case starts with an empty cache and no configuration.
void TestCliSession::init()
{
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
    QTest::newRow("never answers") << categories << Response::Fault::NeverAnswer
                                   << u"content/categories timed out after 1 s"_s;
    QTest::newRow("headers, then silence") << categories << Response::Fault::ShortBody
                                           << u"content/categories timed out after 1 s"_s;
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
    const QString providerFile = server.url(message.contains(u"silent.xml") ? u"/silent.xml"_s : u"/providers.xml"_s).toString();
    const Result result = run(QStringList {u"--timeout"_s, u"1"_s, u"--provider-file"_s, providerFile} + command);
    QCOMPARE(result.exitCode, 3);
    message.replace(u"SERVER"_s, server.url(u""_s).toString().chopped(1));
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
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
    QTest::newRow("OCS failure") << Response::ocs(999, "failed", {}, "no such call") << 1
                                 << u"server error 999: no such call"_s;
    QTest::newRow("rate limit, OCS") << Response::ocs(200, "failed", {}, "too many API requests") << 1
                                     << u"rate limited by SERVER; try again later"_s;
    QTest::newRow("rate limit, HTTP 429")
        << Response::withStatus(429, "slow down").withHeader("Retry-After", "7") << 1
        << u"rate limited by SERVER; try again in 7 s"_s;
    QTest::newRow("HTTP 500") << Response::withStatus(500, "oops") << 3 << u"HTTP status 500"_s;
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
    const QString expected = QString(message)
                                 .replace(u"URL"_s, server.url(u"/ocs/content/categories"_s).toString())
                                 .replace(u"SERVER"_s, server.url(u"/ocs/"_s).toString());
    QVERIFY2(result.err.contains(expected), qPrintable(result.err + u"\nexpected: "_s + expected));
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
    QCOMPARE(server.requestCount(), 0);
}

void TestCliSession::writeErrorOnStandardOutput()
{
    if (!QFile::exists(u"/dev/full"_s))
        QSKIP("no /dev/full");
    DemoServer demo;
    QVERIFY(demo.isRunning());
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.setStandardOutputFile(u"/dev/full"_s);
    process.start(QStringLiteral(CALVIX_CLI_BINARY), {u"--provider-file"_s, demo.providerFile(), u"categories"_s});
    QVERIFY(process.waitForFinished(timeoutMs));
    QCOMPARE(process.exitCode(), 3);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(err.contains(u"cannot write to standard output: No space left on device"), qPrintable(err));
}

void TestCliSession::verboseSaysWhatHappened()
{
    DemoServer demo({u"--user"_s, u"dana"_s, u"--password"_s, u"right-pw"_s});
    QVERIFY(demo.isRunning());
    m_environment.insert(u"CALVIX_PASSWORD"_s, u"wrong-pw"_s);
    const auto restore = qScopeGuard([&] { m_environment.remove(u"CALVIX_PASSWORD"_s); });
    const Result result = run({u"--verbose"_s, u"--provider-file"_s, demo.providerFile(), u"--user"_s, u"dana"_s, u"me"_s});
    QCOMPARE(result.exitCode, 3);
    QVERIFY2(result.err.contains(u"person/self: HTTP 401"), qPrintable(result.err));
    QVERIFY2(result.err.contains(u"The server refused the login for dana"), qPrintable(result.err));
    QVERIFY2(!result.err.contains(u"No authentication credentials provided"), qPrintable(result.err));
    QVERIFY(!result.err.contains(u"wrong-pw"));
}

void TestCliSession::tls_data()
{
    QTest::addColumn<TestCertificates::Server>("certificate");
    QTest::addColumn<bool>("trustAuthority");
    QTest::addColumn<QString>("message"); // empty: success

    QTest::newRow("trusted with --cacert") << TestCertificates::Server::Trusted << true << QString();
    QTest::newRow("authority unknown") << TestCertificates::Server::Trusted << false
                                       << u"(--cacert FILE trusts another certificate authority)"_s;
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
    if (!certificates.isValid())
        QSKIP(qPrintable(certificates.errorString()));
    TestServer server(certificates.serverConfiguration(certificate));
    QVERIFY(server.isListening());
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
    QCOMPARE(demo.stat(u"requests"_s), requests);

    // --no-cache asks the server again.
    QCOMPARE(run(QStringList {u"--no-cache"_s} + search).exitCode, 0);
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
    QTest::qWait(2100); // until the entries are stale

    const Result second = run(categories);
    QVERIFY2(second.exitCode == 0, qPrintable(second.err));
    QCOMPARE(second.out, first.out);
    QVERIFY(demo.stat(u"notModified"_s) >= 1);
}

void TestCliSession::offline()
{
    DemoServer demo({u"--max-age"_s, u"1"_s});
    QVERIFY(demo.isRunning());
    const QStringList categories {u"--provider-file"_s, demo.providerFile(), u"categories"_s};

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
    QVERIFY(QFile::link(outside.path(), cache.filePath(u"replies/0123456789abcdef0123456789abcdef"_s)));
    QFile beside(cache.filePath(u"notes.txt"_s));
    QVERIFY(beside.open(QIODevice::WriteOnly));
    beside.close();

    const Result cleared = run({u"cache"_s, u"clear"_s});
    QVERIFY2(cleared.exitCode == 0, qPrintable(cleared.err));
    static const QRegularExpression freed(u"^freed [0-9.]+ (B|KiB) \\([1-9][0-9]* files?\\) in "_s);
    QVERIFY2(freed.match(cleared.out).hasMatch(), qPrintable(cleared.out));
    QVERIFY(entries().isEmpty());
    QVERIFY(foreign.exists());
    QVERIFY(beside.exists());

    const Result again = run({u"--json"_s, u"cache"_s, u"clear"_s});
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
        writeFile(u"config/calvix/calvix.conf"_s, "provider-file=http://127.0.0.1:1/not-this.xml\n");
    } else {
        writeFile(u"config/calvix/calvix.conf"_s, "# the demo\nprovider-file = " + demo.providerFile().toUtf8() + '\n');
    }
    const Result result = run({u"categories"_s});
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    QVERIFY(result.out.contains(u"Wallpapers"));

    const Result help = run({u"--help"_s});
    QVERIFY2(help.out.contains(u"Now: "_s + demo.providerFile()), qPrintable(help.out));
}

void TestCliSession::helpShowsExitCodesAndWhereItLooked()
{
    const Result help = run({u"--help"_s});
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
    QTest::newRow("page past the last") << QStringList {u"search"_s, u"--page"_s, u"7"_s} << QByteArray() << 2
                                        << u"page 7 is past the last page (3)"_s << QString();
    QTest::newRow("last page") << QStringList {u"search"_s, u"--page"_s, u"3"_s} << QByteArray() << 0 << QString()
                               << u"page 3 of 3, 30 items"_s;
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

    if (!m_demo)
        m_demo = std::make_unique<DemoServer>(QStringList {u"--user"_s, u"dana"_s, u"--password"_s, u"right-pw"_s});
    QVERIFY(m_demo->isRunning());
    const Result result = run(QStringList {u"--provider-file"_s, m_demo->providerFile()} + arguments, input);
    QVERIFY2(result.exitCode == exitCode, qPrintable(result.err));
    QVERIFY2(result.err.contains(err), qPrintable(result.err));
    QVERIFY2(result.out.contains(out), qPrintable(result.out));
}

void TestCliSession::completionsNameEveryCommand_data()
{
    QTest::addColumn<QString>("file");

    const QString folder = QStringLiteral(CALVIX_COMPLETIONS_DIR);
    QTest::newRow("bash") << folder + u"/calvix.bash"_s;
    QTest::newRow("zsh") << folder + u"/_calvix"_s;
    QTest::newRow("fish") << folder + u"/calvix.fish"_s;
}

void TestCliSession::completionsNameEveryCommand()
{
    QFETCH(QString, file);

    QFile completions(file);
    QVERIFY2(completions.open(QIODevice::ReadOnly), qPrintable(file));
    const QString text = QString::fromUtf8(completions.readAll());
    for (const QString &command : std::as_const(m_commands)) {
        const QRegularExpression word(u"\\b%1\\b"_s.arg(QRegularExpression::escape(command)));
        QVERIFY2(text.contains(word), qPrintable(u"%1 misses the command %2"_s.arg(file, command)));
    }
    for (const QString &option : {u"--timeout"_s, u"--offline"_s, u"--cacert"_s, u"--no-cache"_s})
        QVERIFY2(text.contains(option.mid(2)), qPrintable(u"%1 misses %2"_s.arg(file, option)));
}

QTEST_GUILESS_MAIN(TestCliSession)
#include "tst_clisession.moc"
