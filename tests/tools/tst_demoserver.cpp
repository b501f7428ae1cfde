// Runs calvix-demo-server as a child process and talks to it over loopback HTTP.

#include <QAuthenticator>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>

using namespace Qt::StringLiterals;

namespace
{

// Upper bound in milliseconds for a single wait. The waits end as soon as the awaited event
// arrives, so the full 15 seconds pass only when something has failed. startServer() uses the
// value twice, once for the process start and once for its first line of output, so it can block
// for up to 30 seconds.
constexpr int timeoutMs = 15000;

using Headers = QList<QPair<QByteArray, QByteArray>>;

// A snapshot of a finished or timed-out reply. send() copies everything it needs into this struct
// because the QNetworkReply is destroyed when send() returns. The defaults describe an exchange
// without an HTTP answer, so a status of 0 means that no status line was received.
struct HttpResult
{
    bool finished = false;
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QByteArray wwwAuthenticate;
    // -1 means the reply had no Content-Length, which keeps it apart from a length of 0.
    qint64 contentLength = -1;
    bool fromCache = false;
    QList<QNetworkReply::RawHeaderPair> headers;

    // Returns the first match and compares names without regard to case. A missing header and an
    // empty one both give an empty array, and the tests use that to assert that a header is
    // absent.
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &header : headers) {
            if (header.first.compare(name, Qt::CaseInsensitive) == 0)
                return header.second;
        }
        return {};
    }
};

// The C locale supplies the English day and month names whatever the system language is. The
// quoted 'GMT' is only matched as text, so the parser takes the time as local. The date and time
// are therefore put into a new UTC value without conversion: "Sat, 01 Jan 2000 00:00:00 GMT"
// becomes midnight UTC. Text that does not fit gives an invalid QDateTime.
QDateTime fromHttpDate(const QByteArray &text)
{
    const QDateTime local = QLocale::c().toDateTime(QString::fromLatin1(text), u"ddd, dd MMM yyyy HH:mm:ss 'GMT'"_s);
    return local.isValid() ? QDateTime(local.date(), local.time(), Qt::UTC) : QDateTime();
}

QByteArray md5Hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex();
}

// The parts of an OCS reply the tests look at; each item is the text of its direct children.
struct OcsReply
{
    // Set only after the whole text has been read. The numbers below start at -1, so an element
    // missing from the reply cannot pass for a real 0.
    bool wellFormed = false;
    QString status;
    int statusCode = -1;
    QString message;
    int totalItems = -1;
    int itemsPerPage = -1;
    QList<QMap<QString, QString>> items;

    // Gives one entry per item in document order, and an empty string where an item lacks the
    // child. The length of the result therefore equals the number of items, and positions match
    // those in items.
    QStringList values(const QString &child) const
    {
        QStringList result;
        for (const auto &item : items)
            result.append(item.value(child));
        return result;
    }
};

// An empty itemName takes the children of <data> as the single item (the config reply).
OcsReply parseOcs(const QByteArray &xmlText, const QString &itemName)
{
    // A single forward pass that tracks nesting by a counter. Parsing stops at the first XML
    // error, and whatever was collected by then is still returned, so check wellFormed before
    // trusting the rest. An empty text gives wellFormed false and a statusCode of -1.
    OcsReply reply;
    QXmlStreamReader xml(xmlText);
    // Every start tag adds one and every end tag takes one away, except that readElementText()
    // swallows the end tag of the element it reads. Each branch that calls it must lower the depth
    // itself. For a status code in meta the depth goes 1, 2, 3, back to 2 by hand, then to 1 at
    // the end of meta.
    int depth = 0; // 1 ocs, 2 meta or data, 3 item, 4 item child
    QString section;
    bool inItem = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            // The depth is tested before it is lowered, so 3 here means that the element being
            // closed is itself at item level.
            if (depth == 3)
                inItem = false;
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        const QString name = xml.name().toString();
        if (depth == 2) {
            section = name;
            // With no item name, the item is created as soon as data opens. A reply with an empty
            // data element then still has one item, but one without fields.
            if (section == u"data" && itemName.isEmpty())
                reply.items.append(QMap<QString, QString>());
        } else if (depth == 3 && section == u"meta") {
            // Without an argument, readElementText() raises an error when it meets a child
            // element. The fields of meta must therefore be plain text, or the reply counts as not
            // well formed.
            const QString text = xml.readElementText();
            --depth;
            if (name == u"status")
                reply.status = text;
            else if (name == u"statuscode")
                reply.statusCode = text.toInt();
            else if (name == u"message")
                reply.message = text;
            else if (name == u"totalitems")
                reply.totalItems = text.toInt();
            else if (name == u"itemsperpage")
                reply.itemsPerPage = text.toInt();
        } else if (depth == 3 && section == u"data" && itemName.isEmpty()) {
            // Nested elements are flattened into their combined text. A field that occurs twice
            // keeps its last value, because insert() replaces the earlier one.
            reply.items.last().insert(name, xml.readElementText(QXmlStreamReader::IncludeChildElements));
            --depth;
        } else if (depth == 3 && section == u"data" && name == itemName) {
            // Elements of another name at this level leave inItem false, so their children are
            // skipped. A caller that passes the wrong item name gets an empty list and no error.
            inItem = true;
            reply.items.append(QMap<QString, QString>());
        } else if (depth == 4 && inItem) {
            // IncludeChildElements matters for comments: the replies nested in a children element
            // arrive here as one run of text, which addAndListComments() searches.
            reply.items.last().insert(name, xml.readElementText(QXmlStreamReader::IncludeChildElements));
            --depth;
        }
    }
    // Text that ends too early also counts as an error, so a truncated reply is reported as not
    // well formed.
    reply.wellFormed = !xml.hasError();
    return reply;
}

QByteArray basicAuth(const QString &user, const QString &password)
{
    // The pair is encoded as UTF-8 before base64, so names outside ASCII work too. For demo and
    // demo the result is the header value written out in the "junk multipart" row of
    // malformedRawRequests_data().
    return "Basic " + (user + u':' + password).toUtf8().toBase64();
}

// A multipart body laid out as the library writes it: no line break after the closing delimiter.
QByteArray multipartBody(const QByteArray &boundary, const QList<QPair<QByteArray, QByteArray>> &fields)
{
    // The line break after a value belongs to the delimiter that follows, not to the value. A
    // value that itself ends in a line break is therefore followed by two, and the reader has to
    // strip just the last. Names and values are inserted as they are, so the boundary must not
    // occur in them.
    QByteArray body;
    for (const auto &field : fields) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field.first + "\"\r\n\r\n"
            + field.second + "\r\n";
    }
    return body + "--" + boundary + "--";
}

} // namespace

// The tests share one server process that initTestCase() starts and cleanupTestCase() stops. Qt
// Test runs the slots in the order declared here and the server keeps its state between them, so a
// test that writes affects those after it. For that reason the writing tests mostly work on
// content items or keys of their own, and tests that need other options start a second server.
// When adding a write, check which later test expects exact counts or scores for that item.
class TestDemoServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void providerFile();
    void config();
    void catalogLists_data();
    void catalogLists();
    void searchPaging_data();
    void searchPaging();
    void searchPagesCoverEveryItemOnce();
    void sortModes_data();
    void sortModes();
    void contentItem();
    void errors_data();
    void errors();
    void authentication_data();
    void authentication();
    void basicChallengeIsAnsweredByTheNetworkStack();
    void checkLogin_data();
    void checkLogin();
    void credentialsFromOptionsAndEnvironment_data();
    void credentialsFromOptionsAndEnvironment();
    void privateDataRoundTrip_data();
    void privateDataRoundTrip();
    void junkBodies_data();
    void junkBodies();
    void downloadLinkAndFile_data();
    void downloadLinkAndFile();
    void signedFileLinks_data();
    void signedFileLinks();
    void expiredLinks();
    void voteUpdatesScore();
    void addAndListComments();
    void requestLog();
    void malformedRawRequests_data();
    void malformedRawRequests();

    void categoryTree();
    void downloadDetails_data();
    void downloadDetails();
    void storeMarkup_data();
    void storeMarkup();
    void conditionalRequests_data();
    void conditionalRequests();
    void cacheControl_data();
    void cacheControl();
    void writesChangeTheEtag_data();
    void writesChangeTheEtag();
    void clientCacheSparesTheServer_data();
    void clientCacheSparesTheServer();
    void rateLimit_data();
    void rateLimit();
    void rateLimitWindowFrees();
    void invalidOptions_data();
    void invalidOptions();

private:
    bool startServer(QProcess *process, const QStringList &arguments, const QProcessEnvironment &env, QUrl *base);
    HttpResult send(const QByteArray &verb, const QUrl &url, const QByteArray &body = {}, const Headers &headers = {},
        QNetworkAccessManager *nam = nullptr);
    // Sends no credentials unless the caller passes them, usually with demoLogin(). The path is
    // relative to the API base and may carry a query.
    HttpResult get(const QString &path, const Headers &headers = {}) { return send("GET", api(path), {}, headers); }
    // The body must already be form-encoded, as it goes out byte for byte. The content type is
    // appended last and so replaces one the caller may have passed, because send() sets headers in
    // list order.
    HttpResult postForm(const QString &path, const QByteArray &body, const Headers &headers = {})
    {
        Headers all = headers;
        all.append(qMakePair("Content-Type"_ba, "application/x-www-form-urlencoded"_ba));
        return send("POST", api(path), body, all);
    }
    // Plain concatenation, which works because the base ends in a slash; initTestCase() checks
    // that. Paths with ".." need QUrl::resolved() instead, see errors().
    QUrl api(const QString &path) const { return QUrl(m_base.toString() + path); }
    QUrl root(const QString &path) const { return m_base.resolved(QUrl(u"/"_s + path)); }
    // These are the credentials the server falls back to when neither options nor environment name
    // others. initTestCase() removes both variables so that they apply.
    Headers demoLogin() const { return {{"Authorization", basicAuth(u"demo"_s, u"demo"_s)}}; }
    QJsonObject stats(const QUrl &base);

    // Members are destroyed in reverse order, so keeping this before m_server makes the directory
    // with the request log outlast the process that writes to it.
    QTemporaryDir m_dir;
    QProcess m_server;
    QUrl m_base;
    QString m_logPath;
    // Has neither a cache nor a handler for authentication challenges, so 304 and 401 replies
    // reach the tests as the server sent them. Tests about caching or challenges use a manager of
    // their own.
    QNetworkAccessManager m_nam;
};

// Starts the binary and waits until it has printed its first line, which is the base URL of the
// API. That line also shows that the port is known, so callers can connect at once. Further output
// stays unread for the caller. Returns false if the process does not start, prints no full line in
// time, or prints something that is not a URL.
bool TestDemoServer::startServer(
    QProcess *process, const QStringList &arguments, const QProcessEnvironment &env, QUrl *base)
{
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    // The child's error output is discarded, so it can neither mix with the URL line nor pile up
    // unread in this process.
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(QStringLiteral(CALVIX_DEMO_SERVER_BINARY), arguments);
    if (!process->waitForStarted(timeoutMs))
        return false;
    // One deadline covers all rounds of the loop. If the line arrives in several pieces, the later
    // waits only get the time that is left.
    QDeadlineTimer deadline(timeoutMs);
    while (!process->canReadLine() && !deadline.hasExpired()) {
        // Fails on a timeout and also when the process exits. The loop does not return at this
        // point because a complete line may already be buffered; the check after it decides.
        if (!process->waitForReadyRead(int(deadline.remainingTime())))
            break;
    }
    if (!process->canReadLine())
        return false;
    *base = QUrl(QString::fromUtf8(process->readLine().trimmed()));
    // An empty first line yields an empty URL, which is invalid, so that case is reported as a
    // failed start.
    return base->isValid();
}

