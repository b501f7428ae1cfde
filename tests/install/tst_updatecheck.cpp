/*
 * Gives UpdateCheckJob five records and one known provider, served by a local test server, and
 * checks which records come out as updates, which as unchecked, and which requests were sent.
 * Content 404 is refused by the server and content 3 belongs to a provider the job was not given,
 * so both end up unchecked. The results are collected when the job signals that it has finished.
 */
#include "../provider/callfixture.h"
#include "updatecheckjob.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Calvix;
using namespace CalvixTest;

// The update check over real sockets: one request per item, failures and unknown providers unchecked.
class TestUpdateCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void checks()
    {
        TestServer server;
        QtPlatformDependent platform;
        const Provider provider = providerFor(&platform, server);
        server.setHandler([](const Request &request) {
            // Here 404 is a content id, not an HTTP status; the failure is the OCS status 101 in
            // the reply.
            if (request.path.endsWith("/content/data/404")) {
                return Response::ocs(101, "failed", {}, "content not found");
            }
            // Takes what follows the last slash: /ocs/v1/content/data/2 gives 2.
            const QByteArray id = request.path.mid(request.path.lastIndexOf('/') + 1);
            // Both version fields and the MD5 are empty, so the file name is the one sign of
            // something newer.
            return Response::ocs(100, "ok",
                "<data><content details=\"full\"><id>" + id + "</id><name>Item " + id
                    + "</name><version></version><xdg_type>icons</xdg_type>"
                      "<downloadway1>0</downloadway1><downloadname1><![CDATA[theme-2.5.tar.gz]]></downloadname1>"
                      "<downloadlink1>https://files.example/theme-2.5.tar.gz</downloadlink1>"
                      "<downloadmd5sum1></downloadmd5sum1><download_version1/>"
                      "<downloadtags1>data##mimetype=application/x-gzip</downloadtags1></content></data>");
        });

        QList<InstalledRecord> records;
        const auto record = [&](const QUrl &from, const QString &id, const QString &file) {
            InstalledRecord r;
            r.setProvider(from);
            r.setContentId(id);
            r.setFileName(file);
            records.append(r);
        };
        record(provider.baseUrl(), u"1"_s, u"theme-2.4.tar.gz"_s);
        record(provider.baseUrl(), u"1"_s, u"theme-2.5.tar.gz"_s); // already the newest
        record(provider.baseUrl(), u"2"_s, u"theme-2.4.tar.gz"_s);
        record(provider.baseUrl(), u"404"_s, u"theme-2.4.tar.gz"_s);
        record(QUrl(u"https://elsewhere.example/ocs/v1/"_s), u"3"_s, u"theme-2.4.tar.gz"_s);

        auto *job = new UpdateCheckJob({provider}, records);
        job->setParallelRequests(2);
        QSignalSpy finished(job, &UpdateCheckJob::finished);
        QList<Update> updates;
        QStringList unchecked;
        Metadata metadata;
        // Connected before start(), and copies the results out while the job is still emitting;
        // nothing below start() uses the job again.
        connect(job, &UpdateCheckJob::finished, this, [&](UpdateCheckJob *done) {
            updates = done->updates();
            for (const InstalledRecord &r : done->unchecked()) {
                unchecked.append(r.contentId());
            }
            metadata = done->metadata();
        });
        job->start();
        QVERIFY(finished.wait(10000));

        QStringList found;
        for (const Update &update : std::as_const(updates)) {
            found.append(update.installed().contentId() + u": "_s + update.reason());
        }
        // The record that already has theme-2.5.tar.gz shows up in neither list.
        QCOMPARE(found, QStringList({u"1: new file name theme-2.5.tar.gz"_s, u"2: new file name theme-2.5.tar.gz"_s}));
        QCOMPARE(unchecked, QStringList({u"404"_s, u"3"_s}));
        QCOMPARE(metadata.failure(), Metadata::Failure::Ocs);
        QStringList asked;
        for (const Request &request : server.requests()) {
            asked.append(QString::fromLatin1(request.path));
        }
        // With two requests in flight the order of arrival can vary, so the paths are sorted. Four
        // records of this provider need three requests, because both records of content 1 share
        // one.
        asked.sort();
        QCOMPARE(asked, QStringList({u"/ocs/v1/content/data/1"_s, u"/ocs/v1/content/data/2"_s,
                                     u"/ocs/v1/content/data/404"_s}));
    }
};

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
