// Runs the QML tests of the Calvix module against a loopback test server that serves a provider
// file, a small catalog, a comment thread, a file to download and archives to install (item 98 a
// sound one, item 99 one whose member climbs out of its folder). Installs go into a temporary
// XDG_DATA_HOME.
#include "../install/archivewriter.h"
#include "testserver.h"

#include <QCryptographicHash>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

using namespace CalvixTest;

namespace
{
// Starts a loopback HTTP server once the application object exists, answers from data held in
// memory, and gives the QML tests its addresses as context properties. The order matters:
// applicationAvailable creates the server and its handler, and qmlEngineAvailable then
// dereferences that server for each address it publishes. The XML templates are read from disk
// once and filled in anew for each reply, so checksums and links match the bytes and the port of
// this run. The handler tries the paths from special to general and ends in a 404.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(CALVIX_TEST_DATA_DIR "/models/") + QString::fromLatin1(name));
    // A fixture that cannot be opened becomes an empty array, so a wrong path shows up later as an
    // empty reply and not as an error here.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The item comes by value, so the replacements edit a copy and the template stays usable for the
// next call. The file link is searched for with the number already in it, so {id} has to be
// replaced first. For n = 3 the downloads and the score both become 30.
QByteArray fill(QByteArray item, int n, const QByteArray &fileUrl, const QByteArray &md5)
{
    const QByteArray number = QByteArray::number(n);
    return item.replace("{id}", number)
        .replace("{name}", QByteArray("Item " + number))
        .replace("{downloads}", QByteArray::number(n * 10))
        .replace("{score}", QByteArray::number(n * 10))
        .replace(QByteArray("https://files.example.org/" + number + "/pack-1.tar.gz"), fileUrl)
        .replace("0cc175b9c0f1b6a831c399e269772661", md5);
}
} // namespace

