// Passwords stay out of every log message and every status text, and credentials stay with the
// origin they belong to.
#include "category.h"
#include "credentialattributes_p.h"
#include "listjob.h"
#include "parser.h"
#include "remoteaccount.h"
#include "postjob.h"
#include "provider.h"
#include "providermanager.h"
#include "qtplatformdependent_p.h"
#include "testserver.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace Calvix;
using CalvixTest::Request;
using CalvixTest::Response;
using CalvixTest::TestServer;

namespace
{
const QString User = QStringLiteral("alice");
const QString Secret = QStringLiteral("s3cr3t-Pa55");

/// Every form in which the password could leak.
QStringList secretForms()
{
    return {Secret, QString::fromLatin1(QByteArray(Secret.toUtf8()).toBase64()),
        QString::fromLatin1(QByteArray((User + u':' + Secret).toUtf8()).toBase64())};
}

QByteArray basicAuthorization()
{
    return "Basic " + QByteArray((User + u':' + Secret).toUtf8()).toBase64();
}

QByteArray ocsReply()
{
    return "<?xml version=\"1.0\"?><ocs><meta><status>ok</status><statuscode>100</statuscode></meta>"
           "<data><category><id>1</id></category></data></ocs>";
}

QString providerXml(const QString &location)
{
    return QStringLiteral("<providers><provider><location>%1</location><name>Secret</name></provider></providers>")
        .arg(location);
}

/// The URL with the user name and the password in it.
QUrl withUserInfo(QUrl url)
{
    url.setUserName(User);
    url.setPassword(Secret);
    return url;
}

// Records every message, whatever its category and level, then hands it on.
QMutex logMutex;
QStringList logged;
QtMessageHandler nextHandler = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker locker(&logMutex);
        logged.append(QString::fromLatin1(context.category ? context.category : "") + QStringLiteral(": ") + message);
    }
    if (nextHandler) {
        nextHandler(type, context, message);
    }
}

QStringList takeLog()
{
    QMutexLocker locker(&logMutex);
    return std::exchange(logged, {});
}

// Every reply that gets an event in this thread, whichever manager made it.
class ReplyWatch : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *) override
    {
        if (auto *reply = qobject_cast<QNetworkReply *>(watched); reply && !m_seen.contains(reply)) {
            m_seen.insert(reply);
            m_policies.append(reply->request().attribute(QNetworkRequest::RedirectPolicyAttribute));
        }
        return false;
    }
    QList<QVariant> policies() const { return m_policies; }

private:
    QSet<QObject *> m_seen;
    QList<QVariant> m_policies;
};

enum class Scenario {
    ChallengeAnsweredFromRequest,
    RedirectToAnotherOrigin,
    WrongPasswordChallengedAgain,
    ChallengeAnsweredFromStore,
    PasswordInBaseUrlRejected,
    PasswordInBaseUrlHttpError,
    RedirectTargetWithPassword,
    ProviderFileWithPassword,
    ProviderFileWithPasswordFails,
    LocalProviderFileWithPassword,
};

/// One step of a login story: new credentials (or none), one call, what the server saw.
struct LoginStep {
    enum Change { Save, LoadFromPlatform };
    enum Call { Plain, Multipart };
    QString user;
    QString password;
    Change change = Save;
    Call call = Plain;
    QString seenUser; ///< whose login the server got last; empty for none
    int httpStatus = 0; ///< 0: the call succeeds; -1: it ends for want of a login (status 0)
    QString serverPassword = {}; ///< if set, the server's password for alice from this step on
};
using LoginStory = QList<LoginStep>;

/// A server that knows several accounts and compares passwords as UTF-8, as servers do.
Response accountsServer(const Request &request, const QHash<QByteArray, QByteArray> &accounts)
{
    const QByteArray given = request.header("Authorization");
    if (given.startsWith("Basic ")) {
        const QByteArray pair = QByteArray::fromBase64(given.mid(6));
        const qsizetype colon = pair.indexOf(':');
        if (colon > 0 && accounts.value(pair.left(colon)) == pair.mid(colon + 1)) {
            return Response::ok(ocsReply());
        }
    }
    return Response::withStatus(401).withHeader("WWW-Authenticate", "Basic realm=\"accounts\"");
}

