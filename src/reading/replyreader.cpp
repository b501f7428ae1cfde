#include "replyreader_p.h"
#include "itemreader_p.h"
#include "parser.h"

#include <QDebug>

namespace Calvix
{
namespace
{
// The envelope of a reply: "meta" into metadata, and each element named in itemNames (inside
// "data", or anywhere) handed to readItem on its start tag.
void readEnvelope(QXmlStreamReader &xml, const QStringList &itemNames, Internal::ItemsIn where, Metadata &metadata,
                  const std::function<void(QXmlStreamReader &)> &readItem, bool warnOnMetaError)
{
    const auto readItems = [&] {
        if (itemNames.contains(xml.name())) {
            readItem(xml);
        }
    };
    Reading::walkToEnd(xml, [&] {
        if (xml.name() == u"meta") {
            Internal::readMeta(xml, metadata);
            if (warnOnMetaError && xml.hasError()) {
                qWarning() << "XML Error: " << xml.errorString();
            }
        } else if (where == Internal::ItemsIn::Data && xml.name() == u"data") {
            Reading::walkUntil(xml, u"data", readItems);
        } else if (where == Internal::ItemsIn::AnyElement) {
            readItems();
        }
    });
}
} // namespace

void Internal::readMeta(QXmlStreamReader &xml, Metadata &metadata)
{
    Reading::walkUntil(xml, u"meta", [&] {
        const QStringView name = xml.name();
        if (name == u"status") {
            metadata.setStatusString(Reading::elementText(xml));
        } else if (name == u"statuscode") {
            metadata.setStatusCode(Text::toInt(Reading::elementText(xml)));
        } else if (name == u"message") {
            metadata.setMessage(Reading::elementText(xml));
        } else if (name == u"totalitems") {
            metadata.setTotalItems(Text::toInt(Reading::elementText(xml)));
        } else if (name == u"itemsperpage") {
            metadata.setItemsPerPage(Text::toInt(Reading::elementText(xml)));
        }
    });
}

void Internal::readReply(const QString &xmlString, const QStringList &itemNames, ItemsIn where, Metadata &metadata,
                         const std::function<void(QXmlStreamReader &)> &readItem)
{
    QXmlStreamReader xml(xmlString);
    readEnvelope(xml, itemNames, where, metadata, readItem, true);
    if (!xml.hasError()) {
        return;
    }
    if (where == ItemsIn::AnyElement) {
        qWarning() << "parse():: XML Error: " << xml.errorString() << "\nIn XML:\n" << xmlString;
    } else {
        qWarning() << "parseList():: XML Error: " << xml.errorString() << "\nIn xml name" << xml.name() << "with text"
                   << xml.text() << "at offset:\n" << xml.characterOffset() << "\nIn XML:\n" << xmlString;
    }
}

Metadata readPostReply(const QString &text)
{
    Metadata metadata;
    QXmlStreamReader xml(text);
    static const QStringList resultIds{QStringLiteral("projectid"), QStringLiteral("buildjobid")};
    readEnvelope(
        xml, resultIds, Internal::ItemsIn::Data, metadata,
        [&metadata](QXmlStreamReader &reader) { metadata.setResultingId(Reading::elementText(reader)); }, false);
    return metadata;
}
} // namespace Calvix
