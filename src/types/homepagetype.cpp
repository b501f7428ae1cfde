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
const ChildRule<HomePageTypePrivate> homePageTypeChildren[] = {
    {u"id", text<&HomePageTypePrivate::id, &Text::toIntAsUnsigned>},
    {u"name", text<&HomePageTypePrivate::name>},
};
// The protocol's own example names the items "homepagetypes"; an item ends with the name that opened it.
const ItemFormat<HomePageTypePrivate> homePageTypeFormat({u"homepagetype", u"homepagetypes"}, homePageTypeChildren);
} // namespace

CALVIX_TABLE_PARSER(HomePageType, homePageTypeFormat)

} // namespace Calvix
