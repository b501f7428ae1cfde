/*
 * Holds a name, a type and some data as a shared record and fills them from the children of a
 * "field" element; the type comes from "fieldtype".
 */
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
    // There is no id to check as in the other types, so even a default-constructed object is
    // valid.
    return true;
}

namespace
{
using namespace Reading;
const ChildRule<PublisherFieldPrivate> publisherFieldChildren[] = {
    {u"fieldtype", text<&PublisherFieldPrivate::type>},
    {u"name", text<&PublisherFieldPrivate::name>},
    {u"data", text<&PublisherFieldPrivate::data>},
};
const ItemFormat<PublisherFieldPrivate> publisherFieldFormat({u"field"}, publisherFieldChildren);
} // namespace

CALVIX_TABLE_PARSER(PublisherField, publisherFieldFormat)

} // namespace Calvix
