// Calls over https against loopback servers with throw-away certificates: trusted ones work,
// refused ones fail loudly, and nothing secret goes back to plain http.
#include "listjob.h"
#include "category.h"
#include "postjob.h"
#include "provider.h"
#include "providermanager.h"
#include "testserver.h"

#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QSslError>
#include <QTest>

#include <algorithm>

using namespace Calvix;
using CalvixTest::Request;
using CalvixTest::Response;
using CalvixTest::TestCertificates;
using CalvixTest::TestServer;

namespace
{
// Runs provider calls over https against loopback servers whose certificates come from an
// authority made for the run. initTestCase() creates the certificates and makes Qt trust that
// authority, which must happen before any connection is opened. Each test then sets up its
// servers, gets a logged-in provider through loggedIn() or loads a provider file, and checks both
// what the client reports and which requests and Authorization headers the servers received.
const QString User = QStringLiteral("alice");
// The non-ASCII letter makes the encoding matter: "ê" is two bytes in UTF-8 but one in Latin-1, so
// a login encoded the wrong way gives a different header and is turned down.
const QString Password = QStringLiteral("s3cr\u00eat");

QByteArray ocsReply()
{
    return "<?xml version=\"1.0\"?><ocs><meta><status>ok</status><statuscode>100</statuscode></meta>"
           "<data><category><id>1</id></category></data></ocs>";
}

QString providerXml(const QUrl &location)
{
    return QStringLiteral("<providers><provider><location>%1</location><name>TLS</name></provider></providers>")
        .arg(location.toString());
}

// Builds the expected header independently of the library: user, colon and password as UTF-8, then
// Base64.
QByteArray basicAuthorization()
{
    return "Basic " + QString(User + u':' + Password).toUtf8().toBase64();
}

enum class Call { List, Form, Multipart };
} // namespace

// addColumn() and QFETCH pass values through Qt's metatype system, which has to know these enums.
// The macro must stand outside any namespace.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(TestCertificates::Server)

class TestTls : public QObject
{
    Q_OBJECT

private:
    // Kept for the whole run, because the servers of all tests take their configuration from the
    // same set that holds the trusted authority.
    std::unique_ptr<TestCertificates> m_certificates;

    /// Runs the job to its end and returns its metadata; "unfinished" as status if it never ended.
    static Metadata run(BaseJob *job)
    {
        Metadata metadata;
        metadata.setStatusString(QStringLiteral("unfinished"));
        QPointer<BaseJob> guard(job);
        // The metadata is copied while the job still exists; the wait below ends only when the job
        // has been deleted.
        QObject::connect(job, &BaseJob::finished, job, [&metadata](BaseJob *finished) { metadata = finished->metadata(); });
        job->start();
        (void)QTest::qWaitFor([&guard] { return guard.isNull(); }, 20000);
        return metadata;
    }

    /// A provider for base from a fresh manager, logged in as User.
    static Provider loggedIn(ProviderManager &manager, const QUrl &base)
    {
        // The location in the XML is the same URL used for the lookup, so the provider must be
        // added before it can be found, and found before it can take a login.
        manager.addProviderFromXml(providerXml(base));
        Provider provider = manager.providerByUrl(base);
        provider.saveCredentials(User, Password);
        return provider;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_certificates = std::make_unique<TestCertificates>();
        if (!m_certificates->isValid()) {
            // Skipping in initTestCase() skips every test of the class, so a system that cannot
            // make certificates reports a skip and not a row of failures.
            QSKIP(qPrintable(QStringLiteral("no TLS tests: ") + m_certificates->errorString()));
        }
        // Clients trust the throw-away authority, as an application would trust a real one.
        QSslConfiguration client = QSslConfiguration::defaultConfiguration();
        client.addCaCertificate(m_certificates->authority());
        // The authority was added to a copy, so nothing changes before this call. It then applies
        // to connections opened later in this process.
        QSslConfiguration::setDefaultConfiguration(client);
    }

    void trustedCallsWork_data()
    {
        QTest::addColumn<Call>("call");
        QTest::newRow("GET list") << Call::List;
        QTest::newRow("POST form") << Call::Form;
        QTest::newRow("POST multipart") << Call::Multipart;
    }
    void trustedCallsWork()
    {
        QFETCH(Call, call);
        TestServer server(m_certificates->serverConfiguration(TestCertificates::Server::Trusted));
        QVERIFY(server.isListening());
        // The server answers only requests with this login, so a call can succeed only if both the
        // certificate and the credentials were accepted.
        server.requireBasicAuth(User.toUtf8(), Password.toUtf8());
        server.setHandler([](const Request &) { return Response::ok(ocsReply()); });
        ProviderManager manager(ProviderManager::DisablePlugins);
        Provider provider = loggedIn(manager, server.url(QStringLiteral("/ocs/v1/")));
        QCOMPARE(provider.baseUrl().scheme(), QStringLiteral("https"));
        // The three calls return different job types, and the casts give the nested conditional
        // one common type.
        BaseJob *job = call == Call::List ? static_cast<BaseJob *>(provider.requestCategories())
            : call == Call::Form          ? static_cast<BaseJob *>(provider.checkLogin(User, Password))
                                          : static_cast<BaseJob *>(provider.setPrivateData(
                                              QStringLiteral("app"), QStringLiteral("key"), QStringLiteral("value")));
        const Metadata metadata = run(job);
        QVERIFY2(metadata.error() == Metadata::NoError, qPrintable(metadata.statusString()));
        QCOMPARE(server.lastRequest().header("Authorization"), basicAuthorization());
    }

