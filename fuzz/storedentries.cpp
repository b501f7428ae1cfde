// A reply cache entry as another process, a full disk or damage may leave it in the cache folder:
// the input builds an entry (a URL line, a status line, header lines, an empty line, the body),
// and its last four bytes damage one byte of the encoded file. The file is decoded on its own and
// read through the cache from the place of a request's entry.
#include "common.h"
#include "networkcache_p.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QTemporaryDir>

using namespace Calvix;
using Fuzz::check;

namespace
{
QTemporaryDir *folder = nullptr;
std::shared_ptr<ReplyCache> cache;
const QString Scope = QStringLiteral("http://fuzz.example/ocs/v1/");
QString scopeFolder;

StoredEntry build(const QByteArray &input)
{
    StoredEntry entry;
    const QList<QByteArray> parts = input.split('\n');
    const QByteArray url = parts.value(0);
    entry.key = QUrl::fromEncoded(url).adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment).toEncoded() + '\n';
    entry.status = parts.value(1).toInt();
    qsizetype line = 2;
    for (; line < parts.size() && !parts.at(line).isEmpty(); ++line) {
        const QByteArray &text = parts.at(line);
        const qsizetype colon = text.indexOf(':');
        entry.headers.append({text.left(colon).trimmed(), colon < 0 ? QByteArray() : text.mid(colon + 1).trimmed()});
    }
    QByteArray body;
    for (++line; line < parts.size(); ++line) {
        body += parts.at(line) + '\n';
    }
    entry.body = body;
    entry.bodySize = body.size();
    entry.expiresMs = std::numeric_limits<qint64>::max() / 2;
    entry.isPublic = true;
    return entry;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::init(argc, argv);
    folder = new QTemporaryDir;
    cache = std::make_shared<ReplyCache>();
    cache->setDirectory(folder->path(), 64 * 1024 * 1024);
    // Two names for every entry, so the input is found at either.
    CacheTesting::nameBits = 1;
    scopeFolder = ReplyCache::ownedFolder(folder->path()) + u'/'
        + QString::fromLatin1(
            QCryptographicHash::hash(QByteArray("scope\n" + Scope.toUtf8()), QCryptographicHash::Sha256)
                .toHex()
                .left(32));
    QDir().mkpath(scopeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4) {
        return 0;
    }
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size) - 4);
    const quint32 damage = quint32(data[size - 4]) << 24 | quint32(data[size - 3]) << 16 | quint32(data[size - 2]) << 8
        | quint32(data[size - 1]);
    const StoredEntry entry = build(input);
    QByteArray file = EntryFormat::encode(entry);

    // Whole, an entry reads back as it was written.
    StoredEntry read;
    const bool valid = entry.bodySize > 0 && entry.status >= 100 && entry.status < 600;
    check(EntryFormat::decode(file, &read) == valid, "a whole entry is read back");
    if (valid) {
        check(read.key == entry.key && read.status == entry.status && read.headers == entry.headers
                && read.body == entry.body && read.expiresMs == entry.expiresMs,
            "an entry reads back unchanged");
    }

    // Damaged, it is refused or read with the body it announces.
    if (damage & 0xff) {
        const qsizetype at = qsizetype((damage >> 8) % quint32(file.size()));
        file[at] = char(file.at(at) ^ char(damage & 0xff));
    }
    StoredEntry damaged;
    const bool decoded = EntryFormat::decode(file, &damaged);
    if (decoded) {
        check(EntryFormat::bodyMatches(damaged, damaged.body), "a decoded body matches its header");
    }

    // Through the cache, from where a request's entry lives.
    QNetworkRequest request(QUrl::fromEncoded(input.split('\n').value(0)));
    request.setAttribute(CachePolicy::ScopeAttribute, Scope);
    for (const QString &name : {QStringLiteral("/0.e"), QStringLiteral("/1.e")}) {
        QFile out(scopeFolder + name);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            out.write(file);
        }
    }
    if (std::unique_ptr<QNetworkReply> reply {cache->freshReply(request, nullptr)}) {
        check(decoded, "only an entry that decodes is served");
        check(reply->readAll() == damaged.body, "the body served is the one stored");
    }
    return 0;
}
