// Provider files from text, disk and the network; authentication answered by the manager.
#include "itemjob.h"
#include "config.h"
#include "postjob.h"
#include "providermanager.h"
#include "testserver.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Calvix;
using CalvixTest::Response;
using CalvixTest::TestServer;

namespace
{
// Builds a provider file with one provider. The values are inserted as they are, without escaping,
// so services can hold raw elements and the other arguments must already be valid XML text. The
// three-argument arg() fills all places in one pass, so a percent sign in a value is not taken for
// a place marker.
QString providerXml(const QString &location, const QString &name = QStringLiteral("Example"), const QString &services = {})
{
    return QStringLiteral("<?xml version=\"1.0\"?><providers><provider><id>x</id><location>%1</location><name>%2</name>"
                          "<icon>https://icons.example/i.png</icon><register>https://reg.example/</register>"
                          "<services>%3</services></provider></providers>")
        .arg(location, name, services);
}
// A server that wants alice's login, and the provider of a manager that knows it.
struct AliceServer
{
    // The location holds the server's own address, so the XML can only be put together once the
    // server exists. No login is stored here: a test saves the right one, a wrong one or none
    // before it sends a request.
    AliceServer()
    {
        server.setHandler([](const CalvixTest::Request &) { return Response::ocs(100, "ok"); });
        server.requireBasicAuth("alice", "secret");
        manager.addProviderFromXml(providerXml(server.url(QStringLiteral("/ocs/v1/")).toString()));
        provider = manager.providers().first();
    }
    // Declared first and so destroyed last: the manager and the provider go away while the server
    // still exists.
    TestServer server;
    ProviderManager manager{ProviderManager::DisablePlugins};
    Provider provider;
};

// Runs job to its end and gives its outcome; finished must come exactly once.
Metadata run(BaseJob *job)
{
    Metadata metadata;
    int finished = 0;
    // Copies the outcome while the job still exists, because the wait below ends only when the job
    // has been deleted.
    QObject::connect(job, &BaseJob::finished, job, [&](BaseJob *done) {
        metadata = done->metadata();
        ++finished;
    });
    QPointer<BaseJob> guard(job);
    job->start();
    // Waits for the job's deletion and not for finished, so that a second finished sent before the
    // deletion is counted too.
    if (!QTest::qWaitFor([&guard] { return guard.isNull(); }, 5000) || finished != 1) {
        qWarning("the job did not finish exactly once");
        metadata.setError(Metadata::NetworkError); // so that no expected outcome matches
        metadata.setFailure(Metadata::Failure::Aborted);
    }
    return metadata;
}
} // namespace

