// The built-in platform and the plug-in loader.
#include "providermanager.h"
#include "qtplatformdependent_p.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace Calvix;

// Checks the built-in platform and the loader that chooses between it and a plug-in. The loader is
// run with the test plug-in's directory on and off the library path, and the object name shows
// which platform came back. The other tests make a QtPlatformDependent directly and check who owns
// its network access managers, how it keeps credentials, what it answers by default and how it
// casts to its interfaces.
class TestPlatform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void builtInIsChosenWhenPluginsAreDisabledOrMissing_data()
    {
        QTest::addColumn<bool>("addPluginPath");
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("expectPlugin");
        QTest::newRow("no plug-in on the path") << false << int(ProviderManager::NoFlags) << false;
        // The plug-in can be found in this row, so the flag alone keeps it out.
        QTest::newRow("plug-ins disabled") << true << int(ProviderManager::DisablePlugins) << false;
        QTest::newRow("plug-in on the path") << true << int(ProviderManager::NoFlags) << true;
    }
    void builtInIsChosenWhenPluginsAreDisabledOrMissing()
    {
        QFETCH(bool, addPluginPath);
        QFETCH(int, flags);
        QFETCH(bool, expectPlugin);
        if (addPluginPath) {
            QCoreApplication::addLibraryPath(QStringLiteral(CALVIX_TEST_PLUGIN_DIR));
        } else {
            // The library path belongs to the whole process, so each row sets it one way or the
            // other instead of relying on the row before.
            QCoreApplication::removeLibraryPath(QStringLiteral(CALVIX_TEST_PLUGIN_DIR));
        }
        // From here to the end of this row any warning is a failure, so falling back to the
        // built-in platform has to be silent.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        const bool disabled = ProviderManager::ProviderFlags(flags).testFlag(ProviderManager::DisablePlugins);
        PlatformDependent *platform = loadPlatformDependent(disabled ? PluginUse::Disabled : PluginUse::Allowed);
        QVERIFY(platform);
        // Goes from the interface to the object that implements it, whose name tells the two
        // platforms apart.
        auto *object = dynamic_cast<QObject *>(platform);
        QVERIFY(object);
        QCOMPARE(object->objectName() == QStringLiteral("calvix test plug-in"), expectPlugin);
        QVERIFY(dynamic_cast<PlatformDependentV2 *>(platform));
        if (!expectPlugin) {
            delete platform; // a plug-in's root object belongs to its loader
        }
    }

    void managersArePerThread()
    {
        QtPlatformDependent platform;
        // A QNetworkAccessManager may be used only in the thread it lives in, so the platform
        // keeps one for each thread and returns the same one on later calls.
        QNetworkAccessManager *mine = platform.networkAccessManager();
        QCOMPARE(platform.networkAccessManager(), mine);
        // Qt does not follow redirects under this policy; the code that gets the reply has to.
        QCOMPARE(mine->redirectPolicy(), QNetworkRequest::ManualRedirectPolicy);
        QNetworkAccessManager *theirs = nullptr;
        // The variable is written in the other thread and read here only after wait() has
        // returned, so it needs no lock.
        QThread *thread = QThread::create([&] { theirs = platform.networkAccessManager(); });
        thread->start();
        QVERIFY(thread->wait(5000));
        delete thread;
        QVERIFY(theirs);
        QVERIFY(theirs != mine);
        delete theirs; // not deleted by the platform: it belongs to a thread that is gone
    }

    void setNetworkAccessManagerTransfersOwnership()
    {
        // A QPointer turns null when its object is deleted, which shows whether the platform
        // deleted it.
        QPointer<QNetworkAccessManager> created;
        QPointer<QNetworkAccessManager> own = new QNetworkAccessManager;
        {
            // The inner scope ends the platform while own is still watched, so its destructor is
            // tested too.
            QtPlatformDependent platform;
            created = platform.networkAccessManager();
            // Null is ignored and the manager in use stays.
            platform.setNetworkAccessManager(nullptr);
            QCOMPARE(platform.networkAccessManager(), created.data());
            platform.setNetworkAccessManager(own);
            QVERIFY(created.isNull()); // the one the platform made is deleted
            QCOMPARE(platform.networkAccessManager(), own.data());
        }
        QVERIFY(!own.isNull()); // the application's manager stays the application's
        delete own;

        QtPlatformDependent platform;
        created = platform.networkAccessManager();
        // The old and the new manager are the same object here. Deleting the old one as in the
        // case above would leave the platform with a dangling pointer.
        platform.setNetworkAccessManager(created); // the caller takes over the created manager
        QCOMPARE(platform.networkAccessManager(), created.data());
        // The queued call below cannot run before this function returns, so the manager outlives
        // platform, which still points to it.
        QNetworkAccessManager *keep = created;
        QVERIFY(!created.isNull());
        // The platform no longer deletes it on destruction; this test does.
        QMetaObject::invokeMethod(
            this, [keep] { delete keep; }, Qt::QueuedConnection);
    }

    void credentialsAreKeyedByUrlText()
    {
        QtPlatformDependent platform;
        const QUrl base(QStringLiteral("https://ocs.example/v1/"));
        // A failed load must leave its output arguments alone; the known text would show an
        // overwrite.
        QString user = QStringLiteral("untouched");
        QString password = QStringLiteral("untouched");
        QVERIFY(!platform.loadCredentials(base, user, password));
        QCOMPARE(user, QStringLiteral("untouched"));
        QVERIFY(platform.saveCredentials(base, QStringLiteral("alice"), QStringLiteral("one")));
        // A second save under the same URL replaces the first, hence "two" below.
        QVERIFY(platform.saveCredentials(base, QStringLiteral("alice"), QStringLiteral("two")));
        QVERIFY(platform.hasCredentials(base));
        QVERIFY(platform.loadCredentials(base, user, password));
        QCOMPARE(user, QStringLiteral("alice"));
        QCOMPARE(password, QStringLiteral("two"));
        // Without the trailing slash it is another key, so saving and loading need exactly the
        // same text.
        QVERIFY(!platform.hasCredentials(QUrl(QStringLiteral("https://ocs.example/v1"))));
        // False even though credentials are stored for this URL.
        QVERIFY(!platform.askForCredentials(base, user, password));
    }

    void builtInAnswers()
    {
        QtPlatformDependent platform;
        QSignalSpy ready(&platform, &PlatformDependentV3::readyChanged);
        QVERIFY(platform.isReady());
        QVERIFY(platform.isEnabled(QUrl(QStringLiteral("https://any.example/"))));
        const QList<QUrl> files = platform.getDefaultProviderFiles();
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.first().scheme(), QStringLiteral("https"));
        QCOMPARE(files.first().path(), QStringLiteral("/ocs/providers.xml"));
        // wait() sees only signals emitted from now on, so readyChanged has to come from the event
        // loop, not from inside the calls above.
        QVERIFY(ready.wait(1000));
        QCOMPARE(ready.count(), 1);
        // Has to precede the call that warns; the test also fails if the message never comes.
        QTest::ignoreMessage(QtWarningMsg, "calvix-qt does not support default providers yet");
        platform.addDefaultProviderFile(files.first());
        QCOMPARE(platform.getDefaultProviderFiles(), files);
        QTest::ignoreMessage(QtWarningMsg, "calvix-qt does not support disabling of providers yet");
        platform.enableProvider(files.first(), false);
        // Neither setter has an effect: the file list is unchanged and the provider just disabled
        // still counts as enabled.
        QVERIFY(platform.isEnabled(files.first()));
    }

    void metaCastAnswersTheInterfaces()
    {
        QtPlatformDependent platform;
        // The meta-object reports the interface's name, not QtPlatformDependent, so comparing
        // class names does not identify the built-in platform.
        QCOMPARE(QByteArray(platform.metaObject()->className()), QByteArray("Calvix::PlatformDependentV3"));
        QVERIFY(platform.qt_metacast("PlatformDependentV2"));
        // An interface base may lie at an offset within the object. Both casts must apply the same
        // one, or calls through the pointer would go astray.
        QCOMPARE(qobject_cast<PlatformDependent *>(&platform), static_cast<PlatformDependent *>(&platform));
    }
};

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
