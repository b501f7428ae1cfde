#ifndef CALVIX_PARSER_H
#define CALVIX_PARSER_H

#include <Calvix/calvix_export.h>
#include <Calvix/metadata.h>

#include <QDebug>
#include <QList>
#include <QStringList>
#include <QXmlStreamReader>

namespace Calvix
{
namespace Internal
{
/// Reads the children of a "meta" element (reader just after its start tag) into metadata.
CALVIX_EXPORT void readMeta(QXmlStreamReader &xml, Metadata &metadata);

/// Reply text fit for a log: the text of password-like elements and attributes (password, passwd,
/// secret, token, apikey) and the passwords of URLs masked, then cut to a few hundred characters.
CALVIX_EXPORT QString loggableXml(const QString &xml);
} // namespace Internal

/**
 * Reader of one OCS reply for the value type T: the "meta" element fills metadata(), item
 * elements named by xmlElement() become T values through parseXml(). One streaming pass over
 * the text, no document tree. XML errors are logged as warnings; what was read before stands.
 */
template<class T>
class Parser
{
public:
    virtual ~Parser() = default;
    /// Names of the elements that each hold one item.
    virtual QStringList xmlElement() const = 0;
    /// Reads one item; called on its start tag, returns after its end tag.
    virtual T parseXml(QXmlStreamReader &xml) = 0;

    /// The last item element found anywhere in the reply, or a default T.
    T parse(const QString &xmlString);
    /// Every item inside the reply's "data" element, in document order.
    QList<T> parseList(const QString &xmlString);
    Metadata metadata() const { return m_metadata; }
    void parseMetadataXml(QXmlStreamReader &xml);

private:
    Metadata m_metadata;
};

template<class T>
void Parser<T>::parseMetadataXml(QXmlStreamReader &xml)
{
    Internal::readMeta(xml, m_metadata);
    if (xml.hasError()) {
        qWarning() << "XML Error: " << xml.errorString();
    }
}

template<class T>
T Parser<T>::parse(const QString &xmlString)
{
    const QStringList elements = xmlElement();
    T item;
    QXmlStreamReader xml(xmlString);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (xml.name() == u"meta") {
            parseMetadataXml(xml);
        } else if (elements.contains(xml.name())) {
            item = parseXml(xml);
        }
    }
    if (xml.hasError()) {
        qWarning() << "parse():: XML Error: " << xml.errorString() << "\nIn XML:\n" << Internal::loggableXml(xmlString);
    }
    return item;
}

template<class T>
QList<T> Parser<T>::parseList(const QString &xmlString)
{
    const QStringList elements = xmlElement();
    QList<T> items;
    QXmlStreamReader xml(xmlString);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (xml.name() == u"data") {
            while (!xml.atEnd()) {
                const auto token = xml.readNext();
                if (token == QXmlStreamReader::EndElement && xml.name() == u"data") {
                    break;
                }
                if (token == QXmlStreamReader::StartElement && elements.contains(xml.name())) {
                    items.append(parseXml(xml));
                }
            }
        } else if (xml.name() == u"meta") {
            parseMetadataXml(xml);
        }
    }
    if (xml.hasError()) {
        // The text at the error may be a password: the masked dump shows it in its context instead.
        qWarning() << "parseList():: XML Error: " << xml.errorString() << "\nIn xml name" << xml.name()
                   << "at offset:\n" << xml.characterOffset() << "\nIn XML:\n" << Internal::loggableXml(xmlString);
    }
    return items;
}

} // namespace Calvix

#endif