// Qt Quick Test finds these methods by name through the meta object, so they have to stay slots
// with exactly these names.
class Setup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    // The server needs the application's event loop, which does not exist yet at construction.
    void applicationAvailable()
    {
        m_server = std::make_unique<TestServer>();
        const QByteArray base = m_server->url(QStringLiteral("/ocs/v1/")).toString().toUtf8();
        const QByteArray fileUrl = m_server->url(QStringLiteral("/files/pack.tar.gz")).toString().toUtf8();
        const QByteArray md5 = QCryptographicHash::hash(m_file, QCryptographicHash::Md5).toHex();
        const QByteArray item = fixture("content-item.xml");
        const QByteArray thread = fixture("comment-thread.xml");
        QFile many(QStringLiteral(CALVIX_TEST_DATA_DIR "/qml/content-files.xml"));
        const QByteArray manyFiles = many.open(QIODevice::ReadOnly) ? many.readAll() : QByteArray();
        const QByteArray file = m_file;
        // Set before the QML engine is handed over, so no QML test code has run with the user's
        // real data folder.
        qputenv("XDG_DATA_HOME", m_folder.filePath(QStringLiteral("data")).toUtf8());
        QHash<QByteArray, QByteArray> archives; // item id -> archive bytes
        const QList<QPair<QByteArray, QList<Member>>> members {
            {"98", {{"sound/index.theme", "[Icon Theme]\nName=Sound\n"}}},
            {"99", {{"../../escaped.txt", "out of the folder\n"}}}};
        for (const auto &[id, list] : members) {
            const QString path = m_folder.filePath(QString::fromLatin1(id) + QStringLiteral(".tar.gz"));
            QFile archive(path);
            // An archive that cannot be written or read back is left out of the map. The data
            // request for its item then falls through to the 404 at the end.
            if (writeArchive(path, Format::TarGz, list) && archive.open(QIODevice::ReadOnly)) {
                archives.insert(id, archive.readAll());
            }
        }
        // The handler outlives this function, so the local values are captured by copy. m_server
        // is reached through the captured this pointer.
        m_server->setHandler([=](const Request &request) {
            // The items to install, their file links and the archives.
            for (auto it = archives.cbegin(); it != archives.cend(); ++it) {
                const QByteArray link = m_server->url(QStringLiteral("/files/")).toString().toUtf8() + it.key() + ".tar.gz";
                // The sum is taken from the bytes that are served, for item 99 as well, so a
                // refusal of that archive cannot come from a wrong checksum.
                const QByteArray sum = QCryptographicHash::hash(it.value(), QCryptographicHash::Md5).toHex();
                if (request.path == "/ocs/v1/content/data/" + it.key()) {
                    return Response::ocs(100, "ok", fill(item, it.key().toInt(), link, sum));
                }
                if (request.path == "/ocs/v1/content/download/" + it.key() + "/1") {
                    return Response::ocs(100, "ok",
                        "<content details=\"download\"><downloadway>1</downloadway><downloadlink>" + link
                            + "</downloadlink><mimetype>application/gzip</mimetype><downloadmd5sum>" + sum
                            + "</downloadmd5sum></content>");
                }
                if (request.path == "/files/" + it.key() + ".tar.gz") {
                    return Response::ok(it.value(), "application/gzip");
                }
            }
            if (request.path == "/ocs/providers.xml") {
                return Response::ok("<providers><provider><id>test</id><location>" + base
                    + "</location><name>Loopback Store</name><services><content ocsversion=\"1.6\"/>"
                      "<comment ocsversion=\"1.6\"/></services></provider></providers>");
            }
            if (request.path == "/ocs/v1/content/categories") {
                return Response::ocs(100, "ok",
                    "<category><id>1</id><name>art</name><display_name>Artwork</display_name></category>"
                    "<category><id>2</id><name>walls</name><display_name>Wallpapers</display_name>"
                    "<parent_id>1</parent_id><xdg_type>wallpapers</xdg_type></category>");
            }
            // Has the same path as the plain listing below, so the search for "files" must be
            // tested first or it would never be reached.
            if (request.path == "/ocs/v1/content/data"
                && request.queryItems().queryItemValue(QStringLiteral("search")) == u"files") {
                return Response::ocs(100, "ok", manyFiles, {}, "<totalitems>1</totalitems>");
            }
            if (request.path == "/ocs/v1/content/data") {
                const int page = request.queryItems().queryItemValue(QStringLiteral("page")).toInt();
                const int pageSize = request.queryItems().queryItemValue(QStringLiteral("pagesize")).toInt();
                QByteArray data;
                // Pages count from 0 and item ids from 1. With a page size of 2, page 2 gives n =
                // 4 alone, which is item 5; page 3 gives an empty list while the total stays 5.
                for (int n = page * pageSize; n < qMin(5, (page + 1) * pageSize); ++n) {
                    data += fill(item, n + 1, fileUrl, md5);
                }
                return Response::ocs(100, "ok", data, {}, "<totalitems>5</totalitems>");
            }
            if (request.path.startsWith("/ocs/v1/comments/data/1/")) {
                // The captured thread is const inside the lambda and replace() edits in place,
                // hence the copy.
                return Response::ocs(
                    100, "ok", QByteArray(thread).replace("{id}", "1"), {}, "<totalitems>1</totalitems>");
            }
            // File 1 of every item is the file with its sum; file 2 announces another sum.
            if (request.path.startsWith("/ocs/v1/content/download/")) {
                const QByteArray sum = request.path.endsWith("/2") ? QByteArray(32, '0') : md5;
                return Response::ocs(100, "ok",
                    "<content details=\"download\"><downloadway>1</downloadway><downloadlink>" + fileUrl
                        + "</downloadlink><mimetype>application/gzip</mimetype><downloadmd5sum>" + sum
                        + "</downloadmd5sum></content>");
            }
            if (request.path == "/files/pack.tar.gz") {
                return Response::ok(file, "application/gzip");
            }
            // The missingFile address relies on this answer.
            return Response::withStatus(404);
        });
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->rootContext()->setContextProperty(
            QStringLiteral("providerFile"), m_server->url(QStringLiteral("/ocs/providers.xml")));
        engine->rootContext()->setContextProperty(
            QStringLiteral("missingFile"), m_server->url(QStringLiteral("/nothing.xml")));
        engine->rootContext()->setContextProperty(
            QStringLiteral("downloadFolder"), QUrl::fromLocalFile(m_folder.path()));
        engine->rootContext()->setContextProperty(QStringLiteral("fileSize"), int(m_file.size()));
    }

private:
    // Null until applicationAvailable has run.
    std::unique_ptr<TestServer> m_server;
    // Holds the built archives and the data folder, and is deleted together with this object.
    QTemporaryDir m_folder;
    // 300000 + 3 = 300003 bytes, the number the QML tests see as fileSize.
    QByteArray m_file = QByteArray(300000, 'x') + "end";
};

QUICK_TEST_MAIN_WITH_SETUP(calvixqml, Setup)
#include "tst_qml.moc"
