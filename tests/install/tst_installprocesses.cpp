/*
 * Runs installs in separate helper processes and checks from outside that the install folder and
 * the registry database agree. archive() writes a tar, start() hands it to a helper along with the
 * shared folder and database, and checkConsistent() compares the two once the helper has ended.
 * The tests share one temporary root, so records and folders from an earlier test are still there
 * in the next one.
 */
#include "archivewriter.h"
#include "installregistry.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Calvix;

// Installs in other processes: two at once, and one killed halfway.
class TestInstallProcesses : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;

    QString dest() const { return m_root.filePath(u"dest"_s); }
    QString registryFile() const { return m_root.filePath(u"installed.sqlite"_s); }

    QString archive(const QString &name, const QList<Member> &members)
    {
        const QString path = m_root.filePath(name);
        // QVERIFY cannot be used here because it returns without a value, so a failed write is
        // reported as a warning.
        if (!writeArchive(path, Format::Tar, members)) {
            qWarning("cannot write %s", qPrintable(path));
        }
        return path;
    }

    void start(QProcess &process, const QString &file, const QString &id, int rounds)
    {
        // Passes the helper's errors through to the test's own output and leaves standard output
        // readable, which killedHalfway() waits on.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(CALVIX_INSTALL_HELPER),
            {file, dest(), registryFile(), id, QString::number(rounds)});
    }

    // Every record's paths are there, and nothing half-made is in sight.
    void checkConsistent()
    {
        InstallRegistry registry(registryFile());
        QVERIFY2(registry.isOpen(), qPrintable(registry.errorString()));
        QStringList recordedTops;
        for (const InstalledRecord &record : registry.records()) {
            for (const InstalledRecord::Path &path : record.paths()) {
                QVERIFY2(QFileInfo::exists(path.path), qPrintable(path.path));
            }
            recordedTops += record.topPaths();
        }
        QStringList visible;
        // Hidden entries are left out, so dot names do not count here; the tests look for those
        // themselves.
        for (const QString &name : QDir(dest()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            visible.append(dest() + u'/' + name);
        }
        // entryList() sorts by name while the paths come in registry order, so they are sorted
        // before comparing.
        recordedTops.sort();
        QCOMPARE(visible, recordedTops);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_root.isValid()); }

    void twoAtOnce()
    {
        const QString a = archive(u"a.tar"_s, {{"theme-a/index.theme", "a"}, {"theme-a/16/x.png", "x"}});
        const QString b = archive(u"b.tar"_s, {{"theme-b/index.theme", "b"}, {"theme-b/16/y.png", "y"}});
        QProcess first;
        QProcess second;
        start(first, a, u"1"_s, 50);
        start(second, b, u"2"_s, 50);
        QVERIFY(first.waitForFinished(120000));
        QVERIFY(second.waitForFinished(120000));
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(InstallRegistry(registryFile()).records().size(), 2);
        checkConsistent();
        QCOMPARE(QDir(dest()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({u"theme-a"_s, u"theme-b"_s}));
    }

    void killedHalfway()
    {
        QList<Member> big;
        for (int i = 0; i < 128; ++i) {
            big.append({"big/" + QByteArray::number(i), {}, AE_IFREG, {}, {}, 1 << 20});
        }
        const QString file = archive(u"big.tar"_s, big);
        QProcess process;
        start(process, file, u"3"_s, 0);
        // Output from the helper is the sign to kill it, and kill() gives it no chance to tidy up.
        QVERIFY(process.waitForReadyRead(60000));
        process.kill();
        QVERIFY(process.waitForFinished(10000));
        checkConsistent();

        // The next install clears what the killed one left behind.
        QProcess next;
        start(next, archive(u"small.tar"_s, {{"small/index.theme", "s"}}), u"4"_s, 0);
        QVERIFY(next.waitForFinished(60000));
        QCOMPARE(next.exitCode(), 0);
        checkConsistent();
        // Needs Hidden as well as the name pattern, since entryList() leaves out dot names
        // otherwise.
        const QStringList hidden = QDir(dest()).entryList({u".*"_s}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QCOMPARE(hidden, QStringList());
    }
};

QTEST_GUILESS_MAIN(TestInstallProcesses)
#include "tst_installprocesses.moc"