// Sends one request and runs the event loop until the reply finishes or the time is up. HTTP error
// statuses such as 403 or 429 still count as finished and keep their body, so callers test
// finished for the transport and status for the answer. Without a manager of its own the request
// uses the shared one.
HttpResult TestDemoServer::send(
    const QByteArray &verb, const QUrl &url, const QByteArray &body, const Headers &headers, QNetworkAccessManager *nam)
{
    QNetworkRequest request(url);
    // setRawHeader() replaces an earlier header of the same name, so the last entry in the list
    // wins.
    for (const auto &header : headers)
        request.setRawHeader(header.first, header.second);
    QNetworkAccessManager *manager = nam ? nam : &m_nam;
    // Only a plain GET goes through the manager's cache.
    std::unique_ptr<QNetworkReply> reply(
        verb == "GET" && body.isEmpty() ? manager->get(request) : manager->sendCustomRequest(request, verb, body));
    // The spy has to exist before the event loop runs again, or the signal could be missed. A
    // reply that is already finished does not emit it a second time, which is why isFinished() is
    // asked first.
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    HttpResult result;
    result.finished = reply->isFinished() || finished.wait(timeoutMs);
    // The attribute is missing when no HTTP answer came, and toInt() turns that into 0.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    result.contentType = reply->rawHeader("Content-Type");
    result.headers = reply->rawHeaderPairs();
    // Also true when a stale cache entry was confirmed by a 304. Qt then reports status 200 and
    // the stored body, as clientCacheSparesTheServer() expects.
    result.fromCache = reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool();
    result.wwwAuthenticate = reply->rawHeader("WWW-Authenticate");
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    result.contentLength = length.isValid() ? length.toLongLong() : -1;
    return result;
}

void TestDemoServer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_logPath = m_dir.filePath(u"requests.log"_s);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Variables set on the developer's machine would otherwise change the login that demoLogin()
    // relies on.
    env.remove(u"CALVIX_DEMO_USER"_s);
    env.remove(u"CALVIX_DEMO_PASSWORD"_s);
    // Port 0 lets the system choose a free port, so parallel runs do not collide. The real port is
    // read back from the printed URL.
    QVERIFY(startServer(&m_server, {u"--port"_s, u"0"_s, u"--log"_s, m_logPath}, env, &m_base));
    QCOMPARE(m_base.scheme(), u"http"_s);
    QCOMPARE(m_base.host(), u"127.0.0.1"_s);
    QVERIFY(m_base.port() > 0);
    QCOMPARE(m_base.path(), u"/ocs/v1/"_s);
    // startServer() consumed only the first line. The second, the address of the provider file,
    // may arrive a little later, so it is awaited and not just read.
    QTRY_VERIFY_WITH_TIMEOUT(m_server.canReadLine(), timeoutMs);
    QCOMPARE(QUrl(QString::fromUtf8(m_server.readLine().trimmed())), root(u"ocs/providers.xml"_s));
    // Nothing has been asked yet, so nothing is logged.
    QFile log(m_logPath);
    // The log has to be created at startup and not with the first request. Its size of zero also
    // shows that startup logs nothing.
    QVERIFY(log.exists());
    QCOMPARE(log.size(), 0);
}

void TestDemoServer::cleanupTestCase()
{
    // The state check covers a server that did not start or has already exited. A running one is
    // asked to end first and killed only if it ignores that for the whole timeout.
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(timeoutMs))
            m_server.kill();
    }
}

void TestDemoServer::providerFile()
{
    const HttpResult reply = send("GET", root(u"ocs/providers.xml"_s));
    QVERIFY(reply.finished);
    QCOMPARE(reply.status, 200);
    QVERIFY(reply.contentType.startsWith("text/xml"));

    QXmlStreamReader xml(reply.body);
    int providers = 0;
    QString location;
    QString name;
    QMap<QString, QString> services;
    while (!xml.atEnd()) {
        // The reader looks at start tags only and ignores nesting, so the elements are found at
        // whatever level they stand.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"provider")
            ++providers;
        else if (xml.name() == u"location")
            location = xml.readElementText();
        else if (xml.name() == u"name")
            name = xml.readElementText();
        else if (xml.attributes().hasAttribute(u"ocsversion"_s))
            services.insert(xml.name().toString(), xml.attributes().value(u"ocsversion"_s).toString());
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(providers, 1);
    // The provider file must lead clients to the same base the process printed. The trailing slash
    // checked next is needed because clients append relative paths to it.
    QCOMPARE(QUrl(location), m_base);
    QVERIFY(location.endsWith(u'/'));
    QCOMPARE(name, u"Calvix Demo"_s);
    for (const QString &service : {u"content"_s, u"person"_s, u"comment"_s, u"privatedata"_s})
        QVERIFY2(!services.value(service).isEmpty(), qPrintable(service));
}

void TestDemoServer::config()
{
    const HttpResult reply = get(u"config"_s);
    QVERIFY(reply.finished);
    // An empty item name makes the children of data the single item, which is how the
    // configuration reply is laid out.
    const OcsReply ocs = parseOcs(reply.body, {});
    QVERIFY(ocs.wellFormed);
    QCOMPARE(ocs.statusCode, 100);
    QCOMPARE(ocs.status, u"ok"_s);
    QCOMPARE(ocs.items.size(), 1);
    QVERIFY(!ocs.items.first().value(u"version"_s).isEmpty());
    QCOMPARE(ocs.items.first().value(u"host"_s), u"127.0.0.1:%1"_s.arg(m_base.port()));
}

void TestDemoServer::catalogLists_data()
{
    // The first id and name pin the order of each list as well as its content. The count is
    // compared with both the elements received and the announced total, so these lists must arrive
    // in one piece.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("element");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("firstId");
    QTest::addColumn<QString>("firstName");

    QTest::newRow("categories") << u"content/categories"_s << u"category"_s << 9 << u"1"_s << u"Wallpapers"_s;
    QTest::newRow("licenses") << u"content/licenses"_s << u"license"_s << 10 << u"1"_s << u"GPLv2 or later"_s;
    QTest::newRow("distributions") << u"content/distributions"_s << u"distribution"_s << 7 << u"0"_s << u"Any"_s;
    QTest::newRow("home page types") << u"content/homepages"_s << u"homepagetype"_s << 5 << u"10"_s << u"Homepage"_s;
}

void TestDemoServer::catalogLists()
{
    QFETCH(QString, path);
    QFETCH(QString, element);
    QFETCH(int, count);
    QFETCH(QString, firstId);
    QFETCH(QString, firstName);

    const HttpResult reply = get(path);
    QVERIFY(reply.finished);
    QCOMPARE(reply.status, 200);
    const OcsReply ocs = parseOcs(reply.body, element);
    QVERIFY(ocs.wellFormed);
    QCOMPARE(ocs.statusCode, 100);
    QCOMPARE(ocs.items.size(), count);
    QCOMPARE(ocs.totalItems, count);
    QCOMPARE(ocs.items.first().value(u"id"_s), firstId);
    QCOMPARE(ocs.items.first().value(u"name"_s), firstName);
}

void TestDemoServer::searchPaging_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("totalItems");
    QTest::addColumn<int>("itemsPerPage");
    QTest::addColumn<int>("itemsOnPage");

    // The query items in the order and shape the library sends them.
    QTest::newRow("first page") << u"categories=&distribution=&license=&search=&sortmode=new&page=0&pagesize=10"_s << 30
                                << 10 << 10;
    // Pages are counted from zero, and an empty filter such as "categories=" must not narrow the
    // result.
    QTest::newRow("second page") << u"categories=&search=&page=1&pagesize=10"_s << 30 << 10 << 10;
    // With 30 items and 7 a page, pages 0 to 3 hold 28 of them and page 4 the remaining 2.
    QTest::newRow("partial last page") << u"page=4&pagesize=7"_s << 30 << 7 << 2;
    // Asking past the end is no error: the reply keeps code 100 and the full total but has no
    // items.
    QTest::newRow("past the end") << u"page=3&pagesize=10"_s << 30 << 10 << 0;
    QTest::newRow("one category") << u"categories=3&page=0&pagesize=10"_s << 6 << 10 << 6;
    // Categories are joined with "x". The two hold 11 items together, so page 1 of size 10 has
    // only the eleventh.
    QTest::newRow("categories joined with x") << u"categories=1x4&page=1&pagesize=10"_s << 11 << 10 << 1;
    QTest::newRow("unknown category") << u"categories=77&page=0&pagesize=10"_s << 0 << 10 << 0;
    QTest::newRow("a top category takes in its children") << u"categories=7&page=0&pagesize=100"_s << 18 << 100 << 18;
    QTest::newRow("top and child category") << u"categories=6x1&page=0&pagesize=100"_s << 6 << 100 << 6;
    QTest::newRow("by user") << u"categories=&user=demo&search=&page=0&pagesize=10"_s << 2 << 10 << 2;
    QTest::newRow("text search") << u"search=PIXEL&page=0&pagesize=10"_s << 2 << 10 << 2;
    QTest::newRow("license filter") << u"license=9&page=0&pagesize=10"_s << 3 << 10 << 3;
    // Distributions are separated by a comma, unlike the categories above.
    QTest::newRow("distribution filter") << u"distribution=1100,2200&page=0&pagesize=10"_s << 2 << 10 << 2;
    // 4294967295 is the largest unsigned 32-bit number. As a filter it must have no effect, so all
    // 30 items are counted.
    QTest::newRow("filters never filled in") << u"distribution=4294967295&license=4294967295"_s << 30 << 10 << 10;
    // Unusable values are replaced and not refused: the page becomes the first and the page size
    // 10, the same as with no query at all.
    QTest::newRow("junk paging falls back to defaults")
        << u"page=abc&pagesize=-3&sortmode=sideways"_s << 30 << 10 << 10;
    QTest::newRow("no query at all") << QString() << 30 << 10 << 10;
}

void TestDemoServer::searchPaging()
{
    QFETCH(QString, query);
    QFETCH(int, totalItems);
    QFETCH(int, itemsPerPage);
    QFETCH(int, itemsOnPage);

    // Without a query the question mark is left out too, so the bare path is tested.
    const HttpResult reply = get(query.isEmpty() ? u"content/data"_s : u"content/data?"_s + query);
    QVERIFY(reply.finished);
    const OcsReply ocs = parseOcs(reply.body, u"content"_s);
    QVERIFY(ocs.wellFormed);
    QCOMPARE(ocs.statusCode, 100);
    QCOMPARE(ocs.totalItems, totalItems);
    QCOMPARE(ocs.itemsPerPage, itemsPerPage);
    QCOMPARE(ocs.items.size(), itemsOnPage);
}

void TestDemoServer::searchPagesCoverEveryItemOnce()
{
    // Paging is only reliable if the order is the same from one request to the next. Five pages of
    // 7 yield 7 + 7 + 7 + 7 + 2 = 30 ids, and joined together they must equal the list from one
    // large page.
    QStringList paged;
    for (int page = 0; page < 5; ++page) {
        const HttpResult reply = get(u"content/data?sortmode=alpha&page=%1&pagesize=7"_s.arg(page));
        QVERIFY(reply.finished);
        paged += parseOcs(reply.body, u"content"_s).values(u"id"_s);
    }
    const HttpResult all = get(u"content/data?sortmode=alpha&page=0&pagesize=100"_s);
    QVERIFY(all.finished);
    const QStringList whole = parseOcs(all.body, u"content"_s).values(u"id"_s);
    QCOMPARE(whole.size(), 30);
    QCOMPARE(paged, whole);
    // Equal lists could still share a repeated id, so the set shows that all 30 are different.
    QCOMPARE(QSet<QString>(paged.cbegin(), paged.cend()).size(), 30);
}

