// Hostile servers over loopback: every case ends in bounded time with one finished() (or one
// failedToLoad()), the outcome listed, and no reply left behind.
#include "category.h"
#include "content.h"
#include "itemjob.h"
#include "listjob.h"
#include "postjob.h"
#include "provider.h"
#include "providermanager.h"
#include "testserver.h"

#include <QFile>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Calvix;
using namespace std::chrono_literals;
using CalvixTest::Request;
using CalvixTest::Response;
using CalvixTest::TestServer;

namespace
{
// The idle limit of every request here: long against the pauses of the slow servers, short
// enough that a case the library failed to end shows up as a timeout, not a hung test.
constexpr auto IdleLimit = 2000ms;
constexpr qint64 MiB = 1024 * 1024;

QByteArray ocsReply(const QByteArray &data = {})
{
    return "<?xml version=\"1.0\"?>\n<ocs><meta><status>ok</status><statuscode>100</statuscode></meta><data>" + data
        + "</data></ocs>\n";
}

QByteArray category(int id)
{
    return "<category><id>" + QByteArray::number(id) + "</id><name>Category " + QByteArray::number(id)
        + "</name></category>";
}

// Four categories, the second named by a server that writes its bytes raw.
QByteArray categoriesNamed(const QByteArray &secondName)
{
    // secondName goes in unescaped, so a caller can pass raw bytes or even tags: "Two</nam><name>"
    // yields an element opened as name and closed as nam. Categories 3 and 4 come after it to show
    // whether reading goes on past the odd name.
    return category(1) + "<category><id>2</id><name>" + secondName + "</name></category>" + category(3) + category(4);
}

// The location is the base URL of a running TestServer, so this can be built only once the server
// exists.
QString providerXml(const QUrl &location)
{
    return QStringLiteral("<providers><provider><location>%1</location><name>Hostile</name></provider></providers>")
        .arg(location.toString());
}

// Every reply that gets an event in this thread, so that one left behind shows up.
class ReplyWatch : public QObject
{
public:
    // Installed on the application object, so it sees the events of every object in the main
    // thread. It returns false to let each event go on to its receiver. A new reply at the address
    // of a deleted one is still recorded, because the old QPointer is null by then and no longer
    // compares equal.
    bool eventFilter(QObject *watched, QEvent *) override
    {
        if (auto *reply = qobject_cast<QNetworkReply *>(watched); reply && !m_replies.contains(reply)) {
            m_replies.append(reply);
        }
        return false;
    }
    void clear() { m_replies.clear(); }
    int seen() const { return int(m_replies.size()); }
    // A QPointer turns null when its object is destroyed, so the entries that are not null are the
    // replies still in existence. Entries stay in the list after that, which keeps seen() a count
    // of all replies since clear().
    int alive() const
    {
        return int(std::count_if(m_replies.cbegin(), m_replies.cend(),
            [](const QPointer<QNetworkReply> &reply) { return !reply.isNull(); }));
    }

private:
    QList<QPointer<QNetworkReply>> m_replies;
};

// A row's server: the answer to every request (Qt repeats a request whose connection died) and,
// for a redirect, where it points, made when the row runs. Either target holds a valid OCS reply,
// so a redirect that was followed would end in success.
struct Script
{
    // For the redirect rows the headers are replaced in hostileServers() before the server gets
    // this response.
    Response response;
    QByteArray location; ///< "FILE": a local file; "DATA": a data: URL
};
} // namespace

// Needed to use Script as a test data column. It has to stand outside the anonymous namespace and
// after the full definition of the type.
Q_DECLARE_METATYPE(Script)

class TestHostile : public QObject
{
    Q_OBJECT

private:
    // Shared by hostileServers() and hostileProviderFiles(). Each clears it before starting its
    // request, so replies of an earlier row do not count.
    ReplyWatch m_watch;
    QTemporaryDir m_dir;