// Feeds provider files to a ProviderManager as text, from disk and from a loopback server, then
// checks the providers, signals and failure data that come out. Text and local files are handled
// before the call returns, while downloads need the event loop and are polled for. The later tests
// send requests through a provider taken from the manager, to see how stored, wrong and absent
// logins are handled. Each test builds its own manager with plugins disabled, so no provider
// carries over from one test to the next.
class TestProviderManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The spies keep signal arguments as QVariant, and the tests read Provider and Metadata
        // back with value().
        qRegisterMetaType<Provider>();
        qRegisterMetaType<Metadata>();
    }

    void readsProvidersFromText()
    {
        ProviderManager manager(ProviderManager::DisablePlugins);
        QSignalSpy added(&manager, &ProviderManager::providerAdded);
        QSignalSpy loaded(&manager, &ProviderManager::defaultProvidersLoaded);
        // Each service element tries one case: plain versions, one nested in an unknown wrapper,
        // one without ocsversion and one with an empty value. Forum and message are left out
        // altogether and must be reported as absent.
        manager.addProviderFromXml(providerXml(QStringLiteral("https://ocs.example/v1/"), QStringLiteral("First"),
                                               QStringLiteral("<person ocsversion=\"1.5\"/><content ocsversion=\"1.6\"/>"
                                                              "<wrap><comment ocsversion=\"1.0\"/></wrap><friend/>"
                                                              "<fan ocsversion=\"\"/><event ocsversion=\"1.7\"/>"
                                                              "<privatedata ocsversion=\"1.7\"/>")));
        QCOMPARE(added.count(), 1);
        QCOMPARE(loaded.count(), 1);
        const Provider provider = manager.providerByUrl(QUrl(QStringLiteral("https://ocs.example/v1/")));
        QVERIFY(provider.isValid());
        QCOMPARE(provider.name(), QStringLiteral("First"));
        QCOMPARE(provider.icon(), QUrl(QStringLiteral("https://icons.example/i.png")));
        QCOMPARE(provider.getRegisterAccountUrl(), QStringLiteral("https://reg.example/"));
        QCOMPARE(provider.personServiceVersion(), QStringLiteral("1.5"));
        QVERIFY(provider.hasContentService());
        QVERIFY(provider.hasCommentService()); // wrappers are transparent
        QVERIFY(!provider.hasFriendService()); // no ocsversion attribute
        QVERIFY(!provider.hasFanService()); // empty ocsversion
        QVERIFY(!provider.hasForumService());
        QCOMPARE(provider.eventServiceVersion(), QStringLiteral("1.7"));
        QCOMPARE(provider.privateDataServiceVersion(), QStringLiteral("1.7"));
        QVERIFY(!manager.providerByUrl(QUrl(QStringLiteral("https://ocs.example/v1/"))).hasMessageService());
        // Text has no address of its own, so it is recorded under an empty URL. The next test
        // looks its provider up with that same empty URL.
        QCOMPARE(manager.providerFiles(), QList<QUrl>{QUrl()});
    }

    void sameLocationReplacesTheProvider()
    {
        ProviderManager manager(ProviderManager::DisablePlugins);
        QSignalSpy added(&manager, &ProviderManager::providerAdded);
        manager.addProviderFromXml(QStringLiteral("<providers><provider><location>https://a.example/</location><name>one</name></provider>"
                                                  "<provider><name>no location</name></provider>"
                                                  "<provider><location>https://a.example/</location><name>two</name></provider></providers>"));
        // Of the three entries, the one without a location is skipped. The other two are both
        // announced, but they share a location, so the second replaces the first: two signals, one
        // provider, named "two".
        QCOMPARE(added.count(), 2);
        QCOMPARE(manager.providers().size(), 1);
        QCOMPARE(manager.providers().first().name(), QStringLiteral("two"));
        QCOMPARE(manager.providerFor(QUrl()).name(), QStringLiteral("two"));
        // A file that was never added gives an invalid provider, not the one that happens to be
        // loaded.
        QVERIFY(!manager.providerFor(QUrl(QStringLiteral("https://never.example/providers.xml"))).isValid());
        QVERIFY(!manager.providerByUrl(QUrl(QStringLiteral("https://b.example/"))).isValid());
        // Forgets the recorded files as well as the providers.
        manager.clear();
        QVERIFY(manager.providers().isEmpty());
        QVERIFY(manager.providerFiles().isEmpty());
    }

    void malformedXmlKeepsWhatWasRead()
    {
        ProviderManager manager(ProviderManager::DisablePlugins);
        QSignalSpy added(&manager, &ProviderManager::providerAdded);
        // The text breaks off inside the second provider's name. Its location had been read by
        // then, so it is still announced, which makes two.
        manager.addProviderFromXml(QStringLiteral("<providers><provider><location>https://a.example/</location></provider>"
                                                  "<provider><location>https://b.example/</location><name>cut"));
        QCOMPARE(added.count(), 2);
    }

    void localFilesHonourTheirEncoding_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::newRow("UTF-8") << QStringLiteral("utf8-providers.xml") << QStringLiteral("Äpfel & Birnen");
        QTest::newRow("declared Latin-1") << QStringLiteral("latin1-providers.xml") << QStringLiteral("Grüße");
    }
    void localFilesHonourTheirEncoding()
    {
        QFETCH(QString, file);
        QFETCH(QString, name);
        ProviderManager manager(ProviderManager::DisablePlugins);
        QSignalSpy added(&manager, &ProviderManager::providerAdded);
        // CALVIX_TEST_DATA_DIR has to be a string literal, since it is joined to the literal after
        // it at compile time.
        const QUrl url = QUrl::fromLocalFile(QStringLiteral(CALVIX_TEST_DATA_DIR "/provider/") + file);
        manager.addProviderFile(url);
        QCOMPARE(added.count(), 1); // synchronously
        QCOMPARE(added.first().first().value<Provider>().name(), name);
        // The provider can also be found through the file it came from.
        QVERIFY(manager.providerFor(url).isValid());
    }

    void textIsNotDecodedTwice()
    {
        ProviderManager manager(ProviderManager::DisablePlugins);
        // The declaration says ISO-8859-1, but a QString is already Unicode. Applying the declared
        // encoding to it again would garble the name, so the declaration must have no effect here.
        manager.addProviderFromXml(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><providers><provider>"
                                                  "<location>https://latin.example/</location><name>Grüße</name></provider></providers>"));
        QCOMPARE(manager.providerByUrl(QUrl(QStringLiteral("https://latin.example/"))).name(), QStringLiteral("Grüße"));
    }

    void missingLocalFileWarns()
    {
        ProviderManager manager(ProviderManager::DisablePlugins);
        QSignalSpy added(&manager, &ProviderManager::providerAdded);
        QSignalSpy loaded(&manager, &ProviderManager::defaultProvidersLoaded);
        // Has to be set up before the call that warns, and the test fails if the warning does not
        // come. The pattern is anchored at both ends, so the two spaces and the quotes around the
        // URL are part of what is checked.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "^ProviderManager::addProviderFile: could not open provider file:  \"file:///.*/none.xml\"$")));
        manager.addProviderFile(QUrl::fromLocalFile(QStringLiteral("/nonexistent/none.xml")));
        QCOMPARE(added.count(), 0);
        // A file that cannot be opened must not be announced as loaded.
        QCOMPARE(loaded.count(), 0);
    }

    void downloadsProviderFilesOnce()
    {
        TestServer server;
        const QString base = server.url(QStringLiteral("/ocs/v1/")).toString();
        server.route("/providers.xml", Response::ok(providerXml(base).toUtf8()));
        ProviderManager manager(ProviderManager::DisablePlugins);
        // One list for both signals, so that their order can be checked as well as their number.
        QStringList events;
        connect(&manager, &ProviderManager::providerAdded, this, [&events](const Provider &p) {
            events.append(QStringLiteral("added ") + p.baseUrl().toString());
        });
        connect(&manager, &ProviderManager::defaultProvidersLoaded, this, [&events] { events.append(QStringLiteral("loaded")); });
        const QUrl file = server.url(QStringLiteral("/providers.xml"));
        manager.addProviderFile(file);
        // The event loop has not run since the first call, so that download cannot have finished.
        // The repeat must be recognised by its URL while the first is still under way.
        manager.addProviderFile(file);
        QTRY_COMPARE(events.size(), 2);
        // The provider is announced before the end of loading, so a slot on defaultProvidersLoaded
        // can already use it.
        QCOMPARE(events, (QStringList{QStringLiteral("added ") + base, QStringLiteral("loaded")}));
        QCOMPARE(server.requestCount(), 1);
        const auto request = server.lastRequest();
        // The provider file is asked for as the application, like every other request.
        QVERIFY(request.header("User-Agent").startsWith("tst_"));
        // Fetching a provider file sends no login.
        QVERIFY(!request.hasHeader("Authorization"));
        QCOMPARE(manager.providerFor(file).baseUrl().toString(), base);
    }

    void failedDownloadIsReported()
    {
        TestServer server;
        ProviderManager manager(ProviderManager::DisablePlugins);
        QSignalSpy failed(&manager, &ProviderManager::failedToLoad);
        QSignalSpy loaded(&manager, &ProviderManager::defaultProvidersLoaded);
        const QUrl file = server.url(QStringLiteral("/missing.xml"));
        manager.addProviderFile(file);
        QVERIFY(failed.wait());
        QCOMPARE(failed.first().at(0).toUrl(), file);
        // Qt's error code for a 404, which the server gives for a path without a route.
        QCOMPARE(failed.first().at(1).value<QNetworkReply::NetworkError>(), QNetworkReply::ContentNotFoundError);
        // Gives a late defaultProvidersLoaded time to arrive. Without the pause, the check for
        // zero could pass too early.
        QTest::qWait(50);
        QCOMPARE(loaded.count(), 0);
    }

    // Every failure to load a provider file comes with its outcome as data, as a job's would.
    void failuresAreReportedAsData_data()
    {
        // Either an absolute path, used as a local file, or a word that the test turns into a
        // server address or a FIFO.
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("failure");
        // Zero where there was no HTTP reply, as with local files and the refused connection.
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QString>("warning");
        QTest::newRow("HTTP 404") << QStringLiteral("missing") << int(Metadata::Failure::Http) << 404 << QString()
                                  << QString();
        // The download itself succeeds with 200, so it is the content that must give it away as no
        // provider file.
        QTest::newRow("captive portal page") << QStringLiteral("portal") << int(Metadata::Failure::NotOcs) << 200
                                             << QStringLiteral("text/html") << QStringLiteral("not XML");
        QTest::newRow("refused connection") << QStringLiteral("closed") << int(Metadata::Failure::Transport) << 0
                                            << QString() << QString();
        QTest::newRow("local FIFO") << QStringLiteral("fifo") << int(Metadata::Failure::Transport) << 0 << QString()
                                    << QStringLiteral("not a regular file");
        // Reading this device never reaches an end, so it has to be turned down by its type before
        // any read.
        QTest::newRow("local device") << QStringLiteral("/dev/zero") << int(Metadata::Failure::Transport) << 0
                                      << QString() << QStringLiteral("not a regular file");
        QTest::newRow("local file missing") << QStringLiteral("/nonexistent/providers.xml")
                                            << int(Metadata::Failure::Transport) << 0 << QString()
                                            << QStringLiteral("could not open provider file");
    }
    void failuresAreReportedAsData()
    {
        QFETCH(QString, source);
        QFETCH(int, failure);
        QFETCH(int, httpStatus);
        QFETCH(QString, contentType);
        QFETCH(QString, warning);
        TestServer server;
        // The br element is never closed, so the page is not well-formed XML.
        server.route("/portal", Response::ok("<html><body>Log in to the hotel network<br></body></html>", "text/html"));
        QTemporaryDir folder;
        QUrl file;
        if (source == u"fifo") {
            const QString fifo = folder.filePath(QStringLiteral("providers.xml"));
            // The FIFO lies in the temporary folder and is removed with it when the test function
            // returns.
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
            file = QUrl::fromLocalFile(fifo); // nobody writes it: opening it for reading would block
        } else if (source.startsWith(u'/')) {
            file = QUrl::fromLocalFile(source);
        } else if (source == u"closed") {
            // The address is taken while the server still listens. After close() nothing accepts
            // connections on that port, so the attempt is refused.
            file = server.url(QStringLiteral("/providers.xml"));
            server.close();
        } else {
            // "portal" has a route and gets the page, while "missing" has none and gets a 404.
            file = server.url(u'/' + source);
        }
        if (!warning.isEmpty()) {
            // The text is escaped to match literally and is not anchored, so it may stand anywhere
            // in the message. Rows with an empty warning expect none and must skip this, since an
            // expected message that never comes fails the test.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
        }
        ProviderManager manager(ProviderManager::DisablePlugins);
        QSignalSpy failed(&manager, &ProviderManager::failedToLoad);
        QSignalSpy outcomes(&manager, &ProviderManager::providerFileFailed);
        manager.addProviderFile(file);
        // Polled because the server rows fail only after the event loop has run.
        QTRY_COMPARE(outcomes.count(), 1);
        // Both signals report the same failure once: failedToLoad with Qt's error code,
        // providerFileFailed with the full Metadata.
        QCOMPARE(failed.count(), 1);
        const Metadata outcome = outcomes.first().at(1).value<Metadata>();
        QCOMPARE(outcomes.first().at(0).toUrl(), file);
        // The error is NetworkError even for local files. The failure value is what tells the rows
        // apart.
        QCOMPARE(outcome.error(), Metadata::NetworkError);
        QCOMPARE(int(outcome.failure()), failure);
        QCOMPARE(outcome.statusCode(), httpStatus);
        QCOMPARE(outcome.contentType(), contentType);
        QCOMPARE(outcome.url(), file);
        QVERIFY(!outcome.statusString().isEmpty());
    }

    // A login the server refuses is reported to the application, which may ask for another.
    void refusedLoginAsksForCredentials()
    {
        AliceServer f;
        // The name is right and the password wrong, so the server sees a login and turns it down.
        f.provider.saveCredentials(QStringLiteral("alice"), QStringLiteral("wrong"));
        QSignalSpy missing(&f.manager, &ProviderManager::authenticationCredentialsMissing);
        const Metadata metadata = run(f.provider.requestConfig());
        QCOMPARE(metadata.statusCode(), 401);
        QCOMPARE(metadata.failure(), Metadata::Failure::LoginRefused);
        // Once, so a refused login does not lead to a run of repeated requests and questions.
        QCOMPARE(missing.count(), 1);
        QCOMPARE(missing.first().first().value<Provider>().baseUrl(), f.provider.baseUrl());

        QVERIFY(f.provider.clearCredentials());
        QVERIFY(!f.provider.hasCredentials());
        // Once the login is cleared, new requests from the same provider no longer carry it.
        QVERIFY(!f.provider.createRequest(QStringLiteral("config")).hasRawHeader("Authorization"));
    }

    // Many provider files give the location without its final slash; calls append their paths to it.
    void locationWithoutTrailingSlash_data()
    {
        QTest::addColumn<QString>("location");
        QTest::newRow("without slash") << QStringLiteral("/ocs/v1");
        QTest::newRow("with slash") << QStringLiteral("/ocs/v1/");
    }
    void locationWithoutTrailingSlash()
    {
        QFETCH(QString, location);
        TestServer server;
        server.setHandler([](const CalvixTest::Request &) { return Response::ocs(100, "ok"); });
        ProviderManager manager(ProviderManager::DisablePlugins);
        manager.addProviderFromXml(providerXml(server.url(location).toString()));
        const QUrl withSlash = server.url(QStringLiteral("/ocs/v1/"));
        const QUrl withoutSlash = server.url(QStringLiteral("/ocs/v1"));
        // Looked up without the slash and below with it. Both forms must find the provider,
        // whichever one the file used, and its base URL has the slash in either case.
        Provider provider = manager.providerByUrl(withoutSlash);
        QCOMPARE(provider.baseUrl(), withSlash);
        QCOMPARE(manager.providerByUrl(withSlash).baseUrl(), withSlash);
        // The pointer turns null when the job is deleted after its run, which is what the wait
        // below looks for.
        QPointer<BaseJob> job = provider.requestConfig();
        job->start();
        QTRY_VERIFY(job.isNull());
        // The base "/ocs/v1/" and "config" give this path. Without the added slash the result
        // would be "/ocs/v1config".
        QCOMPARE(server.lastRequest().path, QByteArray("/ocs/v1/config"));
    }

    void challengesAreAnsweredFromStoredCredentials()
    {
        AliceServer f;
        QVERIFY(f.provider.saveCredentials(QStringLiteral("alice"), QStringLiteral("secret")));
        // A multipart request carries the stored login as well, sent with the request itself.
        const Metadata metadata
            = run(f.provider.setPrivateData(QStringLiteral("app"), QStringLiteral("key"), QStringLiteral("value")));
        QCOMPARE(metadata.error(), Metadata::NoError);
        // Basic authentication sends the name and password joined by a colon, in Base64.
        QCOMPARE(f.server.lastRequest().header("Authorization"), QByteArray("Basic ") + QByteArray("alice:secret").toBase64());
    }

    void missingCredentialsAbortTheRequest()
    {
        AliceServer f;
        // No login is saved in this test either, so the manager has nothing to answer the server's
        // challenge with.
        f.manager.setAuthenticationSuppressed(true);
        QSignalSpy missing(&f.manager, &ProviderManager::authenticationCredentialsMissing);
        // Matches the start of the message and the "config" in the request's address, leaving out
        // what changes from run to run, such as the port.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "^ProviderManager::authenticate: No authentication credentials provided, aborting. .*config")));
        const Metadata metadata = run(f.provider.requestConfig());
        QCOMPARE(metadata.error(), Metadata::NetworkError);
        // Zero and not 401: the request is aborted at the challenge, whereas the wrong login in
        // refusedLoginAsksForCredentials() ends with the server's 401. The failure is LoginRefused
        // in both cases.
        QCOMPARE(metadata.statusCode(), 0);
        QCOMPARE(metadata.failure(), Metadata::Failure::LoginRefused);
        // Suppressing authentication does not silence this signal, so the application still learns
        // which provider lacks a login.
        QCOMPARE(missing.count(), 1);
        QCOMPARE(missing.first().first().value<Provider>().baseUrl(), f.provider.baseUrl());
    }
};

// No display is needed here either, just the event loop that downloads and jobs depend on.
QTEST_GUILESS_MAIN(TestProviderManager)
#include "tst_providermanager.moc"