void TestDemoServer::sortModes_data()
{
    // Pairs each sort mode with the field that must then be in order. An empty mode leaves the
    // parameter out, which has to behave like "new".
    QTest::addColumn<QString>("sortMode");
    QTest::addColumn<QString>("field");

    QTest::newRow("alpha") << u"alpha"_s << u"name"_s;
    QTest::newRow("high") << u"high"_s << u"score"_s;
    QTest::newRow("down") << u"down"_s << u"downloads"_s;
    QTest::newRow("new") << u"new"_s << u"changed"_s;
    QTest::newRow("default is new") << QString() << u"changed"_s;
}

void TestDemoServer::sortModes()
{
    QFETCH(QString, sortMode);
    QFETCH(QString, field);

    const QString sort = sortMode.isEmpty() ? QString() : u"&sortmode="_s + sortMode;
    const HttpResult reply = get(u"content/data?page=0&pagesize=100"_s + sort);
    QVERIFY(reply.finished);
    const QStringList values = parseOcs(reply.body, u"content"_s).values(field);
    // Checked before the loop, because a short or empty list would pass the pairwise comparison
    // without proving anything.
    QCOMPARE(values.size(), 30);
    for (int i = 1; i < values.size(); ++i) {
        const QString &before = values.at(i - 1);
        const QString &after = values.at(i);
        // Only neighbours are compared, and equal values are accepted in either order. Names rise
        // without regard to case, while scores, downloads and dates fall. Dates are parsed and not
        // compared as text because their offsets differ: 21:14:09+01:00 is earlier than 21:00:00Z
        // on the same day.
        bool inOrder = false;
        if (field == u"name")
            inOrder = before.compare(after, Qt::CaseInsensitive) <= 0;
        else if (field == u"changed")
            inOrder = QDateTime::fromString(before, Qt::ISODate) >= QDateTime::fromString(after, Qt::ISODate);
        else
            inOrder = before.toInt() >= after.toInt();
        QVERIFY2(inOrder, qPrintable(u"%1 before %2"_s.arg(before, after)));
    }
    if (field == u"name")
        QCOMPARE(values.first(), u"Analog Clock"_s);
}

void TestDemoServer::contentItem()
{
    const HttpResult reply = get(u"content/data/1001"_s);
    QVERIFY(reply.finished);
    const OcsReply ocs = parseOcs(reply.body, u"content"_s);
    QVERIFY(ocs.wellFormed);
    QCOMPARE(ocs.statusCode, 100);
    QCOMPARE(ocs.items.size(), 1);
    const QMap<QString, QString> item = ocs.items.first();
    QCOMPARE(item.value(u"id"_s), u"1001"_s);
    QCOMPARE(item.value(u"name"_s), u"Northern Lights"_s);
    QCOMPARE(item.value(u"typeid"_s), u"1"_s);
    QCOMPARE(item.value(u"personid"_s), u"mira"_s);
    QCOMPARE(item.value(u"licensetype"_s), u"7"_s);
    QCOMPARE(item.value(u"license"_s), u"CC BY 4.0"_s);
    QVERIFY(!item.value(u"created"_s).isEmpty());
    // The number includes replies: two top-level comments, one of which has one reply, make 3. The
    // failing comment requests in errors() use the same item and must not add to it.
    QCOMPARE(item.value(u"comments"_s), u"3"_s);
    for (const QString &number : {u"1"_s, u"2"_s, u"3"_s}) {
        QVERIFY(!item.value(u"downloadname"_s + number).isEmpty());
        QVERIFY(QUrl(item.value(u"downloadlink"_s + number)).toString().startsWith(root({}).toString()));
    }
    // Together with the loop above this fixes the number of downloads at three, which
    // errors_data() relies on when it asks for item 4.
    QVERIFY(!item.contains(u"downloadname4"_s));
    QCOMPARE(item.value(u"downloadsize3"_s), u"3328"_s); // kilobytes
    QCOMPARE(item.value(u"homepagetype1"_s), u"Blog"_s);

    // Markup in the data arrives escaped and reads back as the original text.
    const HttpResult moss = get(u"content/data/1003"_s);
    QCOMPARE(parseOcs(moss.body, u"content"_s).values(u"name"_s), QStringList {u"Moss & Stone"_s});
    // HTML in a description arrives as CDATA and reads back as the original text, entities and all.
    const QString clock = parseOcs(get(u"content/data/1025"_s).body, u"content"_s).values(u"description"_s).value(0);
    QVERIFY2(clock.contains(u"zones &amp; hold <kbd>Ctrl</kbd>"_s), qPrintable(clock));

    const HttpResult preview = send("GET", QUrl(item.value(u"previewpic1"_s)));
    QVERIFY(preview.finished);
    QCOMPARE(preview.status, 200);
    QCOMPARE(preview.contentType, "image/png"_ba);
    // These eight bytes are the fixed PNG signature, so the content is checked and not just the
    // declared type.
    QVERIFY(preview.body.startsWith("\x89PNG\r\n\x1a\n"));
    QVERIFY(preview.body.size() < 2048);
    const HttpResult smallPreview = send("GET", QUrl(item.value(u"smallpreviewpic1"_s)));
    QCOMPARE(smallPreview.status, 200);
}

void TestDemoServer::errors_data()
{
    // The codes fall into groups: 999 when no route fits the path and verb, 101 for unknown or
    // missing content, a wrong comment type or an unknown parent, 102 for unusable input, and 103
    // for a download number the item does not have.
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("statusCode");

    QTest::newRow("unknown path") << "GET"_ba << u"nothing/here"_s << QByteArray() << 999;
    QTest::newRow("extra segment") << "GET"_ba << u"content/data/1001/extra"_s << QByteArray() << 999;
    QTest::newRow("wrong verb") << "GET"_ba << u"content/vote/1001"_s << QByteArray() << 999;
    QTest::newRow("verb the server does not serve") << "DELETE"_ba << u"content/data/1001"_s << QByteArray() << 999;
    // Resolved against /ocs/v1/ this becomes /no/such/page, so even paths outside the API get an
    // OCS envelope.
    QTest::newRow("outside the api") << "GET"_ba << u"../../no/such/page"_s << QByteArray() << 999;
    QTest::newRow("unknown content") << "GET"_ba << u"content/data/9999"_s << QByteArray() << 101;
    // The trailing slash still selects the content route, only with an empty id. The answer is
    // therefore 101 for unknown content and not 999 for an unknown path.
    QTest::newRow("empty content id") << "GET"_ba << u"content/data/"_s << QByteArray() << 101;
    QTest::newRow("download of unknown content") << "GET"_ba << u"content/download/9999/1"_s << QByteArray() << 101;
    QTest::newRow("unknown download item") << "GET"_ba << u"content/download/1001/4"_s << QByteArray() << 103;
    QTest::newRow("junk download item") << "GET"_ba << u"content/download/1001/abc"_s << QByteArray() << 103;
    QTest::newRow("vote for unknown content") << "POST"_ba << u"content/vote/9999"_s << "vote=50"_ba << 101;
    // Votes run from 0 to 100, and voteUpdatesScore() uses both ends. This is the first value
    // above the range.
    QTest::newRow("vote above 100") << "POST"_ba << u"content/vote/1001"_s << "vote=101"_ba << 102;
    QTest::newRow("junk vote") << "POST"_ba << u"content/vote/1001"_s << "vote=%FF%FE"_ba << 102;
    QTest::newRow("vote missing") << "POST"_ba << u"content/vote/1001"_s << QByteArray() << 102;
    QTest::newRow("comment without content") << "POST"_ba << u"comments/add"_s << "type=1&subject=x"_ba << 101;
    QTest::newRow("comment on unknown content")
        << "POST"_ba << u"comments/add"_s << "type=1&content=9999&subject=x"_ba << 101;
    QTest::newRow("comment of unknown type")
        << "POST"_ba << u"comments/add"_s << "type=2&content=1001&subject=x"_ba << 101;
    QTest::newRow("comment without text") << "POST"_ba << u"comments/add"_s << "type=1&content=1001"_ba << 102;
    QTest::newRow("reply to unknown comment")
        << "POST"_ba << u"comments/add"_s << "type=1&content=1001&parent=424242&subject=x"_ba << 101;
}

void TestDemoServer::errors()
{
    QFETCH(QByteArray, verb);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, statusCode);

    // Only resolving applies the ".." segments; api() would leave them in the path as text.
    const QUrl url = path.startsWith(u"..") ? m_base.resolved(QUrl(path)) : api(path);
    const HttpResult reply = send(verb, url, body, {{"Content-Type", "application/x-www-form-urlencoded"}});
    QVERIFY(reply.finished);
    QCOMPARE(reply.status, 200); // OCS errors travel in the envelope, as real servers send them
    const OcsReply ocs = parseOcs(reply.body, u"content"_s);
    QVERIFY(ocs.wellFormed);
    QCOMPARE(ocs.statusCode, statusCode);
    QCOMPARE(ocs.status, u"failed"_s);
    QVERIFY(!ocs.message.isEmpty());
    QVERIFY(ocs.items.isEmpty());
}

void TestDemoServer::authentication_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("authorization");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<int>("statusCode");
    QTest::addColumn<QString>("personId");

    // The rows show two layers. Missing or wrong credentials are refused with HTTP 401 and code
    // 997, while a valid login that asks for an unknown person gets HTTP 200 with code 101.
    const QByteArray right = basicAuth(u"demo"_s, u"demo"_s);
    QTest::newRow("self without credentials") << u"person/self"_s << QByteArray() << 401 << 997 << QString();
    QTest::newRow("self with a wrong password")
        << u"person/self"_s << basicAuth(u"demo"_s, u"demo2"_s) << 401 << 997 << QString();
    // mira exists as an author, as a later row shows, but cannot log in: only the one configured
    // user is accepted.
    QTest::newRow("self as another user")
        << u"person/self"_s << basicAuth(u"mira"_s, u"demo"_s) << 401 << 997 << QString();
    QTest::newRow("self with a garbled header")
        << u"person/self"_s << "Basic !!!not-base64"_ba << 401 << 997 << QString();
    QTest::newRow("self with another scheme") << u"person/self"_s << "Bearer abc"_ba << 401 << 997 << QString();
    QTest::newRow("self") << u"person/self"_s << right << 200 << 100 << u"demo"_s;
    QTest::newRow("demo person") << u"person/data/demo"_s << right << 200 << 100 << u"demo"_s;
    QTest::newRow("demo person without credentials")
        << u"person/data/demo"_s << QByteArray() << 401 << 997 << QString();
    QTest::newRow("an author") << u"person/data/mira"_s << right << 200 << 100 << u"mira"_s;
    QTest::newRow("unknown person") << u"person/data/nobody"_s << right << 200 << 101 << QString();
    QTest::newRow("private data without credentials")
        << u"privatedata/getattribute"_s << QByteArray() << 401 << 997 << QString();
}

void TestDemoServer::authentication()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, authorization);
    QFETCH(int, httpStatus);
    QFETCH(int, statusCode);
    QFETCH(QString, personId);

    Headers headers;
    if (!authorization.isEmpty())
        headers.append({"Authorization", authorization});
    const HttpResult reply = get(path, headers);
    QVERIFY(reply.finished);
    QCOMPARE(reply.status, httpStatus);
    // Without this header a client's network stack does not know that it should ask for
    // credentials and repeat the request.
    if (httpStatus == 401)
        QVERIFY2(reply.wwwAuthenticate.startsWith("Basic realm=\""), reply.wwwAuthenticate.constData());
    // Refusals carry an OCS envelope as well, so a client can read the code without looking at the
    // HTTP status.
    const OcsReply ocs = parseOcs(reply.body, u"person"_s);
    QVERIFY(ocs.wellFormed);
    QCOMPARE(ocs.statusCode, statusCode);
    QCOMPARE(ocs.values(u"personid"_s), personId.isEmpty() ? QStringList() : QStringList {personId});
    if (personId == u"demo") {
        const QMap<QString, QString> person = ocs.items.first();
        QVERIFY(!person.value(u"firstname"_s).isEmpty());
        QCOMPARE(person.value(u"avatarpicfound"_s), u"1"_s);
        QVERIFY(person.value(u"avatarpic"_s).startsWith(root({}).toString()));
    }
}