/// The user name of a request's Basic login, empty without one.
QString basicUser(const Request &request)
{
    const QByteArray given = request.header("Authorization");
    const QByteArray pair = QByteArray::fromBase64(given.mid(6));
    return given.isEmpty() ? QString() : QString::fromUtf8(pair.left(pair.indexOf(':')));
}
} // namespace

Q_DECLARE_METATYPE(Scenario)
Q_DECLARE_METATYPE(LoginStory)

class TestCredentials : public QObject
{
    Q_OBJECT

private:
    /// Runs the job to its end; returns its status text ("unfinished" if it never finished).
    QString run(BaseJob *job)
    {
        QString status = QStringLiteral("unfinished");
        QPointer<BaseJob> guard(job);
        connect(job, &BaseJob::finished, this,
            [&status](BaseJob *finished) { status = finished->metadata().statusString(); });
        job->start();
        (void)QTest::qWaitFor([&guard] { return guard.isNull(); }, 20000);
        return status;
    }

    /// A provider of a fresh manager, for base, with the password saved under base.
    Provider managedProvider(ProviderManager &manager, const QUrl &base, const QString &password = Secret)
    {
        manager.addProviderFromXml(providerXml(base.toString()));
        Provider provider = manager.providerByUrl(base);
        provider.saveCredentials(User, password);
        return provider;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<Provider>();
        QLoggingCategory::setFilterRules(QStringLiteral("orvo.calvix.debug=true"));
        nextHandler = qInstallMessageHandler(recordMessage);
    }
    void cleanupTestCase() { qInstallMessageHandler(nextHandler); }

