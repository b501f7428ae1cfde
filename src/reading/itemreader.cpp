#include "itemreader_p.h"

#include <QCoreApplication>
#include <QHashFunctions>

#include <cstddef>

namespace Calvix
{
QString Reading::elementText(QXmlStreamReader &xml)
{
    if (!xml.isStartElement()) {
        return xml.readElementText();
    }
    QString text;
    while (true) {
        switch (xml.readNext()) {
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            if (const QStringView piece = xml.text(); !piece.isEmpty()) {
                // Empty pieces leave the text null, as they do for readElementText().
                text = text.isNull() ? piece.toString() : text + piece;
            }
            break;
        case QXmlStreamReader::EndElement:
            return text;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            break;
        default:
            // A child element, or the document ended or broke: what readElementText() does then.
            if (!xml.hasError()) {
                xml.raiseError(QCoreApplication::translate("QXmlStream", "Expected character data."));
            }
            return text;
        }
    }
}

QString Reading::sharedName(QStringView name)
{
    // Open addressing over a fixed table with a short probe: it never grows, and a name that
    // finds no place is simply allocated, as it would be without the table.
    constexpr std::size_t Slots = 1024;
    constexpr std::size_t Probes = 8;
    static thread_local QString names[Slots];
    const std::size_t start = qHash(name);
    for (std::size_t i = 0; i < Probes; ++i) {
        QString &slot = names[(start + i) % Slots];
        if (slot.isNull()) {
            slot = name.toString();
            return slot;
        }
        if (slot == name) {
            return slot;
        }
    }
    return name.toString();
}
} // namespace Calvix
