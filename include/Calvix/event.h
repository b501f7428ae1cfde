#ifndef CALVIX_EVENT_H
#define CALVIX_EVENT_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>

#include <QDate>
#include <QMap>
#include <QSharedDataPointer>
#include <QString>
#include <QUrl>

namespace Calvix
{
class EventPrivate;

/**
 * An entry of an event calendar; children without their own accessor are kept as extended attributes.
 *
 * Thread safety: reentrant; a value, implicitly shared with an atomic count; copies may go to
 * other threads, one object must not be written from two threads at once.
 */
class CALVIX_EXPORT Event
{
public:
    class Parser;

    /// An empty Event with every field at its default.
    Event();
    /// Shares the record of other; the first change to either copy detaches it.
    Event(const Event &other);
    /// Takes over the record of other, which may then only be assigned to or destroyed.
    Event(Event &&other) noexcept;
    /// Shares the record of other.
    Event &operator=(const Event &other);
    /// Swaps records with other.
    Event &operator=(Event &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Drops this copy's share of the record.
    ~Event();
    /// Swaps the records of this object and other; never fails.
    void swap(Event &other) noexcept { d.swap(other.d); }

    /// The id, read from the "id" element.
    QString id() const;
    /// Sets id().
    void setId(const QString &id);
    /// The name, read from the "name" element.
    QString name() const;
    /// Sets name().
    void setName(const QString &name);
    /// The description, read from the "description" element.
    QString description() const;
    /// Sets description().
    void setDescription(const QString &description);
    /// The login of the person who announced the event, read from the "user" element.
    QString user() const;
    /// Sets user().
    void setUser(const QString &user);
    /// The day the event starts.
    QDate startDate() const;
    /// Sets startDate().
    void setStartDate(const QDate &date);
    /// The day the event ends.
    QDate endDate() const;
    /// Sets endDate().
    void setEndDate(const QDate &date);
    /// The latitude, read from the "latitude" element.
    double latitude() const;
    /// Sets latitude().
    void setLatitude(double latitude);
    /// The longitude, read from the "longitude" element.
    double longitude() const;
    /// Sets longitude().
    void setLongitude(double longitude);
    /// The homepage, read from the "homepage" element.
    QUrl homepage() const;
    /// Sets homepage().
    void setHomepage(const QUrl &url);
    /// The country, read from the "country" element.
    QString country() const;
    /// Sets country().
    void setCountry(const QString &country);
    /// The city, read from the "city" element.
    QString city() const;
    /// Sets city().
    void setCity(const QString &city);

    /// The value stored under key, or a null string.
    QString extendedAttribute(const QString &key) const;
    /// Every field without its own accessor, keyed by element name.
    QMap<QString, QString> extendedAttributes() const;
    /// Replaces the value of an existing key.
    void addExtendedAttribute(const QString &key, const QString &value);

    /// True when the id is not empty.
    bool isValid() const;

private:
    QSharedDataPointer<EventPrivate> d;
};

/**
 * Reads "event" items.
 *
 * Thread safety: reentrant; one reader per reply, used in one thread; readers in different
 * threads are independent.
 */
class CALVIX_EXPORT Event::Parser : public Calvix::Parser<Event>
{
public:
    QStringList xmlElement() const override;
    Event parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Event)

#endif
