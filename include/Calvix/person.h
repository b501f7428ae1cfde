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

/// A user profile; profile fields without their own accessor are kept as extended attributes.
class CALVIX_EXPORT Person
{
public:
    class Parser;

    Person();
    Person(const Person &other);
    Person(Person &&other) noexcept;
    Person &operator=(const Person &other);
    Person &operator=(Person &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~Person();
    void swap(Person &other) noexcept { d.swap(other.d); }

    QString id() const;
    void setId(const QString &id);
    QString firstName() const;
    void setFirstName(const QString &name);
    QString lastName() const;
    void setLastName(const QString &name);
    /// Null when the server sent none or an unreadable one.
    QDate birthday() const;
    void setBirthday(const QDate &date);
    QString country() const;
    void setCountry(const QString &country);
    double latitude() const;
    void setLatitude(double latitude);
    double longitude() const;
    void setLongitude(double longitude);
    QUrl avatarUrl() const;
    void setAvatarUrl(const QUrl &url);
    /// The home page as the server wrote it (not parsed as a URL).
    QString homepage() const;
    void setHomepage(const QString &homepage);
    QString city() const;
    void setCity(const QString &city);

    /// The value stored under key, or a null string.
    QString extendedAttribute(const QString &key) const;
    QMap<QString, QString> extendedAttributes() const;
    /// Replaces the value of an existing key.
    void addExtendedAttribute(const QString &key, const QString &value);

    /// True when the id is not empty.
    bool isValid() const;

private:
    QSharedDataPointer<PersonPrivate> d;
};

/// Reads "person" and "user" items; the avatar url is kept only when "avatarpicfound" is non-zero.
class CALVIX_EXPORT Person::Parser : public Calvix::Parser<Person>
{
public:
    QStringList xmlElement() const override;
    Person parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Person)

#endif
