#include "homepagetype.h"
#include "itemreader_p.h"
#include "valuetype_p.h"

#include <limits>

namespace Calvix
{
class HomePageTypePrivate : public QSharedData
{
public:
    unsigned int id = std::numeric_limits<unsigned int>::max();
    QString name;
};

CALVIX_VALUE_TYPE_MEMBERS(HomePageType)
CALVIX_SCALAR_PROPERTY(HomePageType, unsigned int, id, setId)
CALVIX_PROPERTY(HomePageType, QString, name, setName)

namespace
{
using namespace Reading;
const ChildRule<HomePageType> homePageTypeChildren[] = {
    {u"id", text<&HomePageType::setId, &Text::toIntAsUnsigned>},
    {u"name", text<&HomePageType::setName>},
};
// The protocol's own example names the items "homepagetypes"; an item ends with the name that opened it.
const ItemFormat<HomePageType> homePageTypeFormat{{u"homepagetype", u"homepagetypes"}, homePageTypeChildren,
                                                  count(homePageTypeChildren)};
} // namespace

CALVIX_TABLE_PARSER(HomePageType, homePageTypeFormat)

} // namespace Calvix
