/*
 * Keeps the list of installed items in an SQLite file that several processes may use at once.
 * Opening it switches to the write-ahead log, sets the connection's options and brings the schema
 * up to date, trying again while another connection holds a lock. Each change runs in one
 * immediate transaction, so an item and its paths are written or removed together. Operations that
 * fail leave a text for errorString(), except for the reading ones, which just return nothing.
 */
#include "installregistry.h"
#include "installdestinations.h"

#include <QAtomicInteger>
#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QThread>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace Calvix
{
namespace
{
// Must equal the number of entries in migrations: a file at version n runs migrations[n] to reach
// n + 1.
constexpr int currentSchema = 1;

// Each step takes the schema from the version before it to its own.
const char *const migrations[] = {
    "CREATE TABLE items (id INTEGER PRIMARY KEY, provider TEXT NOT NULL, content_id TEXT NOT NULL, name TEXT,"
    " file_name TEXT NOT NULL, file_md5 TEXT, file_size INTEGER, version TEXT, changed TEXT, kind TEXT,"
    " destination TEXT, installed_at TEXT, UNIQUE (provider, content_id, file_name));"
    "CREATE TABLE paths (item INTEGER NOT NULL REFERENCES items (id) ON DELETE CASCADE, position INTEGER NOT NULL,"
    " path TEXT NOT NULL, size INTEGER NOT NULL, md5 TEXT);"
    "CREATE INDEX paths_by_item ON paths (item);",
};

// Qt keeps connections in one table by name, so two registries open at once need different names.
QString connectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("calvix-registry-%1").arg(++counter);
}

// UTC with milliseconds, so the text does not depend on the local time zone. An invalid date
// becomes an empty text, which textDate() turns back into an invalid date.
QString dateText(const QDateTime &date)
{
    return date.isValid() ? date.toUTC().toString(Qt::ISODateWithMs) : QString();
}

QDateTime textDate(const QVariant &value)
{
    return QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
}
} // namespace

class InstallRegistryPrivate
{
public:
    QString file;
    QString connection = connectionName();
    QSqlDatabase db;
    QString error;
    bool open = false;

    bool busy = false; // the last failure was another connection holding a lock

    // Always returns false, so a caller can write "query.exec() || fail(...)" and pass the result
    // on.
    bool fail(const QSqlError &sqlError)
    {
        error = sqlError.text();
        // SQLITE_BUSY and SQLITE_LOCKED, with their extended codes.
        const int code = sqlError.nativeErrorCode().toInt();
        // The low byte holds the primary code and the rest the extension: 261 is 5 + 256, so it
        // counts as busy.
        busy = (code & 0xff) == 5 || (code & 0xff) == 6;
        return false;
    }
    bool useWal()
    {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("PRAGMA journal_mode")) || !query.next()) {
            return fail(query.lastError());
        }
        // The mode is stored in the file, so usually it is set already and the switch, which needs
        // a lock of its own, can be left out.
        const bool wal = query.value(0).toString() == u"wal";
        query.finish(); // a statement still stepping holds a read transaction
        return wal || exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    }
    bool exec(const QString &statement)
    {
        QSqlQuery query(db);
        return query.exec(statement) || fail(query.lastError());
    }
    // BEGIN IMMEDIATE takes the write lock at once, so two writers queue instead of one failing
    // when it finds, halfway, that the other has written.
    bool begin() { return exec(QStringLiteral("BEGIN IMMEDIATE")); }
    bool commit() { return exec(QStringLiteral("COMMIT")); }
    // Leaves error alone, so the reason for the rollback stays readable.
    void rollback()
    {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    }
    bool migrate();
    bool deleteRecord(const InstalledRecord &record);
    QList<InstalledRecord> select(const QString &where, const QVariantList &values) const;
};

