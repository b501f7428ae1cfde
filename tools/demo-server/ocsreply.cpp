/*
 * Builds OCS reply documents and wraps them in HTTP responses. ocsError fills an OcsMeta and hands
 * it to ocsReply, which has ocsDocument write the envelope and xmlResponse add the content type
 * and HTTP status. The OCS status code and the HTTP status are set independently, so a refused
 * request can still travel with HTTP Ok. The message passes through writeText, and so through
 * xmlSafe.
 */
#include "ocsreply.h"

#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

namespace Calvix::Demo
{

QString xmlSafe(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        // A valid pair is copied whole and ++i steps over its low half; otherwise the next round
        // would drop that half as a lone surrogate. U+1F600, for example, arrives as D83D DE00.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF)
            continue;
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r')
            continue;
        out += c;
    }
    return out;
}

void writeText(QXmlStreamWriter &xml, const QString &name, const QString &text)
{
    const QString safe = xmlSafe(text);
    if (!safe.contains(u'\r')) {
        xml.writeTextElement(name, safe);
        return;
    }
    // A reader turns a literal CR LF into LF; a character reference keeps the CR.
    xml.writeStartElement(name);
    // "a\r\nb" splits into "a" and "\nb", with the reference written between them. A leading CR
    // yields an empty first piece, so it is kept too.
    const QStringList pieces = safe.split(u'\r');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            xml.writeEntityReference(u"#13"_s);
        xml.writeCharacters(pieces.at(i));
    }
    xml.writeEndElement();
}

void writeCData(QXmlStreamWriter &xml, const QString &name, const QString &text)
{
    xml.writeStartElement(name);
    xml.writeCDATA(xmlSafe(text)); // splits a "]]>" in the text over two sections
    xml.writeEndElement();
}

QByteArray ocsDocument(const OcsMeta &meta, const DataWriter &data)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(u"ocs"_s);
    xml.writeStartElement(u"meta"_s);
    // Only 100 is plain success; 101 and up report a refused request.
    xml.writeTextElement(u"status"_s, meta.statusCode == 100 ? u"ok"_s : u"failed"_s);
    xml.writeTextElement(u"statuscode"_s, QString::number(meta.statusCode));
    writeText(xml, u"message"_s, meta.message);
    xml.writeTextElement(u"totalitems"_s, QString::number(meta.totalItems));
    xml.writeTextElement(u"itemsperpage"_s, QString::number(meta.itemsPerPage));
    xml.writeEndElement();
    xml.writeStartElement(u"data"_s);
    // Calling an empty std::function would throw; without a writer the data element simply stays
    // empty.
    if (data)
        data(xml);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

QHttpServerResponse xmlResponse(const QByteArray &document, QHttpServerResponse::StatusCode http)
{
    return QHttpServerResponse("text/xml; charset=UTF-8"_ba, document, http);
}

QHttpServerResponse ocsReply(const OcsMeta &meta, const DataWriter &data, QHttpServerResponse::StatusCode http)
{
    return xmlResponse(ocsDocument(meta, data), http);
}

QHttpServerResponse ocsError(int statusCode, const QString &message, QHttpServerResponse::StatusCode http)
{
    // The item counts keep their default of 0. A statusCode of 100 would still be reported as
    // "ok".
    OcsMeta meta;
    meta.statusCode = statusCode;
    meta.message = message;
    return ocsReply(meta, {}, http);
}

} // namespace Calvix::Demo
