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
    QDate startDate;
    QDate endDate;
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
    return d->extendedAttributes.value(key);
}

QMap<QString, QString> Event::extendedAttributes() const
{
    return d->extendedAttributes;
}

void Event::addExtendedAttribute(const QString &key, const QString &value)
{
    d->extendedAttributes.insert(key, value);
}

bool Event::isValid() const
{
    return !d->id.isEmpty();
}

namespace
{
using namespace Reading;
const ChildRule<Event> eventChildren[] = {
    {u"id", text<&Event::setId>},
    {u"name", text<&Event::setName>},
    {u"description", text<&Event::setDescription>},
    {u"user", text<&Event::setUser>},
    {u"startdate", text<&Event::setStartDate, &Text::isoDateWithoutOffset>},
    {u"enddate", text<&Event::setEndDate, &Text::isoDateWithoutOffset>},
    {u"latitude", text<&Event::setLatitude, &Text::toCoordinate>},
    {u"longitude", text<&Event::setLongitude, &Text::toCoordinate>},
    {u"homepage", text<&Event::setHomepage, &Text::toUrl>},
    {u"country", text<&Event::setCountry>},
    {u"city", text<&Event::setCity>},
};
const ItemFormat<Event> eventFormat{
    {u"event"}, eventChildren, count(eventChildren), End::AtOpeningName, {}, attribute<&Event::addExtendedAttribute>};
} // namespace

CALVIX_TABLE_PARSER(Event, eventFormat)

} // namespace Calvix