void TestDemoServer::basicChallengeIsAnsweredByTheNetworkStack()
{
    // The client library never sends credentials up front: it answers the 401 challenge,
    // also for its multipart POSTs, whose body the network stack must send again.
    QNetworkAccessManager nam;
    // Shared by both handlers, so the expected count is 1 after the first request and 2 after the
    // second.
    int challenges = 0;
    QString realm;
    connect(&nam, &QNetworkAccessManager::authenticationRequired, this,
        [&](QNetworkReply *, QAuthenticator *authenticator) {
            ++challenges;
            realm = authenticator->realm();
            authenticator->setUser(u"demo"_s);
            authenticator->setPassword(u"demo"_s);
        });
    const HttpResult self = send("GET", api(u"person/self"_s), {}, {}, &nam);
    QVERIFY(self.finished);
    // Exactly one challenge: the signal would be emitted again if the server refused the
    // credentials it was given.
    QCOMPARE(challenges, 1);
    QCOMPARE(realm, u"Calvix Demo"_s);
    QCOMPARE(self.status, 200);
    QCOMPARE(parseOcs(self.body, u"person"_s).values(u"personid"_s), QStringList {u"demo"_s});

    // A manager remembers accepted credentials and could send them with the next request unasked.
    // A new one makes sure the POST is challenged too.
    QNetworkAccessManager fresh;
    connect(&fresh, &QNetworkAccessManager::authenticationRequired, this,
        [&](QNetworkReply *, QAuthenticator *authenticator) {
            ++challenges;
            authenticator->setUser(u"demo"_s);
            authenticator->setPassword(u"demo"_s);
        });
    const QByteArray boundary = "----------challenge";
    const HttpResult set = send("POST", api(u"privatedata/setattribute/challenge/key"_s),
        multipartBody(boundary, {{"value", "sent twice"}}),
        {{"Content-Type", "multipart/form-data; boundary=" + boundary}}, &fresh);
    QVERIFY(set.finished);
    QCOMPARE(challenges, 2);
    QCOMPARE(parseOcs(set.body, {}).statusCode, 100);
    // Reading the value back shows that the repeated POST carried its whole body, which the status
    // code alone would not prove.
    const HttpResult got = get(u"privatedata/getattribute/challenge/key"_s, demoLogin());
    QCOMPARE(parseOcs(got.body, u"privatedata"_s).values(u"value"_s), QStringList {u"sent twice"_s});
}

void TestDemoServer::checkLogin_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("statusCode");
    QTest::addColumn<QString>("status");

    // Code 101 stands for an incomplete request and 102 for a login that does not match. An
    // unknown user and a wrong password get the same code and message.
    QTest::newRow("right") << "login=demo&password=demo"_ba << 100 << u"ok"_s;
    QTest::newRow("wrong password") << "login=demo&password=nope"_ba << 102 << u"failed"_s;
    QTest::newRow("unknown login") << "login=mira&password=demo"_ba << 102 << u"failed"_s;
    QTest::newRow("password case matters") << "login=demo&password=DEMO"_ba << 102 << u"failed"_s;
    QTest::newRow("missing password") << "login=demo"_ba << 101 << u"failed"_s;
    QTest::newRow("junk body") << "%%%&&==\x01\xff"_ba << 101 << u"failed"_s;
}

void TestDemoServer::checkLogin()
{
    QFETCH(QByteArray, body);
    QFETCH(int, statusCode);
    QFETCH(QString, status);

    const HttpResult reply = postForm(u"person/check"_s, body);
    QVERIFY(reply.finished);
    // Unlike person/self, this call reports a failed login inside the envelope, and HTTP stays at
    // 200.
    QCOMPARE(reply.status, 200);
    const OcsReply ocs = parseOcs(reply.body, u"person"_s);
    QCOMPARE(ocs.statusCode, statusCode);
    QCOMPARE(ocs.status, status);
    if (statusCode == 102)
        QCOMPARE(ocs.message, u"login not valid"_s);
    QCOMPARE(ocs.values(u"personid"_s), statusCode == 100 ? QStringList {u"demo"_s} : QStringList());
}

void TestDemoServer::credentialsFromOptionsAndEnvironment_data()
{
    // Each row names one login the server must accept and one it must refuse, so a server that
    // accepts everything fails as well.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("envUser");
    QTest::addColumn<QString>("envPassword");
    QTest::addColumn<QByteArray>("acceptedLogin");
    QTest::addColumn<QByteArray>("refusedLogin");

    QTest::newRow("environment") << QStringList() << u"alice"_s << u"s3cret"_s << "login=alice&password=s3cret"_ba
                                 << "login=demo&password=demo"_ba;
    QTest::newRow("options win over the environment") << QStringList {u"--user"_s, u"bob"_s, u"--password"_s, u"pw"_s}
                                                      << u"alice"_s << u"s3cret"_s << "login=bob&password=pw"_ba
                                                      << "login=alice&password=s3cret"_ba;
    // Each credential falls back separately: with only the password given, the user remains demo.
    QTest::newRow("password alone") << QStringList {u"--password"_s, u"other"_s} << QString() << QString()
                                    << "login=demo&password=other"_ba
                                    << "login=demo&password=demo"_ba;
}

void TestDemoServer::credentialsFromOptionsAndEnvironment()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, envUser);
    QFETCH(QString, envPassword);
    QFETCH(QByteArray, acceptedLogin);
    QFETCH(QByteArray, refusedLogin);

    // Both variables are removed first, so that the child sees the values of the row and nothing
    // inherited from the shell.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"CALVIX_DEMO_USER"_s);
    env.remove(u"CALVIX_DEMO_PASSWORD"_s);
    if (!envUser.isEmpty())
        env.insert(u"CALVIX_DEMO_USER"_s, envUser);
    if (!envPassword.isEmpty())
        env.insert(u"CALVIX_DEMO_PASSWORD"_s, envPassword);
    QProcess server;
    QUrl base;
    QVERIFY(startServer(&server, QStringList {u"--port"_s, u"0"_s} + arguments, env, &base));
    const auto check = [&](const QByteArray &body) {
        const HttpResult reply = send("POST", QUrl(base.toString() + u"person/check"_s), body,
            {{"Content-Type", "application/x-www-form-urlencoded"}});
        // -1 stands for no answer. It matches neither 100 nor 102, so a timeout cannot pass as a
        // refusal.
        return reply.finished ? parseOcs(reply.body, u"person"_s).statusCode : -1;
    };
    // Both answers are collected and the server is stopped before the comparisons, because a
    // failing QCOMPARE leaves the function at once and would skip the orderly shutdown.
    const int accepted = check(acceptedLogin);
    const int refused = check(refusedLogin);
    server.terminate();
    QVERIFY(server.waitForFinished(timeoutMs));
    QCOMPARE(accepted, 100);
    QCOMPARE(refused, 102);
}

void TestDemoServer::privateDataRoundTrip_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    // Contains characters that are special in XML and in form encoding, so a missing or doubled
    // escape on the way in or out changes the value.
    const QString markup = u"two words & <markup> \"quoted\""_s;
    const QString unicode = u"grün ✓ 日本"_s;
    const QByteArray boundary = "----------0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRS";
    const QByteArray multipart = "multipart/form-data; boundary=" + boundary;
    QTest::newRow("multipart, plain") << multipart << multipartBody(boundary, {{"value", "dark"}}) << u"theme"_s
                                      << u"dark"_s;
    QTest::newRow("multipart, markup") << multipart << multipartBody(boundary, {{"value", markup.toUtf8()}})
                                       << u"note"_s << markup;
    QTest::newRow("multipart, unicode") << multipart << multipartBody(boundary, {{"value", unicode.toUtf8()}})
                                        << u"greeting"_s << unicode;
    // Only the line break directly in front of the delimiter may be removed. The one at the end of
    // the value has to survive, and so does the one in the middle.
    QTest::newRow("multipart, value on several lines")
        << multipart << multipartBody(boundary, {{"value", "line one\r\nline two\r\n"}}) << u"lines"_s
        << u"line one\r\nline two\r\n"_s;
    // A null QString equals an empty one, so this expects an attribute that is stored but empty.
    // The key is compared separately, which shows that the entry exists.
    QTest::newRow("multipart, empty value")
        << multipart << multipartBody(boundary, {{"value", ""}}) << u"empty"_s << QString();
    // The first part has the file name "value" but the field name "upload", so a parser that looks
    // for the word anywhere in the header takes the wrong part. The row also covers a quoted
    // boundary and a line break after the closing delimiter.
    QTest::newRow("multipart, other fields first")
        << "multipart/form-data; boundary=\"b0undary\""_ba
        << "--b0undary\r\nContent-Disposition: form-data; name=\"upload\"; filename=\"value\"\r\n"
           "Content-Type: application/octet-stream\r\n\r\nnot the value\r\n"
           "--b0undary\r\nContent-Disposition: form-data; name=\"value\"\r\n\r\nthe value\r\n--b0undary--\r\n"_ba
        << u"mixed"_s << u"the value"_s;
    QTest::newRow("form-encoded") << "application/x-www-form-urlencoded"_ba
                                  << QByteArray("value=" + QUrl::toPercentEncoding(markup)) << u"encoded"_s << markup;
}

void TestDemoServer::privateDataRoundTrip()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, key);
    QFETCH(QString, value);

    // The rows store under different keys of the same application, so they do not overwrite each
    // other. The listing at the end therefore holds keys from earlier rows too and is only
    // searched for the current one.
    Headers headers = demoLogin();
    headers.append({"Content-Type", contentType});
    const HttpResult set = send("POST", api(u"privatedata/setattribute/roundtrip/"_s + key), body, headers);
    QVERIFY(set.finished);
    QCOMPARE(set.status, 200);
    QCOMPARE(parseOcs(set.body, {}).statusCode, 100);

    const HttpResult got = get(u"privatedata/getattribute/roundtrip/"_s + key, demoLogin());
    QVERIFY(got.finished);
    const OcsReply ocs = parseOcs(got.body, u"privatedata"_s);
    QVERIFY(ocs.wellFormed);
    QCOMPARE(ocs.statusCode, 100);
    QCOMPARE(ocs.items.size(), 1);
    QCOMPARE(ocs.items.first().value(u"key"_s), key);
    QCOMPARE(ocs.items.first().value(u"value"_s), value);
    QVERIFY(QDateTime::fromString(ocs.items.first().value(u"timestamp"_s), Qt::ISODate).isValid());

    // The application's listing (empty key) holds the value too.
    const HttpResult listing = get(u"privatedata/getattribute/roundtrip/"_s, demoLogin());
    const OcsReply all = parseOcs(listing.body, u"privatedata"_s);
    QVERIFY(all.values(u"key"_s).contains(key));
}