    void noPasswordInAnyMessage_data()
    {
        QTest::addColumn<Scenario>("scenario");
        QTest::newRow("challenge answered from the request") << Scenario::ChallengeAnsweredFromRequest;
        QTest::newRow("redirect to another origin") << Scenario::RedirectToAnotherOrigin;
        QTest::newRow("wrong password challenged again") << Scenario::WrongPasswordChallengedAgain;
        QTest::newRow("challenge answered from the store") << Scenario::ChallengeAnsweredFromStore;
        QTest::newRow("password in the base URL, rejected") << Scenario::PasswordInBaseUrlRejected;
        QTest::newRow("password in the base URL, HTTP error") << Scenario::PasswordInBaseUrlHttpError;
        QTest::newRow("redirect target with a password") << Scenario::RedirectTargetWithPassword;
        QTest::newRow("provider file URL with a password") << Scenario::ProviderFileWithPassword;
        QTest::newRow("provider file URL with a password, failing") << Scenario::ProviderFileWithPasswordFails;
        QTest::newRow("unreadable local provider file with a password") << Scenario::LocalProviderFileWithPassword;
    }
    void noPasswordInAnyMessage()
    {
        QFETCH(Scenario, scenario);
        TestServer server;
        TestServer other;
        server.setHandler([](const Request &) { return Response::ok(ocsReply()); });
        other.setHandler([](const Request &) { return Response::ok(ocsReply()); });
        QtPlatformDependent platform; // a manager of its own: nothing cached from other rows
        QNetworkRequest request(server.url(QStringLiteral("/ocs/v1/content/categories")));
        request.setAttribute(UserAttribute, User);
        request.setAttribute(PasswordAttribute, Secret);
        QStringList statuses;
        takeLog();

        switch (scenario) {
        case Scenario::ChallengeAnsweredFromRequest:
            server.requireBasicAuth(User.toUtf8(), Secret.toUtf8());
            statuses << run(new ListJob<Category>(&platform, request));
            QCOMPARE(server.lastRequest().header("Authorization"), basicAuthorization());
            break;
        case Scenario::RedirectToAnotherOrigin:
            server.setHandler([&other](const Request &) {
                return Response::redirect(302, other.url(QStringLiteral("/moved")).toEncoded());
            });
            other.requireBasicAuth(User.toUtf8(), Secret.toUtf8());
            statuses << run(new ListJob<Category>(&platform, request));
            break;
        case Scenario::WrongPasswordChallengedAgain:
            server.challengeAlways();
            statuses << run(new ListJob<Category>(&platform, request));
            break;
        case Scenario::ChallengeAnsweredFromStore: {
            server.requireBasicAuth(User.toUtf8(), Secret.toUtf8());
            ProviderManager manager(ProviderManager::DisablePlugins);
            statuses << run(managedProvider(manager, server.url(QStringLiteral("/ocs/v1/"))).requestCategories());
            QCOMPARE(server.lastRequest().header("Authorization"), basicAuthorization());
            break;
        }
        case Scenario::PasswordInBaseUrlRejected: {
            server.challengeAlways();
            ProviderManager manager(ProviderManager::DisablePlugins);
            // The refusal is the job's to report: the manager stays out of a request with a login.
            statuses << run(
                managedProvider(manager, withUserInfo(server.url(QStringLiteral("/ocs/v1/")))).requestCategories());
            QVERIFY(statuses.last().startsWith(QStringLiteral("The server refused the login for ")));
            break;
        }
        case Scenario::PasswordInBaseUrlHttpError: {
            server.setHandler([](const Request &) { return Response::withStatus(404); });
            ProviderManager manager(ProviderManager::DisablePlugins);
            statuses << run(
                managedProvider(manager, withUserInfo(server.url(QStringLiteral("/ocs/v1/")))).requestCategories());
            QVERIFY(statuses.last().contains(QStringLiteral("Not Found"))); // the reply's own text, cleaned
            break;
        }
        case Scenario::RedirectTargetWithPassword:
            server.setHandler([&other](const Request &) {
                return Response::redirect(302, withUserInfo(other.url(QStringLiteral("/missing"))).toEncoded());
            });
            other.setHandler([](const Request &) { return Response::withStatus(404); });
            statuses << run(new ListJob<Category>(&platform, request));
            QCOMPARE(other.requestCount(), 1);
            break;
        case Scenario::ProviderFileWithPassword:
        case Scenario::ProviderFileWithPasswordFails: {
            const bool fails = scenario == Scenario::ProviderFileWithPasswordFails;
            server.setHandler([fails, &server](const Request &) {
                return fails ? Response::withStatus(404)
                             : Response::ok(providerXml(server.url(QStringLiteral("/ocs/v1/")).toString()).toUtf8());
            });
            server.requireBasicAuth(User.toUtf8(), Secret.toUtf8());
            ProviderManager manager(ProviderManager::DisablePlugins);
            QSignalSpy added(&manager, &ProviderManager::providerAdded);
            QSignalSpy failed(&manager, &ProviderManager::failedToLoad);
            manager.addProviderFile(withUserInfo(server.url(QStringLiteral("/providers.xml"))));
            QTRY_COMPARE(added.count() + failed.count(), 1);
            QCOMPARE(failed.count(), fails ? 1 : 0);
            QCOMPARE(server.lastRequest().header("Authorization"), basicAuthorization());
            break;
        }
        case Scenario::LocalProviderFileWithPassword: {
            ProviderManager manager(ProviderManager::DisablePlugins);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not open provider file")));
            manager.addProviderFile(withUserInfo(QUrl(QStringLiteral("file://localhost/nonexistent/providers.xml"))));
            break;
        }
        }

        const QStringList messages = takeLog();
        QVERIFY(!messages.isEmpty()); // the traces are on: there is something to look at
        for (const QString &form : secretForms()) {
            for (const QString &message : messages) {
                QVERIFY2(!message.contains(form), qPrintable(message));
            }
            for (const QString &status : std::as_const(statuses)) {
                QVERIFY2(status != u"unfinished" && !status.contains(form), qPrintable(status));
            }
        }
    }