    /// A local file holding a valid OCS reply with one category, as a redirect target.
    QUrl localOcsFile()
    {
        // Written on the first call and reused by later ones. The QFile closes on return, so the
        // content is on disk before anyone opens the URL.
        QFile file(m_dir.filePath(QStringLiteral("reply.xml")));
        if (!file.exists() && file.open(QIODevice::WriteOnly)) {
            file.write(ocsReply(category(1)));
        }
        return QUrl::fromLocalFile(file.fileName());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here makes Qt Test skip all the test functions, so none of them runs without a
        // directory for its local files.
        QVERIFY(m_dir.isValid());
        QCoreApplication::instance()->installEventFilter(&m_watch);
    }
    void cleanupTestCase() { QCoreApplication::instance()->removeEventFilter(&m_watch); }

    void hostileServers_data()
    {
        QTest::addColumn<Script>("script");
        QTest::addColumn<int>("error");
        QTest::addColumn<Metadata::Failure>("failure");
        // Holds the OCS status code where the reply was read, such as 100, and the HTTP status
        // where it was not, such as 200 or 302.
        QTest::addColumn<int>("statusCode");
        // An empty pattern means that the text is not checked.
        QTest::addColumn<QString>("statusText"); // a regular expression
        QTest::addColumn<int>("items"); // read into the list, whatever the outcome
        QTest::addColumn<QString>("warning"); // a regular expression; empty for none

        // Qt Test checks the type of each value against its column, and the error column is an
        // int, so the enum values are converted here.
        const auto net = int(Metadata::NetworkError);
        const auto ok = int(Metadata::NoError);
        using Fault = Response::Fault;
        using F = Metadata::Failure;

        // 52 bytes, one every 50 ms: the transfer lasts longer than the idle limit, no pause does.
        Response drip = Response::ok("<ocs><meta><statuscode>100</statuscode></meta></ocs>");
        drip.bodyChunkDelayMs = 50;
        // One piece per byte: 52 pieces at 50 ms take about 2.6 s, more than the 2 s of IdleLimit.
        // A limit on the whole transfer would fail this row, while one on the pauses between bytes
        // lets it pass.
        drip.bodyPieces = int(drip.body.size());
        QTest::newRow("slow drip, one byte every 50 ms")
            << Script {drip, {}} << ok << F::None << 100 << QString() << 0 << QString();

        Response headers = Response::ok(ocsReply(category(1)));
        // Each header line is 64 bytes: a 15-character name, a colon and space, 45 characters of
        // value and the line end. The loop stops once there are 16384 headers, as 16384 * 64 is 1
        // MiB. Padding the number to six digits keeps every line the same length.
        for (int i = 0; headers.headers.size() * 64 < MiB; ++i) {
            headers.withHeader("X-Filler-" + QByteArray::number(i).rightJustified(6, '0'), QByteArray(45, 'h'));
        }
        QTest::newRow("1 MiB of header lines")
            << Script {headers, {}} << net << F::Transport << 200
            << QStringLiteral("^reply headers not readable \\(HTTP 200\\): too many fields") << 0 << QString();

        // The body repeats whole categories, so what is wrong with this reply is its size and not
        // its content.
        Response endless = Response::withFault(Fault::EndlessBody, category(1).repeated(64));
        endless.chunked = true;
        QTest::newRow("endless chunked body")
            << Script {endless, {}} << net << F::TooLarge << 200 << QStringLiteral("^reply larger than 64 MiB$") << 0
            << QString();
        // The row above holds its own copy of the response, so switching the flag here affects
        // only the next row.
        endless.chunked = false;
        QTest::newRow("endless body without a length")
            << Script {endless, {}} << net << F::TooLarge << 200 << QStringLiteral("^reply larger than 64 MiB$") << 0
            << QString();
        // The body is a short valid reply; only the announced length of 65 MiB is over the cap.
        // The expected failure therefore has to come from the header and not from counting
        // received bytes.
        QTest::newRow("Content-Length above the cap")
            << Script {Response::ok(ocsReply()).withHeader("Content-Length", QByteArray::number(65 * MiB)), {}} << net
            << F::TooLarge << 200 << QStringLiteral("^reply larger than 64 MiB$") << 0 << QString();

        // The target is left empty because the file's path is known only when the row runs;
        // hostileServers() puts the Location header in. The expected status is that of the
        // redirect itself, as the target is not fetched.
        QTest::newRow("redirect to a local file")
            << Script {Response::redirect(302, {}), "FILE"} << net << F::Transport << 302
            << QStringLiteral("^Redirect not followed: .*\"file\"") << 0 << QString();
        QTest::newRow("redirect to a data: URL")
            << Script {Response::redirect(301, {}), "DATA"} << net << F::Transport << 301
            << QStringLiteral("^Redirect not followed: .*\"data\"") << 0 << QString();

        // The meta element is not closed, so this is not well-formed XML either. The row still
        // expects NotOcs and not BrokenReply: a page that is no OCS document at all is told apart
        // from a damaged one.
        const QByteArray html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Welcome</title></head>"
                                "<body><p>Our new shop is open!<br></body></html>\n";
        QTest::newRow("HTML page with HTTP 200")
            << Script {Response::ok(html, "text/html; charset=utf-8"), {}} << net << F::NotOcs << 200
            << QStringLiteral("^not an OCS reply \\(HTTP 200, text/html\\)$") << 0 << QString();
        QTest::newRow("JSON with HTTP 200")
            << Script {Response::ok("{\"ocs\":{\"meta\":{\"statuscode\":100}}}", "application/json"), {}} << net
            << F::NotOcs << 200
            << QStringLiteral("^not an OCS reply \\(HTTP 200, application/json\\)$") << 0 << QString();
        // This body is well-formed, so what rules it out is its root element, rss.
        QTest::newRow("other XML with HTTP 200")
            << Script {Response::ok("<?xml version=\"1.0\"?><rss><channel/></rss>", "text/xml"), {}} << net
            << F::NotOcs << 200
            << QStringLiteral("^not an OCS reply \\(HTTP 200, text/xml\\)$") << 0 << QString();
        // With no body, the message says so where the other rows show the content type.
        QTest::newRow("empty body with HTTP 200")
            << Script {Response::ok({}, {}), {}} << net << F::NotOcs << 200
            << QStringLiteral("^not an OCS reply \\(HTTP 200, empty body\\)$") << 0 << QString();

        // Servers mislabel their replies: the body decides.
        QTest::newRow("OCS reply labelled text/html") << Script {Response::ok(ocsReply(category(1)), "text/html"), {}}
                                                      << ok << F::None << 100 << QString() << 1 << QString();
        QTest::newRow("OCS reply without a content type")
            << Script {Response::ok(ocsReply(category(1)), {}), {}} << ok << F::None << 100 << QString() << 1
            << QString();

        // Characters XML forbids, as servers write them into names: each is read as U+FFFD, with one
        // warning, and every item is read. A surrogate in UTF-8 bytes is invalid UTF-8, which the
        // decoder already turns into U+FFFD.
        const QString replaced = QStringLiteral("^reply text: characters that XML does not allow read as U\\+FFFD: ");
        // Two ESC characters give the count of 2 in the warning. The rest of each sequence, such
        // as "[31m", is legal text and is not counted.
        QTest::newRow("ESC in an item name")
            << Script {Response::ok(ocsReply(categoriesNamed("Theme \x1b[31mred\x1b[0m"))), {}} << ok << F::None << 100
            << QString() << 4 << replaced + QStringLiteral("2, the first U\\+001B at offset \\d+$");
        QTest::newRow("U+FFFE in an item name")
            << Script {Response::ok(ocsReply(categoriesNamed("Theme \xef\xbf\xbe"))), {}} << ok << F::None << 100
            << QString() << 4 << replaced + QStringLiteral("1, the first U\\+FFFE at offset \\d+$");
        // No warning is expected: the replacement happens in the decoder, before the check that
        // counts forbidden characters. A warning here would fail the row.
        QTest::newRow("unpaired surrogate as UTF-8 bytes")
            << Script {Response::ok(ocsReply(categoriesNamed("Theme \xed\xa0\xbd"))), {}} << ok << F::None << 100
            << QString() << 4 << QString();
        QByteArray many;
        // Each category takes at most 62 bytes, so the reply is about 1.2 MB, well below the 64
        // MiB cap. The expected item count has to equal the loop's upper bound.
        for (int id = 1; id <= 20000; ++id) {
            many += category(id);
        }
        QTest::newRow("a big reply") << Script {Response::ok(ocsReply(many)), {}} << ok << F::None << 100 << QString()
                                     << 20000 << QString();

        // An OCS document without a status, the shape of write replies without "meta": the server's code 0.
        QTest::newRow("OCS reply without meta")
            << Script {Response::ok("<?xml version=\"1.0\"?>\n<ocs><status>ok</status></ocs>\n"), {}}
            << int(Metadata::OcsError) << F::Ocs << 0 << QString() << 0 << QString();

        // A reply that is no well-formed XML, wherever it breaks, is read as nothing.
        const QString broken = QStringLiteral("^broken OCS reply \\(HTTP 200\\): line %1, column \\d+: %2\\.$");
        const QString listWarning = QStringLiteral("^parseList\\(\\):: XML Error: ");
        const QByteArray whole = ocsReply(categoriesNamed("Two"));
        // The 20 characters kept from the match are "<category><id>3</id>", so the cut falls
        // inside the third category. Two complete categories come before it, and the row still
        // expects no items.
        QTest::newRow("XML cut short, framing intact")
            << Script {Response::ok(whole.left(whole.indexOf("<category><id>3") + 20)), {}} << net << F::BrokenReply
            << 200 << broken.arg(2).arg(QStringLiteral("Premature end of document")) << 0 << listWarning;
        QTest::newRow("mismatched tags") << Script {Response::ok(ocsReply(categoriesNamed("Two</nam><name>"))), {}}
                                         << net << F::BrokenReply << 200
                                         << broken.arg(2).arg(QStringLiteral("Opening and ending tag mismatch")) << 0
                                         << listWarning;
        // The name end tag that categoriesNamed() adds meets the category with id 9, in which no
        // name is open. That is where the tags stop matching.
        QTest::newRow("unclosed item")
            << Script {Response::ok(ocsReply(categoriesNamed("Two</name></category><category><id>9</id>"))), {}} << net
            << F::BrokenReply << 200 << broken.arg(2).arg(QStringLiteral("Opening and ending tag mismatch")) << 0
            << listWarning;
        QTest::newRow("text after the root")
            << Script {Response::ok(whole + "<br />\n<b>Notice</b>: Undefined index: page in <b>ocs.php</b>\n"), {}}
            << net << F::BrokenReply << 200 << broken.arg(3).arg(QStringLiteral("Extra content at end of document"))
            << 0 << listWarning;
    }
    void hostileServers()
    {
        QFETCH(Script, script);
        QFETCH(int, error);
        QFETCH(Metadata::Failure, failure);
        QFETCH(int, statusCode);
        QFETCH(QString, statusText);
        QFETCH(int, items);
        QFETCH(QString, warning);
        // Any warning fails the test except one announced with ignoreMessage(). That call covers a
        // single message and fails the test if it does not arrive, so a row with a warning demands
        // exactly one.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        if (!warning.isEmpty()) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        }

        TestServer server;
        Response response = script.response;
        if (script.location == "FILE") {
            // Replaces all headers, leaving Location as the only one set by the test.
            response.headers = {{"Location", localOcsFile().toEncoded()}};
        } else if (script.location == "DATA") {
            // Base64 keeps the markup and newlines of the reply out of the header value.
            response.headers = {{"Location", "data:text/xml;base64," + ocsReply(category(1)).toBase64()}};
        }
        // Captured by value, so a repeated request gets the same answer.
        server.setHandler([response](const Request &) { return response; });

        ProviderManager manager(ProviderManager::DisablePlugins);
        manager.setTransferTimeout(IdleLimit);
        manager.addProviderFromXml(providerXml(server.url(QStringLiteral("/ocs/v1/"))));
        // value(0) yields a default-constructed Provider if the XML was not accepted, which the
        // next check catches.
        Provider provider = manager.providers().value(0);
        QVERIFY(provider.isValid());
        // Cleared after the provider is set up, so that the counts below concern the job's
        // replies.
        m_watch.clear();

        // Turns null when the job is destroyed, which is what the wait below looks for. The test
        // does not delete the job itself.
        QPointer<ListJob<Category>> job = provider.requestCategories();
        int finishedCount = 0;
        Metadata metadata;
        // Starts at -1 so that a list that was not read differs from an empty one.
        qsizetype itemCount = -1;
        // Everything needed is copied out here, because the job no longer exists when the checks
        // run. Connected before start(), so that finished() cannot be missed.
        connect(job, &BaseJob::finished, this, [&](BaseJob *finished) {
            ++finishedCount;
            metadata = finished->metadata();
            itemCount = static_cast<ListJob<Category> *>(finished)->itemList().size();
        });
        job->start();
        // Far above the 2 s idle limit, so running into it means that the library did not end the
        // request.
        QTRY_VERIFY_WITH_TIMEOUT(job.isNull(), 30000);
        // Carries out deletions still queued by deleteLater(), for all objects of this thread.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Checked after the job is gone, so a second finished() would have been counted too.
        QCOMPARE(finishedCount, 1);
        QCOMPARE(int(metadata.error()), error);
        QCOMPARE(metadata.failure(), failure);
        QCOMPARE(metadata.statusCode(), statusCode);
        if (!statusText.isEmpty()) {
            QVERIFY2(QRegularExpression(statusText).match(metadata.statusString()).hasMatch(),
                qPrintable(metadata.statusString()));
        }
        QCOMPARE(itemCount, qsizetype(items));
        // Without this the next check would pass trivially if the filter had seen no reply at all.
        // That check retries because a reply may be deleted a little later than its job.
        QVERIFY(m_watch.seen() > 0);
        QTRY_COMPARE(m_watch.alive(), 0);
    }

