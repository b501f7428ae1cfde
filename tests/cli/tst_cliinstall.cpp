// calvix install, installed, updates, update, uninstall and open, against the demo server and
// into a temporary $XDG_DATA_HOME.
#include "../install/archivewriter.h"
#include "clirun.h"
#include "testserver.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace CalvixTest;

// Each case runs the client as one child process per command, so what carries over from step to
// step is the state of the demo server and the folders below m_home. The slots run in the order
// they are declared and share both. A case therefore removes what it installed before it ends:
// installsEachKind and open expect exactly one record after their own install. The helpers come
// first: calvix runs a command, jsonOf parses what it prints, publish changes the server, and data
// gives the path a file should land at.
class TestCliInstall : public QObject
{
    Q_OBJECT

    QProcess m_server;
    QUrl m_providerFile;
    QUrl m_root;
    QTemporaryDir m_home;

    // Runs the client to its end and returns its exit code and output. Every run gets --no-cache,
    // so that an updates call after publish sees the server's new state and not a reply kept from
    // an earlier command.
    Result calvix(const QStringList &arguments)
    {
        QProcess process;
        process.setProgram(QStringLiteral(CALVIX_CLI_BINARY));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Data, cache and configuration all move below the temporary folder. A run then neither
        // reads the user's own settings nor installs among the user's own icons and wallpapers.
        environment.insert(u"XDG_DATA_HOME"_s, m_home.filePath(u"data"_s));
        environment.insert(u"XDG_CACHE_HOME"_s, m_home.filePath(u"cache"_s));
        environment.insert(u"XDG_CONFIG_HOME"_s, m_home.filePath(u"config"_s));
        process.setProcessEnvironment(environment);
        return runClient(process, QStringList {u"--provider-file"_s, m_providerFile.toString(), u"--no-cache"_s} + arguments,
            60000);
    }

    // An empty array comes back when there are no records, and also when the run failed or printed
    // something other than a JSON array. The warning with the client's error text tells a failed
    // run from an empty list.
    QJsonArray jsonOf(const QStringList &arguments)
    {
        const Result result = calvix(QStringList {u"--json"_s} + arguments);
        if (result.exitCode != 0) {
            qWarning("%s", qPrintable(result.err));
        }
        return QJsonDocument::fromJson(result.out.toUtf8()).array();
    }

    // Asks the demo server to put out a newer release of the item, which the next updates call
    // should find. QVERIFY and QCOMPARE return from this helper alone: the calling test is marked
    // as failed but goes on with its next line.
    void publish(const QString &id)
    {
        QNetworkAccessManager network;
        QNetworkRequest request(m_root.resolved(QUrl(u"admin/publish/"_s + id)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"text/plain"_s);
        QNetworkReply *reply = network.post(request, QByteArray());
        // The reply emits finished from the event loop, which first runs inside wait, so a spy
        // attached after the post cannot miss it.
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(10000));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        delete reply;
    }

    QString data(const QString &path) const { return m_home.filePath(u"data/"_s + path); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        m_server.setProgram(QStringLiteral(CALVIX_DEMO_SERVER_BINARY));
        // Port 0 lets the system pick a free port, so test programs running side by side do not
        // collide. The real address is then known only from what the server prints.
        m_server.setArguments({u"--port"_s, u"0"_s});
        m_server.start();
        QVERIFY(m_server.waitForStarted());
        QByteArray lines;
        // The server prints the API address on the first line and the address of the provider file
        // on the second. Output may arrive in pieces, so the loop collects it until two line ends
        // are there or nothing has come for 10 s.
        while (lines.count('\n') < 2 && m_server.waitForReadyRead(10000)) {
            lines += m_server.readAllStandardOutput();
        }
        const QList<QByteArray> urls = lines.split('\n');
        QVERIFY(urls.size() >= 2);
        m_providerFile = QUrl(QString::fromUtf8(urls.at(1)));
        // The API address ends in /ocs/v1/, so "../.." climbs two folders to the server's root.
        // publish resolves its admin path against that.
        m_root = QUrl(QString::fromUtf8(urls.at(0))).resolved(QUrl(u"../.."_s));
    }

    void cleanupTestCase()
    {
        // Waiting after the request to end matters: a QProcess destroyed while its program still
        // runs prints a warning and kills it.
        m_server.terminate();
        m_server.waitForFinished();
    }

