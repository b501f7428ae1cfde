// An application test against calvix-demo-server. The path of the server comes from the build.
#include <Calvix/Calvix>

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

//! [test]
class TestCatalog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once before the test functions, and a check that fails here keeps them
    // from running.
    void initTestCase()
    {
        m_server.start(QStringLiteral(CALVIX_DEMO_SERVER), {QStringLiteral("--port"), QStringLiteral("0")});
        QVERIFY(m_server.waitForStarted());
        // The first line is the base URL, the second the provider file.
        QTRY_VERIFY_WITH_TIMEOUT(m_server.canReadLine(), 10000);
        // Takes the base URL off the output so that the next readLine() returns the provider file.
        m_server.readLine();
        QTRY_VERIFY_WITH_TIMEOUT(m_server.canReadLine(), 10000);
        // readLine() keeps the line end, which trimmed() removes before the text becomes a URL.
        m_providerFile = QUrl(QString::fromUtf8(m_server.readLine().trimmed()));
    }

    void cleanupTestCase()
    {
        // Asks the process to end, then waits, so that m_server is not destroyed with it still
        // running.
        m_server.terminate();
        m_server.waitForFinished();
    }

    void searchFindsItems()
    {
        Calvix::ProviderManager manager(Calvix::ProviderManager::DisablePlugins);
        // The spy has to exist before addProviderFile(), or it could miss the signal it waits for.
        QSignalSpy added(&manager, &Calvix::ProviderManager::providerAdded);
        manager.addProviderFile(m_providerFile);
        QVERIFY(added.wait(10000));
        Calvix::Provider provider = manager.providers().constFirst();

        auto *job = provider.searchContents({}, QString(), Calvix::Provider::ByRating, 0, 5);
        QSignalSpy finished(job, &Calvix::BaseJob::finished);
        QList<Calvix::Content> items;
        Calvix::Metadata metadata;
        // Copies the results while the job reports them, so the checks below do not touch the job.
        connect(job, &Calvix::BaseJob::finished, this, [&] {
            items = job->itemList();
            metadata = job->metadata();
        });
        job->start();
        QVERIFY(finished.wait(10000));
        QCOMPARE(metadata.error(), Calvix::Metadata::NoError);
        QCOMPARE(items.size(), 5);
        // The total counts all matches, not just this page of 5.
        QVERIFY(metadata.totalItems() > 5);
    }

private:
    QProcess m_server;
    QUrl m_providerFile;
};

QTEST_GUILESS_MAIN(TestCatalog)
//! [test]

#include "testing.moc"