    // A store that writes raw control characters into a name and a description: every item is
    // read, the fields after the characters included, with one warning for the reply.
    void storeReplyWithControlCharacters()
    {
        QFile fixture(QStringLiteral(CALVIX_TEST_DATA_DIR "/hostile/control-characters-reply.xml"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        const QByteArray body = fixture.readAll();
        TestServer server;
        server.setHandler([body](const Request &) { return Response::ok(body); });
        ProviderManager manager(ProviderManager::DisablePlugins);
        manager.setTransferTimeout(IdleLimit);
        manager.addProviderFromXml(providerXml(server.url(QStringLiteral("/ocs/v1/"))));
        Provider provider = manager.providers().value(0);
        QVERIFY(provider.isValid());
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        // The count of 3 is made up of two characters in the name and one in the description of
        // the second item, as the checks below show.
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(QStringLiteral(
                "^reply text: characters that XML does not allow read as U\\+FFFD: 3, the first U\\+001B at offset \\d+$")));

        QPointer<ListJob<Content>> job = provider.searchContents({});
        Metadata metadata;
        QList<Content> items;
        connect(job, &BaseJob::finished, this, [&](BaseJob *finished) {
            metadata = finished->metadata();
            items = static_cast<ListJob<Content> *>(finished)->itemList();
        });
        job->start();
        QTRY_VERIFY_WITH_TIMEOUT(job.isNull(), 30000);

        QCOMPARE(metadata.error(), Metadata::NoError);
        QCOMPARE(metadata.totalItems(), 3);
        QCOMPARE(items.size(), 3);
        const QChar r = QChar::ReplacementCharacter;
        // arg() replaces both places marked %1. Only the forbidden character is exchanged; "[1m"
        // and "[0m" stay in the name as ordinary text.
        QCOMPARE(items.at(1).name(), QStringLiteral("Neon %1[1mBold%1[0m").arg(r));
        QCOMPARE(items.at(1).description(), QStringLiteral("Copied from a terminal:%1 bold <b>neon</b>").arg(r));
        // The rating, the download link and the third item show that reading went on correctly
        // after the replaced characters.
        QCOMPARE(items.at(1).rating(), 39);
        QCOMPARE(items.at(1).downloadUrlDescription(1).link(),
            QStringLiteral("https://files.example.org/api/files/download/id/1602/theme.tar.xz"));
        QCOMPARE(items.at(2).id(), QStringLiteral("1603"));
    }

    // Whatever kind of job reads a broken reply keeps nothing of it: no list, no item, no id, no
    // total from its meta.
    void brokenReplyKeepsNothing_data()
    {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("warning");
        QTest::newRow("list") << QStringLiteral("list") << QStringLiteral("^parseList\\(\\):: XML Error: ");
        QTest::newRow("item") << QStringLiteral("item") << QStringLiteral("^parse\\(\\):: XML Error: ");
        // A post job is expected to report the broken reply through its metadata alone; a warning
        // would fail this row.
        QTest::newRow("post") << QStringLiteral("post") << QString();
    }
    void brokenReplyKeepsNothing()
    {
        QFETCH(QString, job);
        QFETCH(QString, warning);
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        if (!warning.isEmpty()) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        }
        TestServer server;
        // The total, the project id and the whole first item come before the break, so each kind
        // of job has met usable data by the time the parser fails.
        server.setHandler([](const Request &) {
            return Response::ok("<?xml version=\"1.0\"?>\n<ocs><meta><status>ok</status><statuscode>100</statuscode>"
                                "<totalitems>2</totalitems></meta><data><projectid>5</projectid>"
                                "<content details=\"full\"><id>1</id><name>First</name></content>"
                                "<content details=\"full\"><id>2</id><name>Second</nam></content></data></ocs>\n");
        });
        ProviderManager manager(ProviderManager::DisablePlugins);
        manager.setTransferTimeout(IdleLimit);
        manager.addProviderFromXml(providerXml(server.url(QStringLiteral("/ocs/v1/"))));
        Provider provider = manager.providers().value(0);
        QVERIFY(provider.isValid());

        // The three calls return different job types, so the common base is used here and the real
        // type is found again in the finished() handler.
        BaseJob *started = nullptr;
        if (job == u"list") {
            started = provider.searchContents({});
        } else if (job == u"item") {
            started = provider.requestContent(QStringLiteral("1"));
        } else {
            started = provider.deleteContent(QStringLiteral("1"));
        }
        Metadata metadata;
        // A marker that no job result equals here. The wait below ends when the handler overwrites
        // it, even with an empty string.
        QString kept = QStringLiteral("unfinished");
        connect(started, &BaseJob::finished, this, [&](BaseJob *finished) {
            metadata = finished->metadata();
            // Whatever the job kept is reduced to one string: the list size, the item's id, or for
            // a post job the id from the metadata.
            if (auto *list = dynamic_cast<ListJob<Content> *>(finished)) {
                kept = QString::number(list->itemList().size());
            } else if (auto *item = dynamic_cast<ItemJob<Content> *>(finished)) {
                kept = item->result().id();
            } else {
                kept = metadata.resultingId();
            }
        });
        started->start();
        QTRY_VERIFY_WITH_TIMEOUT(kept != u"unfinished", 30000);

        QCOMPARE(metadata.error(), Metadata::NetworkError);
        QCOMPARE(metadata.failure(), Metadata::Failure::BrokenReply);
        QCOMPARE(metadata.statusString(),
            QStringLiteral("broken OCS reply (HTTP 200): line 2, column 235: Opening and ending tag mismatch."));
        // An empty list gives "0"; the other two kinds give an empty string, which compares equal
        // to a null QString.
        QCOMPARE(kept, job == u"list" ? QStringLiteral("0") : QString());
        // The reply's meta announced 2 items before the break, and that must not be reported
        // either.
        QVERIFY(!metadata.hasTotalItems());
    }

