/*
 * Holds one activity entry and reads it from a reply. The reply lists the person's details as
 * direct children of the activity, so personField() passes them to setters of the embedded Person,
 * while the other fields are written straight into the record.
 */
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
    // The person's id plays no part: an activity with an unknown person can still be valid.
    return !d->id.isEmpty();
}

namespace
{
using namespace Reading;

// A field of the person the activity concerns.
template<auto Setter, auto Convert = &Text::asIs>
void personField(Cursor<ActivityPrivate> &cursor)
{
    (cursor.record.associatedPerson.*Setter)(Convert(elementText(cursor.xml)));
}

// The four person rows fill the same associatedPerson, each through its own setter, so they may
// come in a different order or be partly absent. A timestamp with "+02:00" becomes a UTC instant;
// without a zone it is local time.
const ChildRule<ActivityPrivate> activityChildren[] = {
    {u"id", text<&ActivityPrivate::id>},
    {u"personid", personField<&Person::setId>},
    {u"avatarpic", personField<&Person::setAvatarUrl, &Text::toUrl>},
    {u"firstname", personField<&Person::setFirstName>},
    {u"lastname", personField<&Person::setLastName>},
    {u"timestamp", text<&ActivityPrivate::timestamp, Dates::activityTime>},
    {u"message", text<&ActivityPrivate::message>},
    {u"link", text<&ActivityPrivate::link, &Text::toUrl>},
};
const ItemFormat<ActivityPrivate> activityFormat({u"activity"}, activityChildren);
} // namespace

CALVIX_TABLE_PARSER(Activity, activityFormat)

} // namespace Calvix
