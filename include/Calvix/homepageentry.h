#ifndef CALVIX_HOMEPAGEENTRY_H
#define CALVIX_HOMEPAGEENTRY_H

#include <Calvix/calvix_export.h>

#include <QSharedDataPointer>
#include <QString>
#include <QUrl>

namespace Calvix
{
class HomePageEntryPrivate;

/// One home page of a content item: its kind (such as "Blog") and its address.
class CALVIX_EXPORT HomePageEntry
{
public:
    HomePageEntry();
    HomePageEntry(const HomePageEntry &other);
    HomePageEntry(HomePageEntry &&other) noexcept;
    HomePageEntry &operator=(const HomePageEntry &other);
    HomePageEntry &operator=(HomePageEntry &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~HomePageEntry();
    void swap(HomePageEntry &other) noexcept { d.swap(other.d); }

    /// The kind of page, as the server names it.
    QString type() const;
    void setType(const QString &type);
    QUrl url() const;
    void setUrl(const QUrl &url);

private:
    QSharedDataPointer<HomePageEntryPrivate> d;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::HomePageEntry)

#endif
