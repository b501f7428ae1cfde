#include "parser.h"
#include "textconversions_p.h"

namespace Calvix
{
namespace Internal
{
void readMeta(QXmlStreamReader &xml, Metadata &metadata)
{
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"meta") {
            break;
        }
        if (token != QXmlStreamReader::StartElement) {
            continue;
        }
        const QStringView name = xml.name();
        if (name == u"status") {
            metadata.setStatusString(xml.readElementText());
        } else if (name == u"statuscode") {
            metadata.setStatusCode(Text::toInt(xml.readElementText()));
        } else if (name == u"message") {
            metadata.setMessage(xml.readElementText());
        } else if (name == u"totalitems") {
            metadata.setTotalItems(Text::toInt(xml.readElementText()));
        } else if (name == u"itemsperpage") {
            metadata.setItemsPerPage(Text::toInt(xml.readElementText()));
        }
    }
}
} // namespace Internal
} // namespace Calvix
