#ifndef CALVIX_PARSER_H
#define CALVIX_PARSER_H

#include <Calvix/calvix_export.h>
#include <Calvix/metadata.h>

#include <QDebug>
#include <QList>
#include <QStringList>
#include <QXmlStreamReader>

#include <functional>

namespace Calvix
{
namespace Internal
{
/// Reads the children of a "meta" element (reader just after its start tag) into metadata.
CALVIX_EXPORT void readMeta(QXmlStreamReader &xml, Metadata &metadata);

/// Where readReply() looks for items.
enum class ItemsIn {
    AnyElement, ///< any element of an item name, wherever it stands
    Data, ///< the children of the reply's "data" element
};

/// Reads a whole reply in one streaming pass: "meta" into metadata, and each element named in
/// itemNames handed to readItem on its start tag. Characters XML forbids are read as U+FFFD, with
/// a warning. XML errors are logged as warnings and set Failure::BrokenReply in metadata; the
/// rest of metadata stays as read.
CALVIX_EXPORT void readReply(const QString &xmlString, const QStringList &itemNames, ItemsIn where,
                             Metadata &metadata, const std::function<void(QXmlStreamReader &)> &readItem);
/// Reply text fit for a log: the text of password-like elements and attributes (password, passwd,
/// secret, token, apikey) and the passwords of URLs masked, then cut to a few hundred characters.
CALVIX_EXPORT QString loggableXml(const QString &xml);

} // namespace Internal

/**
 * Reader of one OCS reply for the value type T: the "meta" element fills metadata(), item
 * elements named by xmlElement() become T values through parseXml(). One streaming pass over
 * the text, no document tree. Characters XML forbids (control characters, U+FFFE, U+FFFF, lone
 * surrogates) are read as U+FFFD, with a warning. XML errors are logged as warnings; what was read
 * before stands, and metadata() reports Failure::BrokenReply (a job then fails with the place).
 *
 * Thread safety: reentrant; one reader per reply, used in one thread; readers in different
 * threads are independent.
 */
template<class T>
class Parser
{
public:
    /// Destroys the reader.
    virtual ~Parser() = default;
    /// Names of the elements that each hold one item.
    virtual QStringList xmlElement() const = 0;
    /// Reads one item; called on its start tag, returns after its end tag.
    virtual T parseXml(QXmlStreamReader &xml) = 0;

    /// The last item element found anywhere in the reply, or a default T.
    T parse(const QString &xmlString);
    /// Every item inside the reply's "data" element, in document order.
    QList<T> parseList(const QString &xmlString);
    /// The status read from the reply's "meta" element by the last parse() or parseList().
    Metadata metadata() const { return m_metadata; }
    /// Reads a "meta" element (reader just after its start tag) into metadata(); logs an XML error.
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
    T item;
    Internal::readReply(xmlString, xmlElement(), Internal::ItemsIn::AnyElement, m_metadata,
                        [this, &item](QXmlStreamReader &xml) { item = parseXml(xml); });
    return item;
}

template<class T>
QList<T> Parser<T>::parseList(const QString &xmlString)
{
    QList<T> items;
    Internal::readReply(xmlString, xmlElement(), Internal::ItemsIn::Data, m_metadata,
                        [this, &items](QXmlStreamReader &xml) { items.append(parseXml(xml)); });
    return items;
}

} // namespace Calvix

#endif
