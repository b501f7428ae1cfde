#include "activity.h"
#include "itemreader_p.h"
#include "valuetype_p.h"

#include <utility>

namespace Calvix
{
class ActivityPrivate : public QSharedData
{
public:
    QString id;
    Person associatedPerson;
    QDateTime timestamp;
    QString message;
    QUrl link;
};

CALVIX_VALUE_TYPE_MEMBERS(Activity)
CALVIX_PROPERTY(Activity, QString, id, setId)
CALVIX_PROPERTY(Activity, Person, associatedPerson, setAssociatedPerson)
CALVIX_PROPERTY(Activity, QDateTime, timestamp, setTimestamp)
CALVIX_PROPERTY(Activity, QString, message, setMessage)
CALVIX_PROPERTY(Activity, QUrl, link, setLink)

bool Activity::isValid() const
{
    return !d->id.isEmpty();
}

namespace
{
using namespace Reading;

// A field of the person the activity concerns.
template<auto Setter, auto Convert = &Text::asIs>
void personField(Cursor<Activity> &cursor)
{
    Person associated = cursor.item.associatedPerson();
    cursor.item.setAssociatedPerson(Person()); // let go of the item's copy so the setter does not copy the record
    (associated.*Setter)(Convert(cursor.xml.readElementText()));
    cursor.item.setAssociatedPerson(std::move(associated));
}

const ChildRule<Activity> activityChildren[] = {
    {u"id", text<&Activity::setId>},
    {u"personid", personField<&Person::setId>},
    {u"avatarpic", personField<&Person::setAvatarUrl, &Text::toUrl>},
    {u"firstname", personField<&Person::setFirstName>},
    {u"lastname", personField<&Person::setLastName>},
    // A positive offset is dropped and the time taken as local; "Z" and negative offsets are honoured.
    {u"timestamp", text<&Activity::setTimestamp, &Text::activityDateTime>},
    {u"message", text<&Activity::setMessage>},
    {u"link", text<&Activity::setLink, &Text::toUrl>},
};
const ItemFormat<Activity> activityFormat{{u"activity"}, activityChildren, count(activityChildren)};
} // namespace

CALVIX_TABLE_PARSER(Activity, activityFormat)

} // namespace Calvix
