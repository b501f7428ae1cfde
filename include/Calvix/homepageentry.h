#ifndef CALVIX_HOMEPAGEENTRY_H
#define CALVIX_HOMEPAGEENTRY_H

#include <Calvix/calvix_export.h>

#include <QSharedDataPointer>
#include <QString>
#include <QUrl>

namespace Calvix
{
class HomePageEntryPrivate;

/**
 * One home page of a content item: its kind (such as "Blog") and its address.
 *
 * Thread safety: reentrant; a value, implicitly shared with an atomic count; copies may go to
 * other threads, one object must not be written from two threads at once.
 */
class CALVIX_EXPORT HomePageEntry
{
public:
    /// An empty HomePageEntry with every field at its default.
    HomePageEntry();
    /// Shares the record of other; the first change to either copy detaches it.
    HomePageEntry(const HomePageEntry &other);
    /// Takes over the record of other, which may then only be assigned to or destroyed.
    HomePageEntry(HomePageEntry &&other) noexcept;
    /// Shares the record of other.
    HomePageEntry &operator=(const HomePageEntry &other);
    /// Swaps records with other.
    HomePageEntry &operator=(HomePageEntry &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Drops this copy's share of the record.
    ~HomePageEntry();
    /// Swaps the records of this object and other; never fails.
    void swap(HomePageEntry &other) noexcept { d.swap(other.d); }

    /// The kind of page, as the server names it.
    QString type() const;
    /// Sets type().
    void setType(const QString &type);
    /// The address of the page.
    QUrl url() const;
    /// Sets url().
    void setUrl(const QUrl &url);

private:
    QSharedDataPointer<HomePageEntryPrivate> d;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::HomePageEntry)

#endif
