#ifndef CALVIX_PRIVATEDATA_H
#define CALVIX_PRIVATEDATA_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>

#include <QDateTime>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>

namespace Calvix
{
class PrivateDataPrivate;

/**
 * Per-user key/value data an application keeps on the server, with the time each key was last written.
 *
 * Thread safety: reentrant; a value, implicitly shared with an atomic count; copies may go to
 * other threads, one object must not be written from two threads at once.
 */
class CALVIX_EXPORT PrivateData
{
public:
    class Parser;

    /// An empty PrivateData with every field at its default.
    PrivateData();
    /// Shares the record of other; the first change to either copy detaches it.
    PrivateData(const PrivateData &other);
    /// Takes over the record of other, which may then only be assigned to or destroyed.
    PrivateData(PrivateData &&other) noexcept;
    /// Shares the record of other.
    PrivateData &operator=(const PrivateData &other);
    /// Swaps records with other.
    PrivateData &operator=(PrivateData &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Drops this copy's share of the record.
    ~PrivateData();
    /// Swaps the records of this object and other; never fails.
    void swap(PrivateData &other) noexcept { d.swap(other.d); }

    /// Stores value under key and stamps the key with the current local time.
    void setAttribute(const QString &key, const QString &value);
    /// The value under key; a null string when absent.
    QString attribute(const QString &key) const;
    /// When key was last written; a null date-time when unknown.
    QDateTime timestamp(const QString &key) const;
    /// Stamps key without touching its value.
    void setTimestamp(const QString &key, const QDateTime &when);
    /// The keys that have a value, in ascending order.
    QStringList keys() const;

private:
    QSharedDataPointer<PrivateDataPrivate> d;
};

/**
 * Reads a "privatedata" item; it runs to the end tag of "data" or "user".
 *
 * Thread safety: reentrant; one reader per reply, used in one thread; readers in different
 * threads are independent.
 */
class CALVIX_EXPORT PrivateData::Parser : public Calvix::Parser<PrivateData>
{
public:
    QStringList xmlElement() const override;
    PrivateData parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::PrivateData)

#endif
