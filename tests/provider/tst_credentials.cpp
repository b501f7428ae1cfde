// Passwords stay out of every log message and every status text, and credentials stay with the
// origin they belong to.
#include "category.h"
#include "listjob.h"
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
constexpr auto UserAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 1);
constexpr auto PasswordAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 2);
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
} // namespace

Q_DECLARE_METATYPE(Scenario)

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
        const QRegularExpression abortWarning(
            QStringLiteral("^ProviderManager::authenticate: No authentication credentials provided"));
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
            QTest::ignoreMessage(QtWarningMsg, abortWarning);
            statuses << run(
                managedProvider(manager, withUserInfo(server.url(QStringLiteral("/ocs/v1/")))).requestCategories());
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
