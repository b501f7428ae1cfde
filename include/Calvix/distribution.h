#ifndef CALVIX_DISTRIBUTION_H
#define CALVIX_DISTRIBUTION_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>

#include <QSharedDataPointer>
#include <QString>

namespace Calvix
{
class DistributionPrivate;

/**
 * A distribution a download may target.
 *
 * Thread safety: reentrant; a value, implicitly shared with an atomic count; copies may go to
 * other threads, one object must not be written from two threads at once.
 */
class CALVIX_EXPORT Distribution
{
public:
    class Parser;

    /// An empty Distribution with every field at its default.
    Distribution();
    /// Shares the record of other; the first change to either copy detaches it.
    Distribution(const Distribution &other);
    /// Takes over the record of other, which may then only be assigned to or destroyed.
    Distribution(Distribution &&other) noexcept;
    /// Shares the record of other.
    Distribution &operator=(const Distribution &other);
    /// Swaps records with other.
    Distribution &operator=(Distribution &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Drops this copy's share of the record.
    ~Distribution();
    /// Swaps the records of this object and other; never fails.
    void swap(Distribution &other) noexcept { d.swap(other.d); }

    /// All bits set until an id is read or set.
    unsigned int id() const;
    /// Sets id().
    void setId(unsigned int id);
    /// The distribution's name.
    QString name() const;
    /// Sets name().
    void setName(const QString &name);

private:
    QSharedDataPointer<DistributionPrivate> d;
};

/**
 * Reads "distribution" items.
 *
 * Thread safety: reentrant; one reader per reply, used in one thread; readers in different
 * threads are independent.
 */
class CALVIX_EXPORT Distribution::Parser : public Calvix::Parser<Distribution>
{
public:
    QStringList xmlElement() const override;
    Distribution parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Distribution)

#endif
