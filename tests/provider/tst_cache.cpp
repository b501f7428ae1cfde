// The opt-in disk cache and the network modes, over loopback. The server counts what reaches it.
#include "category.h"
#include "content.h"
#include "itemdeletejob.h"
#include "itemjob.h"
#include "listjob.h"
#include "policyfixture.h"
#include "postjob.h"
#include "providermanager.h"
#include "putjob.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace Calvix;
using namespace CalvixTest;

namespace
{
// 10485760 bytes, far more than the few small replies a test stores, so the size limit plays no
// part where this is used. Tests about the limit pass their own figure, such as 2000 bytes in
// deletesOnlyItsOwn().
constexpr qint64 CacheSize = 10 * 1024 * 1024;
// The inner quotes belong to the value: an entity tag is a quoted string in HTTP, and the handlers
// compare If-None-Match with these bytes exactly.
const QByteArray Etag = "\"v1\"";

/// An OCS content reply with the given caching headers and validators.
Response content(const QByteArray &name, const QByteArray &cacheControl, const QByteArray &expires = {})
{
    // OCS status 100 stands for success. The name goes into the XML unescaped, so callers must
    // pass text without markup characters.
    Response response = Response::ocs(100, "ok", "<content><id>1</id><name>" + name + "</name></content>");
    response.withHeader("Cache-Control", cacheControl)
        .withHeader("ETag", Etag)
        .withHeader("Last-Modified", "Mon, 01 Jan 2024 00:00:00 GMT");
    // With no Expires header, how long the reply stays fresh rests on the Cache-Control value
    // alone. Passing "public" together with Past gives the opposite case: a reply that is stored
    // but stale at once, with an ETag and a Last-Modified date to revalidate it by.
    if (!expires.isEmpty()) {
        response.withHeader("Expires", expires);
    }
    return response;
}

// 1800 seconds outlast a test, so an entry stored with this does not expire midway. The "public"
// matters for reads with a login: authenticated() expects a reply without it not to be served from
// the cache there.
const QByteArray Fresh = "max-age=1800, public";
// Used with a Cache-Control that has no max-age, since a max-age would take precedence over
// Expires in HTTP.
const QByteArray Past = "Thu, 01 Jan 1970 00:00:00 GMT";

// Holds copies, not the job: a job deletes itself after it ends, as memoryHitAndAbort() checks
// through its QPointer, so nothing may be read from it once the run is over.
struct Outcome
{
    Metadata metadata;
    bool fromCache = false;
    // Stays empty for jobs other than ItemJob<Content>, so compare it only after a content read.
    QString name;
};

/// Runs one job and keeps what its finished() handler saw.
template <typename Job> Outcome run(CallFixture &f, Job *job)
{
    // The handler writes into this local by reference. It is connected before f.run() starts the
    // job, because finished() is emitted during that call and would be missed afterwards.
    Outcome outcome;
    QObject::connect(job, &BaseJob::finished, job, [&outcome, job] {
        outcome.metadata = job->metadata();
        outcome.fromCache = job->isFromCache();
        // Decided at compile time, so that the template also accepts jobs such as PostJob or
        // ItemDeleteJob, which need not offer a result() with a name.
        if constexpr (std::is_same_v<Job, ItemJob<Content>>) {
            outcome.name = job->result().name();
        }
    });
    // A job that does not finish leaves the outcome at its defaults. The warning tells this apart
    // in the log from a job that finished with an empty name.
    if (!f.run(job)) {
        qWarning("job did not finish");
    }
    return outcome;
}

// Adds a cache in a temporary folder of its own to the policy fixture, so tests share no entries.
// The folder starts empty, which makes the first read() of a test a network read.
struct CacheFixture : PolicyFixture
{
    QTemporaryDir folder;
    // Runs after the base constructors, when the platform exists and the provider already has its
    // policy. Calling setCacheDirectory() again later in a test starts with empty memory but keeps
    // the files.
    CacheFixture() { platform.setCacheDirectory(folder.path(), CacheSize); }
    // The leading colons are needed: the fixture inherits a member named run, which would hide the
    // free template. The URL read is content/data/1, which tests rebuild with createRequest() when
    // they need the request itself.
    Outcome read() { return ::run(*this, provider.requestContent(QStringLiteral("1"))); }
    ReplyCache *cache() { return &platform.replyCache(); }
};

/// Overwrites every file in the folder with bytes that are no cache entry; returns how many.
int damageFiles(const QString &folder)
{
    // Counts only files that could be opened, so a caller that checks for more than 0 knows that
    // there was something to damage. It takes files of any name, where entryFiles() looks at *.e
    // only.
    int damaged = 0;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile file(it.next());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write("\x01\x02 not a cache entry");
            ++damaged;
        }
    }
    return damaged;
}

// The child process of sharedFolder(): one read through a cache folder; prints where it came from.
int fetchOnce(const QString &folder, const QUrl &baseUrl)
{
    // A platform of its own in a process of its own: the folder is the one thing shared with the
    // parent, so a "cache" answer must have come from the disk.
    QtPlatformDependent platform;
    platform.setCacheDirectory(folder, CacheSize);
    Provider provider = makeProvider(&platform, baseUrl);
    auto *job = provider.requestContent(QStringLiteral("1"));
    // Stands for failure until the handler has seen a job without an error. The value becomes the
    // exit code, by which sharedFolder() chooses between the child's output and its error text.
    int status = 1;
    QObject::connect(job, &BaseJob::finished, job, [&status, job] {
        // sharedFolder() compares this line after trimming it, for example "network A" or "cache
        // A", so a change of the format must be made there too.
        std::printf("%s %s\n", job->isFromCache() ? "cache" : "network", qPrintable(job->result().name()));
        status = job->metadata().error() == Metadata::NoError ? 0 : 1;
        QCoreApplication::quit();
    });
    // The job does its work from the event loop, so finished() and its quit() arrive while exec()
    // is running. A quit() issued before exec() would have no effect.
    job->start();
    QCoreApplication::exec();
    return status;
}

/// Every field of an item, one per line, nested values included: equal texts mean equal items.
QString describe(const Content &c)
{
    // A getter missing from this function is not compared by hitReadsLikeTheNetwork(), so a new
    // field of Content needs a line here. Times are written with milliseconds, so that a loss of
    // precision in the cache shows up as a difference.
    QStringList lines{c.id(), c.name(), QString::number(c.rating()), QString::number(c.downloads()),
        QString::number(c.numberOfComments()), c.created().toString(Qt::ISODateWithMs),
        c.updated().toString(Qt::ISODateWithMs), c.tags().join(u'|'), QString::number(c.isValid()), c.summary(),
        c.description(), c.detailpage().toString(), c.changelog(), c.depend(), c.version(), c.author(), c.license(),
        c.licenseName(), c.previewPicture(QStringLiteral("1")), c.smallPreviewPicture(QStringLiteral("1"))};
    for (auto it = c.attributes().cbegin(); it != c.attributes().cend(); ++it) {
        lines << it.key() + u'=' + it.value();
    }
    for (const Icon &icon : c.icons()) {
        lines << QStringLiteral("icon %1 %2x%3").arg(icon.url().toString()).arg(icon.width()).arg(icon.height());
    }
    // Both lists are written one after the other, the URL descriptions first. One description
    // makes one line, its fields joined by semicolons, so a failed comparison shows which download
    // differs.
    for (const DownloadDescription &d : c.downloadUrlDescriptions() + c.downloadFiles()) {
        lines << QStringList{QString::number(d.id()), QString::number(int(d.type())), QString::number(d.hasPrice()),
                     d.category(), d.name(), d.link(), d.distributionType(), d.priceReason(), d.priceAmount(),
                     d.gpgFingerprint(), d.gpgSignature(), d.packageName(), d.repository(), QString::number(d.size()),
                     d.tags().join(u'|'), d.md5Sum(), d.version(), d.packageType(), d.packageArch()}
                     .join(u';');
    }
    for (const HomePageEntry &h : c.homePages()) {
        lines << h.type() + u' ' + h.url().toString();
    }
    for (const QUrl &url : c.previewUrls()) {
        lines << url.toString();
    }
    return lines.join(u'\n');
}

