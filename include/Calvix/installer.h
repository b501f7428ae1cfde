#ifndef CALVIX_INSTALLER_H
#define CALVIX_INSTALLER_H

#include <Calvix/calvix_export.h>
#include <Calvix/installdestinations.h>
#include <Calvix/installedrecord.h>

#include <QSharedDataPointer>
#include <QStringList>

namespace Calvix
{
class Content;
class DownloadDescription;
class InstallerPrivate;
class InstallJob;
class Provider;

/**
 * Installs, removes and finds the installed items of one registry, into the destinations of
 * their kinds. A small value that holds settings only; copies share them until one changes.
 *
 * \code
 * // item: a Content read from provider, e.g. by Provider::requestContent()
 * const FileChoice choice = FileChoice::choose(item);
 * InstallJob *job = nullptr;
 * if (choice.isValid())
 *     job = Installer().install(provider, item, choice.file()); // null for an invalid provider
 * if (job) {
 *     QObject::connect(job, &InstallJob::finished, [](InstallJob *job) {
 *         if (job->metadata().failure() == Metadata::Failure::None)
 *             qInfo() << "installed" << job->record().topPaths();
 *     });
 *     job->start();
 * }
 * \endcode
 *
 * Thread safety: reentrant; a value, implicitly shared with an atomic count; copies may go to
 * other threads, one object must not be written from two threads at once.
 * The jobs it makes belong to the calling thread (see InstallJob), and uninstall() opens a
 * registry connection of its own in the calling thread.
 * \since 6.3
 */
class CALVIX_EXPORT Installer
{
public:
    /**
     * What uninstall() did.
     *
     * Thread safety: reentrant; a plain value; copies may go to other threads.
     */
    struct Removal
    {
        QStringList removed; ///< the paths deleted
        QStringList kept; ///< files changed since the install, left where they are
        QString error; ///< empty unless the registry could not be written
    };

    /// The default destinations and registry file.
    Installer();
    /// Shares the settings of other.
    Installer(const Installer &other);
    /// Takes over the settings of other.
    Installer(Installer &&other) noexcept;
    /// Shares the settings of other.
    Installer &operator=(const Installer &other);
    /// Swaps settings with other.
    Installer &operator=(Installer &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Drops this copy's share of the settings.
    ~Installer();
    /// Swaps the settings of this object and other.
    void swap(Installer &other) noexcept { d.swap(other.d); }

    /// Where each kind is installed.
    InstallDestinations destinations() const;
    /// Sets destinations().
    void setDestinations(const InstallDestinations &destinations);
    /// The registry's database file; InstallRegistry::defaultFile() unless set.
    QString registryFile() const;
    /// Sets registryFile().
    void setRegistryFile(const QString &file);

    /**
     * A new, unstarted job that installs the local file as item describes it (provider, content
     * id, name, file name, version, changed date, kind; see InstalledRecord::fromDownload()).
     * An item installed from the same file name before is replaced, as is replaces when valid
     * (the record of an older file of the item, for an update). The caller owns the job until it
     * is started.
     */
    InstallJob *installFile(const QString &file, const InstalledRecord &item,
        const InstalledRecord &replaces = InstalledRecord()) const;

    /**
     * A new, unstarted job that downloads file of item from provider with
     * Provider::downloadFile(), into a temporary folder that goes with the job, and installs it
     * as installFile() does, described by InstalledRecord::fromDownload() (categoryXdgType is the
     * kind when the item has none of its own). A failed download ends the job with the
     * download's metadata. Null for an invalid provider. Some servers need a login to download.
     */
    InstallJob *install(const Provider &provider, const Content &item, const DownloadDescription &file,
        const QString &categoryXdgType = QString(), const InstalledRecord &replaces = InstalledRecord()) const;

    /**
     * The same for a link the application already has, such as the address in the
     * "ocs://install?url=…" links of web stores, fetched through provider's connection; item
     * describes what it is (its kind picks the destination). Null for an invalid provider.
     */
    InstallJob *installFromLink(const Provider &provider, const QUrl &link, const InstalledRecord &item) const;

    /**
     * Deletes what record installed, and its registry entry: exactly its recorded paths, and the
     * folders they alone filled. A file whose MD5 sum changed since the install is kept and
     * listed in Removal::kept; nothing outside the record's destination is touched.
     */
    Removal uninstall(const InstalledRecord &record) const;

private:
    QSharedDataPointer<InstallerPrivate> d;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Installer)

#endif
