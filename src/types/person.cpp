#include "person.h"
#include "itemreader_p.h"
#include "valuetype_p.h"

namespace Calvix
{
class PersonPrivate : public QSharedData
{
public:
    QString id;
    QString firstName;
    QString lastName;
    QDate birthday;
    QString country;
    double latitude = 0;
    double longitude = 0;
    QUrl avatarUrl;
    QString homepage;
    QString city;
    QMap<QString, QString> extendedAttributes;
};

CALVIX_VALUE_TYPE_MEMBERS(Person)
CALVIX_PROPERTY(Person, QString, id, setId)
CALVIX_PROPERTY(Person, QString, firstName, setFirstName)
CALVIX_PROPERTY(Person, QString, lastName, setLastName)
CALVIX_PROPERTY(Person, QDate, birthday, setBirthday)
CALVIX_PROPERTY(Person, QString, country, setCountry)
CALVIX_SCALAR_PROPERTY(Person, double, latitude, setLatitude)
CALVIX_SCALAR_PROPERTY(Person, double, longitude, setLongitude)
CALVIX_PROPERTY(Person, QUrl, avatarUrl, setAvatarUrl)
CALVIX_PROPERTY(Person, QString, homepage, setHomepage)
CALVIX_PROPERTY(Person, QString, city, setCity)

QString Person::extendedAttribute(const QString &key) const
{
    return d->extendedAttributes.value(key);
}

QMap<QString, QString> Person::extendedAttributes() const
{
    return d->extendedAttributes;
}

void Person::addExtendedAttribute(const QString &key, const QString &value)
{
    d->extendedAttributes.insert(key, value);
}

bool Person::isValid() const
{
    return !d->id.isEmpty();
}

namespace
{
using namespace Reading;

// The flag records a non-zero "avatarpicfound"; a later zero does not clear it.
void avatarFound(Cursor<Person> &cursor)
{
    if (Text::toInt(cursor.xml.readElementText()) != 0) {
        cursor.flag = true;
    }
}

// Servers send a placeholder picture url for users without an avatar.
void dropUnfoundAvatar(Cursor<Person> &cursor)
{
    if (!cursor.flag) {
        cursor.item.setAvatarUrl(QUrl());
    }
}

const ChildRule<Person> personChildren[] = {
    {u"personid", text<&Person::setId>},
    {u"firstname", text<&Person::setFirstName>},
    {u"lastname", text<&Person::setLastName>},
    {u"homepage", text<&Person::setHomepage>},
    {u"avatarpic", text<&Person::setAvatarUrl, &Text::toUrl>},
    {u"avatarpicfound", avatarFound},
    {u"birthday", text<&Person::setBirthday, &Text::isoDate>},
    {u"city", text<&Person::setCity>},
    {u"country", text<&Person::setCountry>},
    {u"latitude", text<&Person::setLatitude, &Text::toCoordinate>},
    {u"longitude", text<&Person::setLongitude, &Text::toCoordinate>},
};
const ItemFormat<Person> personFormat{{u"person", u"user"},
                                      personChildren,
                                      count(personChildren),
                                      End::AtEndNames,
                                      {u"person", u"user"},
                                      attribute<&Person::addExtendedAttribute>,
                                      dropUnfoundAvatar};
} // namespace

CALVIX_TABLE_PARSER(Person, personFormat)

} // namespace Calvix