void TestDemoServer::junkBodies_data()
{
    // Every body here lacks a readable "value" field. The server has to answer code 101 each time
    // and must not store a guess.
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("multipart without boundary") << "multipart/form-data"_ba
                                                << "value=x"_ba;
    // The body is valid in itself, but the header announces another boundary, so no part can be
    // found.
    QTest::newRow("multipart with another boundary")
        << "multipart/form-data; boundary=abc"_ba << multipartBody("xyz", {{"value", "x"}});
    QTest::newRow("multipart cut inside a part")
        << "multipart/form-data; boundary=abc"_ba
        << "--abc\r\nContent-Disposition: form-data; name=\"value\"\r\n\r\nno closing delimiter"_ba;
    QTest::newRow("multipart cut inside the headers") << "multipart/form-data; boundary=abc"_ba
                                                      << "--abc\r\nContent-Disposition: form-da"_ba;
    QTest::newRow("multipart delimiter only") << "multipart/form-data; boundary=abc"_ba
                                              << "--abc"_ba;
    // The explicit length of 7 is needed because the data begins with a NUL byte; without it the
    // array would end there.
    QTest::newRow("binary junk") << "application/octet-stream"_ba << QByteArray("\x00\x01\xff=\x00&&", 7);
    // "valu" is one letter short, so the field name has to match as a whole and not by its
    // beginning.
    QTest::newRow("form without value") << "application/x-www-form-urlencoded"_ba
                                        << "valu=x&=y&&"_ba;
}

void TestDemoServer::junkBodies()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);

    Headers headers = demoLogin();
    headers.append({"Content-Type", contentType});
    const HttpResult reply = send("POST", api(u"privatedata/setattribute/junk/key"_s), body, headers);
    QVERIFY(reply.finished);
    QCOMPARE(reply.status, 200);
    const OcsReply ocs = parseOcs(reply.body, {});
    QCOMPARE(ocs.statusCode, 101);
    QCOMPARE(ocs.status, u"failed"_s);
}

void TestDemoServer::downloadLinkAndFile_data()
{
    // Covers small files and one of at least 2 MiB, so that a reply too large for a single read is
    // tested as well.
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("item");
    QTest::addColumn<QByteArray>("mimeType");
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<qint64>("minimumSize");

    QTest::newRow("committed file") << u"1013"_s << 1 << "text/plain"_ba
                                    << "[General]"_ba << qint64(100);
    QTest::newRow("large generated file") << u"1001"_s << 3 << "image/jpeg"_ba
                                          << "calvix-demo "_ba << qint64(2 * 1024 * 1024);
    // Files are numbered by name: the deb comes after the rpm and the tarball.
    QTest::newRow("package for a distribution") << u"1007"_s << 3 << "application/vnd.debian.binary-package"_ba
                                                << "calvix-demo "_ba << qint64(1024);
}

void TestDemoServer::downloadLinkAndFile()
{
    QFETCH(QString, content);
    QFETCH(int, item);
    QFETCH(QByteArray, mimeType);
    QFETCH(QByteArray, prefix);
    QFETCH(qint64, minimumSize);

    const HttpResult link = get(u"content/download/%1/%2"_s.arg(content).arg(item));
    QVERIFY(link.finished);
    const OcsReply ocs = parseOcs(link.body, u"content"_s);
    QVERIFY(ocs.wellFormed);
    QCOMPARE(ocs.statusCode, 100);
    QCOMPARE(ocs.items.size(), 1);
    // The link comes from the reply and is fetched as it stands, so it has to be complete,
    // including host and port.
    const QUrl url(ocs.items.first().value(u"downloadlink"_s));
    QCOMPARE(url.host(), m_base.host());
    QCOMPARE(url.port(), m_base.port());
    QCOMPARE(ocs.items.first().value(u"mimetype"_s).toUtf8(), mimeType);

    const HttpResult file = send("GET", url);
    QVERIFY(file.finished);
    QCOMPARE(file.status, 200);
    QCOMPARE(file.contentType, mimeType);
    QVERIFY(file.body.startsWith(prefix));
    QVERIFY(file.body.size() >= minimumSize);
    QCOMPARE(file.contentLength, qint64(file.body.size()));

    // The content item announces the same file and its size in kilobytes.
    const OcsReply described = parseOcs(get(u"content/data/"_s + content).body, u"content"_s);
    const QString number = QString::number(item);
    // Whole URLs are compared, including the query, so both replies must hand out the same link
    // for the file.
    QCOMPARE(QUrl(described.items.first().value(u"downloadlink"_s + number)), url);
    // The size is announced in whole kilobytes, rounded up: 1024 bytes give 1 and 1025 bytes give
    // 2.
    QCOMPARE(described.items.first().value(u"downloadsize"_s + number).toLongLong(),
        qlonglong((file.body.size() + 1023) / 1024));
}

// What the file host makes of a link and the request headers a client sends with it.
void TestDemoServer::signedFileLinks_data()
{
    QTest::addColumn<QString>("tamper"); // replaces "token=" in the link; empty: the link as given
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentRange");
    // -1 marks the rows whose body is not compared with the file because the request was refused.
    QTest::addColumn<qint64>("offset"); // where the body starts in the file

    // A placeholder, because the tag is known only after the test has fetched the file. The same
    // goes for {last} and {size}.
    const QByteArray etag = "{etag}";
    QTest::newRow("fresh link") << QString() << Headers() << 200 << QByteArray() << qint64(0);
    // The last position is one less than the size. For a file of 250 bytes the header would read
    // "bytes 100-249/250".
    QTest::newRow("range") << QString() << Headers {{"Range", "bytes=100-"}} << 206 << "bytes 100-{last}/{size}"_ba
                           << qint64(100);
    QTest::newRow("range guarded by this ETag")
        << QString() << Headers {{"Range", "bytes=100-"}, {"If-Range", etag}} << 206 << "bytes 100-{last}/{size}"_ba
        << qint64(100);
    // If-Range makes the range conditional. With a tag that does not match, the whole file is sent
    // with status 200, so a client cannot join halves of two versions.
    QTest::newRow("range of another version")
        << QString() << Headers {{"Range", "bytes=100-"}, {"If-Range", "\"older\""}} << 200 << QByteArray() << qint64(0);
    QTest::newRow("range past the end") << QString() << Headers {{"Range", "bytes=99999999-"}} << 416
                                        << "bytes */{size}"_ba << qint64(-1);
    // Replacing "token=" with "token=00" puts two digits in front of the real token, so the link
    // keeps its form but no longer matches. The next row renames the parameter, so the token is
    // missing altogether.
    QTest::newRow("forged token") << u"token=00"_s << Headers() << 403 << QByteArray() << qint64(-1);
    QTest::newRow("no token") << u"nothing="_s << Headers() << 403 << QByteArray() << qint64(-1);
}

void TestDemoServer::signedFileLinks()
{
    QFETCH(QString, tamper);
    QFETCH(Headers, headers);
    QFETCH(int, status);
    QFETCH(QByteArray, contentRange);
    QFETCH(qint64, offset);

    const OcsReply link = parseOcs(get(u"content/download/1013/1"_s).body, u"content"_s);
    // value() gives an empty map if the reply had no item, so the test fails on the next line and
    // does not access an element that is not there.
    QString text = link.items.value(0).value(u"downloadlink"_s);
    QVERIFY(text.contains(u"token="_s));
    const HttpResult whole = send("GET", QUrl(text));
    QCOMPARE(whole.status, 200);
    const QByteArray etag = whole.header("ETag");
    // Files are tagged with the MD5 sum of their content, whereas API replies use SHA-1, see
    // cacheControl().
    QCOMPARE(etag, '"' + md5Hex(whole.body) + '"');
    QCOMPARE(whole.header("Accept-Ranges"), "bytes"_ba);

    if (!tamper.isEmpty())
        text.replace(u"token="_s, tamper);
    // The fetched header() value already includes its quotes, so the placeholder is written
    // without any.
    for (auto &header : headers)
        header.second.replace("{etag}", etag);
    const HttpResult reply = send("GET", QUrl(text), {}, headers);
    QCOMPARE(reply.status, status);
    const QByteArray size = QByteArray::number(whole.body.size());
    // In rows without a range the expected text is empty, which also asserts that the header is
    // missing.
    QCOMPARE(reply.header("Content-Range"),
        QByteArray(contentRange).replace("{size}", size).replace("{last}", QByteArray::number(whole.body.size() - 1)));
    if (offset >= 0)
        QVERIFY(reply.body == whole.body.mid(offset));
    if (status == 403)
        QVERIFY2(reply.body.startsWith("invalid download link"), reply.body.constData());
}

// A link lives --link-lifetime seconds; the link request then hands out a fresh one, and a link
// of another server run is foreign.
void TestDemoServer::expiredLinks()
{
    QProcess server;
    QUrl base;
    // Links of this server live for one second, so the test can see one expire without a long
    // wait. The login plays no part here, so the environment is passed on unchanged.
    QVERIFY(startServer(&server, {u"--port"_s, u"0"_s, u"--link-lifetime"_s, u"1"_s},
        QProcessEnvironment::systemEnvironment(), &base));
    // Takes the base address as a parameter, because the test asks both this server and the shared
    // one for links.
    const auto linkOf = [&](const QUrl &api) {
        const HttpResult reply = send("GET", QUrl(api.toString() + u"content/download/1013/1"_s));
        return QUrl(parseOcs(reply.body, u"content"_s).items.value(0).value(u"downloadlink"_s));
    };
    const QUrl link = linkOf(base);
    QCOMPARE(send("GET", link).status, 200);
    // The expression is evaluated again on each try, so a new request is sent until the link has
    // expired or five seconds have passed.
    QTRY_COMPARE_WITH_TIMEOUT(send("GET", link).status, 403, 5000);
    QVERIFY(send("GET", link).body.startsWith("download link expired"));
    QCOMPARE(send("GET", linkOf(base)).status, 200);

    // The path and token come from the shared server and only the port is changed. The link has
    // not expired, so a refusal here shows that a token is valid only for the process that issued
    // it.
    QUrl foreign = linkOf(m_base);
    foreign.setPort(base.port());
    QCOMPARE(send("GET", foreign).status, 403);
}

void TestDemoServer::voteUpdatesScore()
{
    // Reads the score from the server each time. A missing field becomes 0, which the range check
    // below rejects.
    const auto score = [this] {
        return parseOcs(get(u"content/data/1023"_s).body, u"content"_s).values(u"score"_s).value(0).toInt();
    };
    const int before = score();
    // The score must lie strictly between the limits, or a vote of 0 or 100 could not move it.
    QVERIFY(before > 0 && before < 100);

    HttpResult vote = postForm(u"content/vote/1023"_s, "vote=0");
    QVERIFY(vote.finished);
    QCOMPARE(parseOcs(vote.body, {}).statusCode, 100);
    const int lowered = score();
    QVERIFY2(lowered < before, qPrintable(u"%1 -> %2"_s.arg(before).arg(lowered)));

    vote = postForm(u"content/vote/1023"_s, "vote=100", demoLogin());
    QCOMPARE(parseOcs(vote.body, {}).statusCode, 100);
    QVERIFY(score() > lowered);

    // Credentials are optional for a vote, but wrong ones are refused.
    vote = postForm(u"content/vote/1023"_s, "vote=100", {{"Authorization", basicAuth(u"demo"_s, u"x"_s)}});
    QCOMPARE(vote.status, 401);

    // Votes add up on an item with many: 86 after 212 votes, then ten votes of 100 make the
    // mean 86.6. A mean rounded at each vote would stay at 86 for ever.
    const auto scoreOf1001 = [this] {
        return parseOcs(get(u"content/data/1001"_s).body, u"content"_s).values(u"score"_s).value(0).toInt();
    };
    // The start value holds only if no earlier test has voted on this item. The votes in errors()
    // name it too, but they are refused.
    QCOMPARE(scoreOf1001(), 86);
    for (int i = 0; i < 10; ++i)
        QCOMPARE(parseOcs(postForm(u"content/vote/1001"_s, "vote=100").body, {}).statusCode, 100);
    // 86 × 212 + 10 × 100 = 19232, divided by 222 votes gives about 86.63, which rounds to 87.
    // After a single vote the mean is only about 86.07, so the fraction has to be kept between
    // votes for the sum to show.
    QCOMPARE(scoreOf1001(), 87);
}