    void refusedCertificatesFailLoudly_data()
    {
        QTest::addColumn<TestCertificates::Server>("certificate");
        QTest::addColumn<QSslError::SslError>("expected");
        QTest::newRow("signed by an unknown authority")
            << TestCertificates::Server::Untrusted << QSslError::UnableToGetLocalIssuerCertificate;
        QTest::newRow("issued for another host") << TestCertificates::Server::WrongHost << QSslError::HostNameMismatch;
    }
    void refusedCertificatesFailLoudly()
    {
        QFETCH(TestCertificates::Server, certificate);
        QFETCH(QSslError::SslError, expected);
        TestServer server(m_certificates->serverConfiguration(certificate));
        server.setHandler([](const Request &) { return Response::ok(ocsReply()); });
        // Takes the expected text from Qt itself, so the check does not depend on its exact
        // wording.
        const QString tlsError = QSslError(expected).errorString();
        QSignalSpy refused(&server, &TestServer::handshakeFailed);

        ProviderManager manager(ProviderManager::DisablePlugins);
        const Metadata metadata = run(loggedIn(manager, server.url(QStringLiteral("/ocs/v1/"))).requestCategories());
        QCOMPARE(metadata.error(), Metadata::NetworkError);
        QVERIFY2(metadata.statusString().contains(tlsError), qPrintable(metadata.statusString()));
        QCOMPARE(metadata.failure(), Metadata::Failure::Tls);
        // One certificate can raise several errors, so the expected one only has to be among them.
        QVERIFY(std::any_of(metadata.sslErrors().cbegin(), metadata.sslErrors().cend(),
            [expected](const QSslError &error) { return error.error() == expected; }));
        // The server learns of the broken handshake on its own side, possibly after the client's
        // job has ended, hence the retry.
        QTRY_VERIFY(refused.count() > 0); // the client broke off the handshake

        // A provider file from such a server is not read either.
        QSignalSpy failed(&manager, &ProviderManager::failedToLoad);
        QSignalSpy added(&manager, &ProviderManager::providerAdded);
        manager.addProviderFile(server.url(QStringLiteral("/providers.xml")));
        // wait() returns true only for a signal that arrives during the call, so the failure has
        // to be reported from the event loop and not from within addProviderFile().
        QVERIFY(failed.wait());
        QCOMPARE(failed.first().at(1).value<QNetworkReply::NetworkError>(), QNetworkReply::SslHandshakeFailedError);
        QCOMPARE(added.count(), 0);
        QCOMPARE(server.requestCount(), 0); // not a byte of a request went to it, login least of all
    }

    void providerFilesAreNotRedirectedToHttp()
    {
        TestServer plain;
        // The http server offers a valid provider file. If the redirect were followed, a provider
        // would be added and the counts below would show it.
        plain.setHandler([&plain](const Request &) {
            return Response::ok(providerXml(plain.url(QStringLiteral("/ocs/v1/"))).toUtf8());
        });
        TestServer server(m_certificates->serverConfiguration(TestCertificates::Server::Trusted));
        server.route("/providers.xml", Response::redirect(301, plain.url(QStringLiteral("/providers.xml")).toEncoded()));
        ProviderManager manager(ProviderManager::DisablePlugins);
        QSignalSpy failed(&manager, &ProviderManager::failedToLoad);
        QSignalSpy added(&manager, &ProviderManager::providerAdded);
        manager.addProviderFile(server.url(QStringLiteral("/providers.xml")));
        QVERIFY(failed.wait());
        // Qt's own code for a redirect from https to http, which tells this refusal apart from an
        // ordinary failure to load.
        QCOMPARE(failed.first().at(1).value<QNetworkReply::NetworkError>(), QNetworkReply::InsecureRedirectError);
        QCOMPARE(added.count(), 0);
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(plain.requestCount(), 0);
    }

    void loginsAreNotSentToHttpAfterHttps_data()
    {
        QTest::addColumn<bool>("challenged"); // whether the http server asks for a login
        QTest::newRow("http server answers") << false;
        QTest::newRow("http server asks for a login") << true;
    }
    void loginsAreNotSentToHttpAfterHttps()
    {
        QFETCH(bool, challenged);
        TestServer plain;
        plain.setHandler([](const Request &) { return Response::ok(ocsReply()); });
        if (challenged) {
            plain.challengeAlways();
            // The saved login belongs to the https address, so nothing is found for the http
            // server when it asks. The warning is required in this row: the test fails if it does
            // not appear.
            QTest::ignoreMessage(QtWarningMsg,
                QRegularExpression(QStringLiteral("^ProviderManager::authenticate: No authentication credentials")));
        }
        TestServer server(m_certificates->serverConfiguration(TestCertificates::Server::Trusted));
        server.requireBasicAuth(User.toUtf8(), Password.toUtf8());
        // Redirects to the same path on the http server. The login is checked first, so the client
        // has already used its credentials on https when it is sent on.
        server.setHandler([&plain](const Request &request) {
            return Response::redirect(302, plain.url(QString::fromLatin1(request.path)).toEncoded());
        });
        ProviderManager manager(ProviderManager::DisablePlugins);
        const Metadata metadata = run(loggedIn(manager, server.url(QStringLiteral("/ocs/v1/"))).requestCategories());
        // Whether the call succeeds depends on the row, so only its ending is checked here: run()
        // leaves this text in place if the job never finished.
        QVERIFY(metadata.statusString() != u"unfinished");
        QCOMPARE(server.lastRequest().header("Authorization"), basicAuthorization());
        // Makes sure the redirect was followed; with no requests recorded the loop below would
        // pass without checking anything.
        QVERIFY(plain.requestCount() > 0);
        for (const Request &request : plain.requests()) {
            QVERIFY2(!request.hasHeader("Authorization"), request.header("Authorization").constData());
        }
    }
};

QTEST_GUILESS_MAIN(TestTls)
#include "tst_tls.moc"
