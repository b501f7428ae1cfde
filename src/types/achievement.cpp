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
    int points = 0;
    QUrl image;
    QStringList dependencies;
    Achievement::Visibility visibility = Achievement::Visible;
    Achievement::Type type = Achievement::Flowing;
    QStringList options;
    int steps = 0;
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
    d->dependencies.append(dependency);
}

void Achievement::removeDependency(const QString &dependency)
{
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
    return !d->id.isEmpty();
}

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
const ListFormat<QString> dependencyList{u"dependencies", u"achievement_id", textEntry<>};
const ListFormat<QString> optionList{u"options", u"option", textEntry<>};
const ListFormat<QString> reachedList{u"progress", u"reached", textEntry<>};

// The kind of progress follows the type read so far: a "type" after "progress" changes nothing.
void readProgress(Cursor<Achievement> &cursor)
{
    QXmlStreamReader &xml = cursor.xml;
    switch (cursor.item.type()) {
    case Achievement::Flowing: cursor.item.setProgress(Text::toFloat(xml.readElementText())); break;
    case Achievement::Stepped: cursor.item.setProgress(Text::toInt(xml.readElementText())); break;
    case Achievement::NamedSteps: cursor.item.setProgress(xml.readElementText()); break;
    case Achievement::Set: cursor.item.setProgress(QStringList(readList(xml, reachedList))); break;
    }
}

const ChildRule<Achievement> achievementChildren[] = {
    {u"id", text<&Achievement::setId>},
    {u"content_id", text<&Achievement::setContentId>},
    {u"name", text<&Achievement::setName>},
    {u"description", text<&Achievement::setDescription>},
    {u"explanation", text<&Achievement::setExplanation>},
    {u"points", text<&Achievement::setPoints, &Text::toInt>},
    {u"image", text<&Achievement::setImage, &Text::toUrl>},
    {u"dependencies", list<&Achievement::setDependencies, dependencyList>},
    {u"visibility", text<&Achievement::setVisibility, &Achievement::stringToAchievementVisibility>},
    {u"type", text<&Achievement::setType, &Achievement::stringToAchievementType>},
    {u"options", list<&Achievement::setOptions, optionList>},
    {u"steps", text<&Achievement::setSteps, &Text::toInt>},
    {u"progress", readProgress},
};
const ItemFormat<Achievement> achievementFormat{{u"achievement"}, achievementChildren, count(achievementChildren)};
} // namespace

CALVIX_TABLE_PARSER(Achievement, achievementFormat)

} // namespace Calvix
