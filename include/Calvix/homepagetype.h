#ifndef CALVIX_HOMEPAGETYPE_H
#define CALVIX_HOMEPAGETYPE_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>

#include <QSharedDataPointer>
#include <QString>

namespace Calvix
{
class HomePageTypePrivate;

/**
 * A kind of home page a content item may link to.
 *
 * Thread safety: reentrant; a value, implicitly shared with an atomic count; copies may go to
 * other threads, one object must not be written from two threads at once.
 */
class CALVIX_EXPORT HomePageType
{
public:
    class Parser;

    /// An empty HomePageType with every field at its default.
    HomePageType();
    /// Shares the record of other; the first change to either copy detaches it.
    HomePageType(const HomePageType &other);
    /// Takes over the record of other, which may then only be assigned to or destroyed.
    HomePageType(HomePageType &&other) noexcept;
    /// Shares the record of other.
    HomePageType &operator=(const HomePageType &other);
    /// Swaps records with other.
    HomePageType &operator=(HomePageType &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Drops this copy's share of the record.
    ~HomePageType();
    /// Swaps the records of this object and other; never fails.
    void swap(HomePageType &other) noexcept { d.swap(other.d); }

    /// All bits set until an id is read or set.
    unsigned int id() const;
    /// Sets id().
    void setId(unsigned int id);
    /// The name of this kind of home page.
    QString name() const;
    /// Sets name().
    void setName(const QString &name);

private:
    QSharedDataPointer<HomePageTypePrivate> d;
};

/**
 * Reads "homepagetype" items, and "homepagetypes" as some servers name them.
 *
 * Thread safety: reentrant; one reader per reply, used in one thread; readers in different
 * threads are independent.
 */
class CALVIX_EXPORT HomePageType::Parser : public Calvix::Parser<HomePageType>
{
public:
    QStringList xmlElement() const override;
    HomePageType parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::HomePageType)

#endif
