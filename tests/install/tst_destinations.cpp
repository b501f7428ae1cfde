/*
 * Checks which folder InstallDestinations names for a kind, by default and with overrides. The
 * defaults hang on XDG_DATA_HOME, which initTestCase() sets for the whole process; dataHome()
 * changes it and puts it back for the tests that run later. The paths are only compared as text,
 * so none of the folders has to exist.
 */
#include "installdestinations.h"

#include <QDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Calvix;

class TestDestinations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { qputenv("XDG_DATA_HOME", "/data/home"); }

    void defaults_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("folder");

        QTest::newRow("icons") << u"icons"_s << u"/data/home/icons"_s;
        QTest::newRow("cursors") << u"cursors"_s << u"/data/home/icons"_s;
        QTest::newRow("wallpapers") << u"wallpapers"_s << u"/data/home/wallpapers"_s;
        QTest::newRow("color schemes") << u"color_schemes"_s << u"/data/home/color-schemes"_s;
        QTest::newRow("fonts") << u"fonts"_s << u"/data/home/fonts"_s;
        QTest::newRow("gtk2") << u"gtk2_themes"_s << u"/data/home/themes"_s;
        QTest::newRow("gtk3") << u"gtk3_themes"_s << u"/data/home/themes"_s;
        QTest::newRow("gtk4") << u"gtk4_themes"_s << u"/data/home/themes"_s;
        QTest::newRow("gnome shell") << u"gnome_shell_themes"_s << u"/data/home/themes"_s;
        QTest::newRow("emoticons") << u"emoticons"_s << u"/data/home/emoticons"_s;
        // A kind without a folder of its own gets one named after it under calvix/installed.
        QTest::newRow("other kind") << u"plasma_themes"_s << u"/data/home/calvix/installed/plasma_themes"_s;
        QTest::newRow("no kind") << QString() << u"/data/home/calvix/installed/other"_s;
        // The kind must not be joined to the path as it stands:
        // "/data/home/calvix/installed/../../etc" would be /data/home/etc.
        QTest::newRow("path as kind") << u"../../etc"_s << u"/data/home/calvix/installed/other"_s;
        // Has no slash, yet as a folder name it would lead up to /data/home/calvix.
        QTest::newRow("dot dot") << u".."_s << u"/data/home/calvix/installed/other"_s;
    }

    void defaults()
    {
        QFETCH(QString, kind);
        QTEST(InstallDestinations().folder(kind), "folder");
    }

    void dataHome_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("home");

        // The trailing slash has to go, because callers append "/" and a name.
        QTest::newRow("set") << "/x/y/"_ba << u"/x/y"_s;
        QTest::newRow("unset") << QByteArray() << QDir::homePath() + u"/.local/share"_s;
        QTest::newRow("relative is ignored") << "x/y"_ba << QDir::homePath() + u"/.local/share"_s;
    }

    void dataHome()
    {
        QFETCH(QByteArray, value);
        // A null array stands for an unset variable; an empty but non-null one would be set to the
        // empty value.
        if (value.isNull()) {
            qunsetenv("XDG_DATA_HOME");
        } else {
            qputenv("XDG_DATA_HOME", value);
        }
        QTEST(InstallDestinations::dataHome(), "home");
        // overrides() runs after this and expects its defaults under /data/home.
        qputenv("XDG_DATA_HOME", "/data/home");
    }

    // A folder for the kind wins over the folder for all, which wins over the default.
    void overrides()
    {
        InstallDestinations destinations;
        destinations.setFolder(u"icons"_s, u"/app/icons/"_s);
        // The copy is taken between the two setters, so it must not see the later folder for all:
        // its fonts stay at the default.
        const InstallDestinations before = destinations;
        destinations.setFolderForAll(u"/app/data"_s);
        QCOMPARE(destinations.folder(u"icons"_s), u"/app/icons"_s);
        QCOMPARE(destinations.folder(u"fonts"_s), u"/app/data"_s);
        QCOMPARE(before.folder(u"fonts"_s), u"/data/home/fonts"_s);

        // An empty folder takes an override back, one level at a time: icons go from /app/icons to
        // /app/data, then to the default.
        destinations.setFolder(u"icons"_s, QString());
        QCOMPARE(destinations.folder(u"icons"_s), u"/app/data"_s);
        destinations.setFolderForAll(QString());
        QCOMPARE(destinations.folder(u"icons"_s), u"/data/home/icons"_s);
    }
};

QTEST_GUILESS_MAIN(TestDestinations)
#include "tst_destinations.moc"
