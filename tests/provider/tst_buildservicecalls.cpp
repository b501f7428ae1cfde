// Achievement, build service and publishing calls as the server receives them.
#include "../jobs/fakeplatforms.h"
#include "achievement.h"
#include "buildservice.h"
#include "buildservicejob.h"
#include "buildservicejoboutput.h"
#include "callfixture.h"
#include "itemdeletejob.h"
#include "itemjob.h"
#include "itempostjob.h"
#include "itemputjob.h"
#include "listjob.h"
#include "postjob.h"
#include "project.h"
#include "publisher.h"
#include "publisherfield.h"
#include "remoteaccount.h"

#include <QSignalSpy>

using namespace Calvix;
using CalvixTest::Call;
using CalvixTest::CallFixture;
using CalvixTest::Request;
using CalvixTest::Response;
using CalvixTest::strings;
using CalvixTest::TestServer;
using CalvixTest::withId;

namespace
{
// Runs a job to its end, or gives false after ten seconds. The spy is attached before start(), and
// wait() counts only a signal that arrives while it spins the event loop, so this relies on a job
// that ends after start() has returned.
bool runToFinish(BaseJob *job)
{
    QSignalSpy finished(job, &BaseJob::finished);
    job->start();
    return finished.wait(10000);
}

// Splits on '&' before decoding, so an encoded ampersand in a value stays in its pair:
// "a=1&b=x%26y" gives "a=1" and "b=x&y". Decoding the whole body first would cut the second pair
// in two. A '+' is left as it is, so spaces have to arrive as %20 to match the expected text.
QStringList decodedPairs(const QByteArray &encoded)
{
    QStringList pairs;
    // split() on an empty array gives one empty element, which would not equal the empty list that
    // rows without a form expect.
    if (!encoded.isEmpty()) {
        for (const QByteArray &pair : encoded.split('&')) {
            pairs.append(QUrl::fromPercentEncoding(pair));
        }
    }
    return pairs;
}

// Sets more than is sent: the id, the content id and the progress have no pair in
// fullAchievementForm. The ampersand in the explanation checks the escaping of values, and the
// local image URL is expected as a plain file path.
Achievement fullAchievement()
{
    Achievement a;
    a.setId(QStringLiteral("99"));
    a.setContentId(QStringLiteral("7"));
    a.setName(QStringLiteral("Explorer"));
    a.setDescription(QStringLiteral("Visit all"));
    a.setExplanation(QStringLiteral("Open & see"));
    a.setPoints(25);
    a.setImage(QUrl::fromLocalFile(QStringLiteral("/images/explorer.png")));
    a.setDependencies({QStringLiteral("a"), QStringLiteral("b")});
    a.setType(Achievement::Stepped);
    a.setSteps(4);
    a.setVisibility(Achievement::Secret);
    a.setProgress(3);
    return a;
}
// The comparison is between lists, so the order of the pairs matters as well as their content. The
// keys are in ascending order, and each dependency has its own indexed key.
const QStringList fullAchievementForm = strings({"dependencies[0]=a", "dependencies[1]=b", "description=Visit all",
                                                 "explanation=Open & see", "image=/images/explorer.png",
                                                 "name=Explorer", "points=25", "steps=4", "type=stepped",
                                                 "visibility=secret"});

// The counterpart of fullAchievement(): an image that is no local file, and an option. The row
// that uses it expects "image=" with nothing after it, "options[0]=x", and "flowing" and "visible"
// for the type and visibility left unset.
Achievement webImageAchievement()
{
    Achievement a;
    a.setImage(QUrl(QStringLiteral("http://example.com/explorer.png")));
    a.addOption(QStringLiteral("x"));
    return a;
}

// Only the name is expected in the form. The id shows up in the path alone, and a create call
// leaves it null.
Project namedProject(const QString &id = QString())
{
    Project p;
    p.setId(id);
    p.setName(QStringLiteral("Viewer"));
    return p;
}

// Fills the project for the rows that expect a complete form. The id belongs to the path and the
// extended attribute is not sent, so neither has a pair in fullProjectForm.
Project fullProject()
{
    Project p;
    p.setId(QStringLiteral("42"));
    p.setName(QStringLiteral("Viewer"));
    p.setSummary(QStringLiteral("Browses"));
    p.setDescription(QStringLiteral("Long text"));
    p.setUrl(QStringLiteral("http://example.com/"));
    p.setDevelopers({QStringLiteral("alice"), QStringLiteral("bob")});
    p.setVersion(QStringLiteral("1.0"));
    p.setLicense(QStringLiteral("GPL"));
    p.setRequirements(QStringLiteral("qt6"));
    p.setSpecFile(QStringLiteral(""));
    p.addExtendedAttribute(QStringLiteral("never"), QStringLiteral("sent"));
    return p;
}
// Both developers travel in one value, joined by a newline, unlike the indexed keys used for the
// dependencies of an achievement.
const QStringList fullProjectForm = strings({"description=Long text", "developers=alice\nbob", "license=GPL",
                                             "name=Viewer", "requirements=qt6", "specfile=", "summary=Browses",
                                             "url=http://example.com/", "version=1.0"});

// Gives each id a different value, so that a swapped path segment shows: creating a job uses p1,
// b2 and t3, while cancelling and publishing use the job's own id.
BuildServiceJob buildJob(const QString &id, const QString &target = QStringLiteral("t3"))
{
    BuildServiceJob job;
    job.setId(id);
    job.setProjectId(QStringLiteral("p1"));
    job.setBuildServiceId(QStringLiteral("b2"));
    job.setTarget(target);
    return job;
}

RemoteAccount remoteAccount()
{
    RemoteAccount account;
    account.setId(QStringLiteral("ra1"));
    account.setLogin(QStringLiteral("alice"));
    account.setPassword(QStringLiteral("secret"));
    account.setType(QStringLiteral("1"));
    account.setRemoteServiceId(QStringLiteral("mbs"));
    account.setData(QStringLiteral("token"));
    return account;
}
// The remote service id is sent as "typeid" and the account type as "type". The account id is
// missing here because only the edit path carries it.
const QStringList remoteAccountForm = strings({"data=token", "login=alice", "password=secret", "type=1", "typeid=mbs"});
} // namespace

