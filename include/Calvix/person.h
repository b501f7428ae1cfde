#ifndef CALVIX_PERSON_H
#define CALVIX_PERSON_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>

#include <QDate>
#include <QMap>
#include <QSharedDataPointer>
#include <QString>
#include <QUrl>

namespace Calvix
{
class PersonPrivate;

/**
 * A user profile; profile fields without their own accessor are kept as extended attributes.
 *
 * Thread safety: reentrant; a value, implicitly shared with an atomic count; copies may go to
 * other threads, one object must not be written from two threads at once.
 */
class CALVIX_EXPORT Person
{
public:
    class Parser;

    /// An empty Person with every field at its default.
    Person();
    /// Shares the record of other; the first change to either copy detaches it.
    Person(const Person &other);
    /// Takes over the record of other, which may then only be assigned to or destroyed.
    Person(Person &&other) noexcept;
    /// Shares the record of other.
    Person &operator=(const Person &other);
    /// Swaps records with other.
    Person &operator=(Person &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Drops this copy's share of the record.
    ~Person();
    /// Swaps the records of this object and other; never fails.
    void swap(Person &other) noexcept { d.swap(other.d); }

    /// The id, read from the "personid" element.
    QString id() const;
    /// Sets id().
    void setId(const QString &id);
    /// The first name, read from the "firstname" element.
    QString firstName() const;
    /// Sets firstName().
    void setFirstName(const QString &name);
    /// The last name, read from the "lastname" element.
    QString lastName() const;
    /// Sets lastName().
    void setLastName(const QString &name);
    /// Null when the server sent none or an unreadable one.
    QDate birthday() const;
    /// Sets birthday().
    void setBirthday(const QDate &date);
    /// The country, read from the "country" element.
    QString country() const;
    /// Sets country().
    void setCountry(const QString &country);
    /// The latitude, read from the "latitude" element.
    double latitude() const;
    /// Sets latitude().
    void setLatitude(double latitude);
    /// The longitude, read from the "longitude" element.
    double longitude() const;
    /// Sets longitude().
    void setLongitude(double longitude);
    /// The avatar url, read from the "avatarpic" element.
    QUrl avatarUrl() const;
    /// Sets avatarUrl().
    void setAvatarUrl(const QUrl &url);
    /// The home page as the server wrote it (not parsed as a URL).
    QString homepage() const;
    /// Sets homepage().
    void setHomepage(const QString &homepage);
    /// The city, read from the "city" element.
    QString city() const;
    /// Sets city().
    void setCity(const QString &city);

    /// The value stored under key, or a null string.
    QString extendedAttribute(const QString &key) const;
    /// Every profile field without its own accessor, keyed by element name.
    QMap<QString, QString> extendedAttributes() const;
    /// Replaces the value of an existing key.
    void addExtendedAttribute(const QString &key, const QString &value);

    /// True when the id is not empty.
    bool isValid() const;

private:
    QSharedDataPointer<PersonPrivate> d;
};

/**
 * Reads "person" and "user" items; the avatar url is kept only when "avatarpicfound" is non-zero.
 *
 * Thread safety: reentrant; one reader per reply, used in one thread; readers in different
 * threads are independent.
 */
class CALVIX_EXPORT Person::Parser : public Calvix::Parser<Person>
{
public:
    QStringList xmlElement() const override;
    Person parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Person)

#endif
