#ifndef CALVIX_UPDATE_H
#define CALVIX_UPDATE_H

#include <Calvix/calvix_export.h>
#include <Calvix/content.h>
#include <Calvix/downloaddescription.h>
#include <Calvix/installedrecord.h>

#include <QSharedDataPointer>

namespace Calvix
{
class UpdatePrivate;

/**
 * An update of one installed file: the file that succeeds it in the item as the store has it
 * now, and why it counts as an update.
 *
 * The successor of an installed file is the file of the same name with a newer version or,
 * at the same version, another MD5 sum; or a file whose name has the same stem and a newer
 * version ("deep-blue-2.5.tar.gz" after "deep-blue-2.4.tar.gz"). Versions are compared with
 * compareVersions(); an older version is never an update.
 *
 * Thread safety: reentrant; a value, implicitly shared with an atomic count; copies may go to
 * other threads, one object must not be written from two threads at once.
 * \since 6.3
 */
class CALVIX_EXPORT Update
{
public:
    /// No update.
    Update();
    /// Shares the record of other.
    Update(const Update &other);
    /// Takes over the record of other.
    Update(Update &&other) noexcept;
    /// Shares the record of other.
    Update &operator=(const Update &other);
    /// Swaps records with other.
    Update &operator=(Update &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Drops this copy's share of the record.
    ~Update();
    /// Swaps the records of this object and other.
    void swap(Update &other) noexcept { d.swap(other.d); }

    /// The update of installed in current (the item as the store has it now); invalid when none.
    static Update find(const InstalledRecord &installed, const Content &current);

    /// True when there is an update.
    bool isValid() const;
    /// What is installed.
    InstalledRecord installed() const;
    /// The item as the store has it now.
    Content content() const;
    /// The file to install.
    DownloadDescription file() const;
    /// The version installed, as the record or the file name tells; may be empty.
    QString installedVersion() const;
    /// The version of file(); may be empty.
    QString availableVersion() const;
    /// Why it is an update: "version 2.4 → 2.5", "file changed (MD5)" or
    /// "new file name deep-blue-2.5.tar.gz".
    QString reason() const;

private:
    QSharedDataPointer<UpdatePrivate> d;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Update)

#endif
