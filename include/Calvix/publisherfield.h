#ifndef CALVIX_PUBLISHERFIELD_H
#define CALVIX_PUBLISHERFIELD_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>

#include <QSharedDataPointer>
#include <QString>

namespace Calvix
{
class PublisherFieldPrivate;

/**
 * One filled-in publishing field saved for a project.
 *
 * Thread safety: reentrant; a value, implicitly shared with an atomic count; copies may go to
 * other threads, one object must not be written from two threads at once.
 */
class CALVIX_EXPORT PublisherField
{
public:
    class Parser;

    /// An empty PublisherField with every field at its default.
    PublisherField();
    /// Shares the record of other; the first change to either copy detaches it.
    PublisherField(const PublisherField &other);
    /// Takes over the record of other, which may then only be assigned to or destroyed.
    PublisherField(PublisherField &&other) noexcept;
    /// Shares the record of other.
    PublisherField &operator=(const PublisherField &other);
    /// Swaps records with other.
    PublisherField &operator=(PublisherField &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Drops this copy's share of the record.
    ~PublisherField();
    /// Swaps the records of this object and other; never fails.
    void swap(PublisherField &other) noexcept { d.swap(other.d); }

    /// The field's name, the key its value is saved under.
    QString name() const;
    /// Sets name().
    void setName(const QString &name);
    /// The kind of input, read from the "fieldtype" element and sent as "fieldtype".
    QString type() const;
    /// Sets type().
    void setType(const QString &type);
    /// The value filled in for the field.
    QString data() const;
    /// Sets data().
    void setData(const QString &data);

    /// Always true: a field without any text is still a field.
    bool isValid() const;

private:
    QSharedDataPointer<PublisherFieldPrivate> d;
};

/**
 * Reads "field" items.
 *
 * Thread safety: reentrant; one reader per reply, used in one thread; readers in different
 * threads are independent.
 */
class CALVIX_EXPORT PublisherField::Parser : public Calvix::Parser<PublisherField>
{
public:
    QStringList xmlElement() const override;
    PublisherField parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::PublisherField)

#endif
