/*
 * Holds a build service with the targets it supports and reads both from a reply. Two tables are
 * nested: the one for a target feeds a list format, which the build service table then uses for
 * its "supportedtargets" child.
 */
#include "buildservice.h"
#include "itemreader_p.h"
#include "valuetype_p.h"

namespace Calvix
{
class BuildServicePrivate : public QSharedData
{
public:
    QString id;
    QString name;
    // Kept as the text received, with no conversion to QUrl.
    QString url;
    QList<Target> targets;
};

CALVIX_VALUE_TYPE_MEMBERS(BuildService)
CALVIX_PROPERTY(BuildService, QString, id, setId)
CALVIX_PROPERTY(BuildService, QString, name, setName)
CALVIX_PROPERTY(BuildService, QString, url, setUrl)

QList<Target> BuildService::targets() const
{
    return d->targets;
}

void BuildService::addTarget(const Target &target)
{
    // Appends without comparing ids, so adding a target twice lists it twice.
    d->targets.append(target);
}

bool BuildService::isValid() const
{
    return !d->id.isEmpty();
}

namespace
{
using namespace Reading;
// These rules point at members of Target itself, not at a private record as in the table below.
const ChildRule<Target> targetChildren[] = {
    {u"id", text<&Target::id>},
    {u"name", text<&Target::name>},
};
const ItemFormat<Target> targetFormat({u"target"}, targetChildren);
const ListFormat<Target> targetList{u"supportedtargets", u"target", itemEntry<targetFormat>};

const ChildRule<BuildServicePrivate> buildServiceChildren[] = {
    {u"id", text<&BuildServicePrivate::id>},
    {u"name", text<&BuildServicePrivate::name>},
    {u"registrationurl", text<&BuildServicePrivate::url>},
    {u"supportedtargets", list<&BuildServicePrivate::targets, targetList, Repeated::Append>},
};
// Either element name introduces a build service.
const auto buildServiceFormat =
    ItemFormat<BuildServicePrivate>({u"buildservice", u"user"}, buildServiceChildren).endingAtAnyItemName();
} // namespace

CALVIX_TABLE_PARSER(BuildService, buildServiceFormat)

} // namespace Calvix
