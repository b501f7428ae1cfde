// The multipart/form-data body built from fields and files with arbitrary names and contents:
// the body must parse back into exactly the parts that were added.
#include "common.h"
#include "postfiledata_p.h"

#include <QByteArrayView>
#include <QList>

#include <fuzzer/FuzzedDataProvider.h>

using namespace Calvix;
using Fuzz::check;

namespace
{
// Turns the input into at most 16 fields and files, has PostFileData build a body from them, and
// reads that body back. The list of parts serves both as the builder's input and as the expected
// result, so the body must hold the parts in the order they were added. Walker keeps the reading
// position, and each step starts where the last one ended. The first check that fails aborts the
// run.
struct Part {
    QString name;
    QString value; ///< the file name for a file
    QByteArray file;
    bool isFile = false;
};

// maxLength counts input bytes, not characters. The bytes are read as UTF-8, so invalid sequences
// become replacement characters and the parts hold valid text.
QString take(FuzzedDataProvider &input, std::size_t maxLength)
{
    return QString::fromStdString(input.ConsumeRandomLengthString(maxLength));
}

/// Reads the body front to back.
struct Walker {
    // Only a reference: the body must outlive the walker.
    const QByteArray &body;
    qsizetype pos = 0;

    // Moves past the text only if it matches; on a mismatch pos stays put. As pos only passes text
    // that was found, it never exceeds the body's size, which sliced() requires.
    bool expect(QByteArrayView text)
    {
        if (!QByteArrayView(body).sliced(pos).startsWith(text)) {
            return false;
        }
        pos += text.size();
        return true;
    }
    /// A quoted parameter's value up to its closing quote, which is consumed.
    QByteArray quoted()
    {
        // The first quote ends the value, so a quote within a name has to be encoded by the
        // builder.
        const qsizetype quote = body.indexOf('"', pos);
        check(quote >= 0, "a quoted parameter is closed");
        const QByteArray value = body.mid(pos, quote - pos);
        pos = quote + 1;
        // A raw line break would end the header line, and the rest of the name would be read as
        // another header.
        check(!value.contains('\r') && !value.contains('\n'), "no raw CR or LF inside a quoted parameter");
        return value;
    }
};

/// Percent-decoding the quoted name gives back what was added, unless that held a '%' itself.
void checkName(const QByteArray &quoted, const QByteArray &original)
{
    // A name with its own '%' is ambiguous: "a%22" left as it is would decode to a and a quote,
    // not to the name added.
    check(original.contains('%') || QByteArray::fromPercentEncoding(quoted) == original,
          "the quoted name decodes to the name added");
}

const QByteArray mimeType = "application/octet-stream";
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    QList<Part> parts;
    // Empty input gives no parts, and then the body has to be the closing delimiter alone.
    while (input.remaining_bytes() > 0 && parts.size() < 16) {
        Part part;
        part.isFile = input.ConsumeBool();
        part.name = take(input, 64);
        part.value = take(input, 64);
        if (part.isFile) {
            part.file = QByteArray::fromStdString(input.ConsumeRandomLengthString(512));
        }
        parts.append(part);
    }

    PostFileData builder(QUrl(QStringLiteral("https://example.org/ocs/v1.php/content/add")));
    for (const Part &part : parts) {
        if (part.isFile) {
            builder.addFile(part.value, part.file, QString::fromLatin1(mimeType), part.name);
        } else {
            builder.addArgument(part.name, part.value);
        }
    }
    const QNetworkRequest request = builder.request();
    const QByteArray body = builder.data();

    const QByteArray contentType = request.header(QNetworkRequest::ContentTypeHeader).toByteArray();
    const QByteArray prefix = "multipart/form-data; boundary=";
    check(contentType.startsWith(prefix), "the content type names the boundary");
    const QByteArray boundary = contentType.mid(prefix.size());
    // 70 characters is the limit that MIME sets for a boundary.
    check(!boundary.isEmpty() && boundary.size() <= 70, "the boundary is 1 to 70 characters");
    for (char c : boundary) {
        check((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-',
              "the boundary needs no quoting");
    }
    check(request.header(QNetworkRequest::ContentLengthHeader).toLongLong() == body.size(),
          "the content length is the body's size");
    check(body.startsWith(QByteArray("--" + boundary)), "the body starts with the first delimiter");
    check(body.endsWith(QByteArray("--" + boundary + "--")), "the body ends with the closing delimiter");

    Walker walker{body};
    for (const Part &part : parts) {
        check(walker.expect(QByteArray("--" + boundary + "\r\nContent-Disposition: form-data; name=\"")),
              "each part starts with a delimiter and its disposition");
        // Field names are compared as Latin-1 but file names as UTF-8: "é" is the byte E9 in the
        // first and C3 A9 in the second.
        checkName(walker.quoted(), part.name.toLatin1());
        if (part.isFile) {
            check(walker.expect("; filename=\""), "a file part names the file");
            checkName(walker.quoted(), part.value.toUtf8());
            // The contents are matched against the known bytes rather than searched for a
            // delimiter, so a file may hold line breaks, zeros or text that looks like a boundary.
            check(walker.expect(QByteArray("\r\nContent-Type: " + mimeType + "\r\n\r\n" + part.file + "\r\n")),
                  "a file part holds its type and bytes");
        } else {
            check(walker.expect(QByteArray("\r\n\r\n" + part.value.toUtf8() + "\r\n")), "a field holds its value");
        }
    }
    // The position is compared after expect() has moved it past the delimiter; anything left over
    // fails.
    check(walker.expect(QByteArray("--" + boundary + "--")) && walker.pos == body.size(),
          "the closing delimiter ends the body");
    return 0;
}