    void hostileProviderFiles_data()
    {
        QTest::addColumn<Response>("response"); // what the server sends, or the bytes of a local file
        QTest::addColumn<bool>("local");
        QTest::addColumn<int>("error"); // the QNetworkReply::NetworkError of failedToLoad()
        QTest::addColumn<QString>("warning"); // a regular expression; empty for none

        // The URL is matched loosely because it differs from run to run, with the server's port or
        // the temporary directory.
        const QString cannotLoad = QStringLiteral("^ProviderManager: cannot load the provider file \\S+: ");
        const QByteArray html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Moved</title></head>"
                                "<body><p>This page has moved.<br></body></html>\n";
        QTest::newRow("HTML page with HTTP 200")
            << Response::ok(html, "text/html") << false << int(QNetworkReply::ProtocolFailure)
            << cannotLoad + QStringLiteral("not XML: line 2: Opening and ending tag mismatch\\.$");
        // Only the body of this response is used: it is written to a file, and the file's URL is
        // loaded. The outcome has to match that of the same page sent by a server.
        QTest::newRow("HTML page in a local file") << Response::ok(html) << true << int(QNetworkReply::ProtocolFailure)
                                                   << cannotLoad + QStringLiteral("not XML: line 2: ");
        QTest::newRow("text with HTTP 200")
            << Response::ok("Service temporarily unavailable", "text/plain") << false
            << int(QNetworkReply::ProtocolFailure) << cannotLoad + QStringLiteral("not XML: line 1: ");
        // Parses without an error, so the root element is what gives it away.
        QTest::newRow("well-formed XHTML")
            << Response::ok("<html><body><p>Moved</p></body></html>", "application/xhtml+xml") << false
            << int(QNetworkReply::ProtocolFailure)
            << cannotLoad + QStringLiteral("not a provider file: its root element is <html>$");
        // The server's own error is passed on as ContentNotFoundError, and no warning goes with
        // it.
        QTest::newRow("404 with an HTML page")
            << Response::withStatus(404, html).withHeader("Content-Type", "text/html") << false
            << int(QNetworkReply::ContentNotFoundError) << QString();
        // Start tags that are never closed are no syntax error as long as more data comes, so the
        // size limit is what has to end this.
        Response endless = Response::withFault(Response::Fault::EndlessBody, QByteArray("<providers>").repeated(256));
        QTest::newRow("endless body") << endless << false << int(QNetworkReply::UnknownContentError)
                                      << cannotLoad + QStringLiteral("reply larger than 64 MiB$");
        Response headers = Response::ok("<providers/>");
        // These lines total only a few kilobytes, so it is their number and not their size that
        // makes the headers unreadable. The body is a valid, empty provider file.
        for (int i = 0; i < 200; ++i) {
            headers.withHeader("X-Filler-" + QByteArray::number(i), "h");
        }
        QTest::newRow("200 header lines") << headers << false << int(QNetworkReply::UnknownContentError)
                                          << cannotLoad + QStringLiteral("reply headers not readable \\(HTTP 200\\)");
    }
    void hostileProviderFiles()
    {
        QFETCH(Response, response);
        QFETCH(bool, local);
        QFETCH(int, error);
        QFETCH(QString, warning);
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        if (!warning.isEmpty()) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        }

