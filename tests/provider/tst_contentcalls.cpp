// Content, server and private-data calls as the server receives them.
#include "callfixture.h"
#include "category.h"
#include "config.h"
#include "content.h"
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

#include <functional>

using namespace Calvix;
using CalvixTest::CallFixture;

using Call = std::function<BaseJob *(Provider &)>;
Q_DECLARE_METATYPE(Call)

namespace
{
Category category(const QString &id)
{
    Category c;
    c.setId(id);
    return c;
}
Distribution distribution(unsigned int id)
{
    Distribution d;
    d.setId(id);
    return d;
}
License license(unsigned int id)
{
    License l;
    l.setId(id);
    return l;
}
} // namespace

class TestContentCalls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void calls_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QStringList>("query");
        QTest::addColumn<QByteArray>("form"); // form body, or the multipart fields joined by "&"
        QTest::addColumn<bool>("multipart");

        const QStringList none;
        QTest::newRow("config") << Call([](Provider &p) { return p.requestConfig(); }) << QByteArray("GET")
                                << QByteArray("config") << none << QByteArray() << false;
        QTest::newRow("checkLogin") << Call([](Provider &p) { return p.checkLogin(QStringLiteral("al ice"), QStringLiteral("pw&1")); })
                                    << QByteArray("POST") << QByteArray("person/check") << none
                                    << QByteArray("login=al%20ice&password=pw%261") << false;
        QTest::newRow("registerAccount")
            << Call([](Provider &p) {
                   return p.registerAccount(QStringLiteral("id"), QStringLiteral("pw"), QStringLiteral("m@x"),
                                            QStringLiteral("F"), QStringLiteral("L"));
               })
            << QByteArray("POST") << QByteArray("person/add") << none
            << QByteArray("email=m%40x&firstname=F&lastname=L&login=id&password=pw") << false;
        QTest::newRow("categories") << Call([](Provider &p) { return p.requestCategories(); }) << QByteArray("GET")
                                    << QByteArray("content/categories") << none << QByteArray() << false;
        QTest::newRow("licenses") << Call([](Provider &p) { return p.requestLicenses(); }) << QByteArray("GET")
                                  << QByteArray("content/licenses") << none << QByteArray() << false;
        QTest::newRow("distributions") << Call([](Provider &p) { return p.requestDistributions(); }) << QByteArray("GET")
                                       << QByteArray("content/distributions") << none << QByteArray() << false;
        QTest::newRow("homepage types") << Call([](Provider &p) { return p.requestHomePageTypes(); }) << QByteArray("GET")
                                        << QByteArray("content/homepages") << none << QByteArray() << false;
        QTest::newRow("search, defaults")
            << Call([](Provider &p) { return p.searchContents({}, QString(), Provider::ByNewest, 0, 10); })
            << QByteArray("GET") << QByteArray("content/data")
            << QStringList{QStringLiteral("categories="), QStringLiteral("distribution="), QStringLiteral("license="),
                           QStringLiteral("search="), QStringLiteral("sortmode=new"), QStringLiteral("page=0"),
                           QStringLiteral("pagesize=10")}
            << QByteArray() << false;
        QTest::newRow("search, full form")
            << Call([](Provider &p) {
                   return p.searchContents({category(QStringLiteral("1")), category(QStringLiteral("2")), category(QStringLiteral("3"))},
                                           QStringLiteral("u1"), {distribution(4), distribution(5)}, {license(7), License()},
                                           QStringLiteral("a b"), Provider::ByDownloads, 2, 25);
               })
            << QByteArray("GET") << QByteArray("content/data")
            << QStringList{QStringLiteral("categories=1x2x3"), QStringLiteral("distribution=4,5"),
                           QStringLiteral("license=7,4294967295"), QStringLiteral("user=u1"), QStringLiteral("search=a b"),
                           QStringLiteral("sortmode=down"), QStringLiteral("page=2"), QStringLiteral("pagesize=25")}
            << QByteArray() << false;
        QTest::newRow("search by person, no sort mode")
            << Call([](Provider &p) {
                   return p.searchContentsByPerson({}, QStringLiteral("u1"), QStringLiteral("x"), Provider::SortMode(4), 0, 5);
               })
            << QByteArray("GET") << QByteArray("content/data")
            << QStringList{QStringLiteral("categories="), QStringLiteral("distribution="), QStringLiteral("license="),
                           QStringLiteral("user=u1"), QStringLiteral("search=x"), QStringLiteral("page=0"),
                           QStringLiteral("pagesize=5")}
            << QByteArray() << false;
        QTest::newRow("search by person, empty person")
            << Call([](Provider &p) { return p.searchContentsByPerson({}, QString(), QString(), Provider::ByRating, 1, 5); })
            << QByteArray("GET") << QByteArray("content/data")
            << QStringList{QStringLiteral("categories="), QStringLiteral("distribution="), QStringLiteral("license="),
                           QStringLiteral("search="), QStringLiteral("sortmode=high"), QStringLiteral("page=1"),
                           QStringLiteral("pagesize=5")}
            << QByteArray() << false;
        QTest::newRow("content") << Call([](Provider &p) { return p.requestContent(QStringLiteral("123")); })
                                 << QByteArray("GET") << QByteArray("content/data/123") << none << QByteArray() << false;
        QTest::newRow("add content")
            << Call([](Provider &p) {
                   Content content;
                   content.setName(QStringLiteral("Real name"));
                   content.addAttribute(QStringLiteral("name"), QStringLiteral("attribute name"));
                   content.addAttribute(QStringLiteral("summary"), QStringLiteral("short"));
                   return p.addNewContent(category(QStringLiteral("9")), content);
               })
            << QByteArray("POST") << QByteArray("content/add") << none
            << QByteArray("name=Real%20name&summary=short&type=9") << false;
        QTest::newRow("edit content, invalid category")
            << Call([](Provider &p) {
                   Content content;
                   content.setName(QStringLiteral("n"));
                   return p.editContent(Category(), QStringLiteral("5"), content);
               })
            << QByteArray("POST") << QByteArray("content/edit/5") << none << QByteArray("name=n&type=") << false;
        QTest::newRow("delete content") << Call([](Provider &p) { return p.deleteContent(QStringLiteral("5")); })
                                        << QByteArray("POST") << QByteArray("content/delete/5") << none
                                        << QByteArray("contentid=5") << true;
        QTest::newRow("upload download")
            << Call([](Provider &p) { return p.setDownloadFile(QStringLiteral("5"), QStringLiteral("a.tar"), "PAYLOAD"); })
            << QByteArray("POST") << QByteArray("content/uploaddownload/5") << none
            << QByteArray("contentid=5&file:localfile=PAYLOAD") << true;
        QTest::newRow("delete download") << Call([](Provider &p) { return p.deleteDownloadFile(QStringLiteral("5")); })
                                         << QByteArray("POST") << QByteArray("content/deletedownload/5") << none
                                         << QByteArray("contentid=5") << true;
        QTest::newRow("upload preview")
            << Call([](Provider &p) {
                   return p.setPreviewImage(QStringLiteral("7"), QStringLiteral("2"), QStringLiteral("p.png"), "IMG");
               })
            << QByteArray("POST") << QByteArray("content/uploadpreview/7/2") << none
            << QByteArray("contentid=7&previewid=2&file:localfile=IMG") << true;
        QTest::newRow("delete preview")
            << Call([](Provider &p) { return p.deletePreviewImage(QStringLiteral("7"), QStringLiteral("2")); })
            << QByteArray("POST") << QByteArray("content/deletepreview/7/2") << none
            << QByteArray("contentid=7&previewid=2") << true;
        QTest::newRow("vote") << Call([](Provider &p) { return p.voteForContent(QStringLiteral("5"), 100); })
                              << QByteArray("POST") << QByteArray("content/vote/5") << none << QByteArray("vote=100")
                              << false;
        QTest::newRow("download link")
            << Call([](Provider &p) { return p.downloadLink(QStringLiteral("5"), QStringLiteral("2")); })
            << QByteArray("GET") << QByteArray("content/download/5/2") << none << QByteArray() << false;
        QTest::newRow("set private data")
            << Call([](Provider &p) { return p.setPrivateData(QStringLiteral("viewer"), QStringLiteral("theme"), QStringLiteral("dark blau ä")); })
            << QByteArray("POST") << QByteArray("privatedata/setattribute/viewer/theme") << none
            << QByteArray("value=dark blau \xc3\xa4") << true;
        QTest::newRow("get private data")
            << Call([](Provider &p) { return p.requestPrivateData(QStringLiteral("viewer"), QStringLiteral("theme")); })
            << QByteArray("GET") << QByteArray("privatedata/getattribute/viewer/theme") << none << QByteArray() << false;
        QTest::newRow("get private data, empty key")
            << Call([](Provider &p) { return p.requestPrivateData(QStringLiteral("viewer"), QString()); })
            << QByteArray("GET") << QByteArray("privatedata/getattribute/viewer/") << none << QByteArray() << false;
    }
    void calls()
    {
        QFETCH(Call, call);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QStringList, query);
        QFETCH(QByteArray, form);
        QFETCH(bool, multipart);
        CallFixture fixture;
        fixture.provider.saveCredentials(QStringLiteral("alice"), QStringLiteral("secret"));
        QVERIFY(fixture.run(call(fixture.provider)));
        const CalvixTest::Request request = fixture.server.lastRequest();
        QCOMPARE(request.method, method);
        QCOMPARE(fixture.lastPath(), path);
        QCOMPARE(CalvixTest::queryPairs(request), query);
        if (multipart) {
            QVERIFY(request.header("Content-Type").startsWith("multipart/form-data; boundary=----------"));
            QVERIFY(!request.hasHeader("User-Agent") || !request.header("User-Agent").startsWith("tst_"));
            QCOMPARE(CalvixTest::multipartFields(request).join(QLatin1Char('&')).toUtf8(), form);
        } else {
            QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
            QCOMPARE(request.header("User-Agent"), QByteArray("tst_provider_contentcalls/"));
            QCOMPARE(request.body, form);
        }
    }

    void invalidProviderGivesNullEverywhere_data() { calls_data(); }
    void invalidProviderGivesNullEverywhere()
    {
        QFETCH(Call, call);
        Provider invalid;
        QCOMPARE(call(invalid), nullptr);
        QtPlatformDependent platform;
        Provider malformed(&platform, QUrl(QStringLiteral("http://[::1")), QString(), QUrl(), QString(), QString(),
                           QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString());
        QCOMPARE(call(malformed), nullptr);
    }

    void addContentNeedsAValidCategory()
    {
        CallFixture fixture;
        QCOMPARE(fixture.provider.addNewContent(Category(), Content()), nullptr);
    }

    void votesAboveOneHundredAreClamped()
    {
        CallFixture fixture;
        QTest::ignoreMessage(QtWarningMsg, "Rating cannot be superior to 100, fallback to 100.");
        QVERIFY(fixture.run(fixture.provider.voteForContent(QStringLiteral("1"), 150)));
        QCOMPARE(fixture.server.lastRequest().body, QByteArray("vote=100"));
    }

    void categoriesShareOneRunningJob()
    {
        CallFixture fixture;
        ListJob<Category> *first = fixture.provider.requestCategories();
        QCOMPARE(fixture.provider.requestCategories(), first);
        Provider copy = fixture.provider;
        QCOMPARE(copy.requestCategories(), first);

        Provider other(&fixture.platform, fixture.server.url(QStringLiteral("/other/")), QString(), QUrl(), QString(),
                       QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                       QString());
        ListJob<Category> *otherJob = other.requestCategories();
        QVERIFY(otherJob != first);

        ListJob<Category> *fromThread = nullptr;
        QThread *thread = QThread::create([&] { fromThread = copy.requestCategories(); });
        thread->start();
        QVERIFY(thread->wait(5000));
        delete thread;
        QVERIFY(fromThread && fromThread != first);
        delete fromThread; // never started; belongs to this test

        QSignalSpy finished(first, &BaseJob::finished);
        QVERIFY(fixture.run(first));
        QCOMPARE(finished.count(), 1);
        ListJob<Category> *next = fixture.provider.requestCategories();
        QVERIFY(next);
        QCOMPARE(fixture.server.requestCount(), 1);
        delete next;
        delete otherJob;
    }

    void destroyedOrAbortedCategoryJobsAreNotHandedOut()
    {
        CallFixture fixture;
        ListJob<Category> *unstarted = fixture.provider.requestCategories();
        delete unstarted;
        ListJob<Category> *second = fixture.provider.requestCategories();
        QVERIFY(second);
        QPointer<BaseJob> guard(second);
        second->abort();
        ListJob<Category> *third = fixture.provider.requestCategories();
        QVERIFY(third != second);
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
        const QString oldName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(appName);
        QCoreApplication::setApplicationVersion(appVersion);
        CallFixture fixture;
        Provider copy = fixture.provider;
        copy.setAdditionalAgentInformation(extra); // shared by every copy
        const QNetworkRequest request = fixture.provider.createRequest(QStringLiteral("config"));
        QCOMPARE(request.header(QNetworkRequest::UserAgentHeader).toByteArray(), agent);
        QVERIFY(!request.attribute(QNetworkRequest::Attribute(QNetworkRequest::User + 1)).isValid());
        QVERIFY(copy.saveCredentials(QStringLiteral("alice"), QStringLiteral("pw")));
        const QNetworkRequest withCredentials = fixture.provider.createRequest(QStringLiteral("config"));
        QCOMPARE(withCredentials.attribute(QNetworkRequest::Attribute(QNetworkRequest::User + 1)).toString(), QStringLiteral("alice"));
        QCOMPARE(withCredentials.attribute(QNetworkRequest::Attribute(QNetworkRequest::User + 2)).toString(), QStringLiteral("pw"));
        QCoreApplication::setApplicationName(oldName);
        QCoreApplication::setApplicationVersion(QString());
    }

    void createUrlJoinsWithoutSeparator()
    {
        QtPlatformDependent platform;
        Provider provider(&platform, QUrl(QStringLiteral("https://ocs.example/v1")), QString(), QUrl(), QString(),
                          QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                          QString(), QString());
        QCOMPARE(provider.createUrl(QStringLiteral("config")).toString(), QStringLiteral("https://ocs.example/v1config"));
    }
};

QTEST_GUILESS_MAIN(TestContentCalls)
#include "tst_contentcalls.moc"
