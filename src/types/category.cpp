/*
 * Holds one category as five strings in a shared record and fills it from a "category" element,
 * with a table that pairs child tags with fields. The table targets the public class, so parsed
 * text passes through the same setters that callers use.
 */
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
    // Only the id counts; a category with just a name is invalid.
    return !d->id.isEmpty();
}

namespace
{
using namespace Reading;
const ChildRule<Category> categoryChildren[] = {
    {u"id", text<&Category::setId>},
    {u"name", text<&Category::setName>},
    {u"display_name", text<&Category::setDisplayName>},
    {u"parent_id", text<&Category::setParentId>},
    {u"xdg_type", text<&Category::setXdgType>},
};
const ItemFormat<Category> categoryFormat{{u"category"}, categoryChildren, count(categoryChildren)};
} // namespace

CALVIX_TABLE_PARSER(Category, categoryFormat)

} // namespace Calvix
