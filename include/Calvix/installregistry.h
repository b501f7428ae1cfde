#ifndef CALVIX_INSTALLREGISTRY_H
#define CALVIX_INSTALLREGISTRY_H

#include <Calvix/calvix_export.h>
#include <Calvix/installedrecord.h>

#include <QList>
#include <QString>

#include <memory>

namespace Calvix
{
class InstallRegistryPrivate;

/**
 * The record of what is installed: one SQLite database, by default
 * $XDG_DATA_HOME/calvix/installed.sqlite, shared by every application on Calvix.
 *
 * Each object holds its own connection and is used from the thread that made it. Writes are
 * transactions, and the database is opened for several processes at once (write-ahead log, a
 * wait of up to ten seconds for another writer), so a store and the command-line client may
 * install at the same time. A record is known by its provider, content id and file name.
 *
 * Thread safety: not thread-safe; an object's database connection may only be used in the thread
 * that made it; objects made in other threads or processes may use the same file at once.
 * \since 6.3
 */
class CALVIX_EXPORT InstallRegistry
{
public:
    /// Opens (and makes, with its folder) the database file; see isOpen().
    explicit InstallRegistry(const QString &file = defaultFile());
    /// Closes the database connection.
    ~InstallRegistry();
    InstallRegistry(const InstallRegistry &) = delete;
    InstallRegistry &operator=(const InstallRegistry &) = delete;

    /// $XDG_DATA_HOME/calvix/installed.sqlite.
    static QString defaultFile();
    /// The schema version this library writes.
    static int schemaVersion();

    /// The database file.
    QString file() const;
    /// True when the database could be opened and has a schema this library reads.
    bool isOpen() const;
    /// What went wrong last, for a person; empty after success.
    QString errorString() const;

    /// Every record, by provider, content id and file name.
    QList<InstalledRecord> records() const;
    /// The records of one content id from any provider.
    QList<InstalledRecord> records(const QString &contentId) const;
    /// The record of fileName of the item, or an invalid record.
    InstalledRecord record(const QUrl &provider, const QString &contentId, const QString &fileName) const;

    /// Stores record, replacing a record with the same provider, content id and file name and,
    /// when it is valid, replaced (an update to a file of another name). Returns false on failure.
    bool add(const InstalledRecord &record, const InstalledRecord &replaced = InstalledRecord());
    /// Deletes the record; its files are left alone. Returns false on failure.
    bool remove(const InstalledRecord &record);

private:
    friend class InstallRegistryPrivate;
    std::unique_ptr<InstallRegistryPrivate> d;
};

} // namespace Calvix

#endif