    void credentialsStayWithTheirOrigin_data()
    {
        QTest::addColumn<bool>("challenged"); // whether the second origin asks for credentials
        QTest::addColumn<bool>("providerFile"); // a provider-file download instead of a job
        QTest::newRow("job, stored credentials, second origin challenges") << true << false;
        QTest::newRow("job, stored credentials, second origin answers") << false << false;
        QTest::newRow("provider file, password in its URL, second origin challenges") << true << true;
        QTest::newRow("provider file, password in its URL, second origin answers") << false << true;
    }
    void credentialsStayWithTheirOrigin()
    {
        QFETCH(bool, challenged);
        QFETCH(bool, providerFile);
        TestServer first;
        TestServer second;
        first.requireBasicAuth(User.toUtf8(), Secret.toUtf8());
        first.setHandler([&second](const Request &) {
            return Response::redirect(302, second.url(QStringLiteral("/moved")).toEncoded());
        });
        second.setHandler([&second, providerFile](const Request &) {
            return Response::ok(
                providerFile ? providerXml(second.url(QStringLiteral("/ocs/v1/")).toString()).toUtf8() : ocsReply());
        });
        if (challenged) {
            second.challengeAlways();
        }
        ProviderManager manager(ProviderManager::DisablePlugins);
        QSignalSpy added(&manager, &ProviderManager::providerAdded);
        QSignalSpy failed(&manager, &ProviderManager::failedToLoad);
        if (challenged) {
            QTest::ignoreMessage(QtWarningMsg,
                QRegularExpression(
                    QStringLiteral("^ProviderManager::authenticate: No authentication credentials provided")));
        }
        if (providerFile) {
            manager.addProviderFile(withUserInfo(first.url(QStringLiteral("/providers.xml"))));
            QTRY_COMPARE(added.count() + failed.count(), 1);
            QCOMPARE(added.count(), challenged ? 0 : 1);
        } else {
            Provider provider = managedProvider(manager, first.url(QStringLiteral("/ocs/v1/")));
            QString status = run(provider.requestCategories());
            QVERIFY(status != u"unfinished");
        }
        QCOMPARE(first.lastRequest().header("Authorization"), basicAuthorization());
        QVERIFY(second.requestCount() > 0);
        for (const Request &request : second.requests()) {
            QVERIFY2(!request.hasHeader("Authorization"), request.header("Authorization").constData());
        }
    }

