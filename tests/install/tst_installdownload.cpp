/*
 * Takes an install from the provider's answer to the files on disk, against a local TestServer.
 * The server has two routes: the download call, whose answer carries the link, and the file behind
 * that link. The data row sets the status of the second route, so the same path is seen to succeed
 * and to break at the file. run() drives the job and hands back what it reported; the test then
 * compares that with the destination folder.
 */
#include "../provider/callfixture.h"
#include "archivewriter.h"
#include "content.h"
#include "installer.h"
#include "installjob.h"
#include "installregistry.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Calvix;
using namespace CalvixTest;

// Installer::install() over real sockets: the link asked for, the file downloaded, then installed.
class TestInstallDownload : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;

    // The link in here names a host under the reserved .example domain, so a row can only install
    // by using the link in the server's answer. Id 7 and download 1 are what the route
    // /content/download/7/1 is made of.
    static Content item()
    {
        return Content::Parser().parse(QStringLiteral(
            "<ocs><meta><status>ok</status><statuscode>100</statuscode></meta><data><content details=\"full\">"
            "<id>7</id><name>Mint</name><xdg_type>gtk3_themes</xdg_type><version>1.0</version>"
            "<downloadway1>1</downloadway1><downloadname1>mint-1.0.tar.gz</downloadname1>"
            "<downloadlink1>https://files.example/mint-1.0.tar.gz</downloadlink1><downloadmd5sum1/>"
            "<downloadtags1>data##mimetype=application/x-gzip</downloadtags1></content></data></ocs>"));
    }

    std::pair<Metadata, InstalledRecord> run(InstallJob *job)
    {
        Metadata metadata;
        InstalledRecord record;
        // Results are copied inside the handler because the job is gone by the time the wait below
        // ends.
        connect(job, &InstallJob::finished, this, [&](InstallJob *done) {
            metadata = done->metadata();
            record = done->record();
        });
        // Set up before start(), so that the signal cannot be missed.
        QSignalSpy destroyed(job, &QObject::destroyed);
        job->start();
        // QVERIFY returns without a value when it fails, which a function returning a pair does
        // not allow; the lambda takes that return.
        [&] { QVERIFY(destroyed.wait(20000)); }();
        return {metadata, record};
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_root.isValid()); }

    void downloadsThenInstalls_data()
    {
        QTest::addColumn<int>("fileStatus");
        QTest::addColumn<Metadata::Failure>("failure");
        QTest::addColumn<QStringList>("tree");

        QTest::newRow("installed") << 200 << Metadata::Failure::None
                                   << QStringList {u"mint"_s, u"mint/index.theme"_s};
        // The link is still given out here; only the file is missing, and nothing may be left in
        // the destination.
        QTest::newRow("file gone") << 404 << Metadata::Failure::Http << QStringList();
    }

    void downloadsThenInstalls()
    {
        QFETCH(int, fileStatus);
        TestServer server;
        QtPlatformDependent platform;
        const Provider provider = providerFor(&platform, server);
        const QString archive = m_root.filePath(u"mint.tar.gz"_s);
        QVERIFY(writeArchive(archive, Format::TarGz, {{"mint/index.theme", "[X-GNOME-Metatheme]\n"}}));
        QFile file(archive);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The link is built at run time from the server's own URL.
        server.route("/ocs/v1/content/download/7/1",
            Response::ocs(100, "ok",
                "<data><content details=\"download\"><downloadlink>" + server.url(u"/get/mint-1.0.tar.gz"_s).toEncoded()
                    + "</downloadlink><mimetype>application/gzip</mimetype></content></data>"));
        server.route("/get/mint-1.0.tar.gz",
            fileStatus == 200 ? Response::ok(file.readAll(), "application/gzip") : Response::withStatus(fileStatus));

        // Each row has its own folder, "200" or "404", so files of one row cannot show up in the
        // other's tree.
        const QString dest = m_root.filePath(QString::number(fileStatus));
        Installer installer;
        InstallDestinations destinations;
        destinations.setFolder(u"gtk3_themes"_s, dest);
        installer.setDestinations(destinations);
        installer.setRegistryFile(m_root.filePath(u"installed.sqlite"_s));
        const Content content = item();
        auto [metadata, record] = run(installer.install(provider, content, content.downloadFiles().first()));
        QTEST(metadata.failure(), "failure");
        QStringList tree;
        // Hidden entries are listed so that a dot-named leftover would show. One level below the
        // top is enough for mint/index.theme, and a folder that does not exist gives an empty
        // list.
        for (const QString &entry : QDir(dest).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            tree.append(entry);
            for (const QString &inner : QDir(dest + u'/' + entry).entryList(QDir::Files)) {
                tree.append(entry + u'/' + inner);
            }
        }
        QTEST(tree, "tree");
        if (metadata.failure() == Metadata::Failure::None) {
            // The name comes from the content's download entry, not from the local archive, which
            // is called mint.tar.gz.
            QCOMPARE(record.fileName(), u"mint-1.0.tar.gz"_s);
            QCOMPARE(record.kind(), u"gtk3_themes"_s);
            QCOMPARE(record.provider(), provider.baseUrl());
        }
    }
};

QTEST_GUILESS_MAIN(TestInstallDownload)
#include "tst_installdownload.moc"
