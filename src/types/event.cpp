/*
 * Stores an event and reads it from an "event" element. Tags listed in the rule table go to typed
 * fields, with days, coordinates and the home page address converted on the way. Other children
 * are kept as strings in a map, so fields this class does not know are still available through
 * extendedAttribute().
 */
#include "event.h"
#include "itemreader_p.h"
#include "valuetype_p.h"

namespace Calvix
{
class EventPrivate : public QSharedData
{
public:
    QString id;
    QString name;
    QString description;
    QString user;
    // Days only: QDate keeps no time of day.
    QDate startDate;
    QDate endDate;
    // Both coordinates are 0 when the reply has none, which is also a real position, so 0 alone
    // does not show that they are missing.
    double latitude = 0;
    double longitude = 0;
    QUrl homepage;
    QString country;
    QString city;
    QMap<QString, QString> extendedAttributes;
};

CALVIX_VALUE_TYPE_MEMBERS(Event)
CALVIX_PROPERTY(Event, QString, id, setId)
CALVIX_PROPERTY(Event, QString, name, setName)
CALVIX_PROPERTY(Event, QString, description, setDescription)
CALVIX_PROPERTY(Event, QString, user, setUser)
CALVIX_PROPERTY(Event, QDate, startDate, setStartDate)
CALVIX_PROPERTY(Event, QDate, endDate, setEndDate)
CALVIX_SCALAR_PROPERTY(Event, double, latitude, setLatitude)
CALVIX_SCALAR_PROPERTY(Event, double, longitude, setLongitude)
CALVIX_PROPERTY(Event, QUrl, homepage, setHomepage)
CALVIX_PROPERTY(Event, QString, country, setCountry)
CALVIX_PROPERTY(Event, QString, city, setCity)

QString Event::extendedAttribute(const QString &key) const
{
    // A missing key gives a null string instead of an error.
    return d->extendedAttributes.value(key);
}

QMap<QString, QString> Event::extendedAttributes() const
{
    return d->extendedAttributes;
}

void Event::addExtendedAttribute(const QString &key, const QString &value)
{
    // A second value for the same key replaces the first.
    d->extendedAttributes.insert(key, value);
}

bool Event::isValid() const
{
    return !d->id.isEmpty();
}

namespace
{
using namespace Reading;
const ChildRule<EventPrivate> eventChildren[] = {
    {u"id", text<&EventPrivate::id>},
    {u"name", text<&EventPrivate::name>},
    {u"description", text<&EventPrivate::description>},
    {u"user", text<&EventPrivate::user>},
    {u"startdate", text<&EventPrivate::startDate, Dates::eventDay>},
    {u"enddate", text<&EventPrivate::endDate, Dates::eventDay>},
    {u"latitude", text<&EventPrivate::latitude, &Text::toCoordinate>},
    {u"longitude", text<&EventPrivate::longitude, &Text::toCoordinate>},
    {u"homepage", text<&EventPrivate::homepage, &Text::toUrl>},
    {u"country", text<&EventPrivate::country>},
    {u"city", text<&EventPrivate::city>},
};
const auto eventFormat = ItemFormat<EventPrivate>({u"event"}, eventChildren)
                             .readingUnknownChildrenWith(attribute<&EventPrivate::extendedAttributes>);
} // namespace

CALVIX_TABLE_PARSER(Event, eventFormat)

} // namespace Calvix
