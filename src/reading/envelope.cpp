#include "calvixdebug_p.h"
#include "envelope_p.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace Calvix
{
namespace
{
// Tab, LF, CR and everything from U+0020 below the surrogates pass this test; only the rest is
// looked at closely. Written without branches, so that the compiler tests a block at once.
inline bool mayBeForbidden(char16_t c)
{
    return ((c < 0x20) & (c != u'\t') & (c != u'\n') & (c != u'\r')) | (c >= 0xD800);
}

// Whether the first element of text is "ocs". The reader is given the text in slices:
// QXmlStreamReader converts whatever it is given in one piece, and only the prolog and the root's
// start tag matter here. The first slice holds them in nearly every reply.
bool rootIsOcs(const QString &text)
{
    qsizetype sliceLength = 256;
    // One reader per thread: making one costs more than reading the few tokens asked of it. It
    // lets go of the text before returning.
    thread_local QXmlStreamReader xml;
    const auto answer = [](bool isOcs) {
        xml.clear();
        return isOcs;
    };
    qsizetype fed = 0;
    for (;;) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            return answer(xml.name() == u"ocs");
        }
        if (token == QXmlStreamReader::EndDocument) {
            return answer(false);
        }
        if (token == QXmlStreamReader::Invalid) {
            if (xml.error() != QXmlStreamReader::PrematureEndOfDocumentError || fed == text.size()) {
                return answer(false);
            }
            qsizetype length = std::min(sliceLength, text.size() - fed);
            sliceLength = 4096;
            if (text.at(fed + length - 1).isHighSurrogate() && fed + length < text.size()) {
                ++length; // a pair stays whole
            }
            // The slice as the reader will see it, so that a control character in the prolog does
            // not make the reply look like no OCS reply.
            QString slice = text.mid(fed, length);
            Reading::replaceForbidden(slice);
            xml.addData(slice);
            fed += length;
        }
    }
}
} // namespace

Envelope openEnvelope(const QString &text, int httpStatus, const QString &contentType, QString *why)
{
    if (rootIsOcs(text)) {
        return Envelope::Whole;
    }
    QString type = contentType;
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); })) {
        type = QStringLiteral("empty body");
    } else if (type.isEmpty()) {
        type = QStringLiteral("no content type");
    }
    *why = QStringLiteral("not an OCS reply (HTTP %1, %2)").arg(httpStatus).arg(type);
    return Envelope::Missing;
}

namespace
{
// Where the last broken read of this thread broke. The readers keep the reply's own status text
// in the metadata they hand back (what was read before the break stands for them); the job asks
// right after its read, on the same thread.
QString &brokenReadPlace()
{
    thread_local QString place;
    return place;
}
} // namespace

Envelope closeEnvelope(const Metadata &read, int httpStatus, QString *why)
{
    if (read.failure() != Metadata::Failure::BrokenReply) {
        return Envelope::Whole;
    }
    *why = QStringLiteral("broken OCS reply (HTTP %1): %2").arg(httpStatus).arg(brokenReadPlace());
    return Envelope::Broken;
}

QString emptyOcsReply()
{
    return QStringLiteral("<ocs/>");
}

qsizetype Reading::firstForbidden(QStringView text, qsizetype from)
{
    constexpr qsizetype Block = 32;
    const char16_t *const data = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = from;
    while (i < size) {
        if (size - i >= Block) {
            unsigned suspect = 0;
            for (qsizetype j = 0; j < Block; ++j) {
                suspect |= mayBeForbidden(data[i + j]);
            }
            if (!suspect) {
                i += Block;
                continue;
            }
        }
        for (const qsizetype end = std::min(size, i + Block); i < end; ++i) {
            const char16_t c = data[i];
            if (!mayBeForbidden(c) || (c >= 0xE000 && c < 0xFFFE)) {
                continue;
            }
            if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(data[i + 1])) {
                ++i;
                continue;
            }
            return i;
        }
    }
    return size;
}

qsizetype Reading::replaceForbidden(QString &text, qsizetype *first)
{
    qsizetype at = firstForbidden(text);
    if (at == text.size()) {
        return 0;
    }
    if (first) {
        *first = at;
    }
    qsizetype count = 0;
    QChar *const data = text.data(); // the one copy, if text is shared
    for (; at < text.size(); at = firstForbidden(text, at + 1)) {
        data[at] = QChar::ReplacementCharacter;
        ++count;
    }
    return count;
}

QString Reading::readableReply(const QString &xml)
{
    QString text = xml;
    qsizetype first = 0;
    if (const qsizetype count = replaceForbidden(text, &first)) {
        qCWarning(CALVIX_LOG).nospace().noquote()
            << "reply text: characters that XML does not allow read as U+FFFD: " << count << ", the first U+"
            << QString::number(xml.at(first).unicode(), 16).toUpper().rightJustified(4, u'0') << " at offset " << first;
    }
    return text;
}

void Reading::noteBrokenRead(const QXmlStreamReader &xml, Metadata &metadata)
{
    metadata.setFailure(Metadata::Failure::BrokenReply);
    brokenReadPlace() =
        QStringLiteral("line %1, column %2: %3").arg(xml.lineNumber()).arg(xml.columnNumber()).arg(xml.errorString());
}
} // namespace Calvix
