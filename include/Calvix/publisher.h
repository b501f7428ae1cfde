#ifndef CALVIX_PUBLISHER_H
#define CALVIX_PUBLISHER_H

#include <Calvix/calvix_export.h>
#include <Calvix/field.h>
#include <Calvix/parser.h>
#include <Calvix/target.h>

#include <QList>
#include <QSharedDataPointer>
#include <QString>

namespace Calvix
{
class PublisherPrivate;

/**
 * A publishing service, with the form fields it asks for and the targets it supports.
 *
 * Thread safety: reentrant; a value, implicitly shared with an atomic count; copies may go to
 * other threads, one object must not be written from two threads at once.
 */
class CALVIX_EXPORT Publisher
{
public:
    class Parser;

    /// An empty Publisher with every field at its default.
    Publisher();
    /// Shares the record of other; the first change to either copy detaches it.
    Publisher(const Publisher &other);
    /// Takes over the record of other, which may then only be assigned to or destroyed.
    Publisher(Publisher &&other) noexcept;
    /// Shares the record of other.
    Publisher &operator=(const Publisher &other);
    /// Swaps records with other.
    Publisher &operator=(Publisher &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Drops this copy's share of the record.
    ~Publisher();
    /// Swaps the records of this object and other; never fails.
    void swap(Publisher &other) noexcept { d.swap(other.d); }

    /// The publisher's id.
    QString id() const;
    /// Sets id().
    void setId(const QString &id);
    /// The publisher's name.
    QString name() const;
    /// Sets name().
    void setName(const QString &name);
    /// Where an account on the service can be registered.
    QString url() const;
    /// Sets url().
    void setUrl(const QString &url);
    /// The form fields to fill in (savePublisherField()) before publishing.
    QList<Field> fields() const;
    /// Appends field.
    void addField(const Field &field);
    /// Targets as the reply names them; their ids stay empty.
    QList<Target> targets() const;
    /// Appends target.
    void addTarget(const Target &target);

    /// True when the id is not empty.
    bool isValid() const;

private:
    QSharedDataPointer<PublisherPrivate> d;
};

/**
 * Reads "publisher" items (also sent as "user").
 *
 * Thread safety: reentrant; one reader per reply, used in one thread; readers in different
 * threads are independent.
 */
class CALVIX_EXPORT Publisher::Parser : public Calvix::Parser<Publisher>
{
public:
    QStringList xmlElement() const override;
    Publisher parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Publisher)

#endif