    void loginsFollowCredentialChanges_data()
    {
        using S = LoginStep;
        QTest::addColumn<LoginStory>("story");
        const QString right = QStringLiteral("right");
        const QString umlauts = QStringLiteral("p\u00e4ssw\u00f6rd1");
        const S aliceOk{User, right, S::Save, S::Plain, User, 0};
        const S aliceOkMultipart{User, right, S::Save, S::Multipart, User, 0};
        QTest::newRow("another user") << LoginStory{aliceOk, aliceOkMultipart,
            {QStringLiteral("bob"), QStringLiteral("b0b"), S::Save, S::Plain, QStringLiteral("bob"), 0},
            {QStringLiteral("bob"), QStringLiteral("b0b"), S::Save, S::Multipart, QStringLiteral("bob"), 0}};
        QTest::newRow("wrong password, then corrected")
            << LoginStory{{User, QStringLiteral("wrong"), S::Save, S::Plain, User, 401},
                   {User, QStringLiteral("wrong"), S::Save, S::Multipart, User, 401}, aliceOk, aliceOkMultipart};
        QTest::newRow("right password, then a wrong one")
            << LoginStory{aliceOk, aliceOkMultipart, {User, QStringLiteral("wrong"), S::Save, S::Plain, User, 401}};
        QTest::newRow("password changed") << LoginStory{aliceOk, aliceOkMultipart,
            {User, QStringLiteral("new"), S::Save, S::Plain, User, 0, QStringLiteral("new")},
            {User, QStringLiteral("new"), S::Save, S::Multipart, User, 0}};
        // Saving an empty user is a logout: the request carries no login and the manager, with
        // nothing stored, ends it at the server's challenge.
        QTest::newRow("logout") << LoginStory{aliceOk, aliceOkMultipart, {QString(), QString(), S::Save, S::Plain, QString(), -1}};
        QTest::newRow("another user, as the platform reports it") << LoginStory{aliceOk, aliceOkMultipart,
            {QStringLiteral("bob"), QStringLiteral("b0b"), S::LoadFromPlatform, S::Plain, QStringLiteral("bob"), 0}};
        QTest::newRow("non-ASCII password") << LoginStory{{User, umlauts, S::Save, S::Plain, User, 0, umlauts}};
    }
    void loginsFollowCredentialChanges()
    {
        QFETCH(LoginStory, story);
        QHash<QByteArray, QByteArray> accounts{{User.toUtf8(), "right"}, {"bob", "b0b"}};
        TestServer server;
        server.setHandler([&accounts](const Request &request) { return accountsServer(request, accounts); });
        const QUrl base = server.url(QStringLiteral("/ocs/v1/"));
        ProviderManager manager(ProviderManager::DisablePlugins);
        manager.addProviderFromXml(providerXml(base.toString()));
        Provider provider = manager.providerByUrl(base);

        for (const LoginStep &step : std::as_const(story)) {
            const QString context = QStringLiteral("step with %1:%2").arg(step.user, step.password);
            if (!step.serverPassword.isEmpty()) {
                accounts.insert(User.toUtf8(), step.serverPassword.toUtf8());
            }
            if (step.change == LoginStep::Save) {
                QVERIFY(provider.saveCredentials(step.user, step.password));
            } else {
                // Another handle on the same base URL saves them; this one learns of it from the platform.
                manager.addProviderFromXml(providerXml(base.toString()));
                QVERIFY(manager.providerByUrl(base).saveCredentials(step.user, step.password));
                QString user;
                QString password;
                QVERIFY(provider.loadCredentials(user, password));
            }
            server.clearRequests();
            BaseJob *job = step.call == LoginStep::Plain
                ? static_cast<BaseJob *>(provider.requestCategories())
                : static_cast<BaseJob *>(provider.setPrivateData(QStringLiteral("app"), QStringLiteral("key"), QStringLiteral("value")));
            Metadata metadata;
            QPointer<BaseJob> guard(job);
            connect(job, &BaseJob::finished, this, [&metadata](BaseJob *finished) { metadata = finished->metadata(); });
            job->start();
            QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 20000);
            QVERIFY2(server.requestCount() > 0, qPrintable(context));
            for (const Request &request : server.requests()) {
                const QString seen = basicUser(request);
                QVERIFY2(seen.isEmpty() || seen == step.user, qPrintable(context + u" sent " + seen));
            }
            QCOMPARE(basicUser(server.lastRequest()), step.seenUser);
            if (step.httpStatus == 0) {
                QVERIFY2(metadata.error() == Metadata::NoError, qPrintable(context + u": " + metadata.statusString()));
                QCOMPARE(metadata.failure(), Metadata::Failure::None);
            } else if (step.httpStatus == -1) {
                QCOMPARE(metadata.error(), Metadata::NetworkError);
                QCOMPARE(metadata.statusCode(), 0);
                QCOMPARE(metadata.failure(), Metadata::Failure::LoginRefused);
                QVERIFY(!provider.hasCredentials());
            } else {
                QCOMPARE(metadata.failure(), Metadata::Failure::LoginRefused);
                QCOMPARE(metadata.error(), Metadata::NetworkError);
                QCOMPARE(metadata.statusCode(), step.httpStatus);
                QCOMPARE(metadata.statusString(), step.user.isEmpty()
                        ? QStringLiteral("The server refused the login: it asks for credentials")
                        : QStringLiteral("The server refused the login for ") + step.user);
            }
        }
    }

    void requestsWithoutALoginOfTheirOwnAreAnsweredFromTheStore()
    {
        // A provider file below a provider's base URL is fetched without a login; the manager
        // answers the server's challenge with the credentials stored for that provider.
        TestServer server;
        const QUrl base = server.url(QStringLiteral("/ocs/v1/"));
        server.requireBasicAuth(User.toUtf8(), Secret.toUtf8());
        server.setHandler([base](const Request &) { return Response::ok(providerXml(base.toString()).toUtf8()); });
        ProviderManager manager(ProviderManager::DisablePlugins);
        managedProvider(manager, base);
        QSignalSpy added(&manager, &ProviderManager::providerAdded);
        manager.addProviderFile(server.url(QStringLiteral("/ocs/v1/providers.xml")));
        QTRY_COMPARE(added.count(), 1);
        QCOMPARE(server.requestCount(), 2);
        QVERIFY(!server.requests().first().hasHeader("Authorization"));
        QCOMPARE(server.lastRequest().header("Authorization"), basicAuthorization());
    }

    void callsUnderWayOutliveALoginChange()
    {
        // A change of login must not disturb requests already on the wire (clearing the network
        // layer's caches would strand them).
        TestServer slow;
        Response late = Response::ok(ocsReply());
        late.delayMs = 300;
        slow.setHandler([late](const Request &) { return late; });
        ProviderManager manager(ProviderManager::DisablePlugins);
        const QUrl base = slow.url(QStringLiteral("/ocs/v1/"));
        manager.addProviderFromXml(providerXml(base.toString()));
        Provider provider = manager.providerByUrl(base);
        BaseJob *job = provider.requestCategories();
        Metadata metadata;
        QPointer<BaseJob> guard(job);
        connect(job, &BaseJob::finished, this, [&metadata](BaseJob *finished) { metadata = finished->metadata(); });
        job->start();
        QTRY_COMPARE(slow.requestCount(), 1);
        QVERIFY(provider.saveCredentials(User, Secret));
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 5000);
        QCOMPARE(metadata.error(), Metadata::NoError);
    }

    void replyDumpsHideSecrets_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("expected"); // empty: only check that no secret is left
        QTest::newRow("password element") << QStringLiteral("<a><login>bob</login><password>hunter2</password></a>")
                                          << QStringLiteral("<a><login>bob</login><password>***</password></a>");
        QTest::newRow("every secret-like name, any case, prefixed")
            << QStringLiteral("<Passwd>hunter2</Passwd><ocs:apikey>hunter2</ocs:apikey><accessToken x=\"1\">hunter2"
                              "</accessToken><client_secret>hunter2</client_secret>")
            << QStringLiteral("<Passwd>***</Passwd><ocs:apikey>***</ocs:apikey><accessToken x=\"1\">***"
                              "</accessToken><client_secret>***</client_secret>");
        QTest::newRow("nested markup and CDATA inside")
            << QStringLiteral("<password>hun<b/>ter2<![CDATA[hunter2]]></password><id>7</id>")
            << QStringLiteral("<password>***</password><id>7</id>");
        QTest::newRow("broken reply: element never closed") << QStringLiteral("<data><token>hunter2<oops")
                                                            << QStringLiteral("<data><token>***");
        QTest::newRow("empty and self-closing elements stay")
            << QStringLiteral("<password/><password></password>") << QStringLiteral("<password/><password>***</password>");
        QTest::newRow("attributes") << QStringLiteral("<account password=\"hunter2\" secret='hunter2' id=\"3\"/>")
                                    << QStringLiteral("<account password=\"***\" secret=\"***\" id=\"3\"/>");
        QTest::newRow("password of a URL")
            << QStringLiteral("<link>https://bob:hunter2@example.org/x</link><link>ftp://bob@example.org/</link>")
            << QStringLiteral("<link>https://bob:***@example.org/x</link><link>ftp://bob@example.org/</link>");
        QTest::newRow("others untouched") << QStringLiteral("<passwordhint>colour</passwordhint><name>tok</name>")
                                          << QStringLiteral("<passwordhint>***</passwordhint><name>tok</name>");
        const QString filler = QString(400, u'x');
        QTest::newRow("long reply cut")
            << QStringLiteral("<a>") + filler + QStringLiteral("</a>")
            << QStringLiteral("<a>") + filler.left(297) + QStringLiteral("... (407 characters in all)");
        QTest::newRow("secret across the cut") << filler.left(290) + QStringLiteral("<password>hunter2hunter2</password>")
                                               << QString();
        QTest::newRow("URL password across the cut")
            << filler.left(280) + QStringLiteral(" https://bob:hunter2hunter2@example.org/") << QString();
    }
    void replyDumpsHideSecrets()
    {
        QFETCH(QString, reply);
        QFETCH(QString, expected);
        const QString logged = Internal::loggableXml(reply);
        QVERIFY2(!logged.contains(QStringLiteral("hunter")) && !logged.contains(QStringLiteral("ter2")), qPrintable(logged));
        QVERIFY(logged.size() <= 330);
        if (!expected.isEmpty()) {
            QCOMPARE(logged, expected);
        }
    }

    void brokenRepliesAreLoggedWithoutTheirSecrets()
    {
        // A remote account reply that breaks right inside its password: the warning shows the
        // place, not the password.
        TestServer server;
        server.setHandler([](const Request &) {
            return Response::ok("<?xml version=\"1.0\"?><ocs><meta><statuscode>100</statuscode></meta><data>"
                                "<remoteaccount><id>1</id><login>bob</login><password>hunter2<b>hunter2</b>"
                                "</password></remoteaccount></data></ocs>");
        });
        ProviderManager manager(ProviderManager::DisablePlugins);
        const QUrl base = server.url(QStringLiteral("/ocs/v1/"));
        manager.addProviderFromXml(providerXml(base.toString()));
        takeLog();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("XML Error")));
        QVERIFY(run(manager.providerByUrl(base).requestRemoteAccounts()) != u"unfinished");
        const QString warnings = takeLog().filter(QStringLiteral("XML Error")).join(u'\n');
        QVERIFY(warnings.contains(QStringLiteral("<password>***</password>")));
        QVERIFY2(!warnings.contains(QStringLiteral("hunter2")), qPrintable(warnings));
    }

    void providerFilesAreNotRedirectedToLessSafeSchemes()
    {
        // No TLS server here: check that the download asks the network layer for the policy that
        // refuses https to http, and that it follows a redirect that keeps the scheme.
        TestServer server;
        server.route("/old.xml", Response::redirect(301, "/providers.xml"));
        server.route(
            "/providers.xml", Response::ok(providerXml(server.url(QStringLiteral("/ocs/v1/")).toString()).toUtf8()));
        ReplyWatch watch;
        QCoreApplication::instance()->installEventFilter(&watch);
        ProviderManager manager(ProviderManager::DisablePlugins);
        QSignalSpy added(&manager, &ProviderManager::providerAdded);
        manager.addProviderFile(server.url(QStringLiteral("/old.xml")));
        QTRY_COMPARE(added.count(), 1);
        QCoreApplication::instance()->removeEventFilter(&watch);
        QCOMPARE(server.requestCount(), 2);
        QVERIFY(!watch.policies().isEmpty());
        for (const QVariant &policy : watch.policies()) {
            QCOMPARE(policy.toInt(), int(QNetworkRequest::NoLessSafeRedirectPolicy));
        }
    }
};

QTEST_GUILESS_MAIN(TestCredentials)
#include "tst_credentials.moc"