void TestDemoServer::addAndListComments()
{
    const QString subject = u"Question <about> \"sizes\" & more"_s;
    // In form encoding a plus sign is a space and %3F a question mark, so the message is stored as
    // "Does it tile?". The parent of 0 makes this a top-level comment.
    HttpResult reply = postForm(u"comments/add"_s,
        "type=1&content=1003&content2=0&parent=0&subject=" + QUrl::toPercentEncoding(subject)
            + "&message=Does+it+tile%3F",
        demoLogin());
    QVERIFY(reply.finished);
    OcsReply ocs = parseOcs(reply.body, u"comment"_s);
    QCOMPARE(ocs.statusCode, 100);
    QCOMPARE(ocs.items.size(), 1);
    // The new id is needed as the parent of the reply that follows.
    const QString id = ocs.items.first().value(u"id"_s);
    QVERIFY(!id.isEmpty());
    QCOMPARE(ocs.items.first().value(u"user"_s), u"demo"_s);

    // Without credentials the comment is posted as a guest.
    reply = postForm(u"comments/add"_s,
        "type=1&content=1003&content2=0&parent=" + id.toUtf8() + "&subject=Re&message=Yes%2C+it+does");
    ocs = parseOcs(reply.body, u"comment"_s);
    QCOMPARE(ocs.statusCode, 100);
    QCOMPARE(ocs.items.first().value(u"user"_s), u"guest"_s);

    // The library sends an empty second id as a trailing slash.
    for (const QString &path : {u"comments/data/1/1003/"_s, u"comments/data/1/1003/0?page=0&pagesize=10"_s}) {
        reply = get(path);
        QVERIFY(reply.finished);
        ocs = parseOcs(reply.body, u"comment"_s);
        QVERIFY(ocs.wellFormed);
        QCOMPARE(ocs.statusCode, 100);
        // Only top-level comments count here. The reply is reported through childcount and is
        // nested inside its parent.
        QCOMPARE(ocs.totalItems, 1);
        QCOMPARE(ocs.items.size(), 1);
        QCOMPARE(ocs.items.first().value(u"subject"_s), subject);
        QCOMPARE(ocs.items.first().value(u"text"_s), u"Does it tile?"_s);
        QCOMPARE(ocs.items.first().value(u"childcount"_s), u"1"_s);
        // The nested reply was flattened to text by parseOcs(), so it can only be searched for and
        // not compared field by field.
        QVERIFY(ocs.items.first().value(u"children"_s).contains(u"Yes, it does"_s));
    }
    // Unlike the listing, the counter of the content item includes replies: one comment and one
    // reply make 2.
    QCOMPARE(parseOcs(get(u"content/data/1003"_s).body, u"content"_s).values(u"comments"_s), QStringList {u"2"_s});

    // Seeded comments come with their replies nested.
    ocs = parseOcs(get(u"comments/data/1/1001/0"_s).body, u"comment"_s);
    QCOMPARE(ocs.totalItems, 2);
    QCOMPARE(ocs.values(u"childcount"_s), (QStringList {u"1"_s, u"0"_s}));
}

void TestDemoServer::requestLog()
{
    const HttpResult reply = get(u"config?probe=%C3%A9+1"_s);
    QVERIFY(reply.finished);
    QFile log(m_logPath);
    // Opens the file anew for each look, so it sees lines added since. Trimming removes the final
    // line break, without which the last element would be an empty string.
    const auto lastLine = [&] {
        if (!log.open(QIODevice::ReadOnly))
            return QByteArray();
        const QList<QByteArray> lines = log.readAll().trimmed().split('\n');
        log.close();
        return lines.last();
    };
    // The log line may reach the file after the reply has arrived, so the comparison is repeated.
    // The target must appear as it was sent, with its percent escapes and plus sign not decoded.
    QTRY_COMPARE_WITH_TIMEOUT(lastLine(), "GET /ocs/v1/config?probe=%C3%A9+1"_ba, timeoutMs);

    postForm(u"person/check"_s, "login=demo&password=demo");
    QTRY_COMPARE_WITH_TIMEOUT(lastLine(), "POST /ocs/v1/person/check"_ba, timeoutMs);
    // Requests the server refuses are logged as well, including those with a verb it does not
    // serve.
    send("PATCH", api(u"nowhere?x=1"_s));
    QTRY_COMPARE_WITH_TIMEOUT(lastLine(), "PATCH /ocs/v1/nowhere?x=1"_ba, timeoutMs);
}

void TestDemoServer::malformedRawRequests_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // The length is given because the bytes are raw data: 7 letters, 4 for the line breaks and 4
    // junk bytes make 15.
    QTest::newRow("garbage") << QByteArray("garbage\r\n\r\n\x01\x02\xff\xfe", 15).repeated(20);
    QTest::newRow("nul bytes") << QByteArray(4096, '\0');
    QTest::newRow("no version") << "GET /ocs/v1/config\r\n\r\n"_ba;
    QTest::newRow("unknown method") << "BREW /ocs/v1/config HTTP/1.1\r\nHost: x\r\n\r\n"_ba;
    QTest::newRow("bad content length") << "POST /ocs/v1/person/check HTTP/1.1\r\nContent-Length: -7\r\n\r\nx"_ba;
    // Announces 1000 bytes but sends 8, so the server is still waiting for the rest when the test
    // hangs up.
    QTest::newRow("body cut short") << "POST /ocs/v1/person/check HTTP/1.1\r\nHost: x\r\n"
                                       "Content-Type: application/x-www-form-urlencoded\r\n"
                                       "Content-Length: 1000\r\n\r\nlogin=de"_ba;
    QTest::newRow("huge header") << QByteArray(
        "GET /ocs/v1/config HTTP/1.1\r\nX-Junk: " + QByteArray(200000, 'a') + "\r\n\r\n");
    // Combines a broken percent escape, empty names and a page size that does not fit into 32
    // bits.
    QTest::newRow("junk query") << "GET /ocs/v1/content/data?page=%zz&&==&categories=xxx&pagesize=99999999999"
                                   " HTTP/1.1\r\nHost: x\r\n\r\n"_ba;
    QTest::newRow("junk path") << "GET /ocs/v1/content/data/%00%ff/../../x HTTP/1.1\r\nHost: x\r\n\r\n"_ba;
    // Carries a valid login, so the request gets past the authentication check and its body is
    // looked at. The boundary is empty, which turns a bare "--" into a delimiter; the body is
    // exactly the announced 9 bytes.
    QTest::newRow("junk multipart") << "POST /ocs/v1/privatedata/setattribute/a/b HTTP/1.1\r\nHost: x\r\n"
                                       "Authorization: Basic ZGVtbzpkZW1v\r\n"
                                       "Content-Type: multipart/form-data; boundary=\r\nContent-Length: 9\r\n\r\n"
                                       "--\r\n--\r\n-"_ba;
}

void TestDemoServer::malformedRawRequests()
{
    QFETCH(QByteArray, bytes);

    // A plain socket, because QNetworkAccessManager builds well-formed requests and could not send
    // these bytes.
    QTcpSocket socket;
    socket.connectToHost(m_base.host(), quint16(m_base.port()));
    QVERIFY(socket.waitForConnected(timeoutMs));
    socket.write(bytes);
    // The wait also returns false when nothing is left to write or the server has already hung up.
    // Neither is a failure here, as the server may refuse junk early.
    QVERIFY(socket.waitForBytesWritten(timeoutMs) || socket.bytesToWrite() == 0
        || socket.state() != QAbstractSocket::ConnectedState);
    // Whatever the server makes of it (an answer, a closed connection or nothing), give it
    // the chance to act on the bytes, then hang up.
    socket.waitForReadyRead(500);
    socket.abort();

    // The bytes must not bring the server down. A running process alone does not show that it
    // still serves, so an ordinary request with a known answer follows.
    QCOMPARE(m_server.state(), QProcess::Running);
    const HttpResult reply = get(u"content/categories"_s);
    QVERIFY(reply.finished);
    QCOMPARE(reply.status, 200);
    QCOMPARE(parseOcs(reply.body, u"category"_s).items.size(), 9);
}

// Fetches the server's own counters. The request for them is not included in the count, as the
// total in rateLimit() shows. If no answer comes, the object is empty and each counter reads as 0.
QJsonObject TestDemoServer::stats(const QUrl &base)
{
    const HttpResult reply = send("GET", base.resolved(QUrl(u"/stats"_s)));
    return reply.finished ? QJsonDocument::fromJson(reply.body).object() : QJsonObject();
}

void TestDemoServer::categoryTree()
{
    const OcsReply ocs = parseOcs(get(u"content/categories"_s).body, u"category"_s);
    QVERIFY(ocs.wellFormed);
    QMap<QString, QString> parentOf;
    for (const auto &category : ocs.items) {
        // The fields must be present in every category even where they are empty, so the test asks
        // for the key and not for a value.
        QVERIFY2(
            category.contains(u"parent_id"_s) && category.contains(u"xdg_type"_s), qPrintable(category.value(u"id"_s)));
        parentOf.insert(category.value(u"id"_s), category.value(u"parent_id"_s));
    }
    // The categories that hold content keep their ids and hang below a top category.
    QSet<QString> tops;
    for (const QString &id : {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"9"_s}) {
        const QString parent = parentOf.value(id);
        QVERIFY2(parentOf.contains(parent), qPrintable(id));
        // An empty parent id marks a top category, so the tree has exactly two levels for these
        // ids.
        QCOMPARE(parentOf.value(parent), QString());
        tops.insert(parent);
    }
    QVERIFY(tops.size() >= 3);
    const QStringList xdgTypes = ocs.values(u"xdg_type"_s).mid(0, 5);
    // values() gives an empty string for a missing or empty field, so this checks that the first
    // five categories all have a type.
    QVERIFY(!xdgTypes.contains(QString()));
}

void TestDemoServer::downloadDetails_data()
{
    // An empty string in a row means that the field must be empty or absent; the comparison does
    // not tell these apart.
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("packageType");
    QTest::addColumn<QString>("arch");
    QTest::addColumn<QString>("repository");
    QTest::addColumn<QString>("tags");

    QTest::newRow("committed file") << u"1013"_s << 1 << u"Dusk.colors"_s << u"1.3"_s << QString() << QString()
                                    << QString() << QString();
    QTest::newRow("committed font") << u"1005"_s << 1 << u"EmberMono-2.37.ttf"_s << u"2.37"_s << QString() << QString()
                                    << QString() << u"data##mimetype=font/ttf"_s;
    QTest::newRow("generated file with its own version")
        << u"1001"_s << 1 << u"northern-lights-1920x1080.jpg"_s << u"2.1"_s << QString() << QString() << QString()
        << u"1920x1080"_s;
    QTest::newRow("deb package") << u"1007"_s << 3 << u"tundra-icons_5.2.1_all.deb"_s << u"5.2.1-1"_s << u"deb"_s
                                 << u"all"_s << u"https://deb.ostap.example/ stable main"_s << u"package"_s;
    QTest::newRow("rpm package") << u"1007"_s << 1 << u"tundra-icons-5.2.1-1.noarch.rpm"_s << u"5.2.1-1"_s << u"rpm"_s
                                 << u"noarch"_s << u"https://rpm.ostap.example/fedora/"_s << u"package"_s;
    // A two-digit number shows that the numbered fields go on past 9.
    QTest::newRow("twelfth download") << u"1004"_s << 12 << u"deep-blue-light-7680x4320.png"_s << u"2.3"_s << QString()
                                      << QString() << QString() << u"light,7680x4320"_s;
    // A download without a name still has a link that must work, since the test fetches the file
    // in every row.
    QTest::newRow("link without a name") << u"1015"_s << 2 << QString() << u"2.2"_s << QString() << QString()
                                         << QString() << QString();
}

