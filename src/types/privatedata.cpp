#include "privatedata.h"
#include "itemreader_p.h"
#include "valuetype_p.h"

#include <QMap>

namespace Calvix
{
class PrivateDataPrivate : public QSharedData
{
public:
    QMap<QString, QString> attributes;
    QMap<QString, QDateTime> timestamps;
};

CALVIX_VALUE_TYPE_MEMBERS(PrivateData)

void PrivateData::setAttribute(const QString &key, const QString &value)
{
    d->attributes.insert(key, value);
    d->timestamps.insert(key, QDateTime::currentDateTime());
}

QString PrivateData::attribute(const QString &key) const
{
    return d->attributes.value(key);
}

QDateTime PrivateData::timestamp(const QString &key) const
{
    return d->timestamps.value(key);
}

void PrivateData::setTimestamp(const QString &key, const QDateTime &when)
{
    d->timestamps.insert(key, when);
}

QStringList PrivateData::keys() const
{
    return d->attributes.keys();
}

namespace
{
using namespace Reading;

// A key applies to the values and timestamps that follow it, until the next key.
void readKey(Cursor<PrivateData> &cursor)
{
    cursor.pending = cursor.xml.readElementText();
}

void readValue(Cursor<PrivateData> &cursor)
{
    cursor.item.setAttribute(cursor.pending, cursor.xml.readElementText());
}

void readTimestamp(Cursor<PrivateData> &cursor)
{
    cursor.item.setTimestamp(cursor.pending, Text::isoDateTime(cursor.xml.readElementText()));
}

const ChildRule<PrivateData> privateDataChildren[] = {
    {u"key", readKey},
    {u"value", readValue},
    {u"timestamp", readTimestamp},
};
// Pairs may follow the "privatedata" element, so the item runs on to the end of the enclosing "data" or "user".
const ItemFormat<PrivateData> privateDataFormat{{u"privatedata"}, privateDataChildren, count(privateDataChildren),
                                                End::AtEndNames, {u"data", u"user"}};
} // namespace

CALVIX_TABLE_PARSER(PrivateData, privateDataFormat)

} // namespace Calvix