// Reads the version and applies the missing steps in one transaction, so a process that opens the
// file at the same time sees either the old schema or the finished one. A new file starts at
// version 0, runs migrations[0] and is stored as 1; a file at 1 skips the loop.
bool InstallRegistryPrivate::migrate()
{
    if (!begin()) {
        return false;
    }
    QSqlQuery query(db);
    int version = 0;
    if (!query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"))
        || !query.exec(QStringLiteral("SELECT version FROM schema_version"))) {
        // The rollback runs in a query of its own, so this query's last error is still there to
        // report.
        rollback();
        return fail(query.lastError());
    }
    if (query.next()) {
        version = query.value(0).toInt();
    }
    // Not marked busy, so the constructor gives up at once instead of trying again.
    if (version > currentSchema) {
        rollback();
        error = QStringLiteral("%1 was written by a newer version (schema %2)").arg(file).arg(version);
        return false;
    }
    for (; version < currentSchema; ++version) {
        // The SQLite driver takes one statement at a time. The plain split means that no migration
        // may hold a semicolon inside a text or a trigger.
        for (const QString &statement : QString::fromLatin1(migrations[version]).split(u';', Qt::SkipEmptyParts)) {
            if (!query.exec(statement)) {
                rollback();
                return fail(query.lastError());
            }
        }
    }
    if (!query.exec(QStringLiteral("DELETE FROM schema_version"))
        || !query.exec(QStringLiteral("INSERT INTO schema_version VALUES (%1)").arg(currentSchema))) {
        rollback();
        return fail(query.lastError());
    }
    return commit();
}

// Removes the row with the record's key; its paths follow through ON DELETE CASCADE, which works
// only with foreign_keys on. Finding no such row counts as success.
bool InstallRegistryPrivate::deleteRecord(const InstalledRecord &record)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("DELETE FROM items WHERE provider = ? AND content_id = ? AND file_name = ?"));
    query.addBindValue(record.provider().toString());
    query.addBindValue(record.contentId());
    query.addBindValue(record.fileName());
    return query.exec() || fail(query.lastError());
}

// The where text goes into the statement as it is, so it must be a fixed clause with placeholders,
// and outside values belong in values. An empty list can also mean that the registry is closed or
// the query failed.
QList<InstalledRecord> InstallRegistryPrivate::select(const QString &where, const QVariantList &values) const
{
    QList<InstalledRecord> records;
    if (!open) {
        return records;
    }
    QSqlQuery items(db);
    items.setForwardOnly(true);
    items.prepare(QStringLiteral("SELECT id, provider, content_id, name, file_name, file_md5, file_size, version,"
                                 " changed, kind, destination, installed_at FROM items %1"
                                 " ORDER BY provider, content_id, file_name")
                      .arg(where));
    for (const QVariant &value : values) {
        items.addBindValue(value);
    }
    if (!items.exec()) {
        return records;
    }
    QSqlQuery paths(db);
    paths.setForwardOnly(true);
    paths.prepare(QStringLiteral("SELECT path, size, md5 FROM paths WHERE item = ? ORDER BY position"));
    while (items.next()) {
        InstalledRecord record;
        record.setProvider(QUrl(items.value(1).toString()));
        record.setContentId(items.value(2).toString());
        record.setName(items.value(3).toString());
        record.setFileName(items.value(4).toString());
        record.setFileMd5(items.value(5).toString());
        record.setFileSize(items.value(6).toLongLong());
        record.setVersion(items.value(7).toString());
        record.setChanged(textDate(items.value(8)));
        record.setKind(items.value(9).toString());
        record.setDestination(items.value(10).toString());
        record.setInstalledAt(textDate(items.value(11)));
        // The statement is prepared once and bound anew for each item. Ordering by position gives
        // the paths back in the order they were added.
        paths.addBindValue(items.value(0));
        QList<InstalledRecord::Path> list;
        if (paths.exec()) {
            while (paths.next()) {
                list.append({paths.value(0).toString(), paths.value(1).toLongLong(), paths.value(2).toString()});
            }
        }
        record.setPaths(list);
        records.append(record);
    }
    return records;
}

InstallRegistry::InstallRegistry(const QString &file)
    : d(new InstallRegistryPrivate)
{
    d->file = QFileInfo(file).absoluteFilePath();
    // SQLite creates a missing file but not the folders above it.
    QDir().mkpath(QFileInfo(d->file).absolutePath());
    d->db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->connection);
    d->db.setDatabaseName(d->file);
    d->db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!d->db.open()) {
        d->fail(d->db.lastError());
        return;
    }
    // Switching to the write-ahead log, and the first read of a log another process is setting
    // up or closing, can fail at once as busy instead of waiting; such a start is tried again.
    QDeadlineTimer deadline(10000);
    for (;;) {
        d->busy = false;
        // The order matters: SQLite ignores a change of foreign_keys inside a transaction, so it
        // must come before migrate(). The setting holds for this connection only and is made at
        // each opening.
        d->open = d->useWal() && d->exec(QStringLiteral("PRAGMA foreign_keys = ON"))
            && d->exec(QStringLiteral("PRAGMA synchronous = NORMAL")) && d->migrate();
        if (d->open || !d->busy || deadline.hasExpired()) {
            break;
        }
        // Waits 5 to 24 ms; the random part keeps two processes from colliding again in step.
        QThread::msleep(5 + QRandomGenerator::global()->bounded(20));
    }
    if (d->open) {
        // Clears what an earlier busy attempt left behind.
        d->error.clear();
    }
}

