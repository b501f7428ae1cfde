#ifndef CALVIX_INSTALLDESTINATIONS_H
#define CALVIX_INSTALLDESTINATIONS_H

#include <Calvix/calvix_export.h>

#include <QSharedDataPointer>
#include <QString>

namespace Calvix
{
class InstallDestinationsPrivate;

/**
 * Where items are installed, by kind: the freedesktop.org type of the item (Content::xdgType())
 * or of its category (Category::xdgType()).
 *
 * By default every kind has its folder under $XDG_DATA_HOME (~/.local/share when unset):
 * "icons" and "cursors" in icons/, "wallpapers" in wallpapers/, "color_schemes" in
 * color-schemes/, "fonts" in fonts/, the GTK 2, 3 and 4 and GNOME Shell themes in themes/,
 * "emoticons" in emoticons/ and any other kind in calvix/installed/KIND/. An application sets its
 * own folder for a kind with setFolder(), or one folder for every kind with setFolderForAll();
 * a folder set for a kind wins over both.
 *
 * Thread safety: reentrant; a value, implicitly shared with an atomic count; copies may go to
 * other threads, one object must not be written from two threads at once.
 * \since 6.3
 */
class CALVIX_EXPORT InstallDestinations
{
public:
    /// The default folders.
    InstallDestinations();
    /// Shares the record of other.
    InstallDestinations(const InstallDestinations &other);
    /// Takes over the record of other.
    InstallDestinations(InstallDestinations &&other) noexcept;
    /// Shares the record of other.
    InstallDestinations &operator=(const InstallDestinations &other);
    /// Swaps records with other.
    InstallDestinations &operator=(InstallDestinations &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Drops this copy's share of the record.
    ~InstallDestinations();
    /// Swaps the records of this object and other.
    void swap(InstallDestinations &other) noexcept { d.swap(other.d); }

    /// The absolute folder items of kind go into; $XDG_DATA_HOME is read on each call.
    QString folder(const QString &kind) const;
    /// Installs items of kind into folder (made absolute); an empty folder restores the default.
    void setFolder(const QString &kind, const QString &folder);
    /// Installs every kind without a folder of its own into folder; empty restores the defaults.
    void setFolderForAll(const QString &folder);

    /// The default folder of kind: $XDG_DATA_HOME with the kind's folder below it. A kind that is
    /// not a plain name (empty, with a slash, or "..") is filed as "other".
    static QString defaultFolder(const QString &kind);
    /// $XDG_DATA_HOME, or ~/.local/share when it is unset or not absolute.
    static QString dataHome();

private:
    QSharedDataPointer<InstallDestinationsPrivate> d;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::InstallDestinations)

#endif
