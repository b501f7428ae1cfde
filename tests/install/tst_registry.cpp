/*
 * Writes install records to a database file and reads them back through a second registry object,
 * then checks replacing, updating and removing. record() builds one fixed record in which the file
 * name alone varies, so the tests control whether two records count as the same file. The schema
 * test changes the stored version number through a plain SQL connection and expects the registry
 * to refuse the file.
 */
#include "installregistry.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Calvix;

class TestRegistry : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;

    static InstalledRecord record(const QString &fileName)
    {
        InstalledRecord r;
        r.setProvider(QUrl(u"https://store.example/ocs/v1/"_s));
        r.setContentId(u"1460735"_s);
        r.setName(u"Deep Blue"_s);
        r.setFileName(fileName);
        r.setFileMd5(u"0f343b0931126a20f133d67c2b018a3b"_s);
        r.setFileSize(123456);
        r.setVersion(u"2.4"_s);
        r.setChanged(QDateTime(QDate(2024, 2, 18), QTime(7, 30, 41), Qt::UTC));
        r.setKind(u"icons"_s);
        r.setDestination(u"/home/you/.local/share/icons"_s);
        // The 250 milliseconds show whether the time is stored in full; the comparison in
        // roundTrip() fails if they are cut off.
        r.setInstalledAt(QDateTime(QDate(2024, 3, 1), QTime(12, 0, 0, 250), Qt::UTC));
        // The folder has -1 and no MD5, the file inside it has both values; topPaths() must give
        // back the folder alone.
        r.setPaths({{u"/home/you/.local/share/icons/deep-blue"_s, -1, QString()},
            {u"/home/you/.local/share/icons/deep-blue/index.theme"_s, 42, u"d41d8cd98f00b204e9800998ecf8427e"_s}});
        return r;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_root.isValid()); }

    // Every field comes back as written; the same file replaces its record, another file adds one.
    void roundTrip()
    {
        // The folders a and b do not exist yet, so opening the registry has to create them.
        const QString file = m_root.filePath(u"a/b/installed.sqlite"_s);
        {
            InstallRegistry registry(file);
            QVERIFY2(registry.isOpen(), qPrintable(registry.errorString()));
            QVERIFY(registry.add(record(u"deep-blue-2.4.tar.gz"_s)));
            QVERIFY(registry.add(record(u"deep-blue-2.4.tar.gz"_s)));
            QVERIFY(registry.add(record(u"deep-blue-extras.zip"_s)));
        }
        InstallRegistry registry(file);
        const QList<InstalledRecord> records = registry.records();
        // Three adds leave two records: the second add has the same provider, content id and file
        // name as the first.
        QCOMPARE(records.size(), 2);
        const InstalledRecord expected = record(u"deep-blue-2.4.tar.gz"_s);
        const InstalledRecord read = registry.record(expected.provider(), expected.contentId(), expected.fileName());
        QCOMPARE(read.name(), expected.name());
        QCOMPARE(read.fileMd5(), expected.fileMd5());
        QCOMPARE(read.fileSize(), expected.fileSize());
        QCOMPARE(read.version(), expected.version());
        QCOMPARE(read.changed(), expected.changed());
        QCOMPARE(read.kind(), expected.kind());
        QCOMPARE(read.destination(), expected.destination());
        QCOMPARE(read.installedAt(), expected.installedAt());
        QCOMPARE(read.paths(), expected.paths());
        QCOMPARE(read.topPaths(), QStringList {u"/home/you/.local/share/icons/deep-blue"_s});
        QCOMPARE(registry.records(u"1460735"_s).size(), 2);

        // An update to another file name replaces the record it updates.
        QVERIFY(registry.add(record(u"deep-blue-2.5.tar.gz"_s), read));
        QStringList names;
        for (const InstalledRecord &r : registry.records()) {
            names.append(r.fileName());
        }
        QCOMPARE(names, QStringList({u"deep-blue-2.5.tar.gz"_s, u"deep-blue-extras.zip"_s}));
        // The list was read before the update, but its second entry, the extras file, is still
        // stored, so removing it leaves one.
        QVERIFY(registry.remove(records.at(1)));
        QCOMPARE(registry.records().size(), 1);
    }

    // A database a newer version wrote is left alone rather than misread.
    void newerSchema()
    {
        const QString file = m_root.filePath(u"newer.sqlite"_s);
        {
            InstallRegistry registry(file);
            QVERIFY(registry.isOpen());
        }
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"raw"_s);
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(u"UPDATE schema_version SET version = 99"_s));
            db.close();
        }
        // Has to wait until db is out of scope, because Qt warns when a connection is removed
        // while still in use.
        QSqlDatabase::removeDatabase(u"raw"_s);
        InstallRegistry registry(file);
        QVERIFY(!registry.isOpen());
        QVERIFY2(registry.errorString().contains(u"newer version (schema 99)"_s), qPrintable(registry.errorString()));
        // A registry that refused the file must also refuse to write.
        QVERIFY(!registry.add(record(u"x.tar.gz"_s)));
    }
};

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
