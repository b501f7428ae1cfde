#include "distribution.h"
#include "itemreader_p.h"
#include "valuetype_p.h"

#include <limits>

namespace Calvix
{
class DistributionPrivate : public QSharedData
{
public:
    unsigned int id = std::numeric_limits<unsigned int>::max();
    QString name;
};

CALVIX_VALUE_TYPE_MEMBERS(Distribution)
CALVIX_SCALAR_PROPERTY(Distribution, unsigned int, id, setId)
CALVIX_PROPERTY(Distribution, QString, name, setName)

namespace
{
using namespace Reading;
const ChildRule<Distribution> distributionChildren[] = {
    {u"id", text<&Distribution::setId, &Text::toIntAsUnsigned>},
    {u"name", text<&Distribution::setName>},
};
const ItemFormat<Distribution> distributionFormat{{u"distribution"}, distributionChildren,
                                                  count(distributionChildren)};
} // namespace

CALVIX_TABLE_PARSER(Distribution, distributionFormat)

} // namespace Calvix
