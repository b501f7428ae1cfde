/*
 * Pairs a numeric id with a name, read from a "distribution" element by a two-row table.
 */
#include "distribution.h"
#include "itemreader_p.h"
#include "valuetype_p.h"

#include <limits>

namespace Calvix
{
class DistributionPrivate : public QSharedData
{
public:
    // Starts at the largest value rather than 0, so 0 stays usable as an id and an unset id can be
    // told apart from it.
    unsigned int id = std::numeric_limits<unsigned int>::max();
    QString name;
};

CALVIX_VALUE_TYPE_MEMBERS(Distribution)
CALVIX_SCALAR_PROPERTY(Distribution, unsigned int, id, setId)
CALVIX_PROPERTY(Distribution, QString, name, setName)

namespace
{
using namespace Reading;
const ChildRule<DistributionPrivate> distributionChildren[] = {
    {u"id", text<&DistributionPrivate::id, &Text::toIntAsUnsigned>},
    {u"name", text<&DistributionPrivate::name>},
};
const ItemFormat<DistributionPrivate> distributionFormat({u"distribution"}, distributionChildren);
} // namespace

CALVIX_TABLE_PARSER(Distribution, distributionFormat)

} // namespace Calvix
