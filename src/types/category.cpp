#include "category.h"
#include "itemreader_p.h"
#include "valuetype_p.h"

namespace Calvix
{
class CategoryPrivate : public QSharedData
{
public:
    QString id;
    QString name;
    QString displayName;
    QString parentId;
    QString xdgType;
};

CALVIX_VALUE_TYPE_MEMBERS(Category)
CALVIX_PROPERTY(Category, QString, id, setId)
CALVIX_PROPERTY(Category, QString, name, setName)
CALVIX_PROPERTY(Category, QString, displayName, setDisplayName)
CALVIX_PROPERTY(Category, QString, parentId, setParentId)
CALVIX_PROPERTY(Category, QString, xdgType, setXdgType)

bool Category::isValid() const
{
    return !d->id.isEmpty();
}

namespace
{
using namespace Reading;
const ChildRule<CategoryPrivate> categoryChildren[] = {
    {u"id", text<&CategoryPrivate::id>},
    {u"name", text<&CategoryPrivate::name>},
    {u"display_name", text<&CategoryPrivate::displayName>},
    {u"parent_id", text<&CategoryPrivate::parentId>},
    {u"xdg_type", text<&CategoryPrivate::xdgType>},
};
const ItemFormat<CategoryPrivate> categoryFormat({u"category"}, categoryChildren);
} // namespace

CALVIX_TABLE_PARSER(Category, categoryFormat)

} // namespace Calvix