QString describe(Metadata m) // a copy: some getters of Metadata are not const
{
    QStringList lines{QString::number(m.error()), QString::number(m.statusCode()), m.statusString(), m.message(),
        QString::number(m.totalItems()), QString::number(m.itemsPerPage()), QString::number(m.hasTotalItems()),
        QString::number(m.hasItemsPerPage()), m.resultingId(), QString::number(m.isRateLimited()),
        QString::number(m.retryAfter())};
    // The headers are compared in their order and with the spelling of their names. A cached read
    // must therefore return them just as the network read did, with none added to mark it as
    // cached.
    for (const auto &header : m.headers()) {
        lines << QString::fromLatin1(header.first + ": " + header.second);
    }
    return lines.join(u'\n');
}

/// What one job of either kind read.
struct Read
{
    // Kept out of describe(), since it is the one thing meant to differ between a network read and
    // a cached one.
    bool fromCache = false;
    QList<Content> items;
    Metadata metadata;
};

/// Runs a list job (list) or an item job and keeps its items and metadata.
Read readContent(CallFixture &f, bool list)
{
    // Both kinds of job end in the same form, a list of items and the metadata, so the caller
    // compares them with one loop. For an item job the list holds its single result, whatever the
    // number of items in the body.
    Read read;
    // The base class pointer lets the two branches share the second handler below, which needs
    // nothing but metadata() and isFromCache(). The items need the concrete job type and are
    // therefore taken by a handler inside each branch.
    BaseJob *job = nullptr;
    if (list) {
        auto *listJob = f.provider.searchContents({}, QStringLiteral("theme"));
        QObject::connect(listJob, &BaseJob::finished, listJob, [&read, listJob] { read.items = listJob->itemList(); });
        job = listJob;
    } else {
        auto *itemJob = f.provider.requestContent(QStringLiteral("1"));
        QObject::connect(itemJob, &BaseJob::finished, itemJob, [&read, itemJob] { read.items = {itemJob->result()}; });
        job = itemJob;
    }
    QObject::connect(job, &BaseJob::finished, job, [&read, job] {
        read.metadata = job->metadata();
        read.fromCache = job->isFromCache();
    });
    if (!f.run(job)) {
        qWarning("job did not finish");
    }
    return read;
}

