/*
 * Assembles a multipart body in one growing buffer. Both add methods open a part through
 * beginPart() and append their own header ending and content; the first request() or data() closes
 * the body through finish(). One random boundary per object serves both the body and the
 * Content-Type header, which have to agree.
 */
#include "postfiledata_p.h"

#include <QDebug>
#include <QRandomGenerator64>

namespace Calvix
{
namespace
{
QByteArray randomBoundary()
{
    static constexpr char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    QByteArray boundary("----------");
    boundary.reserve(65);
    for (int i = 0; i < 55; ++i) {
        const quint64 v = QRandomGenerator64::global()->QRandomGenerator::generate(); // 32 bits
        // Scales the 32-bit value to an index from 0 to 61; the 64-bit type keeps the product from
        // overflowing. For example, (2147483648 * 62) >> 32 gives 31, the letter V.
        boundary += alphabet[(v * 62) >> 32];
    }
    return boundary;
}

// A name inside a quoted header parameter: '"', CR and LF would end the parameter or the
// header, so they are percent-encoded as browsers do for form data.
QByteArray quotedName(QByteArray name)
{
    if (name.contains('"') || name.contains('\r') || name.contains('\n')) {
        name.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    }
    return name;
}
} // namespace

class PostFileDataPrivate
{
public:
    QByteArray buffer;
    QByteArray boundary = randomBoundary();
    QUrl url;
    bool closed = false;

    void beginPart(const QString &fieldName)
    {
        if (closed) {
            qWarning() << "PostFileData::addFile: should not add data after calling request() or data()";
        }
        // The header line stays open after the field name, so that addFile() can append its
        // filename parameter and addArgument() can end the headers.
        buffer += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + quotedName(fieldName.toLatin1()) + '"';
    }
};

PostFileData::PostFileData(const QUrl &url)
    : d(new PostFileDataPrivate)
{
    d->url = url;
}

PostFileData::~PostFileData() = default;

void PostFileData::addArgument(const QString &key, const QString &value)
{
    d->beginPart(key);
    d->buffer += "\r\n\r\n" + value.toUtf8() + "\r\n";
}

void PostFileData::addFile(const QString &fileName, const QByteArray &file, const QString &mimeType, const QString &fieldName)
{
    d->beginPart(fieldName);
    d->buffer += "; filename=\"" + quotedName(fileName.toUtf8()) + "\"\r\nContent-Type: " + mimeType.toLatin1() + "\r\n\r\n";
    d->buffer += file;
    d->buffer += "\r\n";
}

void PostFileData::finish()
{
    d->closed = true;
    d->buffer += "--" + d->boundary + "--";
}

QNetworkRequest PostFileData::request()
{
    // The body must be closed before its size is taken for Content-Length; the flag keeps a later
    // data() from appending the delimiter again.
    if (!d->closed) {
        finish();
    }
    QNetworkRequest request(d->url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("multipart/form-data; boundary=" + d->boundary));
    request.setHeader(QNetworkRequest::ContentLengthHeader, d->buffer.size());
    return request;
}

QByteArray PostFileData::data()
{
    if (!d->closed) {
        finish();
    }
    return d->buffer;
}

} // namespace Calvix
