/*
 * Runs Installer on archives written for each test and compares what it reports with what is on
 * disk and in the registry. archive() writes the input below m_root, install() passes it to the
 * installer and run() waits for the job; tree() then lists the destination and a fresh
 * InstallRegistry reads the records back. The tests share one temporary folder, one installer and
 * one registry file, set up in initTestCase(). cleanup() empties them after each test and each
 * data row, so a row can expect to start with no files and no records.
 */
#include "archivewriter.h"
#include "installer.h"
#include "installjob.h"
#include "installregistry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Calvix;

Q_DECLARE_METATYPE(Format)

namespace
{
// Lists everything below a folder as sorted relative paths; sorting is needed because the iterator
// promises no order. Hidden and system entries are included, so leftovers and broken links show,
// and links to folders are not followed. With the folder "/r/dest", mid(8) turns "/r/dest/t/a.png"
// into "t/a.png". A folder that does not exist gives an empty list, the same as an empty one.
QStringList tree(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        found.append(it.next().mid(folder.size() + 1));
    }
    found.sort();
    return found;
}

QString md5Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}
} // namespace

class TestInstaller : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    // The one destination for all kinds. It is not created up front, so an install has to cope
    // with its absence.
    QString m_dest;
    Installer m_installer;

    // Provider, id and name stay the same from call to call, so two items differ only in file name
    // unless a test changes more. The name "Deep Blue" returns as a folder name in the rows of
    // installs_data().
    InstalledRecord item(const QString &fileName, const QString &id = u"1460735"_s) const
    {
        InstalledRecord record;
        record.setProvider(QUrl(u"https://store.example/ocs/v1/"_s));
        record.setContentId(id);
        record.setName(u"Deep Blue"_s);
        record.setFileName(fileName);
        record.setVersion(u"2.4"_s);
        record.setKind(u"icons"_s);
        return record;
    }

    // Runs the job to its end; the job is gone afterwards.
    std::pair<Metadata, InstalledRecord> run(InstallJob *job)
    {
        Metadata metadata;
        InstalledRecord record;
        // Counted because finished() has to come exactly once, also for a job that fails or was
        // aborted.
        int finished = 0;
        connect(job, &InstallJob::finished, this, [&](InstallJob *done) {
            ++finished;
            metadata = done->metadata();
            record = done->record();
        });
        QSignalSpy destroyed(job, &QObject::destroyed);
        job->start();
        // Waiting for destroyed() rather than finished() also proves that the job deletes itself.
        // The lambdas are there because the macros return without a value.
        [&] { QVERIFY(destroyed.wait(60000)); }();
        [&] { QCOMPARE(finished, 1); }();
        return {metadata, record};
    }

    // The default for replaces is an empty record, meaning that no earlier install is named.
    std::pair<Metadata, InstalledRecord> install(const QString &file, const InstalledRecord &record,
        const InstalledRecord &replaces = {})
    {
        return run(m_installer.installFile(file, record, replaces));
    }

    QString archive(const QString &name, Format format, const QList<Member> &members)
    {
        const QString path = m_root.filePath(u"in/"_s + name);
        QDir().mkpath(m_root.filePath(u"in"_s));
        // Rows reuse the same names; without this, a failed write could leave the archive of an
        // earlier row to be tested.
        QFile::remove(path);
        if (!writeArchive(path, format, members)) {
            qWarning("cannot write %s", qPrintable(path));
        }
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_dest = m_root.filePath(u"dest"_s);
        InstallDestinations destinations;
        destinations.setFolderForAll(m_dest);
        m_installer.setDestinations(destinations);
        m_installer.setRegistryFile(m_root.filePath(u"installed.sqlite"_s));
    }

    void cleanup()
    {
        // Removes the files directly and not through uninstall(), so the clean-up does not depend
        // on the code under test.
        QDir(m_dest).removeRecursively();
        QDir(m_root.filePath(u"outside"_s)).removeRecursively();
        InstallRegistry registry(m_installer.registryFile());
        // The registry file itself stays for the next test; only its records go.
        for (const InstalledRecord &record : registry.records()) {
            registry.remove(record);
        }
    }

    // Each row is an archive that has to be refused, with a piece of the message expected for it.
    // Many rows put a valid index.theme first, so that a refusal that comes after unpacking has
    // begun would be noticed by the file left behind.
    void refuses_data()
    {
        QTest::addColumn<Format>("format");
        QTest::addColumn<QList<Member>>("members");
        QTest::addColumn<QString>("reason");

        const Member index {"theme/index.theme", "[Icon Theme]\nName=Deep Blue\n"};
        // The first ".." only cancels "theme"; the second leaves the destination. Written out, the
        // file would land in m_root/outside, which refuses() looks for.
        QTest::newRow("../ member") << Format::TarGz << QList<Member> {index, {"theme/../../outside/evil", "x"}}
                                    << u"leads out of its folder"_s;
        // Aims at the same outside folder by its full path, so a write that slips through would be
        // seen.
        QTest::newRow("absolute member") << Format::TarGz
                                         << QList<Member> {index, {m_root.filePath(u"outside/evil"_s).toUtf8(), "x"}}
                                         << u"has an absolute path"_s;
        QTest::newRow("absolute zip member") << Format::Zip << QList<Member> {{"/etc/evil", "x"}}
                                             << u"has an absolute path"_s;
        // A link's target counts from the folder of the link: from theme/, one ".." reaches the
        // top of the item and the second is already outside.
        QTest::newRow("symlink out") << Format::TarGz
                                     << QList<Member> {index, {"theme/out", {}, AE_IFLNK, "../../outside"}}
                                     << u"points outside the item's folder"_s;
        QTest::newRow("absolute symlink") << Format::TarGz
                                          << QList<Member> {index, {"theme/passwd", {}, AE_IFLNK, "/etc/passwd"}}
                                          << u"points outside the item's folder"_s;
        // The link points to its own folder and so stays inside. What is refused is a member
        // placed below a link, whatever the link's target.
        QTest::newRow("write through a symlink")
            << Format::TarGz << QList<Member> {{"theme/up", {}, AE_IFLNK, "."}, {"theme/up/x", "x"}}
            << u"lies under the link"_s;
        // Read as text, theme/here/../.. ends at the top of the item and looks harmless. On disk
        // "here" is theme itself, so the two ".." lead one level above the top; checking the text
        // alone would not catch it.
        QTest::newRow("symlink through a symlink")
            << Format::TarGz << QList<Member> {{"theme/here", {}, AE_IFLNK, "."}, {"theme/l", {}, AE_IFLNK, "here/../.."}}
            << u"passes through the link"_s;
        // Unlike a symbolic link, a hard link names its target from the root of the archive, so a
        // single ".." is enough to leave.
        QTest::newRow("hard link out") << Format::TarGz
                                       << QList<Member> {index, {"theme/h", {}, AE_IFREG, {}, "../etc/passwd"}}
                                       << u"hard link \"theme/h\" points outside"_s;
        // A hard link can only refer to a file that came earlier in the archive.
        QTest::newRow("hard link to an absent member")
            << Format::TarGz << QList<Member> {index, {"theme/h", {}, AE_IFREG, {}, "theme/nothing"}}
            << u"not a file before it"_s;
        QTest::newRow("device node") << Format::TarGz << QList<Member> {index, {"theme/null", {}, AE_IFCHR}}
                                     << u"device, FIFO or socket"_s;
        QTest::newRow("FIFO") << Format::TarGz << QList<Member> {index, {"theme/pipe", {}, AE_IFIFO}}
                              << u"device, FIFO or socket"_s;
        // Twice the limit, in small empty files, so that the number of members and not their size
        // is what stops the install.
        QList<Member> many;
        many.reserve(200000);
        for (int i = 0; i < 200000; ++i) {
            many.append({"theme/" + QByteArray::number(i)});
        }
        QTest::newRow("200,000 members") << Format::TarGz << many << u"more than 100000 members"_s;
        // 64 << 20 is 67,108,864 zero bytes. To stay within 100 times, the archive would have to
        // be over 671,000 bytes, and xz packs zeros far smaller than that.
        QTest::newRow("inflates past 100 times") << Format::TarXz << QList<Member> {{"theme/zeros", {}, AE_IFREG, {}, {}, 64 << 20}}
                                                 << u"more than 100 times its size"_s;
        // "theme/./a" is "theme/a" once the dot is dropped, so names have to be compared after
        // they are normalised.
        QTest::newRow("duplicate members") << Format::TarGz
                                           << QList<Member> {index, {"theme/a", "1"}, {"theme/./a", "2"}}
                                           << u"appears twice"_s;
        // The second member needs theme/a as a folder, while the first has made it a file.
        QTest::newRow("file and folder") << Format::Zip << QList<Member> {{"theme/a", "1"}, {"theme/a/b", "2"}}
                                         << u"both a file and a folder"_s;
        // The empty list is a mark for refuses(), which then writes the bytes itself and sets the
        // reason.
        QTest::newRow("not an archive after all") << Format::TarGz << QList<Member> {} << QString();
    }

    void refuses()
    {
        QFETCH(Format, format);
        QFETCH(QList<Member>, members);
        QFETCH(QString, reason);
        QString file = archive(u"hostile"_s, format, members);
        if (members.isEmpty()) {
            // A gzip stream that is no tar.
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            // The length is given because the bytes contain zeros, at which a plain string would
            // end. The file is closed at the end of this block, so the size check below sees all
            // of it.
            out.write(QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00", 8) + QByteArray(64, 'x'));
            reason = u"not an archive"_s;
        }
        // Guards against a failed write, which would make the install fail for the wrong reason.
        QVERIFY(QFileInfo(file).size() > 0);
        auto [metadata, record] = install(file, item(u"hostile.tar.gz"_s));
        QCOMPARE(metadata.failure(), Metadata::Failure::ArchiveRefused);
        QVERIFY2(metadata.message().contains(reason), qPrintable(metadata.message()));
        // A refusal must leave no trace: no file in the destination, none outside it and no
        // record.
        QCOMPARE(tree(m_dest), QStringList());
        QVERIFY(!QFileInfo::exists(m_root.filePath(u"outside"_s)));
        QVERIFY(InstallRegistry(m_installer.registryFile()).records().isEmpty());
    }

    // The rows fix the layout rule: archives that have only folders at the top are unpacked
    // straight into the destination, while one loose file at the top puts everything into a folder
    // named after the item.
    void installs_data()
    {
        QTest::addColumn<Format>("format");
        QTest::addColumn<QList<Member>>("members");
        QTest::addColumn<QStringList>("tree");

        // The folders 16x16 and 16x16/apps have no member of their own, yet they must be created
        // and recorded.
        const QList<Member> theme {{"deep-blue/", {}, AE_IFDIR}, {"deep-blue/index.theme", "[Icon Theme]\n"},
            {"deep-blue/16x16/apps/a.png", "png"}};
        const QStringList themeTree {u"deep-blue"_s, u"deep-blue/16x16"_s, u"deep-blue/16x16/apps"_s,
            u"deep-blue/16x16/apps/a.png"_s, u"deep-blue/index.theme"_s};
        QTest::newRow("one top folder, tar.gz") << Format::TarGz << theme << themeTree;
        QTest::newRow("one top folder, 7z") << Format::SevenZip << theme << themeTree;
        // The "./" member is the root and not a top folder; deep-blue still counts as the only
        // one.
        QTest::newRow("one top folder, ./ prefix")
            << Format::TarXz << QList<Member> {{"./", {}, AE_IFDIR}, {"./deep-blue/index.theme", "x"}}
            << QStringList {u"deep-blue"_s, u"deep-blue/index.theme"_s};
        QTest::newRow("no top folder, zip") << Format::Zip
                                            << QList<Member> {{"index.theme", "x"}, {"scalable/a.svg", "<svg/>"}}
                                            << QStringList {u"Deep Blue"_s, u"Deep Blue/index.theme"_s,
                                                   u"Deep Blue/scalable"_s, u"Deep Blue/scalable/a.svg"_s};
        // Two folders and no loose file, so no folder is wrapped around them.
        QTest::newRow("two themes side by side")
            << Format::TarGz << QList<Member> {{"light/index.theme", "l"}, {"dark/index.theme", "d"}}
            << QStringList {u"dark"_s, u"dark/index.theme"_s, u"light"_s, u"light/index.theme"_s};
        // README alone makes the difference from the row above: now theme/ moves below "Deep Blue"
        // as well.
        QTest::newRow("a folder and a loose file")
            << Format::TarGz << QList<Member> {{"theme/index.theme", "t"}, {"README", "r"}}
            << QStringList {u"Deep Blue"_s, u"Deep Blue/README"_s, u"Deep Blue/theme"_s,
                   u"Deep Blue/theme/index.theme"_s};
        // From t/sub, "../a.png" is t/a.png and stays inside. The hard link names the same file
        // from the archive's root and comes after it, as it must.
        QTest::newRow("links inside") << Format::TarGz
                                      << QList<Member> {{"t/a.png", "png"}, {"t/sub/b.png", {}, AE_IFLNK, "../a.png"},
                                             {"t/c.png", {}, AE_IFREG, {}, "t/a.png"}}
                                      << QStringList {u"t"_s, u"t/a.png"_s, u"t/c.png"_s, u"t/sub"_s, u"t/sub/b.png"_s};
        QTest::newRow("zip names in a legacy code page")
            << Format::ZipCp437 << QList<Member> {{"café/École.txt", "x"}}
            << QStringList {u"café"_s, u"café/École.txt"_s};
    }

    void installs()
    {
        QFETCH(Format, format);
        QFETCH(QList<Member>, members);
        const QString file = archive(u"theme"_s, format, members);
        // The item's file name ends in .tar.gz in every row, also for zip and 7z, so the format
        // has to be found from the content.
        auto [metadata, record] = install(file, item(u"deep-blue-2.4.tar.gz"_s));
        QVERIFY2(metadata.failure() == Metadata::Failure::None, qPrintable(metadata.message()));
        QTEST(tree(m_dest), "tree");

        // The record holds every path, with the MD5 sums of the files.
        QStringList recorded;
        for (const InstalledRecord::Path &path : record.paths()) {
            recorded.append(path.path.mid(m_dest.size() + 1));
            // Entries without a sum, such as folders, have no bytes to compare.
            if (path.md5.isEmpty()) {
                continue;
            }
            QFile installed(path.path);
            QVERIFY(installed.open(QIODevice::ReadOnly));
            QCOMPARE(md5Of(installed.readAll()), path.md5);
        }
        recorded.sort();
        // Compared with the same list as the disk, so the record neither misses a path nor names
        // one too many; uninstall() works from these paths.
        QTEST(recorded, "tree");
        QFile source(file);
        QVERIFY(source.open(QIODevice::ReadOnly));
        // This sum is that of the archive itself, not of anything unpacked from it.
        QCOMPARE(record.fileMd5(), md5Of(source.readAll()));
        QCOMPARE(record.destination(), m_dest);

        // Read through a new registry object, so the check covers what was stored and not only
        // what the job returned.
        const QList<InstalledRecord> stored = InstallRegistry(m_installer.registryFile()).records();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().paths(), record.paths());
        QCOMPARE(stored.first().version(), u"2.4"_s);
    }

    // A file that is no archive is copied under the item's file name, not its own name "download".
    // Of "../.Sunset.png" only "Sunset.png" may remain: the folder part would lead out of the
    // destination and the leading dot would hide the file.
    void copiesPlainFile()
    {
        const QByteArray png = "\x89PNG\r\n\x1a\n wallpaper";
        QDir().mkpath(m_root.filePath(u"in"_s));
        QFile file(m_root.filePath(u"in/download"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(png);
        // Closing writes the buffered bytes out before the installer reads the file.
        file.close();
        auto [metadata, record] = install(file.fileName(), item(u"../.Sunset.png"_s));
        QCOMPARE(metadata.failure(), Metadata::Failure::None);
        QCOMPARE(tree(m_dest), QStringList {u"Sunset.png"_s});
        QCOMPARE(record.topPaths(), QStringList {m_dest + u"/Sunset.png"_s});
        QCOMPARE(record.paths().first().md5, md5Of(png));
    }

    // Something in the way that this item did not install stays, and the install fails.
    void keepsWhatIsInTheWay()
    {
        QVERIFY(QDir().mkpath(m_dest + u"/deep-blue"_s));
        const QString file = archive(u"theme"_s, Format::TarGz, {{"deep-blue/index.theme", "x"}});
        auto [metadata, record] = install(file, item(u"deep-blue.tar.gz"_s));
        QCOMPARE(metadata.failure(), Metadata::Failure::TargetExists);
        // The folder must still be empty; index.theme in it would mean that the archive was merged
        // into it.
        QCOMPARE(tree(m_dest), QStringList {u"deep-blue"_s});
    }

    // Installing again, or an update to a file of another name, replaces the earlier install.
    void replaces()
    {
        // "old" is only in the first archive, so its absence at the end shows that the earlier
        // files were removed and not just overwritten.
        const QString first = archive(u"one"_s, Format::TarGz, {{"deep-blue/index.theme", "1"}, {"deep-blue/old", "o"}});
        auto [m1, installed] = install(first, item(u"deep-blue-2.4.tar.gz"_s));
        QCOMPARE(m1.failure(), Metadata::Failure::None);
        const QString second = archive(u"two"_s, Format::TarGz, {{"deep-blue/index.theme", "2"}});
        InstalledRecord next = item(u"deep-blue-2.5.tar.gz"_s);
        next.setVersion(u"2.5"_s);
        // The file name differs from the first install's, so the earlier record is passed along to
        // say what is being replaced.
        auto [m2, updated] = install(second, next, installed);
        QCOMPARE(m2.failure(), Metadata::Failure::None);
        QCOMPARE(tree(m_dest), QStringList({u"deep-blue"_s, u"deep-blue/index.theme"_s}));
        const QList<InstalledRecord> stored = InstallRegistry(m_installer.registryFile()).records();
        // The update takes the place of the earlier record instead of adding a second one.
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().fileName(), u"deep-blue-2.5.tar.gz"_s);
    }

    void abortLeavesNothing()
    {
        const QString file = archive(u"big"_s, Format::Tar, {{"theme/a", {}, AE_IFREG, {}, {}, 32 << 20}});
        InstallJob *job = m_installer.installFile(file, item(u"big.tar"_s));
        // The abort comes before start(), which run() calls afterwards. The job has to remember
        // it, still report finished() once and delete itself, or run() would fail.
        job->abort();
        auto [metadata, record] = run(job);
        QCOMPARE(metadata.failure(), Metadata::Failure::Aborted);
        QCOMPARE(tree(m_dest), QStringList());
    }

    void reportsProgress()
    {
        const QString file = archive(u"big"_s, Format::Tar, {{"theme/a", {}, AE_IFREG, {}, {}, 8 << 20}});
        InstallJob *job = m_installer.installFile(file, item(u"big.tar"_s));
        QSignalSpy progress(job, &InstallJob::progress);
        auto [metadata, record] = run(job);
        QCOMPARE(metadata.failure(), Metadata::Failure::None);
        // At least one report has to come besides the last one.
        QVERIFY(progress.size() >= 2);
        // Progress is measured against the archive file and not the unpacked data. The two differ
        // even without compression, since tar adds headers and padding to the 8,388,608 bytes.
        QCOMPARE(progress.last().at(1).toLongLong(), QFileInfo(file).size());
    }

    // Removal takes exactly what was installed: a changed file stays, with the folders that hold
    // it, and so does whatever else a person put there.
    void uninstalls()
    {
        // One file for each outcome: index.theme and b/2.png go, with b; a/1.png is changed and
        // stays; c/3.png goes, but its folder stays because of a file added to it.
        const QString file = archive(u"theme"_s, Format::TarGz,
            {{"deep-blue/index.theme", "t"}, {"deep-blue/a/1.png", "1"}, {"deep-blue/b/2.png", "2"},
                {"deep-blue/c/3.png", "3"}});
        auto [metadata, record] = install(file, item(u"deep-blue.tar.gz"_s));
        QCOMPARE(metadata.failure(), Metadata::Failure::None);
        QFile changed(m_dest + u"/deep-blue/a/1.png"_s);
        QVERIFY(changed.open(QIODevice::WriteOnly));
        changed.write("changed");
        changed.close();
        QFile added(m_dest + u"/deep-blue/c/mine.png"_s);
        QVERIFY(added.open(QIODevice::WriteOnly));
        added.close();

        // A record that also names a file outside the destination, twice. Both entries carry the
        // file's correct MD5 sum, so only a check of the path can keep it from being deleted.
        InstalledRecord withOutside = record;
        QList<InstalledRecord::Path> paths = record.paths();
        QDir().mkpath(m_root.filePath(u"outside"_s));
        QFile outside(m_root.filePath(u"outside/keep"_s));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.close();
        paths.prepend({outside.fileName(), 0, md5Of({})});
        // Starts with the destination's path, so comparing the beginning of the text is not
        // enough: deep-blue/../.. climbs to m_root, and the rest names outside/keep.
        paths.append({m_dest + u"/deep-blue/../../outside/keep"_s, 0, md5Of({})});
        withOutside.setPaths(paths);

        const Installer::Removal removal = m_installer.uninstall(withOutside);
        QCOMPARE(removal.error, QString());
        // Only the changed file is reported. mine.png was never in the record, and the outside
        // entries are passed over without an error.
        QCOMPARE(removal.kept, QStringList {changed.fileName()});
        QCOMPARE(tree(m_dest), QStringList({u"deep-blue"_s, u"deep-blue/a"_s, u"deep-blue/a/1.png"_s,
                                   u"deep-blue/c"_s, u"deep-blue/c/mine.png"_s}));
        QVERIFY(outside.exists());
        // The record goes even though a file was kept.
        QVERIFY(InstallRegistry(m_installer.registryFile()).records().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestInstaller)
#include "tst_installer.moc"