void TestDemoServer::downloadDetails()
{
    QFETCH(QString, content);
    QFETCH(int, item);
    QFETCH(QString, name);
    QFETCH(QString, version);
    QFETCH(QString, packageType);
    QFETCH(QString, arch);
    QFETCH(QString, repository);
    QFETCH(QString, tags);

    const OcsReply described = parseOcs(get(u"content/data/"_s + content).body, u"content"_s);
    QCOMPARE(described.items.size(), 1);
    const QMap<QString, QString> fields = described.items.first();
    const QString n = QString::number(item);
    QCOMPARE(fields.value(u"downloadname"_s + n), name);
    QCOMPARE(fields.value(u"download_version"_s + n), version);
    QCOMPARE(fields.value(u"download_package_type"_s + n), packageType);
    QCOMPARE(fields.value(u"download_package_arch"_s + n), arch);
    QCOMPARE(fields.value(u"downloadrepository"_s + n), repository);
    QCOMPARE(fields.value(u"downloadtags"_s + n), tags);

    // The download link reply describes the same file, and the sum is that of the bytes served.
    const OcsReply link = parseOcs(get(u"content/download/%1/%2"_s.arg(content).arg(item)).body, u"content"_s);
    QCOMPARE(link.statusCode, 100);
    const QMap<QString, QString> download = link.items.value(0);
    QCOMPARE(download.value(u"downloadlink"_s), fields.value(u"downloadlink"_s + n));
    QCOMPARE(download.value(u"download_version"_s), version);
    QCOMPARE(download.value(u"download_package_type"_s), packageType);
    QCOMPARE(download.value(u"download_package_arch"_s), arch);
    // The same information has two names: "downloadrepository" plus a number in the content item,
    // and plain "repository" in the link reply.
    QCOMPARE(download.value(u"repository"_s), repository);
    QCOMPARE(download.value(u"downloadtags"_s), tags);
    const HttpResult file = send("GET", QUrl(download.value(u"downloadlink"_s)));
    QCOMPARE(file.status, 200);
    QVERIFY(!file.body.isEmpty());
    // The sum is calculated from the bytes received and compared with both replies, so stale or
    // invented sums are caught.
    QCOMPARE(fields.value(u"downloadmd5sum"_s + n).toLatin1(), md5Hex(file.body));
    QCOMPARE(download.value(u"downloadmd5sum"_s).toLatin1(), md5Hex(file.body));
}

void TestDemoServer::storeMarkup_data()
{
    // Compared as raw bytes, because a parser hides these differences: CDATA and escaped text read
    // the same, and so do an empty pair of tags and a self-closing one.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("markup");

    QTest::newRow("description as CDATA with HTML")
        << u"content/data/1004"_s << "<description><![CDATA[<p>Rendered ocean surface"_ba;
    QTest::newRow("empty detail page") << u"content/data/1004"_s << "<detailpage></detailpage>"_ba;
    QTest::newRow("empty preview slot") << u"content/data/1004"_s << "<previewpic3/>"_ba;
    QTest::newRow("date in UTC") << u"content/data/1006"_s << "<created>2024-04-02T12:00:00Z</created>"_ba;
    QTest::newRow("date with an offset") << u"content/data/1001"_s << "<created>2022-11-03T21:14:09+01:00</created>"_ba;
    QTest::newRow("twelfth download") << u"content/data/1004"_s
                                      << "<downloadname12>deep-blue-light-7680x4320.png</downloadname12>"_ba;
    QTest::newRow("download link without a name") << u"content/data/1015"_s << "<downloadname2></downloadname2>"_ba;
    QTest::newRow("top category") << u"content/categories"_s << "<parent_id></parent_id>"_ba;
}

void TestDemoServer::storeMarkup()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, markup);

    const HttpResult reply = get(path);
    QVERIFY(reply.finished);
    // The item name does not matter here, even for the category list, because only well-formedness
    // is used from the result.
    QVERIFY(parseOcs(reply.body, u"content"_s).wellFormed);
    QVERIFY2(reply.body.contains(markup), reply.body.constData());
}

void TestDemoServer::conditionalRequests_data()
{
    QTest::addColumn<QByteArray>("ifNoneMatch"); // {etag} stands for the reply's ETag
    QTest::addColumn<QByteArray>("ifModifiedSince"); // {date} for its Last-Modified
    QTest::addColumn<int>("status");

    QTest::newRow("no condition") << QByteArray() << QByteArray() << 200;
    QTest::newRow("same tag") << "{etag}"_ba << QByteArray() << 304;
    QTest::newRow("other tag") << "\"0123\""_ba << QByteArray() << 200;
    // If-None-Match may list several tags, and one match is enough for a 304.
    QTest::newRow("tag in a list") << "\"0123\", {etag}"_ba << QByteArray() << 304;
    // The comparison ignores the weakness prefix W/, as HTTP asks for with this header.
    QTest::newRow("weak form of the tag") << "W/{etag}"_ba << QByteArray() << 304;
    QTest::newRow("any tag") << "*"_ba << QByteArray() << 304;
    QTest::newRow("unchanged since") << QByteArray() << "{date}"_ba << 304;
    QTest::newRow("changed since") << QByteArray() << "Sat, 01 Jan 2000 00:00:00 GMT"_ba << 200;
    QTest::newRow("junk date") << QByteArray() << "yesterday"_ba << 200;
    // When a tag is sent, the date is ignored. The date alone would give a 304, so a 200 shows
    // that the tag decided.
    QTest::newRow("tag wins over date") << "\"0123\""_ba
                                        << "{date}"_ba << 200;
}

void TestDemoServer::conditionalRequests()
{
    QFETCH(QByteArray, ifNoneMatch);
    QFETCH(QByteArray, ifModifiedSince);
    QFETCH(int, status);

    const HttpResult first = get(u"content/data/1002"_s);
    QCOMPARE(first.status, 200);
    const QByteArray etag = first.header("ETag");
    // A quoted string of 40 lowercase hex digits, the length of a SHA-1 sum.
    QVERIFY2(QRegularExpression(u"^\"[0-9a-f]{40}\"$"_s).match(QString::fromLatin1(etag)).hasMatch(), etag.constData());
    const QByteArray lastModified = first.header("Last-Modified");
    QVERIFY2(fromHttpDate(lastModified).isValid(), lastModified.constData());

    Headers headers;
    if (!ifNoneMatch.isEmpty())
        headers.append({"If-None-Match", QByteArray(ifNoneMatch).replace("{etag}", etag)});
    if (!ifModifiedSince.isEmpty())
        headers.append({"If-Modified-Since", QByteArray(ifModifiedSince).replace("{date}", lastModified)});
    const HttpResult again = get(u"content/data/1002"_s, headers);
    QVERIFY(again.finished);
    QCOMPARE(again.status, status);
    // The caching headers must be repeated on a 304 too, so the client can renew its stored copy.
    // Only the body is left out.
    QCOMPARE(again.header("ETag"), etag);
    QCOMPARE(again.header("Last-Modified"), lastModified);
    QCOMPARE(again.header("Cache-Control"), "public, max-age=60"_ba);
    QCOMPARE(again.body, status == 304 ? QByteArray() : first.body);
}

void TestDemoServer::cacheControl_data()
{
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("login");
    QTest::addColumn<QByteArray>("cacheControl"); // empty: no caching headers at all

    // api() and root() can be used here because initTestCase() has already set the base address
    // when the data functions run.
    QTest::newRow("anonymous GET") << "GET"_ba << api(u"content/categories"_s) << false << "public, max-age=60"_ba;
    QTest::newRow("provider file") << "GET"_ba << root(u"ocs/providers.xml"_s) << false << "public, max-age=60"_ba;
    QTest::newRow("file without a token") << "GET"_ba << root(u"files/1013/1/Dusk.colors"_s) << false << QByteArray();
    QTest::newRow("OCS error") << "GET"_ba << api(u"content/data/9999"_s) << false << "public, max-age=60"_ba;
    QTest::newRow("authenticated GET") << "GET"_ba << api(u"person/self"_s) << true << "private, max-age=60"_ba;
    // It is the login that makes a reply private, even where the content is the same for everyone.
    QTest::newRow("authenticated GET of public data")
        << "GET"_ba << api(u"content/categories"_s) << true << "private, max-age=60"_ba;
    QTest::newRow("POST") << "POST"_ba << api(u"person/check"_s) << false << "private, max-age=60"_ba;
    QTest::newRow("challenge") << "GET"_ba << api(u"person/self"_s) << false << QByteArray();
    QTest::newRow("missing file") << "GET"_ba << root(u"files/1013/1/nothing"_s) << false << QByteArray();
}

void TestDemoServer::cacheControl()
{
    QFETCH(QByteArray, verb);
    QFETCH(QUrl, url);
    QFETCH(bool, login);
    QFETCH(QByteArray, cacheControl);

    const HttpResult reply = send(verb, url, {}, login ? demoLogin() : Headers());
    QVERIFY(reply.finished);
    QCOMPARE(reply.header("Cache-Control"), cacheControl);
    // The three caching headers come together or not at all: a refusal or a missing file has none
    // of them.
    QCOMPARE(reply.header("ETag").isEmpty(), cacheControl.isEmpty());
    QCOMPARE(reply.header("Last-Modified").isEmpty(), cacheControl.isEmpty());
    if (!cacheControl.isEmpty()) {
        // The tag depends only on the body sent, so equal replies have equal tags.
        const QByteArray sha1 = QCryptographicHash::hash(reply.body, QCryptographicHash::Sha1).toHex();
        QCOMPARE(reply.header("ETag"), '"' + sha1 + '"');
    }
}

void TestDemoServer::writesChangeTheEtag_data()
{
    QTest::addColumn<QString>("readPath");
    QTest::addColumn<QByteArray>("writeVerb");
    QTest::addColumn<QString>("writePath");
    QTest::addColumn<QByteArray>("writeBody");

    QTest::newRow("vote") << u"content/data/1024"_s << "POST"_ba << u"content/vote/1024"_s << "vote=95"_ba;
    // Asking for a download link looks like a read, but it raises the download counter of the item
    // and therefore counts as a write.
    QTest::newRow("download count") << u"content/data/1024"_s << "GET"_ba << u"content/download/1024/1"_s
                                    << QByteArray();
    QTest::newRow("comment") << u"comments/data/1/1024/0"_s << "POST"_ba << u"comments/add"_s
                             << "type=1&content=1024&subject=Hi&message=Sharp"_ba;
    QTest::newRow("private data") << u"privatedata/getattribute/etags/key"_s << "POST"_ba
                                  << u"privatedata/setattribute/etags/key"_s << "value=changed"_ba;
}

void TestDemoServer::writesChangeTheEtag()
{
    QFETCH(QString, readPath);
    QFETCH(QByteArray, writeVerb);
    QFETCH(QString, writePath);
    QFETCH(QByteArray, writeBody);

    // All requests here are logged in because the private data row needs it. The other rows work
    // the same way with a login.
    const HttpResult before = get(readPath, demoLogin());
    QCOMPARE(before.status, 200);
    const QByteArray etag = before.header("ETag");
    const QByteArray lastModified = before.header("Last-Modified");
    Headers headers = demoLogin();
    headers.append(qMakePair("Content-Type"_ba, "application/x-www-form-urlencoded"_ba));
    const HttpResult write = send(writeVerb, api(writePath), writeBody, headers);
    QCOMPARE(parseOcs(write.body, {}).statusCode, 100);

    Headers byTag = demoLogin();
    byTag.append({"If-None-Match", etag});
    const HttpResult after = get(readPath, byTag);
    QCOMPARE(after.status, 200);
    QVERIFY(after.header("ETag") != etag);
    // HTTP dates have whole seconds, and the write follows the first read at once. The date has to
    // move forward even if both fall in the same second, or a client that checks by date would
    // keep its old copy.
    QVERIFY(fromHttpDate(after.header("Last-Modified")) > fromHttpDate(lastModified));
    Headers byDate = demoLogin();
    byDate.append({"If-Modified-Since", lastModified});
    QCOMPARE(get(readPath, byDate).status, 200);
    Headers byNewTag = demoLogin();
    byNewTag.append({"If-None-Match", after.header("ETag")});
    // The new tag must be stable when nothing was written in between.
    QCOMPARE(get(readPath, byNewTag).status, 304);
}

