/*
 * Holds an achievement's data and reads it from a reply through a table that pairs child element
 * names with readers. The two enums travel as text, and the public string conversions serve the
 * table as well as callers. Progress has no fixed type: readProgress() picks one from the
 * achievement type already stored in the record, so "type" has to come before "progress" in the
 * reply for the two to match.
 */
#include "achievement.h"
#include "itemreader_p.h"
#include "valuetype_p.h"

namespace Calvix
{
class AchievementPrivate : public QSharedData
{
public:
    QString id;
    QString contentId;
    QString name;
    QString description;
    QString explanation;
    // Stays 0 when the element is missing, and Text::toInt() also gives 0 for a text that is no
    // number, so the two cases look alike.
    int points = 0;
    QUrl image;
    QStringList dependencies;
    // The same value stringToAchievementVisibility() gives for an unknown text, so a missing and
    // an unknown element end alike.
    Achievement::Visibility visibility = Achievement::Visible;
    // Also decides how progress is read when no "type" element has come before it.
    Achievement::Type type = Achievement::Flowing;
    QStringList options;
    int steps = 0;
    // When read from a reply, a float, an int, a string or a string list, depending on type at
    // that moment. Code that unpacks it should look at type first.
    QVariant progress;
};

CALVIX_VALUE_TYPE_MEMBERS(Achievement)
CALVIX_PROPERTY(Achievement, QString, id, setId)
CALVIX_PROPERTY(Achievement, QString, contentId, setContentId)
CALVIX_PROPERTY(Achievement, QString, name, setName)
CALVIX_PROPERTY(Achievement, QString, description, setDescription)
CALVIX_PROPERTY(Achievement, QString, explanation, setExplanation)
CALVIX_SCALAR_PROPERTY(Achievement, int, points, setPoints)
CALVIX_PROPERTY(Achievement, QUrl, image, setImage)
CALVIX_PROPERTY(Achievement, QStringList, dependencies, setDependencies)
CALVIX_SCALAR_PROPERTY(Achievement, Achievement::Visibility, visibility, setVisibility)
CALVIX_SCALAR_PROPERTY(Achievement, Achievement::Type, type, setType)
CALVIX_PROPERTY(Achievement, QStringList, options, setOptions)
CALVIX_SCALAR_PROPERTY(Achievement, int, steps, setSteps)
CALVIX_PROPERTY(Achievement, QVariant, progress, setProgress)

void Achievement::addDependency(const QString &dependency)
{
    // Duplicates are not filtered out, here or in addOption().
    d->dependencies.append(dependency);
}

void Achievement::removeDependency(const QString &dependency)
{
    // Takes out the first match and leaves later duplicates; a name that is not in the list
    // changes nothing.
    d->dependencies.removeOne(dependency);
}

void Achievement::addOption(const QString &option)
{
    d->options.append(option);
}

void Achievement::removeOption(const QString &option)
{
    d->options.removeOne(option);
}

bool Achievement::isValid() const
{
    // Looks at the id alone, so an achievement read without one counts as invalid even if its
    // other fields are filled.
    return !d->id.isEmpty();
}

// The comparison is exact and case-sensitive: "Stepped" or an empty text gives Flowing, the same
// as "flowing". A new type needs a branch here, a case in achievementTypeToString() and one in
// readProgress().
Achievement::Type Achievement::stringToAchievementType(const QString &text)
{
    if (text == u"stepped") {
        return Stepped;
    }
    if (text == u"namedsteps") {
        return NamedSteps;
    }
    if (text == u"set") {
        return Set;
    }
    return Flowing;
}

QString Achievement::achievementTypeToString(Type type)
{
    switch (type) {
    case Flowing: return QStringLiteral("flowing");
    case Stepped: return QStringLiteral("stepped");
    case NamedSteps: return QStringLiteral("namedsteps");
    case Set: return QStringLiteral("set");
    }
    // Reached for a number cast to Type that matches no enumerator; the null string tells it from
    // the named types.
    return QString();
}

Achievement::Visibility Achievement::stringToAchievementVisibility(const QString &text)
{
    if (text == u"dependents") {
        return Dependents;
    }
    if (text == u"secret") {
        return Secret;
    }
    // "visible" has no branch of its own: it lands here together with unknown texts.
    return Visible;
}

QString Achievement::achievementVisibilityToString(Visibility visibility)
{
    switch (visibility) {
    case Visible: return QStringLiteral("visible");
    case Dependents: return QStringLiteral("dependents");
    case Secret: return QStringLiteral("secret");
    }
    return QString();
}

namespace
{
using namespace Reading;
// Each format names the enclosing element, the entry element and the entry reader. dependencyList
// and optionList are template arguments in the table below, so they need static storage.
const ListFormat<QString> dependencyList{u"dependencies", u"achievement_id", textEntry<>};
const ListFormat<QString> optionList{u"options", u"option", textEntry<>};
const ListFormat<QString> reachedList{u"progress", u"reached", textEntry<>};

// The kind of progress follows the type read so far: a "type" after "progress" changes nothing.
void readProgress(Cursor<AchievementPrivate> &cursor)
{
    QXmlStreamReader &xml = cursor.xml;
    QVariant &progress = cursor.record.progress;
    // With type Stepped, "3" is stored as the int 3; with Flowing it is stored as the float 3. Set
    // expects nested "reached" elements instead of plain text.
    switch (cursor.record.type) {
    case Achievement::Flowing: progress = Text::toFloat(elementText(xml)); break;
    case Achievement::Stepped: progress = Text::toInt(elementText(xml)); break;
    case Achievement::NamedSteps: progress = elementText(xml); break;
    case Achievement::Set: progress = QStringList(readList(xml, reachedList)); break;
    }
}

const ChildRule<AchievementPrivate> achievementChildren[] = {
    {u"id", text<&AchievementPrivate::id>},
    {u"content_id", text<&AchievementPrivate::contentId>},
    {u"name", text<&AchievementPrivate::name>},
    {u"description", text<&AchievementPrivate::description>},
    {u"explanation", text<&AchievementPrivate::explanation>},
    {u"points", text<&AchievementPrivate::points, &Text::toInt>},
    {u"image", text<&AchievementPrivate::image, &Text::toUrl>},
    {u"dependencies", list<&AchievementPrivate::dependencies, dependencyList, Repeated::Replace>},
    {u"visibility", text<&AchievementPrivate::visibility, &Achievement::stringToAchievementVisibility>},
    {u"type", text<&AchievementPrivate::type, &Achievement::stringToAchievementType>},
    {u"options", list<&AchievementPrivate::options, optionList, Repeated::Replace>},
    {u"steps", text<&AchievementPrivate::steps, &Text::toInt>},
    {u"progress", readProgress},
};
const ItemFormat<AchievementPrivate> achievementFormat({u"achievement"}, achievementChildren);
} // namespace

CALVIX_TABLE_PARSER(Achievement, achievementFormat)

} // namespace Calvix
