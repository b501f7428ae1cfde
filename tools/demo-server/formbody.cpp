/*
 * Turns a POST body into a map of decoded text fields, with the content type deciding how the
 * bytes are cut up. Multipart bodies are walked from one boundary delimiter to the next, and other
 * bodies are split at ampersands and equals signs. Both paths insert into a QMap, so a repeated
 * field name keeps its last value. Nothing is kept between calls, and damaged input gives fewer
 * fields, not an error.
 */
#include "formbody.h"

#include <QByteArrayView>

using namespace Qt::StringLiterals;

namespace Calvix::Demo
{

namespace
{

QString formDecode(QByteArray text)
{
    // This must come before percent-decoding, because a literal plus arrives as %2B: "a%2Bb+c"
    // becomes "a+b c", while the reverse order would give "a b c".
    text.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

QMap<QString, QString> parseUrlEncoded(const QByteArray &body)
{
    QMap<QString, QString> fields;
    const QList<QByteArray> pairs = body.split('&');
    for (const QByteArray &pair : pairs) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        // The split happens on the raw bytes, so an encoded %3D stays part of its key or value.
        // Just the first equals sign divides: "a=b=c" gives "a" the value "b=c".
        const QString key = formDecode(eq < 0 ? pair : pair.left(eq));
        if (!key.isEmpty())
            fields.insert(key, eq < 0 ? QString() : formDecode(pair.mid(eq + 1)));
    }
    return fields;
}

// Value of a "name=value" parameter in a header such as
// `multipart/form-data; boundary=xyz` or `form-data; name="value"`.
QByteArray headerParameter(QByteArrayView header, QByteArrayView name)
{
    const QList<QByteArray> parts = header.toByteArray().split(';');
    // Starts at 1 to skip the media type or "form-data" before the first semicolon.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray part = parts.at(i).trimmed();
        const qsizetype eq = part.indexOf('=');
        if (eq <= 0 || part.left(eq).trimmed().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        QByteArray value = part.mid(eq + 1).trimmed();
        // The size check keeps a lone quote from counting as both the opening and the closing one.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

QMap<QString, QString> parseMultipart(const QByteArray &boundary, const QByteArray &body)
{
    QMap<QString, QString> fields;
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            break; // closing delimiter
        // Part headers start on the next line and end at the first blank line.
        const qsizetype lineEnd = body.indexOf('\n', pos);
        if (lineEnd < 0)
            break;
        const qsizetype headersStart = lineEnd + 1;
        // Lines may end in CRLF or bare LF, so the earlier of the two blank-line forms wins. If
        // neither is found, contentStart is meaningless, but the loop ends before using it.
        qsizetype headersEnd = body.indexOf("\r\n\r\n", headersStart);
        qsizetype contentStart = headersEnd + 4;
        const qsizetype bareEnd = body.indexOf("\n\n", headersStart);
        if (bareEnd >= 0 && (headersEnd < 0 || bareEnd < headersEnd)) {
            headersEnd = bareEnd;
            contentStart = bareEnd + 2;
        }
        if (headersEnd < 0)
            break;
        // The content runs up to the line break that precedes the next delimiter.
        const qsizetype next = body.indexOf(delimiter, contentStart);
        if (next < 0)
            break; // truncated part: drop it
        // At most one line break is removed, since further ones belong to the value: "abc\r\n\r\n"
        // before the delimiter leaves "abc\r\n".
        qsizetype contentEnd = next;
        if (contentEnd > contentStart && body.at(contentEnd - 1) == '\n')
            --contentEnd;
        if (contentEnd > contentStart && body.at(contentEnd - 1) == '\r')
            --contentEnd;

        QByteArray disposition;
        const QList<QByteArray> headerLines = body.mid(headersStart, headersEnd - headersStart).split('\n');
        for (const QByteArray &line : headerLines) {
            const QByteArray trimmed = line.trimmed();
            if (trimmed.toLower().startsWith("content-disposition:"))
                disposition = trimmed;
        }
        const QByteArray name = headerParameter(disposition, "name");
        const bool isFile = disposition.toLower().contains("filename=");
        if (!name.isEmpty() && !isFile)
            fields.insert(
                QString::fromUtf8(name), QString::fromUtf8(body.mid(contentStart, contentEnd - contentStart)));
        // Stays on the delimiter just found, so the next pass can tell a closing one from another
        // part.
        pos = next;
    }
    return fields;
}

} // namespace

QMap<QString, QString> parseFormBody(const QByteArray &contentType, const QByteArray &body)
{
    // Lower-casing applies to this test alone; the boundary is read from the original header
    // because its case matters.
    if (contentType.trimmed().toLower().startsWith("multipart/form-data")) {
        const QByteArray boundary = headerParameter(contentType, "boundary");
        if (boundary.isEmpty())
            return {};
        return parseMultipart(boundary, body);
    }
    return parseUrlEncoded(body);
}

} // namespace Calvix::Demo
