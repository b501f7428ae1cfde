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

    /// A value stored now: its timestamp is the current local time.
    void store(const QString &key, const QString &value)
    {
        attributes.insert(key, value);
        timestamps.insert(key, QDateTime::currentDateTime());
    }
};

CALVIX_VALUE_TYPE_MEMBERS(PrivateData)

void PrivateData::setAttribute(const QString &key, const QString &value)
{
    d->store(key, value);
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
struct CurrentKey {
    QString key;
};

void readKey(Cursor<PrivateDataPrivate, CurrentKey> &cursor)
{
    cursor.scratch.key = elementText(cursor.xml);
}

void readValue(Cursor<PrivateDataPrivate, CurrentKey> &cursor)
{
    cursor.record.store(cursor.scratch.key, elementText(cursor.xml));
}

void readTimestamp(Cursor<PrivateDataPrivate, CurrentKey> &cursor)
{
    cursor.record.timestamps.insert(cursor.scratch.key, Dates::isoTime(elementText(cursor.xml)));
}

const ChildRule<PrivateDataPrivate, CurrentKey> privateDataChildren[] = {
    {u"key", readKey},
    {u"value", readValue},
    {u"timestamp", readTimestamp},
};
// Pairs may follow the "privatedata" element, so the item runs on to the end of the enclosing "data" or "user".
const auto privateDataFormat =
    ItemFormat<PrivateDataPrivate, CurrentKey>({u"privatedata"}, privateDataChildren).endingAt({u"data", u"user"});
} // namespace

CALVIX_TABLE_PARSER(PrivateData, privateDataFormat)

} // namespace Calvix
