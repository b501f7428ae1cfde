/*
 * Checks in memory how an update for an installed file is found and how one file is picked from an
 * item that offers several. Both tests are table-driven: a row describes the item's files in a
 * compact text form, storeItem() turns that into the numbered attributes of an item, and the test
 * function compares the outcome with the row. Update::find() starts from what is installed,
 * FileChoice::choose() from a filter or a file number. Reasons are compared as text, so a change
 * of wording breaks the rows.
 */
#include "filechoice.h"
#include "update.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace Calvix;

namespace
{
// An item as a store lists it: numbered download fields, "|" between name, version, MD5, tags and way.
// Stores send way 1 for the files they host.
Content storeItem(const QStringList &files, const QString &version = QString())
{
    Content item;
    item.setId(u"1460735"_s);
    item.setName(u"Deep Blue"_s);
    if (!version.isEmpty()) {
        item.addAttribute(u"version"_s, version);
    }
    for (int i = 0; i < files.size(); ++i) {
        // Empty parts are kept, so theme_1.0_all.deb||||2 gives an empty version, MD5 and tags,
        // and way 2.
        const QStringList parts = files.at(i).split(u'|');
        // Numbers follow the position in the list from 1, and a hole uses up its number: for an
        // empty entry, extras.zip and deep-blue.tar.gz, the two files get 2 and 3.
        const QString n = QString::number(i + 1);
        if (parts.value(0).isEmpty()) {
            continue; // a hole in the numbering
        }
        item.addAttribute(u"downloadname"_s + n, parts.value(0));
        item.addAttribute(u"downloadlink"_s + n, u"https://store.example/get/"_s + n);
        // value() gives an empty text for a part that is not there, so a bare file name is enough
        // for an entry.
        item.addAttribute(u"download_version"_s + n, parts.value(1));
        item.addAttribute(u"downloadmd5sum"_s + n, parts.value(2));
        item.addAttribute(u"downloadtags"_s + n, parts.value(3));
        item.addAttribute(u"downloadway"_s + n, parts.value(4, u"1"_s));
    }
    return item;
}
} // namespace

