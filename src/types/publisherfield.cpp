#include "publisherfield.h"
#include "itemreader_p.h"
#include "valuetype_p.h"

namespace Calvix
{
class PublisherFieldPrivate : public QSharedData
{
public:
    QString name;
    QString type;
    QString data;
};

CALVIX_VALUE_TYPE_MEMBERS(PublisherField)
CALVIX_PROPERTY(PublisherField, QString, name, setName)
CALVIX_PROPERTY(PublisherField, QString, type, setType)
CALVIX_PROPERTY(PublisherField, QString, data, setData)

bool PublisherField::isValid() const
{
    return true;
}

namespace
{
using namespace Reading;
const ChildRule<PublisherField> publisherFieldChildren[] = {
    {u"fieldtype", text<&PublisherField::setType>},
    {u"name", text<&PublisherField::setName>},
    {u"data", text<&PublisherField::setData>},
};
const ItemFormat<PublisherField> publisherFieldFormat{{u"field"}, publisherFieldChildren,
                                                      count(publisherFieldChildren)};
} // namespace

CALVIX_TABLE_PARSER(PublisherField, publisherFieldFormat)

} // namespace Calvix