        TestServer server;
        server.setHandler([response](const Request &) { return response; });
        QUrl url = server.url(QStringLiteral("/providers.xml"));
        if (local) {
            // The file is closed at the end of this block, so its content is complete before the
            // manager reads it.
            QFile file(m_dir.filePath(QStringLiteral("providers.xml")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(response.body);
            url = QUrl::fromLocalFile(file.fileName());
        }
        ProviderManager manager(ProviderManager::DisablePlugins);
        manager.setTransferTimeout(IdleLimit);
        // Both spies exist before addProviderFile(), so a signal emitted during that call is
        // caught as well.
        QSignalSpy failed(&manager, &ProviderManager::failedToLoad);
        QSignalSpy loaded(&manager, &ProviderManager::defaultProvidersLoaded);
        m_watch.clear();
        manager.addProviderFile(url);
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 30000);
        // The signal has to carry the URL that was passed in, so that a caller can tell which file
        // failed.
        QCOMPARE(failed.first().at(0).toUrl(), url);
        QCOMPARE(int(failed.first().at(1).value<QNetworkReply::NetworkError>()), error);
        // A file that could not be loaded must not be announced as loaded, nor leave a provider
        // behind.
        QCOMPARE(loaded.count(), 0);
        QVERIFY(manager.providers().isEmpty());
        QTRY_COMPARE(m_watch.alive(), 0);
    }
};

// Runs with a QCoreApplication and no GUI; initTestCase() relies on that object for its event
// filter. The moc file is included because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TestHostile)
#include "tst_hostile.moc"
