#ifndef CALVIX_ICON_H
#define CALVIX_ICON_H

#include <Calvix/calvix_export.h>

#include <QSharedDataPointer>
#include <QUrl>

namespace Calvix
{
class IconPrivate;

/**
 * One icon of a content item, with the size the server states for it (0 when not stated).
 *
 * Thread safety: reentrant; a value, implicitly shared with an atomic count; copies may go to
 * other threads, one object must not be written from two threads at once.
 */
class CALVIX_EXPORT Icon
{
public:
    /// An empty Icon with every field at its default.
    Icon();
    /// Shares the record of other; the first change to either copy detaches it.
    Icon(const Icon &other);
    /// Takes over the record of other, which may then only be assigned to or destroyed.
    Icon(Icon &&other) noexcept;
    /// Shares the record of other.
    Icon &operator=(const Icon &other);
    /// Swaps records with other.
    Icon &operator=(Icon &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Drops this copy's share of the record.
    ~Icon();
    /// Swaps the records of this object and other; never fails.
    void swap(Icon &other) noexcept { d.swap(other.d); }

    /// Where the icon image is.
    QUrl url() const;
    /// Sets url().
    void setUrl(const QUrl &url);
    /// The width in pixels; 0 when unknown.
    unsigned int width() const;
    /// Sets width().
    void setWidth(unsigned int width);
    /// The height in pixels; 0 when unknown.
    unsigned int height() const;
    /// Sets height().
    void setHeight(unsigned int height);

private:
    QSharedDataPointer<IconPrivate> d;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Icon)

#endif
