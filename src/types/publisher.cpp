/*
 * Holds a publisher together with its fields and targets, and reads all of it from XML. The
 * formats are nested: optionList is used by the rules of a field, fieldFormat by fieldList, and
 * fieldList and targetList by publisherChildren. Each is declared above its first use, an order
 * that has to stay.
 */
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
    // Appends without looking for duplicates.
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

// These rules write straight into a Field, which has no separate private record here.
const ChildRule<Field> fieldChildren[] = {
    {u"fieldtype", text<&Field::type>},
    {u"name", text<&Field::name>},
    {u"fieldsize", text<&Field::fieldsize, &Text::toInt>},
    {u"required", text<&Field::required, &Text::isTrue>},
    {u"options", list<&Field::options, optionList, Repeated::Replace>},
};
const ItemFormat<Field> fieldFormat({u"field"}, fieldChildren);
const ListFormat<Field> fieldList{u"fields", u"field", itemEntry<fieldFormat>};

// A publisher names its targets by text alone.
Target targetNamed(QXmlStreamReader &xml)
{
    // The id is left empty and the element's text becomes the second member.
    return Target{QString(), elementText(xml)};
}
const ListFormat<Target> targetList{u"supportedtargets", u"target", targetNamed};

// Both lists use Repeated::Append, unlike the options of a field, which use Repeated::Replace.
const ChildRule<PublisherPrivate> publisherChildren[] = {
    {u"id", text<&PublisherPrivate::id>},
    {u"name", text<&PublisherPrivate::name>},
    {u"registrationurl", text<&PublisherPrivate::url>},
    {u"fields", list<&PublisherPrivate::fields, fieldList, Repeated::Append>},
    {u"supportedtargets", list<&PublisherPrivate::targets, targetList, Repeated::Append>},
};
const auto publisherFormat = ItemFormat<PublisherPrivate>({u"publisher", u"user"}, publisherChildren).endingAtAnyItemName();
} // namespace

CALVIX_TABLE_PARSER(Publisher, publisherFormat)

} // namespace Calvix