void TestDemoServer::clientCacheSparesTheServer_data()
{
    QTest::addColumn<int>("maxAge");
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("notModified");
    QTest::addColumn<int>("pauseMs"); // Qt's cache counts an entry fresh until a whole second has passed

    // The numbers are the server's own counters: a fresh entry saves the second request
    // completely, while a stale one costs a second request that is answered with a 304.
    QTest::newRow("fresh: answered from the cache") << 60 << 1 << 0 << 0;
    QTest::newRow("stale: revalidated with a 304") << 0 << 2 << 1 << 1100;
}

void TestDemoServer::clientCacheSparesTheServer()
{
    QFETCH(int, maxAge);
    QFETCH(int, requests);
    QFETCH(int, notModified);
    QFETCH(int, pauseMs);

    QProcess server;
    QUrl base;
    QVERIFY(startServer(&server, {u"--port"_s, u"0"_s, u"--max-age"_s, QString::number(maxAge)},
        QProcessEnvironment::systemEnvironment(), &base));
    // Declared before the manager, so the manager and its cache are destroyed first and the
    // directory is removed last.
    QTemporaryDir cacheDir;
    QNetworkAccessManager nam;
    auto *cache = new QNetworkDiskCache(&nam);
    cache->setCacheDirectory(cacheDir.path());
    nam.setCache(cache);

    const QUrl url(base.toString() + u"content/categories"_s);
    const HttpResult first = send("GET", url, {}, {}, &nam);
    QCOMPARE(first.status, 200);
    QVERIFY(!first.fromCache);
    QCOMPARE(first.header("Cache-Control"), "public, max-age=" + QByteArray::number(maxAge));
    QTest::qWait(pauseMs);
    const HttpResult second = send("GET", url, {}, {}, &nam);
    // The 304 of the stale case is not visible here: Qt merges it with the stored entry and
    // reports 200. Only the server's counters tell the two rows apart.
    QCOMPARE(second.status, 200);
    QVERIFY(second.fromCache);
    QCOMPARE(second.body, first.body);
    QCOMPARE(second.header("Content-Type"), first.header("Content-Type"));

    // Has to be fetched before the server is stopped. It goes through the shared manager, which
    // has no cache.
    const QJsonObject counts = stats(base);
    server.terminate();
    QVERIFY(server.waitForFinished(timeoutMs));
    QCOMPARE(counts.value(u"requests"_s).toInt(), requests);
    QCOMPARE(counts.value(u"notModified"_s).toInt(), notModified);
}

void TestDemoServer::rateLimit_data()
{
    QTest::addColumn<QStringList>("style");
    QTest::addColumn<int>("httpStatus");

    QTest::newRow("OCS style by default") << QStringList() << 200;
    QTest::newRow("OCS style") << QStringList {u"--rate-limit-style"_s, u"ocs"_s} << 200;
    QTest::newRow("HTTP style") << QStringList {u"--rate-limit-style"_s, u"http"_s} << 429;
}

void TestDemoServer::rateLimit()
{
    QFETCH(QStringList, style);
    QFETCH(int, httpStatus);

    QProcess server;
    QUrl base;
    // Three API requests are allowed within 60 seconds. The window is much longer than the test
    // needs, so no allowance comes back while it runs.
    QVERIFY(startServer(&server, QStringList {u"--port"_s, u"0"_s, u"--rate-limit"_s, u"3/60"_s} + style,
        QProcessEnvironment::systemEnvironment(), &base));
    const QUrl item(base.toString() + u"content/data/1023"_s);
    const OcsReply first = parseOcs(send("GET", item).body, u"content"_s);
    // Kept to show at the end that the refused vote did not change the score.
    const QByteArray score = first.values(u"score"_s).value(0).toUtf8();
    const QUrl fileLink(first.values(u"downloadlink1"_s).value(0));
    // These two and the one above use up the allowance of three, so the next request is the first
    // to be refused.
    for (int i = 0; i < 2; ++i)
        QCOMPARE(parseOcs(send("GET", item).body, u"content"_s).statusCode, 100);

    // Over the limit: refused, and a refused write changes nothing.
    const HttpResult refused = send("GET", item);
    const HttpResult vote = send("POST", QUrl(base.toString() + u"content/vote/1023"_s), "vote=0",
        {{"Content-Type", "application/x-www-form-urlencoded"}});
    for (const HttpResult &reply : {refused, vote}) {
        QCOMPARE(reply.status, httpStatus);
        // A refusal must not be stored, or a client would keep seeing it after the window has
        // passed.
        QCOMPARE(reply.header("Cache-Control"), "no-store"_ba);
        QVERIFY(reply.header("ETag").isEmpty());
        if (httpStatus == 429) {
            const int retryAfter = reply.header("Retry-After").toInt();
            // The full window is still ahead, less the moment since the first request, so 59 is
            // accepted beside 60.
            QVERIFY2(retryAfter >= 59 && retryAfter <= 60, reply.header("Retry-After").constData());
            continue;
        }
        const OcsReply ocs = parseOcs(reply.body, u"content"_s);
        // This 200 is the OCS code for too many requests and has nothing to do with the HTTP
        // status, which is also 200 in this style.
        QCOMPARE(ocs.statusCode, 200);
        QCOMPARE(ocs.status, u"failed"_s);
        QCOMPARE(ocs.message,
            u"too many API requests in the last 15 minutes from your IP address. please try again later."_s);
        QVERIFY(ocs.items.isEmpty());
    }
    // Files and the provider file are not API requests.
    QCOMPARE(send("GET", base.resolved(QUrl(u"/ocs/providers.xml"_s))).status, 200);
    QCOMPARE(send("GET", fileLink).status, 200);

    // Another client address has its own allowance.
    QTcpSocket other;
    // Binding chooses the address the server sees as the client. Not every system lets a program
    // use a second loopback address without setup, so the rest is skipped there.
    if (!other.bind(QHostAddress(u"127.0.0.2"_s)))
        QSKIP("cannot bind 127.0.0.2");
    other.connectToHost(base.host(), quint16(base.port()));
    QVERIFY(other.waitForConnected(timeoutMs));
    other.write("GET /ocs/v1/content/data/1023 HTTP/1.1\r\nHost: x\r\n\r\n");
    QByteArray raw;
    // Collects what has arrived and tells whether the reply is complete. The connection may stay
    // open afterwards, so its end cannot be awaited and the body is measured instead: if the
    // headers end at position 100 and 350 bytes are there, 350 - 100 - 4 = 246 of them belong to
    // the body.
    const auto complete = [&] {
        raw += other.readAll();
        const qsizetype end = raw.indexOf("\r\n\r\n");
        const QRegularExpressionMatch length
            = QRegularExpression(u"(?i)content-length: *([0-9]+)"_s).match(QString::fromLatin1(raw.left(end)));
        return end > 0 && length.hasMatch() && raw.size() - end - 4 >= length.captured(1).toLongLong();
    };
    QTRY_VERIFY_WITH_TIMEOUT(complete(), timeoutMs);
    QVERIFY2(raw.startsWith("HTTP/1.1 200"), raw.constData());
    const OcsReply fromOther = parseOcs(raw.mid(raw.indexOf("\r\n\r\n") + 4), u"content"_s);
    QCOMPARE(fromOther.statusCode, 100);
    // The refused vote of 0 would have lowered the score.
    QCOMPARE(fromOther.values(u"score"_s).value(0).toUtf8(), score);

    const QJsonObject counts = stats(base);
    server.terminate();
    QVERIFY(server.waitForFinished(timeoutMs));
    QCOMPARE(counts.value(u"rateLimited"_s).toInt(), 2);
    // Three allowed reads, the refused read, the refused vote, the provider file, the file and the
    // request from the other address make 8. Refused requests are counted too.
    QCOMPARE(counts.value(u"requests"_s).toInt(), 8);
}

void TestDemoServer::rateLimitWindowFrees()
{
    QProcess server;
    QUrl base;
    // Two requests a second, so the window closes and opens again within the test.
    QVERIFY(startServer(&server, {u"--port"_s, u"0"_s, u"--rate-limit"_s, u"2/1"_s, u"--rate-limit-style"_s, u"http"_s},
        QProcessEnvironment::systemEnvironment(), &base));
    const QUrl config(base.toString() + u"config"_s);
    QCOMPARE(send("GET", config).status, 200);
    QCOMPARE(send("GET", config).status, 200);
    const HttpResult refused = send("GET", config);
    QCOMPARE(refused.status, 429);
    // The remaining time is less than a second by now, but the header has whole seconds and must
    // not say 0.
    QCOMPARE(refused.header("Retry-After"), "1"_ba);
    // Slightly longer than the window, so the earlier requests no longer count.
    QTest::qWait(1100);
    const HttpResult freed = send("GET", config);
    server.terminate();
    QVERIFY(server.waitForFinished(timeoutMs));
    QCOMPARE(freed.status, 200);
}

void TestDemoServer::invalidOptions_data()
{
    // The message only has to name the option at fault; its wording is left free.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    QTest::newRow("negative max age") << QStringList {u"--max-age"_s, u"-1"_s} << u"--max-age"_s;
    QTest::newRow("max age in words") << QStringList {u"--max-age"_s, u"soon"_s} << u"--max-age"_s;
    // The value needs two parts, a number of requests and a window in seconds, separated by a
    // slash.
    QTest::newRow("limit without window") << QStringList {u"--rate-limit"_s, u"30"_s} << u"--rate-limit"_s;
    QTest::newRow("limit of zero") << QStringList {u"--rate-limit"_s, u"0/60"_s} << u"--rate-limit"_s;
    QTest::newRow("window of zero") << QStringList {u"--rate-limit"_s, u"30/0"_s} << u"--rate-limit"_s;
    QTest::newRow("limit in words") << QStringList {u"--rate-limit"_s, u"many/minute"_s} << u"--rate-limit"_s;
    QTest::newRow("unknown style") << QStringList {u"--rate-limit-style"_s, u"xml"_s} << u"--rate-limit-style"_s;
}

void TestDemoServer::invalidOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    QProcess server;
    // Not started with startServer(), which discards the error output and waits for a URL that
    // must not appear here.
    server.start(QStringLiteral(CALVIX_DEMO_SERVER_BINARY), QStringList {u"--port"_s, u"0"_s} + arguments);
    // The process has to end by itself. If it accepted the option, it would keep serving and the
    // wait would time out.
    QVERIFY(server.waitForFinished(timeoutMs));
    QCOMPARE(server.exitCode(), 2);
    // Scripts read the address from standard output, so a failed start must leave it empty and
    // report on the error output only.
    QVERIFY(server.readAllStandardOutput().isEmpty());
    const QString err = QString::fromUtf8(server.readAllStandardError());
    QVERIFY2(err.contains(message), qPrintable(err));
}

// Creates a QCoreApplication, which supplies the event loop the network classes need and works
// without a display.
QTEST_GUILESS_MAIN(TestDemoServer)
#include "tst_demoserver.moc"
