#include "parser.h"
#include "textconversions_p.h"

#include <QRegularExpression>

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

QString loggableXml(const QString &xml)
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
} // namespace Internal
} // namespace Calvix
