/*
 * Holds a person as a shared record and reads it from a "person" or "user" element. personChildren
 * maps known elements to fields; children without a rule go to extendedAttributes, the same map
 * that addExtendedAttribute() writes. The avatar needs two elements, so avatarFound() notes its
 * finding in the cursor's scratch and dropUnfoundAvatar() acts on it once the item is finished.
 */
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
    // An unknown key gives an empty string; use extendedAttributes() to tell it from an empty
    // value.
    return d->extendedAttributes.value(key);
}

QMap<QString, QString> Person::extendedAttributes() const
{
    return d->extendedAttributes;
}

void Person::addExtendedAttribute(const QString &key, const QString &value)
{
    // A second value for the same key replaces the first.
    d->extendedAttributes.insert(key, value);
}

bool Person::isValid() const
{
    return !d->id.isEmpty();
}

namespace
{
using namespace Reading;

// Whether a non-zero "avatarpicfound" was seen; a later zero does not clear it.
struct AvatarSeen {
    bool found = false;
};

void avatarFound(Cursor<PersonPrivate, AvatarSeen> &cursor)
{
    if (Text::toInt(elementText(cursor.xml)) != 0) {
        cursor.scratch.found = true;
    }
}

// Servers send a placeholder picture url for users without an avatar.
void dropUnfoundAvatar(Cursor<PersonPrivate, AvatarSeen> &cursor)
{
    // Runs at the end because "avatarpicfound" may come before or after "avatarpic". If it is
    // missing altogether, the url is cleared as well.
    if (!cursor.scratch.found) {
        cursor.record.avatarUrl = QUrl();
    }
}

const ChildRule<PersonPrivate, AvatarSeen> personChildren[] = {
    {u"personid", text<&PersonPrivate::id>},
    {u"firstname", text<&PersonPrivate::firstName>},
    {u"lastname", text<&PersonPrivate::lastName>},
    {u"homepage", text<&PersonPrivate::homepage>},
    {u"avatarpic", text<&PersonPrivate::avatarUrl, &Text::toUrl>},
    {u"avatarpicfound", avatarFound},
    {u"birthday", text<&PersonPrivate::birthday, Dates::calendarDay>},
    {u"city", text<&PersonPrivate::city>},
    {u"country", text<&PersonPrivate::country>},
    {u"latitude", text<&PersonPrivate::latitude, &Text::toCoordinate>},
    {u"longitude", text<&PersonPrivate::longitude, &Text::toCoordinate>},
};
// A new rule in personChildren takes its element out of the extended attributes, where callers may
// be reading it by name.
const auto personFormat = ItemFormat<PersonPrivate, AvatarSeen>({u"person", u"user"}, personChildren)
                              .endingAtAnyItemName()
                              .readingUnknownChildrenWith(attribute<&PersonPrivate::extendedAttributes>)
                              .finishingWith(dropUnfoundAvatar);
} // namespace

CALVIX_TABLE_PARSER(Person, personFormat)

} // namespace Calvix
