/*
 * Holds a project as a shared record with plain accessors and reads it from XML. projectChildren
 * names the field for each element, and projectFormat accepts either "project" or "user" as the
 * element around them. Two children need more than copying: the developers are split into a list,
 * and "projectlist" is consumed without being stored.
 */
#include "project.h"
#include "itemreader_p.h"
#include "valuetype_p.h"

namespace Calvix
{
class ProjectPrivate : public QSharedData
{
public:
    QString id;
    QString name;
    QString version;
    QString license;
    QString url;
    QString summary;
    QString description;
    QStringList developers;
    QString requirements;
    QString specFile;
    QMap<QString, QString> extendedAttributes;
};

CALVIX_VALUE_TYPE_MEMBERS(Project)
CALVIX_PROPERTY(Project, QString, id, setId)
CALVIX_PROPERTY(Project, QString, name, setName)
CALVIX_PROPERTY(Project, QString, version, setVersion)
CALVIX_PROPERTY(Project, QString, license, setLicense)
CALVIX_PROPERTY(Project, QString, url, setUrl)
CALVIX_PROPERTY(Project, QString, summary, setSummary)
CALVIX_PROPERTY(Project, QString, description, setDescription)
CALVIX_PROPERTY(Project, QStringList, developers, setDevelopers)
CALVIX_PROPERTY(Project, QString, requirements, setRequirements)
CALVIX_PROPERTY(Project, QString, specFile, setSpecFile)

void Project::addExtendedAttribute(const QString &key, const QString &value)
{
    // Replaces the value if the key is already there.
    d->extendedAttributes.insert(key, value);
}

QString Project::extendedAttribute(const QString &key) const
{
    // Gives an empty string for a key that is not there.
    return d->extendedAttributes.value(key);
}

QMap<QString, QString> Project::extendedAttributes() const
{
    return d->extendedAttributes;
}

bool Project::isValid() const
{
    return !d->id.isEmpty();
}

namespace
{
using namespace Reading;

// One developer per line; empty lines are kept as empty names.
QStringList splitAtLineFeeds(const QString &text)
{
    // "a\n\nb" gives "a", "" and "b"; a text without a line feed, even an empty one, gives a
    // single entry.
    return text.split(QLatin1Char('\n'));
}

// Read as text so that nothing inside it is taken for a project field.
void dropText(Cursor<ProjectPrivate> &cursor)
{
    // The call is made for its effect on the reader, which moves past the element; the text itself
    // is thrown away.
    elementText(cursor.xml);
}

const ChildRule<ProjectPrivate> projectChildren[] = {
    {u"projectid", text<&ProjectPrivate::id>},
    {u"name", text<&ProjectPrivate::name>},
    {u"version", text<&ProjectPrivate::version>},
    {u"license", text<&ProjectPrivate::license>},
    {u"url", text<&ProjectPrivate::url>},
    {u"summary", text<&ProjectPrivate::summary>},
    {u"description", text<&ProjectPrivate::description>},
    {u"specfile", text<&ProjectPrivate::specFile>},
    {u"developers", text<&ProjectPrivate::developers, &splitAtLineFeeds>},
    {u"projectlist", dropText},
};
const auto projectFormat = ItemFormat<ProjectPrivate>({u"project", u"user"}, projectChildren).endingAtAnyItemName();
} // namespace

CALVIX_TABLE_PARSER(Project, projectFormat)

} // namespace Calvix