class TestUpdates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void find_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("md5");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("itemVersion");
        QTest::addColumn<QString>("reason"); // empty: no update
        QTest::addColumn<QString>("chosen");

        const QString md5a = u"0f343b0931126a20f133d67c2b018a3b"_s;
        const QString md5b = u"8d777f385d3dfec8815d20f7496026dc"_s;
        QTest::newRow("same name, newer version") << u"deep-blue.tar.gz"_s << u"2.4"_s << md5a
                                                  << QStringList {u"deep-blue.tar.gz|2.5|"_s + md5b} << QString()
                                                  << u"version 2.4 → 2.5"_s << u"deep-blue.tar.gz"_s;
        // As text 1.10 would sort before 1.9; compared number by number, 10 is above 9.
        QTest::newRow("version by numbers") << u"deep-blue.tar.gz"_s << u"1.9"_s << md5a
                                            << QStringList {u"deep-blue.tar.gz|1.10|"_s + md5b} << QString()
                                            << u"version 1.9 → 1.10"_s << u"deep-blue.tar.gz"_s;
        QTest::newRow("same name, same version, new MD5")
            << u"deep-blue.tar.gz"_s << u"2.4"_s << md5a << QStringList {u"deep-blue.tar.gz|2.4|"_s + md5b.toUpper()}
            << QString() << u"file changed (MD5)"_s << u"deep-blue.tar.gz"_s;
        // An equal MD5 outweighs the higher version 2.5: the file is the one already installed.
        QTest::newRow("same file") << u"deep-blue.tar.gz"_s << u"2.4"_s << md5a
                                   << QStringList {u"deep-blue.tar.gz|2.5|"_s + md5a} << QString() << QString()
                                   << QString();
        // The MD5 differs as well, but that does not count when the offered version is lower.
        QTest::newRow("older version never offered") << u"deep-blue.tar.gz"_s << u"2.5"_s << md5a
                                                     << QStringList {u"deep-blue.tar.gz|2.4|"_s + md5b} << QString()
                                                     << QString() << QString();
        // v2 and 2 count as equal, which leaves the MD5 to decide, and its first 8 characters
        // alone do not match the full one.
        QTest::newRow("v prefix is the same version")
            << u"deep-blue.tar.gz"_s << u"v2"_s << md5a << QStringList {u"deep-blue.tar.gz|2|"_s + md5a.left(8)}
            << QString() << u"file changed (MD5)"_s << u"deep-blue.tar.gz"_s;
        QTest::newRow("release number") << u"deep-blue.tar.gz"_s << u"2.5"_s << QString()
                                        << QStringList {u"deep-blue.tar.gz|2.5-1|"_s} << QString()
                                        << u"version 2.5 → 2.5-1"_s << u"deep-blue.tar.gz"_s;
        // With nothing to compare on the store's side, a missing MD5 is not taken as a change.
        QTest::newRow("no MD5 and no version") << u"deep-blue.tar.gz"_s << QString() << md5a
                                               << QStringList {u"deep-blue.tar.gz||"_s} << QString() << QString()
                                               << QString();
        // The version of the whole item, 3.0, stands in because the file's own version field is
        // empty.
        QTest::newRow("item version when the file has none")
            << u"deep-blue.tar.gz"_s << u"2.4"_s << QString() << QStringList {u"deep-blue.tar.gz||"_s} << u"3.0"_s
            << u"version 2.4 → 3.0"_s << u"deep-blue.tar.gz"_s;
        QTest::newRow("new file name") << u"deep-blue-2.4.tar.gz"_s << u"2.4"_s << md5a
                                       << QStringList {u"deep-blue-2.5.tar.gz||"_s + md5b} << QString()
                                       << u"new file name deep-blue-2.5.tar.gz"_s << u"deep-blue-2.5.tar.gz"_s;
        // The old file is still offered unchanged, yet a successor is found; of 2.10 and 2.9 the
        // first is newer, as 10 is above 9.
        QTest::newRow("new file name beside the old")
            << u"deep-blue-2.4.tar.gz"_s << QString() << md5a
            << QStringList {u"deep-blue-2.4.tar.gz||"_s + md5a, u"deep-blue-2.10.tar.gz"_s, u"deep-blue-2.9.tar.gz"_s}
            << QString() << u"new file name deep-blue-2.10.tar.gz"_s << u"deep-blue-2.10.tar.gz"_s;
        QTest::newRow("older file name") << u"deep-blue-2.4.tar.gz"_s << u"2.4"_s << md5a
                                         << QStringList {u"deep-blue-2.3.tar.gz"_s} << QString() << QString()
                                         << QString();
        // Both names carry v41, but only Sweet-Dark has the same text before the number as the
        // installed file.
        QTest::newRow("v in the name") << u"Sweet-Dark-v40.tar.xz"_s << QString() << md5a
                                       << QStringList {u"Sweet-Dark-v41.tar.xz"_s, u"Sweet-Ambar-v41.tar.xz"_s}
                                       << QString() << u"new file name Sweet-Dark-v41.tar.xz"_s
                                       << u"Sweet-Dark-v41.tar.xz"_s;
        QTest::newRow("another stem is no successor") << u"deep-blue-2.4.tar.gz"_s << u"2.4"_s << md5a
                                                      << QStringList {u"deep-red-2.5.tar.gz"_s} << QString()
                                                      << QString() << QString();
        // The installed file is now number 3 behind a hole, and is found by its name, not its
        // place.
        QTest::newRow("numbers shifted") << u"deep-blue.tar.gz"_s << u"2.4"_s << md5a
                                         << QStringList {QString(), u"extras.zip|1.0"_s, u"deep-blue.tar.gz|2.5|"_s}
                                         << QString() << u"version 2.4 → 2.5"_s << u"deep-blue.tar.gz"_s;
        // The name alone would make 2.5 a successor; the link tag in the fourth part rules it out.
        QTest::newRow("link-only successor skipped")
            << u"deep-blue-2.4.tar.gz"_s << u"2.4"_s << md5a << QStringList {u"deep-blue-2.5.tar.gz|||link##https://deep-blue.example/download"_s}
            << QString() << QString() << QString();
        QTest::newRow("file gone") << u"deep-blue.tar.gz"_s << u"2.4"_s << md5a << QStringList() << u"9"_s
                                   << QString() << QString();
    }

    void find()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, version);
        QFETCH(QString, md5);
        QFETCH(QStringList, files);
        QFETCH(QString, itemVersion);
        InstalledRecord installed;
        installed.setProvider(QUrl(u"https://store.example/ocs/v1/"_s));
        installed.setContentId(u"1460735"_s);
        installed.setFileName(fileName);
        installed.setVersion(version);
        installed.setFileMd5(md5);

        const Update update = Update::find(installed, storeItem(files, itemVersion));
        QTEST(update.reason(), "reason");
        QTEST(update.file().name(), "chosen");
        QFETCH(QString, reason);
        QCOMPARE(update.isValid(), !reason.isEmpty());
    }

    void choose_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("mimeTypes");
        QTest::addColumn<QStringList>("architectures");
        QTest::addColumn<QString>("requiredTag"); // key=value
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("chosen"); // 0: none
        QTest::addColumn<QString>("reason");

        // Two AppImages that differ by architecture, and an archive with neither tag, so the rows
        // can filter by either.
        const QStringList app {
            u"app-1.0-x86_64.AppImage|1.0||application##packagetype=appimage,application##architecture=x86_64"_s,
            u"app-1.0-aarch64.AppImage|1.0||application##packagetype=appimage,application##architecture=aarch64"_s,
            u"app-1.0.tar.xz|1.0||data##mimetype=application/x-xz"_s,
        };
        // The filter says amd64 and the tag x86_64: the two names must count as one architecture.
        // The archive drops out for want of a packagetype tag.
        QTest::newRow("by architecture") << app << QStringList() << QStringList {u"amd64"_s} << u"packagetype=appimage"_s
                                         << 0 << 1 << u"file 1, app-1.0-x86_64.AppImage: the only file that fits"_s;
        QTest::newRow("by kind of file") << app << QStringList {u"application/x-xz"_s} << QStringList() << QString() << 0
                                         << 3 << u"file 3, app-1.0.tar.xz: the only file that fits"_s;
        QTest::newRow("none fits") << app << QStringList {u"image/*"_s} << QStringList() << QString() << 0 << 0
                                   << u"no file fits: file 1, app-1.0-x86_64.AppImage of another kind"_s;
        // With no filter all three fit, and the minor numbers 2, 10 and 9 make the second file the
        // newest.
        QTest::newRow("newest of several")
            << QStringList {u"theme-1.2.tar.gz"_s, u"theme-1.10.tar.gz"_s, u"theme-1.9.tar.gz"_s} << QStringList()
            << QStringList() << QString() << 0 << 2 << u"file 2, theme-1.10.tar.gz: the newest of 3 files that fit"_s;
        // Neither entry has a mimetype tag, so the kind has to come from the file name.
        QTest::newRow("image family, name guessed") << QStringList {u"readme.txt"_s, u"sunset.jpg"_s}
                                                    << QStringList {u"image/*"_s} << QStringList() << QString() << 0 << 2
                                                    << u"file 2, sunset.jpg: the only file that fits"_s;
        QTest::newRow("link only skipped") << QStringList {u"page|||data##mimetype=text/html"_s, u"theme.zip"_s} << QStringList()
                                           << QStringList() << QString() << 0 << 2
                                           << u"file 2, theme.zip: the only file"_s;
        // The fifth part sets way 2 in place of the default 1; the package is passed over even
        // without a filter.
        QTest::newRow("package skipped") << QStringList {u"theme_1.0_all.deb||||2"_s, u"theme.zip"_s} << QStringList()
                                         << QStringList() << QString() << 0 << 2 << u"file 2, theme.zip: the only file"_s;
        // File 2 does not match the filter, which shows that a number given by the caller comes
        // first.
        QTest::newRow("number overrides") << app << QStringList {u"application/x-xz"_s} << QStringList() << QString()
                                          << 2 << 2 << u"file 2, app-1.0-aarch64.AppImage: asked for by number"_s;
        // A number sets aside the filter but not the need for a file that can be installed.
        QTest::newRow("number of a link") << QStringList {u"page|||data##mimetype=text/html"_s} << QStringList() << QStringList()
                                          << QString() << 1 << 0 << u"the item has no file 1 that can be installed"_s;
    }

    void choose()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, mimeTypes);
        QFETCH(QStringList, architectures);
        QFETCH(QString, requiredTag);
        QFETCH(int, number);
        QFETCH(int, chosen);
        QFETCH(QString, reason);
        FileChoice::Filter filter;
        filter.mimeTypes = mimeTypes;
        filter.architectures = architectures;
        if (!requiredTag.isEmpty()) {
            // Splits at the first equals sign: packagetype=appimage becomes key packagetype and
            // value appimage, and further signs would stay in the value.
            filter.requiredTags.insert(requiredTag.section(u'=', 0, 0), requiredTag.section(u'=', 1));
        }
        const FileChoice choice = FileChoice::choose(storeItem(files), filter, number);
        QCOMPARE(choice.isValid(), chosen != 0);
        // id() is the store's number for the file, counted from 1; 0 means nothing was chosen.
        QCOMPARE(choice.file().id(), chosen);
        // Rows give just the beginning of the reason, so text after it does not fail the test.
        QVERIFY2(choice.reason().startsWith(reason), qPrintable(choice.reason()));
    }
};

QTEST_GUILESS_MAIN(TestUpdates)
#include "tst_updates.moc"
