// Content, server and private-data calls as the server receives them.
#include "callfixture.h"
#include "category.h"
#include "config.h"
#include "content.h"
#include "credentialattributes_p.h"
#include "distribution.h"
#include "downloaditem.h"
#include "homepagetype.h"
#include "itemjob.h"
#include "itempostjob.h"
#include "license.h"
#include "listjob.h"
#include "postjob.h"
#include "privatedata.h"

#include <QSignalSpy>
#include <QThread>

using namespace Calvix;
using CalvixTest::addCallRow;
using CalvixTest::Call;
using CalvixTest::CallFixture;
using CalvixTest::makeProvider;
using CalvixTest::strings;
using CalvixTest::withId;

// Drives provider calls against a fixture with its own server and compares what arrives there with
// expected methods, paths, query items and bodies. Much of the work is table-driven: rows hold a
// deferred call that takes a provider, so one table serves both the test that sends requests and
// the test that expects null from unusable providers. The remaining tests build their own fixture
// or provider and cover what a table row can't show, such as text surviving a decode, job sharing
// between provider copies, and request headers. Category job tests depend on the order of
// requesting, running, aborting and deleting, because whether a job is handed out again depends on
// its state.
class TestContentCalls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a lambda with the request it should cause. The lambda takes the provider by
    // reference and runs later, so building the table sends nothing.
    // invalidProviderGivesNullEverywhere_data() reuses these rows, so a call added here must also
    // return null for an unusable provider.
    void calls_data()
    {
        // Qt Test needs the columns to exist before the first row is added.
        CalvixTest::addCallColumns();
        CalvixTest::addFormColumns();

        const QByteArray get("GET");
        const QByteArray post("POST");
        const QStringList none;
        addCallRow("config", [](Provider &p) { return p.requestConfig(); }, get, "config", none);
        // The space and the ampersand in the arguments must arrive escaped, as %20 and %26. A bare
        // ampersand would split the password into two form fields.
        addCallRow("checkLogin",
                   [](Provider &p) { return p.checkLogin(QStringLiteral("al ice"), QStringLiteral("pw&1")); }, post,
                   "person/check", none, "login=al%20ice&password=pw%261");
        // The expected body lists its fields in alphabetical key order, not in argument order:
        // email comes first although it is the third argument.
        addCallRow("registerAccount",
                   [](Provider &p) {
                       return p.registerAccount(QStringLiteral("id"), QStringLiteral("pw"), QStringLiteral("m@x"),
                                                QStringLiteral("F"), QStringLiteral("L"));
                   },
                   post, "person/add", none, "email=m%40x&firstname=F&lastname=L&login=id&password=pw");
        addCallRow("categories", [](Provider &p) { return p.requestCategories(); }, get, "content/categories", none);
        addCallRow("licenses", [](Provider &p) { return p.requestLicenses(); }, get, "content/licenses", none);
        addCallRow("distributions", [](Provider &p) { return p.requestDistributions(); }, get,
                   "content/distributions", none);
        addCallRow("homepage types", [](Provider &p) { return p.requestHomePageTypes(); }, get, "content/homepages",
                   none);
        // Empty filters still appear as keys with no value, while a search without a person has no
        // user item at all.
        addCallRow("search, defaults",
                   [](Provider &p) { return p.searchContents({}, QString(), Provider::ByNewest, 0, 10); }, get,
                   "content/data",
                   strings({"categories=", "distribution=", "license=", "search=", "sortmode=new", "page=0",
                            "pagesize=10"}));
        // Category ids are joined with "x", but distribution and license ids with commas. The
        // default-constructed License is not dropped from the list: its id goes out as 4294967295,
        // the largest unsigned 32-bit value. The search text is written here unescaped, as "a b".
        addCallRow("search, full form",
                   [](Provider &p) {
                       return p.searchContents({withId<Category>(QStringLiteral("1")),
                                                withId<Category>(QStringLiteral("2")),
                                                withId<Category>(QStringLiteral("3"))},
                                               QStringLiteral("u1"),
                                               {withId<Distribution>(4u), withId<Distribution>(5u)},
                                               {withId<License>(7u), License()}, QStringLiteral("a b"),
                                               Provider::ByDownloads, 2, 25);
                   },
                   get, "content/data",
                   strings({"categories=1x2x3", "distribution=4,5", "license=7,4294967295", "user=u1",
                            "search=a b", "sortmode=down", "page=2", "pagesize=25"}));
        // The cast value 4 stands for no sort mode in this row, so the expected query has no
        // sortmode item, rather than an empty one.
        addCallRow("search by person, no sort mode",
                   [](Provider &p) {
                       return p.searchContentsByPerson({}, QStringLiteral("u1"), QStringLiteral("x"),
                                                       Provider::SortMode(4), 0, 5);
                   },
                   get, "content/data",
                   strings({"categories=", "distribution=", "license=", "user=u1", "search=x", "page=0",
                            "pagesize=5"}));
        // An empty person leaves the user item out instead of sending "user=", unlike the empty
        // search text, which keeps its key.
        addCallRow("search by person, empty person",
                   [](Provider &p) {
                       return p.searchContentsByPerson({}, QString(), QString(), Provider::ByRating, 1, 5);
                   },
                   get, "content/data",
                   strings({"categories=", "distribution=", "license=", "search=", "sortmode=high", "page=1",
                            "pagesize=5"}));
        addCallRow("content", [](Provider &p) { return p.requestContent(QStringLiteral("123")); }, get,
                   "content/data/123", none);
        // The name is given twice, through setName() and as an attribute. The value from setName()
        // must win and the key must appear once, giving name=Real%20name. The category id travels
        // as "type".
        addCallRow("add content",
                   [](Provider &p) {
                       Content content;
                       content.setName(QStringLiteral("Real name"));
                       content.addAttribute(QStringLiteral("name"), QStringLiteral("attribute name"));
                       content.addAttribute(QStringLiteral("summary"), QStringLiteral("short"));
                       return p.addNewContent(withId<Category>(QStringLiteral("9")), content);
                   },
                   post, "content/add", none, "name=Real%20name&summary=short&type=9");
        // Editing accepts an invalid category and sends an empty type, whereas addNewContent()
        // returns null for one; see addContentNeedsAValidCategory().
        addCallRow("edit content, invalid category",
                   [](Provider &p) {
                       Content content;
                       content.setName(QStringLiteral("n"));
                       return p.editContent(Category(), QStringLiteral("5"), content);
                   },
                   post, "content/edit/5", none, "name=n&type=");
        // The final true marks a row whose body is multipart. The id is expected both in the path
        // and as a form field.
        addCallRow("delete content", [](Provider &p) { return p.deleteContent(QStringLiteral("5")); }, post,
                   "content/delete/5", none, "contentid=5", true);
        // The expected text covers the part name "localfile" and its bytes; the file name a.tar is
        // not part of it.
        addCallRow("upload download",
                   [](Provider &p) {
                       return p.setDownloadFile(QStringLiteral("5"), QStringLiteral("a.tar"), "PAYLOAD");
                   },
                   post, "content/uploaddownload/5", none, "contentid=5&file:localfile=PAYLOAD", true);
        addCallRow("delete download", [](Provider &p) { return p.deleteDownloadFile(QStringLiteral("5")); }, post,
                   "content/deletedownload/5", none, "contentid=5", true);
        addCallRow("upload preview",
                   [](Provider &p) {
                       return p.setPreviewImage(QStringLiteral("7"), QStringLiteral("2"), QStringLiteral("p.png"),
                                                "IMG");
                   },
                   post, "content/uploadpreview/7/2", none, "contentid=7&previewid=2&file:localfile=IMG", true);
        addCallRow("delete preview",
                   [](Provider &p) { return p.deletePreviewImage(QStringLiteral("7"), QStringLiteral("2")); }, post,
                   "content/deletepreview/7/2", none, "contentid=7&previewid=2", true);
        addCallRow("vote", [](Provider &p) { return p.voteForContent(QStringLiteral("5"), 100); }, post,
                   "content/vote/5", none, "vote=100");
        addCallRow("download link",
                   [](Provider &p) { return p.downloadLink(QStringLiteral("5"), QStringLiteral("2")); }, get,
                   "content/download/5/2", none);
        // Multipart values are not percent-encoded, so the spaces stay as they are and the umlaut
        // is expected as its two raw UTF-8 bytes, c3 a4.
        addCallRow("set private data",
                   [](Provider &p) {
                       return p.setPrivateData(QStringLiteral("viewer"), QStringLiteral("theme"),
                                               QStringLiteral("dark blau ä"));
                   },
                   post, "privatedata/setattribute/viewer/theme", none, "value=dark blau \xc3\xa4", true);
        addCallRow("get private data",
                   [](Provider &p) { return p.requestPrivateData(QStringLiteral("viewer"), QStringLiteral("theme")); },
                   get, "privatedata/getattribute/viewer/theme", none);
        // An empty key still yields a request, and its path keeps the trailing slash after the
        // application name.
        addCallRow("get private data, empty key",
                   [](Provider &p) { return p.requestPrivateData(QStringLiteral("viewer"), QString()); }, get,
                   "privatedata/getattribute/viewer/", none);
    }
    // Credentials are saved before the row's call is made, so the job is created from a provider
    // that already has them.
    void calls()
    {
        QFETCH(Call, call);
        QFETCH(bool, multipart);
        CallFixture fixture;
        fixture.provider.saveCredentials(QStringLiteral("alice"), QStringLiteral("secret"));
        QVERIFY(fixture.run(call(fixture.provider)));
        if (multipart) {
            // A boundary of its own, but the application's agent like every other request.
            const CalvixTest::Request request = fixture.server.lastRequest();
            // With no application name set, Qt falls back to the executable's name, which is where
            // the "tst_" start comes from.
            QVERIFY(request.header("User-Agent").startsWith("tst_"));
        }
        fixture.compareWithRow("tst_provider_contentcalls/",
                               QByteArrayLiteral("multipart/form-data; boundary=----------"));
    }

    // Servers decode a query as a form: '+' is a space there, so a literal '+' must go out escaped.
    void queryTextArrivesAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plus signs") << QStringLiteral("C++ a+b");
        // The typed "%2B" must come back as those three characters. Without escaping its percent
        // sign, the server would decode it to a plus sign.
        QTest::newRow("percent signs") << QStringLiteral("100% %2B");
        // Left unescaped, "&" would end the search item early and "#" would end the whole query.
        QTest::newRow("form delimiters") << QStringLiteral("a&b=c#d");
        QTest::newRow("non-ASCII") << QStringLiteral("Grüße 東京");
    }
    void queryTextArrivesAsTyped()
    {
        QFETCH(QString, text);
        CallFixture fixture;
        QVERIFY(fixture.run(fixture.provider.searchContents({}, text, Provider::ByNewest, 0, 10)));
        QString received;
        // Decodes the way a form parser does. Plus signs become spaces before percent-decoding; in
        // the reverse order a correctly sent %2B would first turn into "+" and then into a space.
        // For example, C%2B%2B%20a%2Bb gives "C++ a+b". The 7 is the length of "search=". If no
        // such item arrives, received stays empty and the comparison fails.
        for (const QByteArray &pair : fixture.server.lastRequest().query.split('&')) {
            if (pair.startsWith("search=")) {
                received = QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(7).replace('+', ' ')));
            }
        }
        QCOMPARE(received, text);
    }

    void invalidProviderGivesNullEverywhere_data() { calls_data(); }
    // Runs each row against two unusable providers: a default-constructed one, and one whose URL
    // fails to parse because the IPv6 bracket is never closed. No server is involved, since a null
    // result means there is no job to start.
    void invalidProviderGivesNullEverywhere()
    {
        QFETCH(Call, call);
        Provider invalid;
        QCOMPARE(call(invalid), nullptr);
        QtPlatformDependent platform;
        Provider malformed = makeProvider(&platform, QUrl(QStringLiteral("http://[::1")));
        QCOMPARE(call(malformed), nullptr);
    }

    void addContentNeedsAValidCategory()
    {
        CallFixture fixture;
        QCOMPARE(fixture.provider.addNewContent(Category(), Content()), nullptr);
    }

    // The warning has to be announced before the call that emits it, and Qt Test fails the test if
    // it never appears. A rating of 150 must reach the server as 100; the "vote" row covers the
    // limit itself.
    void votesAboveOneHundredAreClamped()
    {
        CallFixture fixture;
        QTest::ignoreMessage(QtWarningMsg, "Rating cannot be superior to 100, fallback to 100.");
        QVERIFY(fixture.run(fixture.provider.voteForContent(QStringLiteral("1"), 150)));
        QCOMPARE(fixture.server.lastRequest().body, QByteArray("vote=100"));
    }

    // While a category job is unfinished, further requests return the same pointer, also through a
    // copy of the provider. A different base URL or a different thread gets a job of its own, and
    // once the shared job has finished a new one is created.
    void categoriesShareOneRunningJob()
    {
        CallFixture fixture;
        ListJob<Category> *first = fixture.provider.requestCategories();
        QCOMPARE(fixture.provider.requestCategories(), first);
        Provider copy = fixture.provider;
        QCOMPARE(copy.requestCategories(), first);

        Provider other = makeProvider(&fixture.platform, fixture.server.url(QStringLiteral("/other/")));
        ListJob<Category> *otherJob = other.requestCategories();
        QVERIFY(otherJob != first);

        ListJob<Category> *fromThread = nullptr;
        QThread *thread = QThread::create([&] { fromThread = copy.requestCategories(); });
        thread->start();
        // Waiting for the thread to end makes it safe to read fromThread, which the lambda writes.
        QVERIFY(thread->wait(5000));
        delete thread;
        QVERIFY(fromThread && fromThread != first);
        delete fromThread; // never started; belongs to this test

        // The spy must be attached before the job runs, or the signal would be missed.
        QSignalSpy finished(first, &BaseJob::finished);
        QVERIFY(fixture.run(first));
        QCOMPARE(finished.count(), 1);
        ListJob<Category> *next = fixture.provider.requestCategories();
        QVERIFY(next);
        // Still one request, because the jobs that were merely requested have sent nothing. That
        // is also why the test deletes them itself.
        QCOMPARE(fixture.server.requestCount(), 1);
        delete next;
        delete otherJob;
    }

    // A shared job may go away before finishing, by deletion or by abort(), and later callers must
    // not receive it.
    void destroyedOrAbortedCategoryJobsAreNotHandedOut()
    {
        CallFixture fixture;
        ListJob<Category> *unstarted = fixture.provider.requestCategories();
        delete unstarted;
        ListJob<Category> *second = fixture.provider.requestCategories();
        // Checked against null rather than against the deleted pointer, since the allocator may
        // reuse the same address.
        QVERIFY(second);
        QPointer<BaseJob> guard(second);
        second->abort();
        ListJob<Category> *third = fixture.provider.requestCategories();
        QVERIFY(third != second);
        // The aborted job deletes itself once events are processed. Its late destruction must not
        // make the provider forget the third job, which the next comparison checks.
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(fixture.provider.requestCategories(), third);
        delete third;
    }

    void userAgentAndCredentials_data()
    {
        QTest::addColumn<QString>("appName");
        QTest::addColumn<QString>("appVersion");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QByteArray>("agent");
        // The "%2" in the name looks like a QString::arg() placeholder. It must come through
        // untouched instead of being replaced by a later argument.
        QTest::newRow("application") << QStringLiteral("Viewer%2") << QStringLiteral("2.1") << QString() << QByteArray("Viewer%2/2.1");
        QTest::newRow("with information") << QStringLiteral("Viewer") << QStringLiteral("2.1") << QStringLiteral("build 7")
                                          << QByteArray("Viewer/2.1 (+build 7)");
    }
    void userAgentAndCredentials()
    {
        QFETCH(QString, appName);
        QFETCH(QString, appVersion);
        QFETCH(QString, extra);
        QFETCH(QByteArray, agent);
        // The application name and version are process-wide, so they are put back at the end;
        // other tests here expect an agent that starts with the executable's name.
        const QString oldName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(appName);
        QCoreApplication::setApplicationVersion(appVersion);
        CallFixture fixture;
        Provider copy = fixture.provider;
        copy.setAdditionalAgentInformation(extra); // shared by every copy
        const QNetworkRequest request = fixture.provider.createRequest(QStringLiteral("config"));
        QCOMPARE(request.header(QNetworkRequest::UserAgentHeader).toByteArray(), agent);
        // Before any credentials are saved the attribute is absent, not an empty string. Saving
        // them through the copy then makes them visible in requests built by the original
        // provider.
        QVERIFY(!request.attribute(Calvix::UserAttribute).isValid());
        QVERIFY(copy.saveCredentials(QStringLiteral("alice"), QStringLiteral("pw")));
        const QNetworkRequest withCredentials = fixture.provider.createRequest(QStringLiteral("config"));
        QCOMPARE(withCredentials.attribute(Calvix::UserAttribute).toString(), QStringLiteral("alice"));
        QCOMPARE(withCredentials.attribute(Calvix::PasswordAttribute).toString(), QStringLiteral("pw"));
        QCoreApplication::setApplicationName(oldName);
        QCoreApplication::setApplicationVersion(QString());
    }

    // The path is appended to the base URL as plain text: "v1" and "config" become "v1config". A
    // base URL therefore needs its own trailing slash.
    void createUrlJoinsWithoutSeparator()
    {
        QtPlatformDependent platform;
        Provider provider = makeProvider(&platform, QUrl(QStringLiteral("https://ocs.example/v1")));
        QCOMPARE(provider.createUrl(QStringLiteral("config")).toString(), QStringLiteral("https://ocs.example/v1config"));
    }
};

// Sets up a QCoreApplication without any GUI, which supplies the event loop and the application
// name these tests use.
QTEST_GUILESS_MAIN(TestContentCalls)
#include "tst_contentcalls.moc"