InstallRegistry::~InstallRegistry()
{
    d->db.close();
    // Qt wants no handle left on a connection when it is removed, so the member is emptied first.
    d->db = QSqlDatabase();
    QSqlDatabase::removeDatabase(d->connection);
}

QString InstallRegistry::defaultFile()
{
    return InstallDestinations::dataHome() + u"/calvix/installed.sqlite";
}

int InstallRegistry::schemaVersion()
{
    return currentSchema;
}

QString InstallRegistry::file() const
{
    return d->file;
}

bool InstallRegistry::isOpen() const
{
    return d->open;
}

QString InstallRegistry::errorString() const
{
    return d->error;
}

QList<InstalledRecord> InstallRegistry::records() const
{
    return d->select(QString(), {});
}

// Looks at the content id alone, so items of different providers with the same id are all
// returned.
QList<InstalledRecord> InstallRegistry::records(const QString &contentId) const
{
    return d->select(QStringLiteral("WHERE content_id = ?"), {contentId});
}

InstalledRecord InstallRegistry::record(const QUrl &provider, const QString &contentId, const QString &fileName) const
{
    // The key is unique, so there is one match at most; without one, value(0) gives an empty
    // record whose isValid() is false.
    return d->select(QStringLiteral("WHERE provider = ? AND content_id = ? AND file_name = ?"),
                {provider.toString(), contentId, fileName})
        .value(0);
}

// Writes the record in place of replaced and of any entry with its own key, in one transaction, so
// a failure on the way keeps the old entries.
bool InstallRegistry::add(const InstalledRecord &record, const InstalledRecord &replaced)
{
    if (!d->open || !d->begin()) {
        return false;
    }
    QSqlQuery query(d->db);
    const bool written = [&] {
        // An invalid replaced means that nothing is replaced. Deleting the record's own key first
        // lets the same file be installed again without breaking the UNIQUE rule.
        if ((replaced.isValid() && !d->deleteRecord(replaced)) || !d->deleteRecord(record)) {
            return false;
        }
        query.prepare(QStringLiteral("INSERT INTO items (provider, content_id, name, file_name, file_md5, file_size,"
                                     " version, changed, kind, destination, installed_at)"
                                     " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // The order must follow the column list above, as the values are bound by position.
        for (const QVariant &value : QVariantList {record.provider().toString(), record.contentId(), record.name(),
                 record.fileName(), record.fileMd5(), record.fileSize(), record.version(), dateText(record.changed()),
                 record.kind(), record.destination(), dateText(record.installedAt())}) {
            query.addBindValue(value);
        }
        if (!query.exec()) {
            return d->fail(query.lastError());
        }
        const QVariant item = query.lastInsertId();
        QSqlQuery paths(d->db);
        paths.prepare(QStringLiteral("INSERT INTO paths (item, position, path, size, md5) VALUES (?, ?, ?, ?, ?)"));
        const QList<InstalledRecord::Path> list = record.paths();
        // execBatch() wants one list per column, all of equal length: three paths make five lists
        // of three values.
        QVariantList items, positions, names, sizes, sums;
        for (qsizetype i = 0; i < list.size(); ++i) {
            items.append(item);
            positions.append(qint64(i));
            names.append(list.at(i).path);
            sizes.append(list.at(i).size);
            sums.append(list.at(i).md5);
        }
        for (const QVariantList &column : {items, positions, names, sizes, sums}) {
            paths.addBindValue(column);
        }
        return list.isEmpty() || paths.execBatch() || d->fail(paths.lastError());
    }();
    if (!written || !d->commit()) {
        d->rollback();
        return false;
    }
    d->error.clear();
    return true;
}

// Forgets the record and its paths but touches no file on disk. It also returns true when there
// was no such entry.
bool InstallRegistry::remove(const InstalledRecord &record)
{
    if (!d->open || !d->begin()) {
        return false;
    }
    if (!d->deleteRecord(record) || !d->commit()) {
        d->rollback();
        return false;
    }
    d->error.clear();
    return true;
}

} // namespace Calvix
