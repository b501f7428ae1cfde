#include "replyreader_p.h"
#include "envelope_p.h"
#include "itemreader_p.h"
#include "parser.h"

#include <QDebug>
#include <QRegularExpression>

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

QString Internal::loggableXml(const QString &xml)
{
    constexpr qsizetype MaxLength = 300;
    // Masking looks a little past the cut, so that no secret is cut in half before it is seen.
    constexpr qsizetype Lookahead = 4096;
    static const QString mask = QStringLiteral("***");
    // Element and attribute names that hold secrets, with or without a prefix or other letters
    // around them: <password>, <ocs:apikey>, <accesstoken>, secret="...".
    static const QString secretName = QStringLiteral("[\\w.:-]*(?:password|passwd|secret|token|apikey)[\\w.:-]*");
    static const QRegularExpression secretStart(QStringLiteral("<(%1)(?:\\s[^<>]*)?(?<!/)>").arg(secretName),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression secretAttribute(
        QStringLiteral("(\\s%1\\s*=\\s*)(\"[^\"]*\"|'[^']*')").arg(secretName),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression urlPassword(QStringLiteral("([a-z][a-z0-9+.-]*://[^/\\s:@<>\"']*:)[^/\\s@<>\"']*@"),
                                                QRegularExpression::CaseInsensitiveOption);

    QString text = xml.left(MaxLength + Lookahead);
    // An element's whole content goes, up to its end tag or, in a broken reply, the end of the text.
    for (qsizetype from = 0;;) {
        const QRegularExpressionMatch start = secretStart.match(text, from);
        if (!start.hasMatch()) {
            break;
        }
        const qsizetype contentStart = start.capturedEnd();
        qsizetype contentEnd = text.indexOf(QStringLiteral("</") + start.captured(1), contentStart, Qt::CaseInsensitive);
        if (contentEnd < 0) {
            contentEnd = text.size();
        }
        text.replace(contentStart, contentEnd - contentStart, mask);
        from = contentStart + mask.size();
    }
    text.replace(secretAttribute, QStringLiteral("\\1\"***\""));
    text.replace(urlPassword, QStringLiteral("\\1***@"));
    if (text.size() > MaxLength) {
        text.truncate(MaxLength);
        text += QStringLiteral("... (%1 characters in all)").arg(xml.size());
    }
    return text;
}

void Internal::readReply(const QString &xmlString, const QStringList &itemNames, ItemsIn where, Metadata &metadata,
                         const std::function<void(QXmlStreamReader &)> &readItem)
{
    const QString text = Reading::readableReply(xmlString);
    QXmlStreamReader xml(text);
    readEnvelope(xml, itemNames, where, metadata, readItem, true);
    if (!xml.hasError()) {
        return;
    }
    // The walk went to the end of the text, so this is the one check of the whole reply.
    Reading::noteBrokenRead(xml, metadata);
    if (where == ItemsIn::AnyElement) {
        qWarning() << "parse():: XML Error: " << xml.errorString() << "\nIn XML:\n" << loggableXml(text);
    } else {
        // The text at the error may be a password: the masked dump shows it in its context instead.
        qWarning() << "parseList():: XML Error: " << xml.errorString() << "\nIn xml name" << xml.name()
                   << "at offset:\n" << xml.characterOffset() << "\nIn XML:\n" << loggableXml(text);
    }
}

Metadata readPostReply(const QString &text)
{
    Metadata metadata;
    QXmlStreamReader xml(Reading::readableReply(text));
    static const QStringList resultIds{QStringLiteral("projectid"), QStringLiteral("buildjobid")};
    readEnvelope(
        xml, resultIds, Internal::ItemsIn::Data, metadata,
        [&metadata](QXmlStreamReader &reader) { metadata.setResultingId(Reading::elementText(reader)); }, false);
    if (xml.hasError()) {
        Reading::noteBrokenRead(xml, metadata);
    }
    return metadata;
}
} // namespace Calvix
