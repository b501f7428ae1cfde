#include "formbody_p.h"
#include "metadata.h"
#include "parser.h"

#include <QUrl>
#include <QXmlStreamReader>

namespace Calvix
{
QByteArray encodeForm(const QMap<QString, QString> &parameters)
{
    QByteArray body;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        if (it != parameters.cbegin()) {
            body += '&';
        }
        body += QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value());
    }
    return body;
}

Metadata readPostReply(const QString &xml)
{
    Metadata metadata;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (reader.name() == u"meta") {
            Internal::readMeta(reader, metadata);
        } else if (reader.name() == u"data") {
            while (!reader.atEnd()) {
                const auto token = reader.readNext();
                if (token == QXmlStreamReader::EndElement && reader.name() == u"data") {
                    break;
                }
                if (token == QXmlStreamReader::StartElement && (reader.name() == u"projectid" || reader.name() == u"buildjobid")) {
                    metadata.setResultingId(reader.readElementText());
                }
            }
        }
    }
    return metadata;
}
} // namespace Calvix