    // An icon theme and a wallpaper go where the desktop looks, are listed, updated and removed.
    void installUpdateRemove()
    {
        Result result = calvix({u"install"_s, u"1008"_s});
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        QVERIFY(QFile::exists(data(u"icons/candy-round/index.theme"_s)));
        result = calvix({u"install"_s, u"1006"_s});
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        QVERIFY(QFile::exists(data(u"wallpapers/slate-minimal-1920x1080.png"_s)));
        // One download may hold more than one theme: 1011 leaves two folders below icons but, as
        // the count of three further down shows, a single record.
        result = calvix({u"install"_s, u"1011"_s});
        QVERIFY(QFile::exists(data(u"icons/retro-pixel-light/index.theme"_s)));
        QVERIFY(QFile::exists(data(u"icons/retro-pixel-dark/index.theme"_s)));

        const QJsonArray installed = jsonOf({u"installed"_s});
        QCOMPARE(installed.size(), 3);
        // The list is not in the order of installation: 1008 was installed first and stands at
        // index 1.
        const QJsonObject theme = installed.at(1).toObject();
        QStringList keys = theme.keys();
        // QJsonObject returns its keys sorted, so the expected names are in alphabetical order.
        // Comparing the whole list makes a field that is added, renamed or dropped fail here, not
        // in a script that reads the output.
        QCOMPARE(keys, QStringList({u"destination"_s, u"file"_s, u"files"_s, u"id"_s, u"installedAt"_s, u"md5"_s,
                           u"name"_s, u"provider"_s, u"version"_s, u"xdgType"_s}));
        QCOMPARE(theme.value(u"id"_s).toString(), u"1008"_s);
        QCOMPARE(theme.value(u"xdgType"_s).toString(), u"icons"_s);
        QCOMPARE(theme.value(u"destination"_s).toString(), data(u"icons"_s));
        QVERIFY(theme.value(u"files"_s).toArray().contains(data(u"icons/candy-round/index.theme"_s)));

        QCOMPARE(jsonOf({u"updates"_s}), QJsonArray());
        publish(u"1008"_s);
        publish(u"1006"_s);
        const QJsonArray updates = jsonOf({u"updates"_s});
        QCOMPARE(updates.size(), 2);
        keys = updates.at(0).toObject().keys();
        QCOMPARE(keys, QStringList({u"availableVersion"_s, u"file"_s, u"id"_s, u"installedVersion"_s, u"name"_s,
                           u"provider"_s, u"reason"_s}));
        // The two published items cover two ways to notice an update. The first is told by its
        // version, where a comparison as plain text would put 0.10 before 0.9. The second, 1008,
        // is told by the new name of its file.
        QCOMPARE(updates.at(0).toObject().value(u"reason"_s).toString(), u"version 0.9 → 0.10"_s);
        QCOMPARE(updates.at(1).toObject().value(u"reason"_s).toString(), u"new file name candy-round-2.1.tar.gz"_s);

        result = calvix({u"update"_s, u"--all"_s});
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        // The update has to rewrite the records too. If the old version or file name stayed in
        // them, the same two items would be offered again.
        QCOMPARE(jsonOf({u"updates"_s}), QJsonArray());
        QCOMPARE(jsonOf({u"installed"_s}).at(1).toObject().value(u"file"_s).toString(), u"candy-round-2.1.tar.gz"_s);

        // A file changed since the install stays, and is named.
        QFile changed(data(u"icons/candy-round/index.theme"_s));
        // Appending changes the contents while the path stays the one on record, so the uninstall
        // has to compare more than names to see that the file is no longer what it installed.
        QVERIFY(changed.open(QIODevice::Append));
        changed.write("# mine\n");
        changed.close();
        result = calvix({u"uninstall"_s, u"1008"_s, u"1006"_s, u"1011"_s});
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        QVERIFY(result.err.contains(u"kept "_s + changed.fileName()));
        // The folder of the changed file is all that may be left. Hidden entries are listed as
        // well, so a forgotten temporary dot file would fail the comparison.
        QCOMPARE(QDir(data(u"icons"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList {u"candy-round"_s});
        QCOMPARE(QDir(data(u"wallpapers"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        // The record goes even though one file was kept, so 1008 no longer counts as installed.
        QCOMPARE(jsonOf({u"installed"_s}), QJsonArray());
    }

    // Each kind of download lands in its own folder as the bytes the server holds, not as filler.
    void installsEachKind_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("start");

        // The length is given because the data begins with a zero byte: without it QByteArray
        // would stop there and the row would compare nothing.
        QTest::newRow("font") << u"1005"_s << u"fonts"_s << u"fonts/EmberMono-2.37.ttf"_s
                              << QByteArray("\x00\x01\x00\x00", 4); // the TrueType version tag
        QTest::newRow("colour scheme") << u"1016"_s << u"color_schemes"_s << u"color-schemes/NordlysLight.colors"_s
                                       << "[General]\n"_ba;
        QTest::newRow("zip without a top folder")
            << u"1010"_s << u"icons"_s << u"icons/Forest Folders/index.theme"_s << "[Icon Theme]\n"_ba;
    }

    // Each row installs one item, checks its first bytes and its record, and removes it again. The
    // count of one record holds only if the rows and cases before it have cleaned up.
    void installsEachKind()
    {
        QFETCH(QString, id);
        QFETCH(QString, path);
        QFETCH(QByteArray, start);

        Result result = calvix({u"install"_s, id});
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        QFile installed(data(path));
        QVERIFY2(installed.open(QIODevice::ReadOnly), qPrintable(installed.fileName()));
        QCOMPARE(installed.read(start.size()), start);
        installed.close();
        const QJsonArray records = jsonOf({u"installed"_s});
        QCOMPARE(records.size(), 1);
        // QTEST fetches the expected value from the "kind" column itself, which is why no QFETCH
        // for it stands above.
        QTEST(records.at(0).toObject().value(u"xdgType"_s).toString(), "kind");

        result = calvix({u"uninstall"_s, id});
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        QVERIFY(!installed.exists());
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");

        // The same message answers both misuses of update: neither ids nor --all, and the two
        // together. All rows of this table expect exit code 2, wrong usage.
        QTest::newRow("update without ids") << QStringList {u"update"_s} << 2 << u"or --all"_s;
        QTest::newRow("update ids and --all") << QStringList {u"update"_s, u"1"_s, u"--all"_s} << 2 << u"or --all"_s;
        QTest::newRow("uninstall what is not installed") << QStringList {u"uninstall"_s, u"1001"_s} << 2
                                                         << u"content 1001 is not installed"_s;
        QTest::newRow("open a web link") << QStringList {u"open"_s, u"https://store.example/p/1"_s} << 2
                                         << u"not an install link"_s;
        // The scheme and the action are right here, but the address inside is a local file. It is
        // turned down like a link of another kind, before anything is read.
        QTest::newRow("open a file: link") << QStringList {u"open"_s, u"ocs://install?url=file:///etc/passwd"_s} << 2
                                           << u"not an install link"_s;
    }

    void usage()
    {
        QFETCH(QStringList, arguments);
        const Result result = calvix(arguments);
        QTEST(result.exitCode, "exitCode");
        QFETCH(QString, message);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
    }

    // The links web stores put behind their Install buttons; an unsafe archive exits 3 with the reason.
    void open()
    {
        TestServer server;
        const QString theme = m_home.filePath(u"theme.tar.gz"_s);
        QVERIFY(writeArchive(theme, Format::TarGz, {{"mint/index.theme", "[Icon Theme]\n"}}));
        const QString hostile = m_home.filePath(u"hostile.tar.gz"_s);
        // The first member is harmless and the second climbs out with "..". The refusal has to
        // cover the whole archive, whatever place the bad member has in it.
        QVERIFY(writeArchive(hostile, Format::TarGz, {{"mint/index.theme", "x"}, {"mint/../../evil", "x"}}));
        const auto bytes = [](const QString &path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        server.route("/mint.tar.gz", Response::ok(bytes(theme), "application/gzip"));
        server.route("/evil.tar.gz", Response::ok(bytes(hostile), "application/gzip"));
        const auto link = [&](const char *path) {
            // The address is percent-encoded so that its own characters cannot end the outer url
            // parameter. Both values go into one arg call, which replaces the two markers
            // together. With chained calls, the "%2F" of an encoded slash would be taken for the
            // marker %2. The file name is the path without its leading slash, so "/mint.tar.gz"
            // gives "mint.tar.gz".
            return u"ocs://install?url=%1&type=gtk3_themes&filename=%2"_s.arg(
                QString::fromUtf8(QUrl::toPercentEncoding(server.url(QString::fromLatin1(path)).toString())),
                QString::fromLatin1(path + 1));
        };

        Result result = calvix({u"open"_s, link("/mint.tar.gz")});
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        QVERIFY(QFile::exists(data(u"themes/mint/index.theme"_s)));

        result = calvix({u"open"_s, link("/evil.tar.gz")});
        QCOMPARE(result.exitCode, 3);
        QVERIFY2(result.err.contains(u"archive refused: the member \"mint/../../evil\" leads out of its folder"_s),
            qPrintable(result.err));
        QVERIFY(!QFile::exists(m_home.filePath(u"evil"_s)));
        // The one record is that of the mint theme installed just before. The refused archive must
        // not add another.
        QCOMPARE(jsonOf({u"installed"_s}).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestCliInstall)
#include "tst_cliinstall.moc"