QByteArray fixtureBytes(const QString &name)
{
    // The macro is a string literal set by the build and is joined to "/types/" at compile time. A
    // file that cannot be opened gives an empty array, which the caller must check, as an empty
    // body would otherwise be served as the fixture.
    QFile file(QStringLiteral(CALVIX_TEST_DATA_DIR "/types/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Response cachedBody(const QByteArray &body)
{
    // Sets no ETag, Last-Modified or Expires: these replies are used while fresh, and the tests
    // that use them do not revalidate.
    Response response = Response::ok(body, "text/xml; charset=UTF-8");
    response.withHeader("Cache-Control", Fresh);
    return response;
}
/// The entry files of a cache folder.
QStringList entryFiles(const QString &folder)
{
    // The search goes into subfolders because the entries lie in scope folders below the cache's
    // own folder. The *.e pattern leaves out foreign files such as other.d, but a link named like
    // an entry is listed as well; deletesOnlyItsOwn() allows for that.
    QStringList files;
    for (QDirIterator it(folder, {QStringLiteral("*.e")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        files << it.next();
    }
    return files;
}

/// Names the entry files by so few bits of their hash that different URLs share a file.
struct SmallNameSpace
{
    // One bit leaves 2 possible names. The setting is global to the process, so the destructor
    // puts back 0 even when a failed QCOMPARE returns from the test early; otherwise later tests
    // would run with colliding names.
    SmallNameSpace() { CacheTesting::nameBits = 1; }
    ~SmallNameSpace() { CacheTesting::nameBits = 0; }
};
} // namespace

// Keeps no state of its own: servers, folders and fixtures are locals of the slots, so the tests
// can run in any order or one at a time. Qt Test runs a slot once for every row that the slot of
// the same name with _data adds.
class TestCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hitReadsLikeTheNetwork_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("list");
        QTest::newRow("one item, list job") << QStringLiteral("content-item.xml") << true;
        QTest::newRow("one item, item job") << QStringLiteral("content-item.xml") << false;
        QTest::newRow("downloads, list job") << QStringLiteral("content-downloads.xml") << true;
        QTest::newRow("two items, list job") << QStringLiteral("content-downloaditem.xml") << true;
        // An item job yields one item even for this body, so here the compared lists have one
        // element on either side, while the list job compares all the items it parsed.
        QTest::newRow("two items, item job") << QStringLiteral("content-downloaditem.xml") << false;
        QTest::newRow("store reply, list job") << QStringLiteral("store-content.xml") << true;
    }

    // Reads from the disk and from memory agree with the network read in every field.
    void hitReadsLikeTheNetwork()
    {
        // Three reads of the same URL take three paths: the network, then the entry's file, then
        // the copy that reading the file left in memory. The last two are each compared with the
        // first, so an error shared by both cached paths is found too.
        QFETCH(QString, fixture);
        QFETCH(bool, list);
        const QByteArray body = fixtureBytes(fixture);
        // Guards against a missing fixture file, for which fixtureBytes() returns an empty array.
        QVERIFY(!body.isEmpty());
        CacheFixture f;
        f.server.setHandler([body](const Request &) { return cachedBody(body); });
        const Read network = readContent(f, list);
        QVERIFY(!network.fromCache);
        QCOMPARE(network.metadata.error(), Metadata::NoError);
        QVERIFY(!network.items.isEmpty());
        const Read first = readContent(f, list);
        QVERIFY(first.fromCache);
        const Read again = readContent(f, list);
        QVERIFY(again.fromCache);
        for (const Read *read : {&first, &again}) {
            QCOMPARE(describe(read->metadata), describe(network.metadata));
            QCOMPARE(read->items.size(), network.items.size());
            for (qsizetype i = 0; i < network.items.size(); ++i) {
                QCOMPARE(describe(read->items.at(i)), describe(network.items.at(i)));
            }
        }
        // One request for three reads proves that the later two were not even revalidated.
        QCOMPARE(f.server.requestCount(), 1);
    }

    // A cached body with an XML error in its middle warns each time it is read.
    void brokenBodyWarnsEveryTime()
    {
        CacheFixture f;
        // The metadata is well formed and reports success; the fault is the closing tag nam, which
        // does not match name. The parser therefore meets the error only after it has begun to
        // read an item.
        f.server.setHandler([](const Request &) {
            return cachedBody("<?xml version=\"1.0\"?><ocs><meta><status>ok</status><statuscode>100</statuscode>"
                              "</meta><data><content><id>1</id><name>A</nam></content></data></ocs>");
        });
        for (int i = 0; i < 3; ++i) {
            // Qt Test consumes one matching message per call and fails the test if it never comes.
            // Registered inside the loop, it demands one warning from every read, so a cached
            // result that hides the error would fail.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^parseList\\(\\):: XML Error")));
            readContent(f, true);
        }
    }


    // Four URLs in two file names: each read gets its own URL's reply, never the other's.
    void collidingNamesNeverServeAnother()
    {
        // Declared before the fixture, so the short names are in force from the first entry stored
        // until the fixture is gone.
        SmallNameSpace small;
        CacheFixture f;
        f.server.setHandler([](const Request &request) {
            // A path ending in content/data/3 gives the name "3". The reply thus names the URL it
            // was made for, and a mix-up shows as a name that differs from the id asked for.
            return content(request.path.mid(request.path.lastIndexOf('/') + 1), Fresh); // the id as the name
        });
        const QStringList ids{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
        // The first round stores four replies under at most two names, so some overwrite others.
        // The later rounds then meet files that hold another URL's fresh reply, which must count
        // as a miss and not as an error.
        for (int round = 0; round < 3; ++round) {
            for (const QString &id : ids) {
                const Outcome read = ::run(f, f.provider.requestContent(id));
                QCOMPARE(read.metadata.error(), Metadata::NoError);
                QCOMPARE(read.name, id);
            }
        }
        QVERIFY(entryFiles(f.folder.path()).size() <= 2);
    }

    // Who asked is part of the key: a stored reply is served only to the very same login.
    void logins_data()
    {
        QTest::addColumn<QString>("firstUser");
        QTest::addColumn<QString>("firstPassword");
        QTest::addColumn<QString>("secondUser");
        QTest::addColumn<QString>("secondPassword");
        QTest::addColumn<QByteArray>("vary");
        QTest::addColumn<bool>("served");
        const QString user = QStringLiteral("user");
        const QString secret = QStringLiteral("secret");
        // Saving empty credentials makes the provider anonymous. It serves both as a first state
        // and, in the "logged out" row, to take a login away again.
        const QString none;
        QTest::newRow("same login") << user << secret << user << secret << QByteArray() << true;
        QTest::newRow("another user") << user << secret << QStringLiteral("other") << secret << QByteArray() << false;
        QTest::newRow("wrong password") << user << secret << user << QStringLiteral("wrong") << QByteArray() << false;
        QTest::newRow("logged out") << user << secret << none << none << QByteArray() << false;
        QTest::newRow("logged in") << none << none << user << secret << QByteArray() << false;
        QTest::newRow("Vary: Authorization, same login")
            << user << secret << user << secret << QByteArray("Authorization") << true;
        QTest::newRow("Vary: Authorization, another user")
            << user << secret << QStringLiteral("other") << secret << QByteArray("Authorization") << false;
        // Both reads are alike here and the reply is fresh, yet it must not be served: Vary: *
        // means that no later request can be known to match. The next row names a header that is
        // the same in both requests, so there the entry is served.
        QTest::newRow("Vary: *, anonymous") << none << none << none << none << QByteArray("*") << false;
        QTest::newRow("Vary: User-Agent, anonymous") << none << none << none << none << QByteArray("User-Agent") << true;
    }

    void logins()
    {
        QFETCH(QString, firstUser);
        QFETCH(QString, firstPassword);
        QFETCH(QString, secondUser);
        QFETCH(QString, secondPassword);
        QFETCH(QByteArray, vary);
        QFETCH(bool, served);
        CacheFixture f;
        // The reply carries the name of whoever asked, so what is stored really differs from login
        // to login.
        f.server.setHandler([vary](const Request &request) {
            // Skips the 6 characters of "Basic " and decodes the rest: "user:secret" gives "user"
            // below. Without the header the result is empty and the reply is made out to
            // "anonymous".
            const QByteArray login = QByteArray::fromBase64(request.header("Authorization").mid(6));
            Response response = content(login.isEmpty() ? "anonymous" : login.left(login.indexOf(':')), Fresh);
            if (!vary.isEmpty()) {
                response.withHeader("Vary", vary);
            }
            return response;
        });
        f.provider.saveCredentials(firstUser, firstPassword);
        const Outcome first = f.read();
        QCOMPARE(first.metadata.error(), Metadata::NoError);
        QVERIFY(!first.fromCache);
        f.provider.saveCredentials(secondUser, secondPassword);
        const Outcome second = f.read();
        QCOMPARE(second.metadata.error(), Metadata::NoError);
        QCOMPARE(second.fromCache, served);
        // A served second read leaves the count at 1. Otherwise the server must have been asked
        // afresh, which makes 2.
        QCOMPARE(f.server.requestCount(), served ? 1 : 2);
        // Nothing of the login reaches the folder.
        for (const QString &file : entryFiles(f.folder.path())) {
            QFile entry(file);
            QVERIFY(entry.open(QIODevice::ReadOnly));
            const QByteArray bytes = entry.readAll();
            QVERIFY(!bytes.contains("secret"));
            QVERIFY(!bytes.contains("Basic "));
            // The Authorization header carries the login in Base64, where a search for the plain
            // password would not find it, so the coded form is looked for as well.
            QVERIFY(!bytes.contains(QByteArray("user:secret").toBase64()));
        }
    }

    // A damaged entry is deleted as it is read, and the reply is fetched again.
    void damagedEntries_data()
    {
        QTest::addColumn<int>("damage");
        QTest::newRow("emptied") << 0;
        QTest::newRow("cut in half") << 1;
        QTest::newRow("last body byte changed") << 2;
        QTest::newRow("header byte changed") << 3;
        QTest::newRow("garbage") << 4;
    }

    void damagedEntries()
    {
        QFETCH(int, damage);
        CacheFixture f;
        f.server.setHandler([](const Request &) { return content("A", Fresh); });
        QVERIFY(!f.read().fromCache);
        // The single read must have left exactly one entry, so the first file is known to be the
        // one to damage.
        const QStringList files = entryFiles(f.folder.path());
        QCOMPARE(files.size(), 1);
        QFile file(files.first());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        switch (damage) {
        case 0: bytes.clear(); break;
        case 1: bytes.truncate(bytes.size() / 2); break;
        // Flipping a bit changes the byte whatever its value and keeps the length. Only a check of
        // the content can notice this, not one of the size.
        case 2: bytes[bytes.size() - 1] = char(bytes.back() ^ 0x20); break;
        // Byte 20 lies near the start of the entry, before the body. As in the case above the
        // length stays the same, so the part before the body has to be checked too.
        case 3: bytes[20] = char(bytes.at(20) ^ 0x55); break;
        default: bytes = "\x01\x02 not a cache entry"; break;
        }
        // The old content is removed first, so that the shorter variants leave no tail of the good
        // entry behind them.
        QVERIFY(file.resize(0));
        file.write(bytes);
        file.close();
        // Round 0 meets the damage and must fetch the reply anew without reporting an error. Round
        // 1 must be served from the entry stored by that fetch, so the total is 2 requests: the
        // first read and round 0.
        for (int round = 0; round < 2; ++round) {
            const Outcome read = f.read();
            QCOMPARE(read.metadata.error(), Metadata::NoError);
            QCOMPARE(read.name, QStringLiteral("A"));
            QCOMPARE(read.fromCache, round == 1);
        }
        QCOMPARE(f.server.requestCount(), 2);
    }

    // A fresh entry whose body is no OCS reply fails once, and is then fetched again.
    void unusableEntryDiscarded()
    {
        CacheFixture f;
        int round = 0;
        f.server.setHandler([&round](const Request &) {
            // The count goes up after the comparison, so the first request gets the HTML page and
            // later ones the real reply. Both are marked fresh for 1800 seconds; if the page were
            // kept, the second read would fail as the first did.
            return round++ == 0 ? cachedBody("<html>portal</html>") : content("A", Fresh);
        });
        QCOMPARE(f.read().metadata.failure(), Metadata::Failure::NotOcs);
        const Outcome again = f.read();
        QCOMPARE(again.metadata.error(), Metadata::NoError);
        QVERIFY(!again.fromCache);
        QCOMPARE(f.server.requestCount(), 2);
    }

    // A 304 for an entry dropped meanwhile (here: by another process) is answered by asking
    // again without validators, once; also when the entry was held in memory.
    void notModifiedAfterTheEntryIsGone_data()
    {
        QTest::addColumn<bool>("inMemory");
        QTest::newRow("entry read from its file") << false;
        QTest::newRow("entry held in memory") << true;
    }

    void notModifiedAfterTheEntryIsGone()
    {
        QFETCH(bool, inMemory);
        CacheFixture f;
        // The queued reply answers the first request, and the handler takes over afterwards. Being
        // stale but carrying an ETag, the entry makes the next read send If-None-Match.
        f.server.enqueue(content("A", "public", Past));
        int revalidations = 0;
        f.server.setHandler([&](const Request &request) {
            if (request.header("If-None-Match") == Etag) {
                // Without memory the first revalidation already deletes the file. With memory the
                // first one passes, so that the entry gets loaded, and the second deletes it. The
                // deletion falls between the sending of the validators and the arrival of the 304.
                if (++revalidations > (inMemory ? 1 : 0)) {
                    for (const QString &file : entryFiles(f.folder.path())) {
                        QFile::remove(file);
                    }
                }
                return Response::withStatus(304).withHeader("ETag", Etag);
            }
            return content("B", Fresh);
        });
        QCOMPARE(f.read().name, QStringLiteral("A"));
        if (inMemory) {
            const Outcome kept = f.read(); // a 304 that keeps the entry, now in memory
            QVERIFY(kept.fromCache);
            QCOMPARE(kept.name, QStringLiteral("A"));
            QVERIFY(f.cache()->memoryBytes() > 0);
        }
        const Outcome second = f.read();
        QCOMPARE(second.metadata.error(), Metadata::NoError);
        QCOMPARE(second.name, QStringLiteral("B"));
        QVERIFY(!second.fromCache);
        // From the file: the first read, the 304, and the repeat make 3. From memory, the extra
        // revalidation that kept the entry makes 4.
        QCOMPARE(f.server.requestCount(), inMemory ? 4 : 3);
        // The repeat must leave out the validators: with them the server would answer 304 again,
        // and there is no body left to serve for it.
        QVERIFY(!f.server.lastRequest().hasHeader("If-None-Match"));
        QVERIFY(f.read().fromCache);
    }

    // A 304 vouches for the version whose validators were sent: an entry that another process
    // replaced meanwhile by another version is not served on it; the reply is asked for again.
    void notModifiedAfterAnotherVersionIsStored()
    {
        CacheFixture f;
        // Like content() but with a chosen ETag and no Last-Modified, so the entity tag alone
        // tells the two versions apart.
        const auto stale = [](const QByteArray &name, const QByteArray &etag) {
            return Response::ocs(100, "ok", "<content><id>1</id><name>" + name + "</name></content>")
                .withHeader("Cache-Control", "public")
                .withHeader("Expires", Past)
                .withHeader("ETag", etag);
        };
        // With no entry file, value(0) is an empty name, the open fails and the result is empty.
        const auto entryBytes = [&f] {
            QFile file(entryFiles(f.folder.path()).value(0));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const auto storeEntry = [&f](const QByteArray &bytes) {
            QFile file(entryFiles(f.folder.path()).value(0));
            return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
        };
        // The cache writes both versions itself, and their files are saved as bytes. This gives
        // valid entries to swap in later without the test knowing the file format. The second read
        // finds A stale, is answered with B and replaces the entry.
        f.server.setHandler([&](const Request &) { return stale("A", "\"a\""); });
        QCOMPARE(f.read().name, QStringLiteral("A"));
        const QByteArray versionA = entryBytes();
        f.server.setHandler([&](const Request &) { return stale("B", "\"b\""); });
        QCOMPARE(f.read().name, QStringLiteral("B"));
        const QByteArray versionB = entryBytes();
        QVERIFY(storeEntry(versionA));
        f.platform.setCacheDirectory(f.folder.path(), CacheSize); // nothing in memory
        f.server.setHandler([&](const Request &request) {
            // Puts version B in place of A after the request with A's tag was sent and before its
            // 304 arrives. The 304 speaks for "a", but the file now holds "b".
            if (request.header("If-None-Match") == "\"a\"") {
                storeEntry(versionB); // another process, meanwhile
                return Response::withStatus(304).withHeader("ETag", "\"a\"");
            }
            return content("C", Fresh);
        });
        const Outcome outcome = f.read();
        QCOMPARE(outcome.metadata.error(), Metadata::NoError);
        // C can come only from a further request without If-None-Match. A would mean a copy served
        // after it was replaced, B an entry served on a confirmation meant for another version.
        QCOMPARE(outcome.name, QStringLiteral("C"));
        QVERIFY(!outcome.fromCache);
        QVERIFY(!f.server.lastRequest().hasHeader("If-None-Match"));
    }

    // A captive portal's page, marked fresh for a year, is not kept as the provider file.
    void portalPageNotKeptAsProviderFile()
    {
        TestServer server;
        // The handler holds this by reference, so setting it to false later turns the same URL
        // from the portal's page into the real provider file.
        bool portal = true;
        const QByteArray file = "<providers><provider><location>" + server.url(QStringLiteral("/ocs/v1/")).toEncoded()
            + "</location><name>Real</name></provider></providers>";
        server.setHandler([&portal, file](const Request &) {
            const QByteArray body = portal ? QByteArray("<html><body>Log in to the hotel network</body></html>") : file;
            // 31536000 seconds are 365 days. The page may be stored by its headers, so only a look
            // at its content can keep it out.
            return Response::ok(body, portal ? "text/html" : "text/xml").withHeader("Cache-Control", "max-age=31536000, public");
        });
        QTemporaryDir folder;
        const QUrl url = server.url(QStringLiteral("/providers.xml"));
        {
            // Lives in a scope of its own, so the manager below can know of the first download
            // only through the shared folder.
            ProviderManager manager(ProviderManager::DisablePlugins);
            manager.setCacheDirectory(folder.path(), CacheSize);
            QSignalSpy failed(&manager, &ProviderManager::failedToLoad);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("providers.xml")));
            manager.addProviderFile(url);
            QVERIFY(failed.wait(5000));
        }
        portal = false;
        ProviderManager manager(ProviderManager::DisablePlugins);
        manager.setCacheDirectory(folder.path(), CacheSize);
        QSignalSpy added(&manager, &ProviderManager::providerAdded);
        manager.addProviderFile(url);
        QVERIFY(added.wait(5000));
        // The second request proves that the real file was fetched. Had the page been kept, the
        // count would stay at 1 and providerAdded would not have come.
        QCOMPARE(server.requestCount(), 2);
    }

    // The cache keeps to its own subfolder: a symbolic link there is refused, and neither the
    // size limit nor clearing touches anything it did not write.
    void deletesOnlyItsOwn()
    {
        QTemporaryDir outside;
        const QString precious = outside.filePath(QStringLiteral("precious.d"));
        QFile keep(precious);
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.write("not the cache's");
        keep.close();
        {
            PolicyFixture f;
            QTemporaryDir folder;
            // The link must stand in place of the owned folder before the cache is set up, so that
            // the setup itself meets it and refuses, with the warning expected below.
            QVERIFY(QFile::link(outside.path(), ReplyCache::ownedFolder(folder.path())));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot use .* as a cache folder")));
            f.platform.setCacheDirectory(folder.path(), CacheSize);
            f.server.setHandler([](const Request &) { return content("A", Fresh); });
            // Without a usable cache the read must still succeed over the network, and the folder
            // behind the link must hold nothing but its own file afterwards.
            QCOMPARE(run(f, f.provider.requestContent(QStringLiteral("1"))).metadata.error(), Metadata::NoError);
            QCOMPARE(QDir(outside.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{QStringLiteral("precious.d")});
        }
        // Foreign files in the named folder and in the owned one, a link inside a scope folder.
        PolicyFixture f;
        QTemporaryDir folder;
        const QString beside = folder.filePath(QStringLiteral("other.d"));
        QVERIFY(QFile::copy(precious, beside));
        f.platform.setCacheDirectory(folder.path(), 2000); // room for about two entries
        int version = 0;
        // Holds the loop counter by reference. The counter is both the id in the URL and the name
        // in the reply, so the loop stores ten different entries.
        f.server.setHandler([&version](const Request &) { return content(QByteArray::number(version), Fresh); });
        for (version = 0; version < 10; ++version) {
            QCOMPARE(run(f, f.provider.requestContent(QString::number(version))).metadata.error(), Metadata::NoError);
            // Work on the folder goes on in the background after a read. Waiting for it in each
            // pass keeps the size measured below from being taken before the entries over the
            // limit are gone.
            f.platform.replyCache().waitForBackground();
        }
        const QStringList entries = entryFiles(folder.path());
        QVERIFY(!entries.isEmpty());
        qint64 total = 0;
        for (const QString &entry : entries) {
            total += QFileInfo(entry).size();
        }
        QVERIFY2(total <= 2000, qPrintable(QString::number(total)));
        const QString scopeFolder = QFileInfo(entries.first()).path();
        // The link sits among real entries and has the ending of one, yet points to a file
        // outside. Clearing may remove the link itself, and the check below accepts either
        // outcome, but the file it points to must survive.
        QVERIFY(QFile::link(precious, scopeFolder + QStringLiteral("/0000.e")));
        f.platform.replyCache().clear();
        QVERIFY(entryFiles(folder.path()).isEmpty() || entryFiles(folder.path()) == QStringList{scopeFolder + QStringLiteral("/0000.e")});
        QVERIFY(QFile::exists(precious));
        QVERIFY(QFile::exists(beside));
    }

    void offByDefault()
    {
        // Uses PolicyFixture, which sets no cache folder. The reply is as cacheable as in
        // freshHit(), so the second request can be due only to the missing folder.
        PolicyFixture f;
        f.server.setHandler([](const Request &) { return content("A", Fresh); });
        QVERIFY(!run(f, f.provider.requestContent(QStringLiteral("1"))).fromCache);
        QVERIFY(!run(f, f.provider.requestContent(QStringLiteral("1"))).fromCache);
        QCOMPARE(f.server.requestCount(), 2);
    }

    void freshHit()
    {
        CacheFixture f;
        f.server.setHandler([](const Request &) { return content("A", Fresh); });
        const Outcome first = f.read();
        QCOMPARE(first.metadata.error(), Metadata::NoError);
        QVERIFY(!first.fromCache);
        // The byte counts in both directions are stricter than the request count: they would also
        // move for a conditional request answered with a short 304.
        const qint64 received = f.server.bytesReceived();
        const qint64 sent = f.server.bytesSent();
        const Outcome second = f.read();
        QCOMPARE(f.server.bytesReceived(), received);
        QCOMPARE(f.server.bytesSent(), sent);
        QCOMPARE(second.metadata.error(), Metadata::NoError);
        QVERIFY(second.fromCache);
        QCOMPARE(second.name, QStringLiteral("A"));
        QCOMPARE(f.server.requestCount(), 1);
    }

    void staleRevalidation_data()
    {
        QTest::addColumn<bool>("notModified");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fromCache");
        QTest::newRow("304 keeps the entry") << true << QStringLiteral("A") << true;
        QTest::newRow("200 replaces it") << false << QStringLiteral("B") << false;
    }

    void staleRevalidation()
    {
        QFETCH(bool, notModified);
        QFETCH(QString, name);
        QFETCH(bool, fromCache);
        CacheFixture f;
        f.server.enqueue(content("A", "public", Past));
        // The 304 is given only for the right tag, so a missing or altered If-None-Match shows up
        // as name B in the first row.
        f.server.setHandler([notModified](const Request &request) {
            if (notModified && request.header("If-None-Match") == Etag) {
                return Response::withStatus(304).withHeader("ETag", Etag);
            }
            return content("B", Fresh);
        });
        QCOMPARE(f.read().name, QStringLiteral("A"));
        const Outcome second = f.read();
        QCOMPARE(f.server.requestCount(), 2);
        QCOMPARE(f.server.lastRequest().header("If-None-Match"), Etag);
        // content() also sends Last-Modified, so the revalidation is expected to carry both
        // validators and not just the tag.
        QVERIFY(f.server.lastRequest().hasHeader("If-Modified-Since"));
        QCOMPARE(second.metadata.error(), Metadata::NoError);
        QCOMPARE(second.name, name);
        QCOMPARE(second.fromCache, fromCache);
    }

    void freshnessFromDates_data()
    {
        // Builds dates such as "Mon, 01 Jan 2024 00:00:00 GMT". The C locale gives the English day
        // and month names HTTP demands, whatever the system's language, and the quotes keep GMT as
        // literal text.
        const auto http = [](const QDateTime &at) {
            return QLocale::c().toString(at.toUTC(), u"ddd, dd MMM yyyy hh:mm:ss 'GMT'").toLatin1();
        };
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QTest::addColumn<QByteArray>("expires");
        QTest::addColumn<QByteArray>("date");
        QTest::addColumn<QByteArray>("lastModified");
        QTest::addColumn<bool>("fresh");
        QTest::newRow("Expires a day after Date") << http(now.addDays(1)) << http(now) << QByteArray() << true;
        QTest::newRow("Expires a day after now, no Date") << http(now.addDays(1)) << QByteArray() << QByteArray()
                                                         << true;
        // A reply with an expiry one hour before its own Date was stale when sent.
        QTest::newRow("Expires before Date") << http(now.addSecs(-3600)) << http(now) << QByteArray() << false;
        QTest::newRow("Expires not a date") << QByteArray("0") << http(now) << QByteArray() << false;
        // The first three characters are the day name, so "Mon, ..." becomes "Xyz, ...". The date
        // itself lies in the future; if the wrong name were overlooked, the entry would count as
        // fresh and the row would fail.
        QTest::newRow("Expires with no such day name")
            << http(now.addDays(1)).replace(0, 3, "Xyz") << QByteArray() << QByteArray() << false;
        // The year lies far ahead in this row and the next. A parser that made some date out of
        // the text would call the entry fresh, whereas an unreadable Expires must count as already
        // past.
        QTest::newRow("Expires with no such month") << QByteArray("Sun, 06 Nox 2094 08:49:37 GMT") << QByteArray()
                                                   << QByteArray() << false;
        QTest::newRow("Expires on no such day") << QByteArray("Sun, 31 Feb 2094 08:49:37 GMT") << QByteArray()
                                               << QByteArray() << false;
        // With neither max-age nor Expires, HTTP lets a cache estimate freshness from the age of
        // the last change. A year without one is expected to make the reply fresh for now; the
        // next row gives no readable date to estimate from.
        QTest::newRow("changed a year ago") << QByteArray() << QByteArray() << http(now.addYears(-1)) << true;
        QTest::newRow("changed at no date") << QByteArray() << QByteArray() << QByteArray("last year") << false;
    }

    void freshnessFromDates()
    {
        QFETCH(QByteArray, expires);
        QFETCH(QByteArray, date);
        QFETCH(QByteArray, lastModified);
        QFETCH(bool, fresh);
        CacheFixture f;
        f.server.setHandler([=](const Request &) {
            // Not made with content(), because that adds an ETag and a fixed Last-Modified, and
            // the latter would disturb the rows that leave the date out.
            Response response = Response::ocs(100, "ok", "<content><id>1</id><name>A</name></content>");
            response.withHeader("Cache-Control", "public");
            const QPair<QByteArray, QByteArray> headers[]
                = {{"Expires", expires}, {"Date", date}, {"Last-Modified", lastModified}};
            for (const auto &header : headers) {
                // An empty column means that the header is not sent at all, which differs from a
                // header with an empty value.
                if (!header.second.isEmpty()) {
                    response.withHeader(header.first, header.second);
                }
            }
            return response;
        });
        QCOMPARE(f.read().name, QStringLiteral("A"));
        const Outcome second = f.read();
        QCOMPARE(second.name, QStringLiteral("A"));
        // The server never answers 304 here, so a stale entry leads to a full second reply. That
        // read has the same name "A" but does not count as coming from the cache.
        QCOMPARE(second.fromCache, fresh);
        QCOMPARE(f.server.requestCount(), fresh ? 1 : 2);
    }

    void authenticated_data()
    {
        QTest::addColumn<bool>("credentials");
        QTest::addColumn<QByteArray>("cacheControl");
        QTest::addColumn<bool>("cached");
        QTest::newRow("anonymous, private") << false << QByteArray("max-age=1800, private") << true;
        // Anonymous reads may keep a private reply, as the cache belongs to one user. With a login
        // the reply must say "public"; the last row spells it "Public" because directive names are
        // compared without regard to case.
        QTest::newRow("credentials, private") << true << QByteArray("max-age=1800, private") << false;
        QTest::newRow("credentials, unmarked") << true << QByteArray("max-age=1800") << false;
        QTest::newRow("credentials, public") << true << QByteArray("max-age=1800, Public") << true;
    }

    void authenticated()
    {
        QFETCH(bool, credentials);
        QFETCH(QByteArray, cacheControl);
        QFETCH(bool, cached);
        CacheFixture f;
        if (credentials) {
            f.server.requireBasicAuth("user", "secret");
            f.provider.saveCredentials(QStringLiteral("user"), QStringLiteral("secret"));
        }
        f.server.setHandler([cacheControl](const Request &) { return content("A", cacheControl); });
        QCOMPARE(f.read().metadata.error(), Metadata::NoError);
        // Forgets the requests of the first read, so that the count below speaks of the second
        // read alone: 0 exactly when it was served from the cache.
        f.server.clearRequests();
        const Outcome second = f.read();
        QCOMPARE(second.metadata.error(), Metadata::NoError);
        QCOMPARE(second.fromCache, cached);
        QCOMPARE(f.server.requestCount() == 0, cached);
    }

    // Failures must not come back from the cache, however the server marks them.
    void failuresNotCached_data()
    {
        QTest::addColumn<Response>("response");
        // Marked with the same caching headers as a good reply, so the refusal to keep it must
        // come from the failure and not from the headers.
        Response notFound = Response::withStatus(404, "gone");
        notFound.withHeader("Cache-Control", Fresh);
        QTest::newRow("HTTP 404") << notFound;
        // Here the failure stands in the OCS body, so the HTTP status alone does not reveal it.
        Response limited = Response::ocs(200, "failed", {}, "too many API requests");
        limited.withHeader("Cache-Control", Fresh);
        QTest::newRow("OCS rate limit") << limited;
    }

    void failuresNotCached()
    {
        QFETCH(Response, response);
        CacheFixture f;
        f.server.enqueue(response);
        f.server.setHandler([](const Request &) { return content("A", Fresh); });
        QVERIFY(f.read().metadata.error() != Metadata::NoError);
        const Outcome second = f.read();
        QCOMPARE(second.metadata.error(), Metadata::NoError);
        QVERIFY(!second.fromCache);
        QCOMPARE(f.server.requestCount(), 2);
    }

    // A write drops the cached reply of its URL, and its own reply (cacheable by its headers)
    // is not kept for later reads of that URL.
    void writeInvalidates_data()
    {
        QTest::addColumn<QByteArray>("verb");
        QTest::newRow("POST") << QByteArray("POST");
        QTest::newRow("PUT") << QByteArray("PUT");
        QTest::newRow("DELETE") << QByteArray("DELETE");
    }

    void writeInvalidates()
    {
        QFETCH(QByteArray, verb);
        CacheFixture f;
        // The name tells which method produced the reply. Were the write's own reply kept, the
        // last read would return "written".
        f.server.setHandler(
            [](const Request &request) { return content(request.method == "GET" ? "read" : "written", Fresh); });
        QVERIFY(!f.read().fromCache);
        // This second read also brings the entry into memory, so the write has to drop both the
        // copy there and the file.
        QVERIFY(f.read().fromCache);
        // The same URL that read() uses; only so does the write touch the entry stored above.
        const QNetworkRequest request = f.provider.createRequest(QStringLiteral("content/data/1"));
        BaseJob *write = nullptr;
        if (verb == "POST") {
            write = new PostJob(&f.platform, request, QMap<QString, QString>());
        } else if (verb == "PUT") {
            write = new PutJob(&f.platform, request, QMap<QString, QString>());
        } else {
            write = new ItemDeleteJob<Content>(&f.platform, request);
        }
        QCOMPARE(run(f, write).metadata.error(), Metadata::NoError);
        QCOMPARE(f.server.lastRequest().method, verb);
        const Outcome after = f.read();
        QVERIFY(!after.fromCache);
        QCOMPARE(after.name, QStringLiteral("read"));
        // The first read, the write and the read after it. The cached read in between adds
        // nothing.
        QCOMPARE(f.server.requestCount(), 3);
    }

    // OCS writes go to other URLs than the reads they change (a vote to content/vote/1, the
    // score it changes read from content/data/1): a write drops every cached reply of its server.
    void writeDropsTheServersEntries()
    {
        CacheFixture f;
        f.server.setHandler([](const Request &) { return content("A", Fresh); });
        // Same host, port and cache, but another base path. The last comparison expects this
        // provider's entry to survive, so "server" here means the base URL and not the host.
        Provider other = makeProvider(&f.platform, f.server.url(QStringLiteral("/other/")));
        // The braces evaluate the three reads from left to right, so the list holds content 1,
        // content 2 and the other provider's content 1, in this order.
        const auto reads = [&f, &other] {
            return QList<bool> {::run(f, f.provider.requestContent(QStringLiteral("1"))).fromCache,
                ::run(f, f.provider.requestContent(QStringLiteral("2"))).fromCache,
                ::run(f, other.requestContent(QStringLiteral("1"))).fromCache};
        };
        QCOMPARE(reads(), QList<bool>({false, false, false}));
        QCOMPARE(reads(), QList<bool>({true, true, true}));
        QCOMPARE(run(f, f.provider.voteForContent(QStringLiteral("1"), 80)).metadata.error(), Metadata::NoError);
        f.server.clearRequests();
        // Content 2 was not voted for, yet it is fetched again with content 1. That accounts for
        // the 2 requests counted below.
        QCOMPARE(reads(), QList<bool>({false, false, true}));
        QCOMPARE(f.server.requestCount(), 2);
    }

    void cacheOnlyMiss()
    {
        CacheFixture f;
        f.policy->networkMode = ProviderManager::CacheOnly;
        const Outcome read = f.read();
        QCOMPARE(read.metadata.error(), Metadata::NetworkError);
        QVERIFY2(read.metadata.statusString().contains(u"not in the cache"), qPrintable(read.metadata.statusString()));
        // The mode holds for jobs that could never be answered from a cache as well: the login
        // check must fail without being sent.
        const Outcome write = run(f, f.provider.checkLogin(QStringLiteral("user"), QStringLiteral("secret")));
        QCOMPARE(write.metadata.error(), Metadata::NetworkError);
        QCOMPARE(f.server.requestCount(), 0);
        // Stricter than the request count: not even a connection may be opened in this mode.
        QCOMPARE(f.server.connectionCount(), 0);
    }

    // A stale entry is served as it stands in both offline modes; online it is revalidated.
    void offlineModesServeStale_data()
    {
        QTest::addColumn<ProviderManager::NetworkMode>("mode");
        QTest::newRow("PreferCache") << ProviderManager::PreferCache;
        QTest::newRow("CacheOnly") << ProviderManager::CacheOnly;
    }

    void offlineModesServeStale()
    {
        QFETCH(ProviderManager::NetworkMode, mode);
        CacheFixture f;
        f.server.setHandler([](const Request &) { return content("A", "public", Past); });
        QVERIFY(!f.read().fromCache);
        // Changed after the entry was stored, through the policy object that the fixture shares
        // with the provider, so it takes effect on the next read without a new provider.
        f.policy->networkMode = mode;
        const Outcome second = f.read();
        QVERIFY(second.fromCache);
        QCOMPARE(second.name, QStringLiteral("A"));
        QCOMPARE(f.server.requestCount(), 1);
    }

    void preferCacheMissGoesOnline()
    {
        CacheFixture f;
        // The cache is empty, so this is the mode's difference from CacheOnly: a miss goes to the
        // server instead of failing.
        f.policy->networkMode = ProviderManager::PreferCache;
        f.server.setHandler([](const Request &) { return content("A", Fresh); });
        QCOMPARE(f.read().metadata.error(), Metadata::NoError);
        QCOMPARE(f.server.requestCount(), 1);
    }

    void corruptFolder()
    {
        CacheFixture f;
        f.server.setHandler([](const Request &) { return content("A", Fresh); });
        QVERIFY(!f.read().fromCache);
        int damaged = 0;
        // Every file below the folder is overwritten, not only the *.e entries of
        // damagedEntries(), so any other file the cache may keep there is covered too.
        for (QDirIterator it(f.folder.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("\x01\x02 not a cache entry");
            ++damaged;
        }
        QVERIFY(damaged > 0);
        const Outcome second = f.read();
        QCOMPARE(second.metadata.error(), Metadata::NoError);
        QCOMPARE(second.name, QStringLiteral("A"));
        QCOMPARE(f.server.requestCount(), 2);
    }

    // A fresh entry read once is answered from memory afterwards, with what the network gave.
    void freshHitFromMemory()
    {
        CacheFixture f;
        f.server.setHandler([](const Request &) { return content("A", Fresh); });
        const Outcome network = f.read();
        QVERIFY(!network.fromCache);
        QVERIFY(f.read().fromCache); // reads the entry into memory
        QVERIFY(f.cache()->memoryBytes() > 0);
        // Taken after the entry was loaded and compared again after the memory hit: serving a copy
        // must not store it a second time.
        const qint64 inMemory = f.cache()->memoryBytes();
        const Outcome memory = f.read();
        QVERIFY(memory.fromCache);
        QCOMPARE(memory.name, network.name);
        QCOMPARE(memory.metadata.error(), network.metadata.error());
        QCOMPARE(memory.metadata.statusCode(), network.metadata.statusCode());
        QCOMPARE(memory.metadata.statusString(), network.metadata.statusString());
        QCOMPARE(f.cache()->memoryBytes(), inMemory);
        QCOMPARE(f.server.requestCount(), 1);
        // Replies are deleted from the event loop, so the count may reach 0 only a little later.
        // The check waits for that instead of reading it once.
        QTRY_COMPARE(f.liveReplies(), 0);
    }

    // Memory holds at most its share of the limit, the oldest entry leaving first, and a write
    // through the provider empties it of the provider's entries.
    void memoryBoundedAndEmptiedByAWrite()
    {
        CacheFixture f;
        f.server.setHandler([](const Request &request) {
            return request.method == "GET" ? content("A", Fresh) : Response::ocs(100, "ok");
        });
        const auto readTwice = [&f](const QString &id) { // stored, then read from its file into memory
            for (int i = 0; i < 2; ++i) {
                QCOMPARE(run(f, f.provider.requestContent(id)).metadata.error(), Metadata::NoError);
            }
        };
        // Measures one entry. The ids 1, 2 and 3 have one digit each and the replies are
        // identical, so this size holds for all three.
        readTwice(QStringLiteral("1"));
        const qint64 entry = f.cache()->memoryBytes();
        QVERIFY(entry > 0);
        // With a quarter of the limit for memory, 10 entries' worth leaves room for 2 whole ones.
        // Setting the folder again drops what was in memory, while the file of content 1 stays.
        f.platform.setCacheDirectory(f.folder.path(), 10 * entry); // memory: a quarter, 2.5 entries
        QCOMPARE(f.cache()->memoryBytes(), 0);
        for (const QString &id : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}) {
            readTwice(id);
        }
        // Content 1 was loaded first and has made way for 3, so 2 and 3 remain. Reading 1 again,
        // from its file, pushes out 2 in turn and the total does not change.
        QCOMPARE(f.cache()->memoryBytes(), 2 * entry);
        QCOMPARE(run(f, f.provider.requestContent(QStringLiteral("1"))).fromCache, true); // from its file again
        QCOMPARE(f.cache()->memoryBytes(), 2 * entry);
        QCOMPARE(run(f, f.provider.voteForContent(QStringLiteral("1"), 80)).metadata.error(), Metadata::NoError);
        QCOMPARE(f.cache()->memoryBytes(), 0);
        // Content 2 had a file even when it was no longer in memory, so this shows that the vote
        // dropped the files as well.
        QVERIFY(!run(f, f.provider.requestContent(QStringLiteral("2"))).fromCache);
    }

    // A redirect whose target is answered from memory ends the job once, with the target's item.
    void redirectToAMemoryHit()
    {
        CacheFixture f;
        f.server.setHandler([](const Request &request) {
            if (request.path.endsWith("/content/data/1")) {
                return Response::redirect(302, "/ocs/v1/content/data/2");
            }
            return content("B", Fresh);
        });
        QVERIFY(!::run(f, f.provider.requestContent(QStringLiteral("2"))).fromCache);
        // The target has to be in memory before the redirect, or the job would follow it to the
        // file and not test this path.
        QVERIFY(::run(f, f.provider.requestContent(QStringLiteral("2"))).fromCache); // now in memory
        ItemJob<Content> *job = f.provider.requestContent(QStringLiteral("1"));
        int finishedCount = 0;
        connect(job, &BaseJob::finished, this, [&finishedCount] { ++finishedCount; });
        const Outcome redirected = ::run(f, job);
        QCOMPARE(redirected.metadata.error(), Metadata::NoError);
        QCOMPARE(redirected.name, QStringLiteral("B"));
        QVERIFY(redirected.fromCache);
        // Leaves time for a second finished() to arrive, which the count below would then show.
        QTest::qWait(20);
        QCOMPARE(finishedCount, 1);
        QCOMPARE(f.server.requestCount(), 2); // the first read and the redirect
        QTRY_COMPARE(f.liveReplies(), 0);
    }

    // A memory hit is read in the event-loop pass that sends it: abort() before that pass leaves
    // the entry unread, abort() after it finds the job done. Either way the job ends once and
    // nothing is left behind.
    void memoryHitAndAbort_data()
    {
        QTest::addColumn<bool>("beforeTheJobRuns");
        QTest::newRow("before the job runs") << true;
        QTest::newRow("after the job ran") << false;
    }
    void memoryHitAndAbort()
    {
        QFETCH(bool, beforeTheJobRuns);
        CacheFixture f;
        f.server.setHandler([](const Request &) { return content("A", Fresh); });
        QVERIFY(!f.read().fromCache);
        QVERIFY(f.read().fromCache);
        ItemJob<Content> *started = f.provider.requestContent(QStringLiteral("1"));
        // Becomes null when the job deletes itself, which is how the test knows that the job is
        // gone in both rows.
        QPointer<BaseJob> job = started;
        int finishedCount = 0;
        // Starts with a value other than NoError, as the name starts with "unset", so the checks
        // at the end pass only if the handler really stored the job's results.
        Metadata::Error error = Metadata::OcsError;
        QString read = QStringLiteral("unset");
        connect(started, &BaseJob::finished, this, [&](BaseJob *) {
            ++finishedCount;
            error = started->metadata().error();
            read = started->result().name();
        });
        job->start();
        if (beforeTheJobRuns) {
            job->abort();
        } else {
            // Runs after the job's own zero timer sent the request.
            QTimer::singleShot(0, Qt::PreciseTimer, this, [&] { job->abort(); });
        }
        QTRY_VERIFY(job.isNull());
        QTest::qWait(20);
        // A job aborted before it ran emits no finished(). Aborting after the hit changes nothing,
        // as the job has already ended with its result.
        QCOMPARE(finishedCount, beforeTheJobRuns ? 0 : 1);
        if (!beforeTheJobRuns) {
            QCOMPARE(error, Metadata::NoError);
            QCOMPARE(read, QStringLiteral("A"));
        }
        QTRY_COMPARE(f.liveReplies(), 0);
        QCOMPARE(f.server.requestCount(), 1);
    }

    // A receiver that aborts the reply from one of its signals ends it there, with one finished().
    void memoryReplyAbortedFromItsSignals_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("metaDataChanged") << 0;
        QTest::newRow("downloadProgress") << 1;
        QTest::newRow("readyRead") << 2;
    }

    void memoryReplyAbortedFromItsSignals()
    {
        QFETCH(int, signal);
        CacheFixture f;
        f.server.setHandler([](const Request &) { return content("A", Fresh); });
        QVERIFY(!f.read().fromCache);
        const QNetworkRequest request = f.provider.createRequest(QStringLiteral("content/data/1"));
        // Asks the cache directly, without a job, to get hold of the reply itself. The caller owns
        // it, hence the unique_ptr. One cached read beforehand is not needed: the entry's file was
        // written by the read above.
        const std::unique_ptr<QNetworkReply> reply(f.platform.replyCache().freshReply(request, f.platform.networkAccessManager()));
        QVERIFY(reply);
        QNetworkReply *r = reply.get();
        const auto abortReply = [r] { r->abort(); };
        if (signal == 0) {
            connect(r, &QNetworkReply::metaDataChanged, this, abortReply);
        } else if (signal == 1) {
            connect(r, &QNetworkReply::downloadProgress, this, abortReply);
        } else {
            connect(r, &QNetworkReply::readyRead, this, abortReply);
        }
        // The reply emits its signals from the event loop, so connecting after its creation misses
        // none of them.
        QSignalSpy finished(r, &QNetworkReply::finished);
        QVERIFY(finished.wait(5000));
        QTest::qWait(20);
        // The abort comes from inside one of the reply's own signals. What the reply had still to
        // emit must stop there, without a second finished() for the normal end.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(r->error(), QNetworkReply::OperationCanceledError);
        QVERIFY(r->isFinished());
    }

    // An entry in memory is served only until its expiry; then the server is asked again.
    void memoryHitHonoursExpiry()
    {
        CacheFixture f;
        // One second is short enough to wait out, so the two reads below have to follow quickly on
        // each other for the second to be a hit.
        f.server.setHandler([](const Request &) { return content("A", "max-age=1, public"); });
        QVERIFY(!f.read().fromCache);
        QVERIFY(f.read().fromCache);
        QCOMPARE(f.server.requestCount(), 1);
        // More than twice the one second lifetime, which leaves a margin for times kept in whole
        // seconds.
        QTest::qWait(2100);
        const Outcome late = f.read();
        QCOMPARE(late.metadata.error(), Metadata::NoError);
        QCOMPARE(f.server.requestCount(), 2);
    }

    // A request with a login never gets the copy of an entry an anonymous read stored.
    void memoryHitsAndCredentials_data()
    {
        QTest::addColumn<bool>("credentials");
        QTest::addColumn<QByteArray>("cacheControl");
        QTest::addColumn<bool>("fromMemory");
        QTest::newRow("anonymous, private") << false << QByteArray("max-age=1800, private") << true;
        QTest::newRow("credentials, private") << true << QByteArray("max-age=1800, private") << false;
        // Even a public reply is no match here, because the login is part of the key and this
        // entry was stored without one.
        QTest::newRow("credentials, public") << true << QByteArray("max-age=1800, public") << false;
    }

    void memoryHitsAndCredentials()
    {
        QFETCH(bool, credentials);
        QFETCH(QByteArray, cacheControl);
        QFETCH(bool, fromMemory);
        CacheFixture f;
        f.server.setHandler([cacheControl](const Request &) { return content("A", cacheControl); });
        QVERIFY(!f.read().fromCache); // stored by an anonymous read
        if (credentials) {
            f.provider.saveCredentials(QStringLiteral("user"), QStringLiteral("secret"));
        }
        const QNetworkRequest request = f.provider.createRequest(QStringLiteral("content/data/1"));
        // Makes sure that the request really carries the login in the rows that speak of one;
        // otherwise a missing reply would prove nothing.
        QCOMPARE(request.hasRawHeader("Authorization"), credentials);
        QNetworkAccessManager *manager = f.platform.networkAccessManager();
        // Returns null when there is no fresh entry for the request, and sends nothing itself.
        // That is why the request count stays at 1 in every row.
        std::unique_ptr<QNetworkReply> reply(f.platform.replyCache().freshReply(request, manager));
        QCOMPARE(bool(reply), fromMemory);
        if (reply) {
            QSignalSpy finished(reply.get(), &QNetworkReply::finished);
            QVERIFY(finished.wait(5000));
            // A hit has to look like a network reply to its reader, with the status, headers and
            // body of the original; the source attribute alone tells them apart.
            QVERIFY(reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool());
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
            QCOMPARE(reply->rawHeader("Cache-Control"), cacheControl);
            QVERIFY(reply->readAll().contains("<name>A</name>"));
        }
        QCOMPARE(f.server.requestCount(), 1);
    }

    // The memory copy stands only while the entry's file is the one it was read from.
    void changedEntryNotServedFromMemory_data()
    {
        QTest::addColumn<bool>("damage");
        QTest::newRow("file damaged") << true;
        QTest::newRow("dropped by a write through another cache on the folder") << false;
    }

    void changedEntryNotServedFromMemory()
    {
        QFETCH(bool, damage);
        CacheFixture f;
        QByteArray name = "A";
        f.server.setHandler([&name](const Request &) { return content(name, Fresh); });
        QVERIFY(!f.read().fromCache);
        QVERIFY(f.read().fromCache);
        QVERIFY(f.cache()->memoryBytes() > 0);
        // The handler holds the name by reference, so from here on the server answers "B" and an
        // old copy would be recognised by its "A".
        name = "B";
        if (damage) {
            QVERIFY(damageFiles(f.folder.path()) > 0);
        } else {
            // A second cache on the same folder stands in for another process. It knows nothing of
            // the first one's memory, so the first can learn of the write only from the folder.
            QtPlatformDependent other;
            other.setCacheDirectory(f.folder.path(), CacheSize);
            Provider writer = makeProvider(&other, f.server.url(QString::fromLatin1(OcsBasePath)));
            QCOMPARE(run(f, writer.voteForContent(QStringLiteral("1"), 80)).metadata.error(), Metadata::NoError);
        }
        const QNetworkRequest request = f.provider.createRequest(QStringLiteral("content/data/1"));
        const std::unique_ptr<QNetworkReply> fromMemory(
            f.platform.replyCache().freshReply(request, f.platform.networkAccessManager()));
        QVERIFY(!fromMemory);
        // The outdated copy is not just passed over but removed from memory.
        QCOMPARE(f.cache()->memoryBytes(), 0);
        if (damage) {
            const Outcome after = f.read();
            QCOMPARE(after.metadata.error(), Metadata::NoError);
            QVERIFY(!after.fromCache);
            QCOMPARE(after.name, QStringLiteral("B"));
            QCOMPARE(f.server.requestCount(), 2);
        }
    }

    void unusableFolder()
    {
        PolicyFixture f;
        QTemporaryDir parent;
        // An ordinary file stands where a folder is expected, so no cache can be set up in it.
        // Both reads must then work over the network, as if no cache had been asked for.
        const QString notAFolder = parent.filePath(QStringLiteral("file"));
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot use .* as a cache folder")));
        f.platform.setCacheDirectory(notAFolder, CacheSize);
        f.server.setHandler([](const Request &) { return content("A", Fresh); });
        QCOMPARE(run(f, f.provider.requestContent(QStringLiteral("1"))).metadata.error(), Metadata::NoError);
        QCOMPARE(run(f, f.provider.requestContent(QStringLiteral("1"))).metadata.error(), Metadata::NoError);
        QCOMPARE(f.server.requestCount(), 2);
    }

    // Another process fills the folder; this one and a second child read from it.
    void sharedFolder()
    {
        TestServer server;
        server.setHandler([](const Request &) { return content("A", Fresh); });
        QTemporaryDir folder;
        const QUrl baseUrl = server.url(QString::fromLatin1(OcsBasePath));
        const auto child = [&] {
            QProcess process;
            // Starts this same test program again; with the program name these arguments make the
            // 4 that main() looks for before it calls fetchOnce().
            process.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--fetch-once"), folder.path(), baseUrl.toString()});
            // The server answers from this event loop, so wait in it.
            if (!QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; }, 20000)) {
                return QByteArray("hung");
            }
            // On failure the child's error text is returned, so the comparison that follows fails
            // and shows the reason. The same goes for "hung" above.
            return process.exitCode() == 0 ? process.readAllStandardOutput().trimmed() : process.readAllStandardError();
        };
        QCOMPARE(child(), QByteArray("network A"));
        QCOMPARE(server.requestCount(), 1);

        CallFixture here; // its own server stays unused: the provider points at the shared one
        Provider provider = makeProvider(&here.platform, baseUrl);
        here.platform.setCacheDirectory(folder.path(), CacheSize);
        const Outcome read = run(here, provider.requestContent(QStringLiteral("1")));
        QVERIFY(read.fromCache);
        QCOMPARE(read.name, QStringLiteral("A"));
        // The second child finds what the first one stored, and the count of 1 shows that three
        // readers in two kinds of process needed a single request.
        QCOMPARE(child(), QByteArray("cache A"));
        QCOMPARE(server.requestCount(), 1);
    }

    // The manager's mode reaches provider-file downloads: cache-only sends nothing, and a
    // provider file fetched once is read from the cache in PreferCache mode.
    void managerModes()
    {
        TestServer server;
        const QByteArray file = "<providers><provider><location>" + server.url(QStringLiteral("/ocs/v1/")).toEncoded()
            + "</location><name>Cached</name></provider></providers>";
        server.setHandler([file](const Request &) {
            // Stale as soon as it is stored. Online it would be revalidated, so being read without
            // a request later on can be due only to PreferCache.
            return Response::ok(file, "text/xml").withHeader("Cache-Control", "public").withHeader("Expires", Past);
        });
        QTemporaryDir folder;
        const QUrl url = server.url(QStringLiteral("/providers.xml"));
        ProviderManager manager(ProviderManager::DisablePlugins);
        manager.setCacheDirectory(folder.path(), CacheSize);
        QCOMPARE(manager.networkMode(), ProviderManager::Online);

        // Set while the folder is still empty, so the download has nothing to be served from and
        // must fail without a request.
        manager.setNetworkMode(ProviderManager::CacheOnly);
        QSignalSpy failed(&manager, &ProviderManager::failedToLoad);
        manager.addProviderFile(url);
        QVERIFY(failed.wait(5000));
        QCOMPARE(server.requestCount(), 0);

        QSignalSpy added(&manager, &ProviderManager::providerAdded);
        manager.setNetworkMode(ProviderManager::Online);
        manager.addProviderFile(url);
        QVERIFY(added.wait(5000));
        QCOMPARE(server.requestCount(), 1);

        manager.setNetworkMode(ProviderManager::PreferCache);
        manager.addProviderFile(url);
        QVERIFY(added.wait(5000));
        QCOMPARE(server.requestCount(), 1);
        // The mode also has to reach the requests that the manager's providers create, where it
        // appears as Qt's cache load attribute.
        const QNetworkRequest request = manager.providers().value(0).createRequest(QStringLiteral("config"));
        QCOMPARE(
            request.attribute(QNetworkRequest::CacheLoadControlAttribute).toInt(), int(QNetworkRequest::PreferCache));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The child mode of sharedFolder(). It is handled before Qt Test sees the arguments, since Qt
    // Test would reject the unknown option. The application object above must exist first, as
    // fetchOnce() runs its event loop.
    if (argc == 4 && qstrcmp(argv[1], "--fetch-once") == 0) {
        return fetchOnce(QString::fromLocal8Bit(argv[2]), QUrl(QString::fromLocal8Bit(argv[3])));
    }
    TestCache test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cache.moc"
