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
    d->targets.append(target);
}

bool BuildService::isValid() const
{
    return !d->id.isEmpty();
}

namespace
{
using namespace Reading;
const ChildRule<Target> targetChildren[] = {
    {u"id", member<&Target::id>},
    {u"name", member<&Target::name>},
};
const ItemFormat<Target> targetFormat{{u"target"}, targetChildren, count(targetChildren)};
const ListFormat<Target> targetList{u"supportedtargets", u"target", itemEntry<targetFormat>};

const ChildRule<BuildService> buildServiceChildren[] = {
    {u"id", text<&BuildService::setId>},
    {u"name", text<&BuildService::setName>},
    {u"registrationurl", text<&BuildService::setUrl>},
    {u"supportedtargets", list<&BuildService::addTarget, targetList>},
};
const ItemFormat<BuildService> buildServiceFormat{{u"buildservice", u"user"},
                                                  buildServiceChildren,
                                                  count(buildServiceChildren),
                                                  End::AtEndNames,
                                                  {u"buildservice", u"user"}};
} // namespace

CALVIX_TABLE_PARSER(BuildService, buildServiceFormat)

} // namespace Calvix
