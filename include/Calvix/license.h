#ifndef CALVIX_LICENSE_H
#define CALVIX_LICENSE_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>

#include <QSharedDataPointer>
#include <QString>
#include <QUrl>

namespace Calvix
{
class LicensePrivate;

/**
 * A licence content may carry.
 *
 * Thread safety: reentrant; a value, implicitly shared with an atomic count; copies may go to
 * other threads, one object must not be written from two threads at once.
 */
class CALVIX_EXPORT License
{
public:
    class Parser;

    /// An empty License with every field at its default.
    License();
    /// Shares the record of other; the first change to either copy detaches it.
    License(const License &other);
    /// Takes over the record of other, which may then only be assigned to or destroyed.
    License(License &&other) noexcept;
    /// Shares the record of other.
    License &operator=(const License &other);
    /// Swaps records with other.
    License &operator=(License &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Drops this copy's share of the record.
    ~License();
    /// Swaps the records of this object and other; never fails.
    void swap(License &other) noexcept { d.swap(other.d); }

    /// All bits set until an id is read or set.
    unsigned int id() const;
    /// Sets id().
    void setId(unsigned int id);
    /// The licence's name.
    QString name() const;
    /// Sets name().
    void setName(const QString &name);
    /// Where the licence text is published.
    QUrl url() const;
    /// Sets url().
    void setUrl(const QUrl &url);

private:
    QSharedDataPointer<LicensePrivate> d;
};

/**
 * Reads "license" items.
 *
 * Thread safety: reentrant; one reader per reply, used in one thread; readers in different
 * threads are independent.
 */
class CALVIX_EXPORT License::Parser : public Calvix::Parser<License>
{
public:
    QStringList xmlElement() const override;
    License parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::License)

#endif
