#include "publisher.h"
#include "itemreader_p.h"
#include "valuetype_p.h"

namespace Calvix
{
class PublisherPrivate : public QSharedData
{
public:
    QString id;
    QString name;
    QString url;
    QList<Field> fields;
    QList<Target> targets;
};

CALVIX_VALUE_TYPE_MEMBERS(Publisher)
CALVIX_PROPERTY(Publisher, QString, id, setId)
CALVIX_PROPERTY(Publisher, QString, name, setName)
CALVIX_PROPERTY(Publisher, QString, url, setUrl)

QList<Field> Publisher::fields() const
{
    return d->fields;
}

void Publisher::addField(const Field &field)
{
    d->fields.append(field);
}

QList<Target> Publisher::targets() const
{
    return d->targets;
}

void Publisher::addTarget(const Target &target)
{
    d->targets.append(target);
}

bool Publisher::isValid() const
{
    return !d->id.isEmpty();
}

namespace
{
using namespace Reading;
const ListFormat<QString> optionList{u"options", u"option", textEntry<>};

const ChildRule<Field> fieldChildren[] = {
    {u"fieldtype", member<&Field::type>},
    {u"name", member<&Field::name>},
    {u"fieldsize", member<&Field::fieldsize, &Text::toInt>},
    {u"required", member<&Field::required, &Text::isTrue>},
    {u"options", list<&Field::options, optionList>},
};
const ItemFormat<Field> fieldFormat{{u"field"}, fieldChildren, count(fieldChildren)};
const ListFormat<Field> fieldList{u"fields", u"field", itemEntry<fieldFormat>};

// A publisher names its targets by text alone.
Target targetNamed(QXmlStreamReader &xml)
{
    return Target{QString(), xml.readElementText()};
}
const ListFormat<Target> targetList{u"supportedtargets", u"target", targetNamed};

const ChildRule<Publisher> publisherChildren[] = {
    {u"id", text<&Publisher::setId>},
    {u"name", text<&Publisher::setName>},
    {u"registrationurl", text<&Publisher::setUrl>},
    {u"fields", list<&Publisher::addField, fieldList>},
    {u"supportedtargets", list<&Publisher::addTarget, targetList>},
};
const ItemFormat<Publisher> publisherFormat{{u"publisher", u"user"},
                                            publisherChildren,
                                            count(publisherChildren),
                                            End::AtEndNames,
                                            {u"publisher", u"user"}};
} // namespace

CALVIX_TABLE_PARSER(Publisher, publisherFormat)

} // namespace Calvix