// Each row of calls_data() pairs a provider call with the HTTP request it must produce. calls()
// runs the job against a local server and compares the recorded request field by field, and
// invalidProviderGivesNull() runs the same rows on a provider that was never set up. The last test
// swaps the platform under the provider to see which calls depend on PUT and DELETE support. A new
// provider call usually needs just one more row.
class TestBuildServiceCalls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A row streams its values in column order: call, method, path, query, form, multipart. QTest
    // checks the type of each value against its column, which is why lambdas are wrapped in Call
    // and literals in QByteArray.
    void calls_data()
    {
        // Has to come before the two columns below, since it adds the ones that each row fills
        // first.
        CalvixTest::addCallColumns();
        QTest::addColumn<QStringList>("form");
        QTest::addColumn<QByteArray>("multipart"); // the whole body, "@B@" standing for the boundary

        const QStringList none;
        const QByteArray get = "GET";
        const QByteArray post = "POST";
        // The body expected from build job and publishing posts that have no fields of their own.
        const QStringList dummy = strings({"dummyparameter=dummyvalue"});
        // The return type is spelled out because a plain lambda would return by value, and
        // QTestData cannot be copied. The reference lets the row go on streaming into the entry
        // QTest holds.
        const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };

        // Achievements
        row("achievements of a content") << Call([](Provider &p) { return p.requestAchievements(QStringLiteral("7"), QString(), QStringLiteral("bob")); })
                                         << get << QByteArray("achievements/content/7") << strings({"user_id=bob"}) << none << QByteArray();
        row("achievements, ids joined") << Call([](Provider &p) { return p.requestAchievements(QStringLiteral("7"), QStringLiteral("3"), QStringLiteral("bob")); })
                                        << get << QByteArray("achievements/content/73") << strings({"user_id=bob"}) << none << QByteArray();
        // A null user id does not drop the parameter: the query still has "user_id=" with no
        // value.
        row("achievements, empty user") << Call([](Provider &p) { return p.requestAchievements(QStringLiteral("7"), QString(), QString()); })
                                        << get << QByteArray("achievements/content/7") << strings({"user_id="}) << none << QByteArray();
        row("add achievement") << Call([](Provider &p) { return p.addNewAchievement(QStringLiteral("7"), fullAchievement()); })
                               << post << QByteArray("achievements/content/7") << none << fullAchievementForm << QByteArray();
        row("add achievement, web image and options")
            << Call([](Provider &p) { return p.addNewAchievement(QStringLiteral("7"), webImageAchievement()); })
            << post << QByteArray("achievements/content/7") << none
            << strings({"description=", "explanation=", "image=", "name=", "options[0]=x", "points=0", "steps=0",
                        "type=flowing", "visibility=visible"})
            << QByteArray();
        row("edit achievement") << Call([](Provider &p) { return p.editAchievement(QStringLiteral("7"), QStringLiteral("3"), fullAchievement()); })
                                << QByteArray("PUT") << QByteArray("achievement/content/73") << none << fullAchievementForm << QByteArray();
        row("delete achievement") << Call([](Provider &p) { return p.deleteAchievement(QStringLiteral("7"), QStringLiteral("3")); })
                                  << QByteArray("DELETE") << QByteArray("achievements/progress/73") << none << none << QByteArray();
        // 0.75 has an exact float representation, so it prints without stray digits. The time is
        // given in UTC, which makes the text end in GMT and keeps it the same in every time zone
        // the test runs in.
        row("set progress") << Call([](Provider &p) {
            return p.setAchievementProgress(QStringLiteral("5"), QVariant(0.75f),
                                            QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));
        }) << post << QByteArray("achievements/progress/5") << none
           << strings({"progress=0.75", "timestamp=Tue Jan 2 03:04:05 2024 GMT"}) << QByteArray();
        // Progress is a variant, so a step's name can stand where the row above has a number. A
        // null date still sends the timestamp key, with an empty value.
        row("set progress, named step") << Call([](Provider &p) {
            return p.setAchievementProgress(QStringLiteral("5"), QStringLiteral("gold"), QDateTime());
        }) << post << QByteArray("achievements/progress/5") << none << strings({"progress=gold", "timestamp="}) << QByteArray();
        row("reset progress") << Call([](Provider &p) { return p.resetAchievementProgress(QStringLiteral("5")); })
                              << QByteArray("DELETE") << QByteArray("achievements/progress/5") << none << none << QByteArray();

        // Projects
        row("projects") << Call([](Provider &p) { return p.requestProjects(); })
                        << get << QByteArray("buildservice/project/list") << none << none << QByteArray();
        row("project") << Call([](Provider &p) { return p.requestProject(QStringLiteral("12")); })
                       << get << QByteArray("buildservice/project/get/12") << none << none << QByteArray();
        row("create project, name only") << Call([](Provider &p) { return p.createProject(namedProject()); })
                                         << post << QByteArray("buildservice/project/create") << none << strings({"name=Viewer"}) << QByteArray();
        row("create project, every field") << Call([](Provider &p) { return p.createProject(fullProject()); })
                                           << post << QByteArray("buildservice/project/create") << none << fullProjectForm << QByteArray();
        row("edit project") << Call([](Provider &p) { return p.editProject(namedProject(QStringLiteral("42"))); })
                            << post << QByteArray("buildservice/project/edit/42") << none << strings({"name=Viewer"}) << QByteArray();
        // The path names the project by its id, and the whole form is posted along with it, the
        // same as on creation.
        row("delete project") << Call([](Provider &p) { return p.deleteProject(fullProject()); })
                              << post << QByteArray("buildservice/project/delete/42") << none << fullProjectForm << QByteArray();
        // The payload has a line break of its own, so the row fails if the content is altered or
        // cut at CRLF. The CRLF after LOAD belongs to the closing delimiter and not to the file.
        row("upload source") << Call([](Provider &p) {
            return p.uploadTarballToBuildService(QStringLiteral("42"), QStringLiteral("viewer-1.0.tar.gz"), "PAY\r\nLOAD");
        }) << post << QByteArray("buildservice/project/uploadsource/42") << none << none
           << QByteArray("--@B@\r\nContent-Disposition: form-data; name=\"source\"; filename=\"viewer-1.0.tar.gz\"\r\n"
                         "Content-Type: application/octet-stream\r\n\r\nPAY\r\nLOAD\r\n--@B@--");

        // Build services and jobs
        row("build services") << Call([](Provider &p) { return p.requestBuildServices(); })
                              << get << QByteArray("buildservice/buildservices/list") << none << none << QByteArray();
        row("build service") << Call([](Provider &p) { return p.requestBuildService(QStringLiteral("1")); })
                             << get << QByteArray("buildservice/buildservices/get/1") << none << none << QByteArray();
        // The list call takes a whole project but uses only its id, as the last path segment.
        row("build jobs") << Call([](Provider &p) { return p.requestBuildServiceJobs(namedProject(QStringLiteral("p1"))); })
                          << get << QByteArray("buildservice/jobs/list/p1") << none << none << QByteArray();
        row("build job") << Call([](Provider &p) { return p.requestBuildServiceJob(QStringLiteral("9")); })
                         << get << QByteArray("buildservice/jobs/get/9") << none << none << QByteArray();
        row("build job output") << Call([](Provider &p) { return p.requestBuildServiceJobOutput(QStringLiteral("9")); })
                                << get << QByteArray("buildservice/jobs/getoutput/9") << none << none << QByteArray();
        // The path is made of project, build service and target. The job's own id, 9, does not
        // appear in it.
        row("create build job") << Call([](Provider &p) { return p.createBuildServiceJob(buildJob(QStringLiteral("9"))); })
                                << post << QByteArray("buildservice/jobs/create/p1/b2/t3") << none << dummy << QByteArray();
        // Without a target the last segment is empty but its slash stays, so the path ends in
        // "b2/".
        row("create build job, no target") << Call([](Provider &p) { return p.createBuildServiceJob(buildJob(QString(), QString())); })
                                           << post << QByteArray("buildservice/jobs/create/p1/b2/") << none << dummy << QByteArray();
        row("cancel build job") << Call([](Provider &p) { return p.cancelBuildServiceJob(buildJob(QStringLiteral("9"))); })
                                << post << QByteArray("buildservice/jobs/cancel/9") << none << dummy << QByteArray();

        // Publishing
        row("publishers") << Call([](Provider &p) { return p.requestPublishers(); })
                          << get << QByteArray("buildservice/publishing/getpublishingcapabilities") << none << none << QByteArray();
        row("publisher") << Call([](Provider &p) { return p.requestPublisher(QStringLiteral("4")); })
                         << get << QByteArray("buildservice/publishing/getpublisher/4") << none << none << QByteArray();
        // The field's data is never set, yet its key is sent with an empty value. All keys carry
        // the index 0, as one field is saved per call.
        row("save publisher field") << Call([](Provider &p) {
            PublisherField field;
            field.setName(QStringLiteral("title"));
            field.setType(QStringLiteral("string"));
            return p.savePublisherField(namedProject(QStringLiteral("42")), field);
        }) << post << QByteArray("buildservice/publishing/savefields/42") << none
           << strings({"fields[0][data]=", "fields[0][fieldtype]=string", "fields[0][name]=title"}) << QByteArray();
        // The job id comes first in the path and the publisher id second: 9, then 4.
        row("publish build job") << Call([](Provider &p) { return p.publishBuildJob(buildJob(QStringLiteral("9")), withId<Publisher>(QStringLiteral("4"))); })
                                 << post << QByteArray("buildservice/publishing/publishtargetresult/9/4") << none << dummy << QByteArray();

        // Remote accounts
        row("remote accounts") << Call([](Provider &p) { return p.requestRemoteAccounts(); })
                               << get << QByteArray("buildservice/remoteaccounts/list/") << none << none << QByteArray();
        row("remote account") << Call([](Provider &p) { return p.requestRemoteAccount(QStringLiteral("ra1")); })
                              << get << QByteArray("buildservice/remoteaccounts/get/ra1") << none << none << QByteArray();
        // The account has the id ra1, but creating it uses neither a path segment nor a form pair
        // for it. The edit row below puts the id in the path and posts the same form.
        row("create remote account") << Call([](Provider &p) { return p.createRemoteAccount(remoteAccount()); })
                                     << post << QByteArray("buildservice/remoteaccounts/add") << none << remoteAccountForm << QByteArray();
        row("edit remote account") << Call([](Provider &p) { return p.editRemoteAccount(remoteAccount()); })
                                   << post << QByteArray("buildservice/remoteaccounts/edit/ra1") << none << remoteAccountForm << QByteArray();
        // Removal is a POST with an empty body: there is not even the dummy pair that the build
        // job posts carry.
        row("delete remote account") << Call([](Provider &p) { return p.deleteRemoteAccount(QStringLiteral("ra1")); })
                                     << post << QByteArray("buildservice/remoteaccounts/remove/ra1") << none << none << QByteArray();
    }
    // Runs one row: builds the job, waits for its end, then checks what the server recorded. The
    // job's own result is not looked at, only the request.
    void calls()
    {
        QFETCH(Call, call);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QStringList, query);
        QFETCH(QStringList, form);
        QFETCH(QByteArray, multipart);

        CallFixture fixture;
        BaseJob *job = call(fixture.provider);
        // A provider can return null instead of a job, and runToFinish() would dereference it.
        QVERIFY(job);
        QVERIFY(runToFinish(job));
        // Exactly one request also rules out retries and extra lookups, and makes lastRequest()
        // the one the row describes.
        QCOMPARE(fixture.server.requestCount(), 1);

        const Request request = fixture.server.lastRequest();
        QCOMPARE(request.method, method);
        // The base path is checked on the raw request, since the path columns hold only the part
        // after it.
        QVERIFY(request.path.startsWith(CalvixTest::OcsBasePath));
        QCOMPARE(fixture.lastPath(), path);
        QCOMPARE(CalvixTest::queryPairs(request), query);
        const QByteArray agent = "tst_provider_buildservicecalls/";
        // An empty multipart column marks an ordinary row. The form content type is expected there
        // even for GET and DELETE, whose bodies decode to the empty list.
        if (multipart.isEmpty()) {
            QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
            QCOMPARE(request.header("User-Agent"), agent);
            QCOMPARE(decodedPairs(request.body), form);
        } else {
            // The multipart request has a boundary of its own and the provider's agent.
            const QByteArray prefix = "multipart/form-data; boundary=";
            // The boundary is not known beforehand, so it is taken from the header, after the
            // prefix, and put in place of each "@B@". This also proves that header and body use
            // the same boundary.
            const QByteArray type = request.header("Content-Type");
            QVERIFY(type.startsWith(prefix));
            QCOMPARE(request.header("User-Agent"), agent);
            QCOMPARE(request.body, QByteArray(multipart).replace("@B@", type.mid(prefix.size())));
        }
    }

    // Shares the table, so a call added there is checked for an invalid provider too. Only the
    // call column is read.
    void invalidProviderGivesNull_data() { calls_data(); }
    void invalidProviderGivesNull()
    {
        QFETCH(Call, call);
        // A default-constructed provider has no platform and no server. A call on it must give
        // null at once rather than a job that fails later.
        Provider provider;
        BaseJob *job = call(provider);
        QVERIFY(!job);
        delete job;
    }

    // One row for each achievement call. Those marked true are the ones that calls_data() expects
    // as PUT or DELETE.
    void putAndDeleteNeedTheSecondPlatformInterface_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<bool>("needsPutOrDelete");
        QTest::newRow("request") << Call([](Provider &p) { return p.requestAchievements(QStringLiteral("7"), QString(), QString()); }) << false;
        QTest::newRow("add") << Call([](Provider &p) { return p.addNewAchievement(QStringLiteral("7"), Achievement()); }) << false;
        QTest::newRow("edit") << Call([](Provider &p) { return p.editAchievement(QStringLiteral("7"), QStringLiteral("3"), Achievement()); }) << true;
        QTest::newRow("delete") << Call([](Provider &p) { return p.deleteAchievement(QStringLiteral("7"), QStringLiteral("3")); }) << true;
        QTest::newRow("set progress") << Call([](Provider &p) { return p.setAchievementProgress(QStringLiteral("5"), 1, QDateTime()); }) << false;
        QTest::newRow("reset progress") << Call([](Provider &p) { return p.resetAchievementProgress(QStringLiteral("5")); }) << true;
    }
    // Makes the same call on two platforms: one with just the base interface, then a full one. On
    // the first, a call that needs PUT or DELETE must give no job, while the others must really
    // reach the server.
    void putAndDeleteNeedTheSecondPlatformInterface()
    {
        QFETCH(Call, call);
        QFETCH(bool, needsPutOrDelete);
        TestServer server;
        // Answers every request with OCS success, so that the GET and POST jobs can finish.
        server.setHandler([](const Request &) { return Response::ocs(100, "ok"); });

        CalvixTest::BaseOnlyPlatform basePlatform;
        Provider baseProvider = CalvixTest::providerFor(&basePlatform, server);
        BaseJob *baseJob = call(baseProvider);
        if (needsPutOrDelete) {
            QVERIFY(!baseJob);
        } else {
            // GET and POST go through the base interface.
            QVERIFY(baseJob);
            QVERIFY(runToFinish(baseJob));
            QCOMPARE(server.requestCount(), 1);
        }

        // The cross-check: with the full platform each call gives a job, so a null above came from
        // the platform and not from the arguments. This job is not run, so the test has to delete
        // it.
        QtPlatformDependent fullPlatform;
        Provider fullProvider = CalvixTest::providerFor(&fullPlatform, server);
        BaseJob *fullJob = call(fullProvider);
        QVERIFY(fullJob);
        delete fullJob; // never started
    }
};

// Network jobs need an event loop but no window system, so the main function creates a
// QCoreApplication.
QTEST_GUILESS_MAIN(TestBuildServiceCalls)
#include "tst_buildservicecalls.moc"
