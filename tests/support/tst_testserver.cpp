/*
 * Checks a scriptable HTTP server from two sides: through QNetworkAccessManager for ordinary
 * client traffic and through a bare QTcpSocket where the exact bytes matter. A test builds its own
 * server, scripts it with queued answers, routes or a handler, sends requests, and then compares
 * what the client received with what the server recorded. Requests advance only while events are
 * processed, which waitFinished(), the QTRY macros and writeInPieces() take care of. Slots ending
 * in _data supply the rows for the slot they are named after.
 */
#include "testserver.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <iterator>
#include <memory>

using namespace CalvixTest;

namespace {

// Byte arrays from literals that contain NUL bytes.
template<qsizetype N>
QByteArray bytes(const char (&text)[N])
{
    // N counts the terminating NUL of the literal, so N - 1 drops that one and keeps the embedded
    // ones: "a\0b" has N = 4 and gives 3 bytes. Passing the pointer alone would stop at the first
    // NUL.
    return QByteArray(text, N - 1);
}

// Returns false if the reply is still running after ten seconds, so callers wrap it in QVERIFY or
// check isFinished() themselves.
bool waitFinished(QNetworkReply *reply)
{
    // The spy below sees only signals emitted after it exists. A reply that has already finished
    // would otherwise use up the whole timeout and count as failed.
    if (reply->isFinished())
        return true;
    QSignalSpy finished(reply, &QNetworkReply::finished);
    return finished.wait(10000);
}

// The result of the wait is dropped here, so a caller that depends on completion has to test
// isFinished() on the returned reply. The reply belongs to the manager and must not be used after
// it.
QNetworkReply *get(QNetworkAccessManager &nam, const QUrl &url)
{
    QNetworkReply *reply = nam.get(QNetworkRequest(url));
    waitFinished(reply);
    return reply;
}

int statusOf(QNetworkReply *reply)
{
    // Without a complete response head the attribute is an invalid QVariant, which converts to 0.
    // faults() relies on that to tell "no headers" from a real status.
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Writes in small pieces and lets the server read in between, so that its parser
// has to resume in the middle of lines, heads and chunks.
void writeInPieces(QTcpSocket &socket, const QByteArray &data)
{
    // mid() clips at the end, so 18 bytes go out as 7, 7 and 4.
    for (qsizetype i = 0; i < data.size(); i += 7) {
        socket.write(data.mid(i, 7));
        // Hands the piece to the operating system now. Left in the socket's write buffer, several
        // pieces could go out together and the parser would no longer be interrupted.
        socket.flush();
        QCoreApplication::processEvents();
    }
}

QByteArray echoOfMethodAndPath(const Request &request)
{
    // The query is left out, so a request for /upload?x=1 sent with POST is answered with "POST
    // /upload".
    return request.method + ' ' + request.path;
}

} // namespace

class tst_TestServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void postIsRecorded();
    void bodyRoundTrip_data();
    void bodyRoundTrip();
    void answerOrder();
    void redirect_data();
    void redirect();
    void basicAuth_data();
    void basicAuth();
    void faults_data();
    void faults();
    void stalledAnswerEndsWithServer_data();
    void stalledAnswerEndsWithServer();
    void keepAlive_data();
    void keepAlive();
    void rawConnection_data();
    void rawConnection();
    void clientLeavesEarly_data();
    void clientLeavesEarly();
    void endlessBody_data();
    void endlessBody();
};

// Follows one POST through the server and compares the recorded request field by field, including
// the copy that the signal carries.
void tst_TestServer::postIsRecorded()
{
    TestServer server;
    QVERIFY(server.isListening());
    QSignalSpy received(&server, &TestServer::requestReceived);
    // Queued before the request is sent, because a request that finds nothing scripted is answered
    // with 404.
    server.enqueue(Response::ok("done"));

    QNetworkAccessManager nam;
    QNetworkRequest request(server.url(QStringLiteral("/v1/content/data?search=a%20b&page=2")));
    request.setRawHeader("X-Calvix-Probe", "yes");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    QNetworkReply *reply = nam.post(request, QByteArray("name=value&x=1"));
    QVERIFY(waitFinished(reply));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->readAll(), QByteArray("done"));

    QCOMPARE(server.requestCount(), 1);
    QCOMPARE(received.count(), 1);
    const Request r = server.lastRequest();
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.path, QByteArray("/v1/content/data"));
    // The query is recorded as it was sent, still percent-encoded and without the question mark;
    // decoding happens only in queryItems().
    QCOMPARE(r.query, QByteArray("search=a%20b&page=2"));
    QCOMPARE(r.queryItems().queryItemValue(QStringLiteral("search")), QStringLiteral("a b"));
    QCOMPARE(r.version, QByteArray("HTTP/1.1"));
    // Sent as X-Calvix-Probe and looked up in lower case, then Content-Type in upper case: header
    // names have to match regardless of case.
    QCOMPARE(r.header("x-calvix-probe"), QByteArray("yes"));
    QCOMPARE(r.header("CONTENT-TYPE"), QByteArray("application/x-www-form-urlencoded"));
    // "name=value" is 10 bytes and "&x=1" adds 4.
    QCOMPARE(r.header("Content-Length"), QByteArray("14"));
    QVERIFY(!r.hasHeader("x-absent"));
    QCOMPARE(r.body, QByteArray("name=value&x=1"));
    QCOMPARE(r.serverPort, server.port());
    // The signal argument is unpacked from a QVariant, so Request has to stay a registered
    // metatype with this exact type.
    QCOMPARE(received.at(0).at(0).value<Request>().body, r.body);
}

void tst_TestServer::bodyRoundTrip_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<int>("pieceDelayMs");

    // Seven bytes with NULs in the middle, doubled and at the end, so treating the body as a C
    // string anywhere would shorten it.
    const QByteArray nul = bytes("a\0b\0\0c\0");
    // The contents are left uninitialized because the loop below writes every byte. As 7 and 256
    // share no factor, i * 7 runs through all 256 byte values before it repeats, and a lost or
    // swapped piece shows up in the comparison.
    QByteArray large(1 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char(i * 7);

    QTest::newRow("text") << QByteArray("<ocs/>") << false << 0;
    QTest::newRow("nul bytes") << nul << false << 0;
    QTest::newRow("nul bytes, chunked") << nul << true << 0;
    QTest::newRow("in pieces") << QByteArray("0123456789") << false << 5;
    QTest::newRow("chunked in pieces") << QByteArray("0123456789") << true << 5;
    // A chunked body without data consists of the terminating zero chunk alone, which must still
    // read as a complete, empty body.
    QTest::newRow("empty, chunked") << QByteArray() << true << 0;
    QTest::newRow("1 MiB") << large << false << 0;
    QTest::newRow("1 MiB, chunked") << large << true << 0;
}

// The server echoes the request body, so both directions are checked at once.
void tst_TestServer::bodyRoundTrip()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, chunked);
    QFETCH(int, pieceDelayMs);

    TestServer server;
    // The handler captures by reference. The fetched values are declared before the server and so
    // outlive it; keep that order.
    server.setHandler([&](const Request &request) {
        Response response = Response::ok(request.body, "application/octet-stream");
        response.chunked = chunked;
        response.bodyChunkDelayMs = pieceDelayMs;
        return response;
    });
    QNetworkAccessManager nam;
    QNetworkRequest request(server.url(QStringLiteral("/echo")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
    QNetworkReply *reply = nam.post(request, body);
    QVERIFY(waitFinished(reply));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(server.lastRequest().body, body);
    QCOMPARE(reply->readAll(), body);
    // The two ways to mark the end of a body exclude each other, so a chunked answer must not
    // announce a length as well.
    if (chunked) {
        QCOMPARE(reply->rawHeader("Transfer-Encoding"), QByteArray("chunked"));
        QVERIFY(!reply->hasRawHeader("Content-Length"));
    } else {
        QCOMPARE(reply->rawHeader("Content-Length"), QByteArray::number(body.size()));
    }
}

// Pins the order in which the server looks for an answer: queue, then routes, then handler, then
// 404. The steps share one server, and each depends on what the earlier ones used up.
void tst_TestServer::answerOrder()
{
    TestServer server;
    server.enqueue(Response::withStatus(201, "first"));
    server.enqueue(Response::withStatus(202, "second"));
    server.route("/routed", Response::ok("route"));

    struct Step {
        const char *path;
        // Installs the handler before this step. It is never removed, so it stays in place for
        // later steps too.
        bool withHandler;
        int status;
        QByteArray body;
    };
    // The first two rows must stay first because they empty the queue. Only then can /routed show
    // its route and /other fall through to 404.
    const Step steps[] = {
        {"/routed", false, 201, "first"},   // the queue comes before routes
        {"/other", false, 202, "second"},
        {"/routed?q=1", false, 200, "route"},  // routes ignore the query
        {"/other", false, 404, ""},           // nothing scripted
        {"/other", true, 203, "GET /other"},
        {"/routed", true, 200, "route"},      // routes come before the handler
    };
    QNetworkAccessManager nam;
    for (const Step &step : steps) {
        if (step.withHandler) {
            server.setHandler([](const Request &request) {
                return Response::withStatus(203, echoOfMethodAndPath(request));
            });
        }
        QNetworkReply *reply = get(nam, server.url(QString::fromLatin1(step.path)));
        // Reports the path, since a failure inside the loop would not say which step it belongs
        // to.
        QVERIFY2(reply->isFinished(), step.path);
        QCOMPARE(statusOf(reply), step.status);
        QCOMPARE(reply->readAll(), step.body);
    }
    // The request answered with 404 is recorded like the others, which makes six.
    QCOMPARE(server.requestCount(), int(std::size(steps)));
    server.clearRequests();
    QCOMPARE(server.requestCount(), 0);
    // With no requests left, lastRequest() has to return an empty Request.
    QCOMPARE(server.lastRequest().method, QByteArray());
}

void tst_TestServer::redirect_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("location");

    QTest::newRow("301 relative") << 301 << QByteArray("/moved/here?x=1");
    // Nothing needs to listen at this address, because the redirect is reported and not followed.
    QTest::newRow("302 absolute") << 302 << QByteArray("http://127.0.0.1:9/elsewhere");
    QTest::newRow("303 relative without slash") << 303 << QByteArray("next");
    QTest::newRow("307") << 307 << QByteArray("/again");
    QTest::newRow("308") << 308 << QByteArray("/permanent");
}

void tst_TestServer::redirect()
{
    QFETCH(int, status);
    QFETCH(QByteArray, location);

    TestServer server;
    server.enqueue(Response::redirect(status, location));
    QNetworkAccessManager nam;
    QNetworkRequest request(server.url(QStringLiteral("/start")));
    // Qt 6 follows redirects by default. The client would then ask for the target, and both the
    // status and the request count below would be wrong.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = nam.get(request);
    QVERIFY(waitFinished(reply));
    QCOMPARE(statusOf(reply), status);
    QCOMPARE(reply->rawHeader("Location"), location);
    // The target is the Location value as sent: "next" stays a relative URL and is not resolved
    // against /start.
    QCOMPARE(reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl(), QUrl::fromEncoded(location));
    QCOMPARE(server.requestCount(), 1);
}

void tst_TestServer::basicAuth_data()
{
    // True makes the server refuse every login, even the right one.
    QTest::addColumn<bool>("always");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");

    QTest::newRow("right password") << false << QStringLiteral("s3cret") << 200;
    QTest::newRow("wrong password") << false << QStringLiteral("guess") << 401;
    QTest::newRow("always challenged") << true << QStringLiteral("s3cret") << 401;
}

// The client first asks without credentials, gets a 401, and repeats the request with what the
// lambda fills in.
void tst_TestServer::basicAuth()
{
    QFETCH(bool, always);
    QFETCH(QString, password);
    QFETCH(int, status);

    TestServer server;
    if (always)
        server.challengeAlways("members");
    else
        server.requireBasicAuth("alice", "s3cret", "members");
    server.enqueue(Response::ok("welcome"));  // challenged requests must not use it up

    QNetworkAccessManager nam;
    int challenges = 0;
    connect(&nam, &QNetworkAccessManager::authenticationRequired, this,
            [&](QNetworkReply *, QAuthenticator *authenticator) {
                ++challenges;
                QCOMPARE(authenticator->realm(), QStringLiteral("members"));
                authenticator->setUser(QStringLiteral("alice"));
                authenticator->setPassword(password);
            });
    QNetworkReply *reply = get(nam, server.url(QStringLiteral("/private")));
    QVERIFY(reply->isFinished());
    QCOMPARE(statusOf(reply), status);
    // Only a lower bound, since the client may ask again after its credentials were refused.
    QVERIFY(challenges >= 1);

    const QList<Request> requests = server.requests();
    QVERIFY(requests.size() >= 2);
    // The first request shows that credentials are sent only after a challenge, and the last one
    // shows what was sent in reply to it.
    QVERIFY(!requests.first().hasHeader("Authorization"));
    const QByteArray expected = "Basic " + QByteArray("alice:" + password.toUtf8()).toBase64();
    QCOMPARE(requests.last().header("Authorization"), expected);
    // Getting "welcome" here also proves that the 401 before it left the queued answer in place;
    // otherwise the second request would have ended in a 404.
    if (status == 200) {
        QCOMPARE(reply->readAll(), QByteArray("welcome"));
    } else {
        QCOMPARE(reply->error(), QNetworkReply::AuthenticationRequiredError);
        QCOMPARE(reply->rawHeader("WWW-Authenticate"), QByteArray("Basic realm=\"members\""));
    }
}

void tst_TestServer::faults_data()
{
    QTest::addColumn<Response::Fault>("fault");
    // Whether the response head is complete before the connection fails, which decides if the
    // client sees a status at all.
    QTest::addColumn<bool>("headersArrive");

    QTest::newRow("reset before headers") << Response::Fault::ResetBeforeHeaders << false;
    QTest::newRow("reset during headers") << Response::Fault::ResetDuringHeaders << false;
    QTest::newRow("close mid body") << Response::Fault::CloseMidBody << true;
    QTest::newRow("reset mid body") << Response::Fault::ResetMidBody << true;
}

void tst_TestServer::faults()
{
    QFETCH(Response::Fault, fault);
    QFETCH(bool, headersArrive);

    TestServer server;
    // A route, not the queue: the client may retry a request whose connection died early.
    server.route("/fault", Response::withFault(fault));
    QNetworkAccessManager nam;
    QNetworkReply *reply = get(nam, server.url(QStringLiteral("/fault")));
    QVERIFY(reply->isFinished());
    QVERIFY(reply->error() != QNetworkReply::NoError);
    // An error and a status of 200 can go together: in the mid-body faults the head arrived whole
    // and only the body was cut off.
    QCOMPARE(statusOf(reply), headersArrive ? 200 : 0);
    // The head promises the full 16 bytes, which is how the client notices that the body ended too
    // soon.
    if (headersArrive)
        QCOMPARE(reply->rawHeader("Content-Length"), QByteArray("16"));
}

void tst_TestServer::stalledAnswerEndsWithServer_data()
{
    QTest::addColumn<Response>("response");
    QTest::addColumn<QByteArray>("partialBody");

    Response pieces = Response::ok("0123456789abcdef");
    pieces.bodyChunkDelayMs = 60000;  // the next piece is never reached
    Response chunkedPieces = pieces;
    chunkedPieces.chunked = true;

    QTest::newRow("never answer") << Response::withFault(Response::Fault::NeverAnswer) << QByteArray();
    // Eight of the sixteen announced bytes arrive, then silence on an open connection.
    QTest::newRow("short body") << Response::withFault(Response::Fault::ShortBody) << QByteArray("01234567");
    QTest::newRow("slow pieces") << pieces << QByteArray("0123");
    // The same four bytes as in the row above, because the client strips the chunk framing before
    // the body is read.
    QTest::newRow("slow chunked pieces") << chunkedPieces << QByteArray("0123");
}

// A reply left hanging by the script stays open until the server goes away, then fails.
void tst_TestServer::stalledAnswerEndsWithServer()
{
    QFETCH(Response, response);
    QFETCH(QByteArray, partialBody);

    // Held by pointer so that the server can be destroyed in the middle of the test, while the
    // reply is still open.
    auto server = std::make_unique<TestServer>();
    server->route("/stall", response);
    QNetworkAccessManager nam;
    QNetworkReply *reply = nam.get(QNetworkRequest(server->url(QStringLiteral("/stall"))));
    // An answer that never comes has no bytes to wait for, so the recorded request is the sign
    // that the server has reached the stalled state.
    QTRY_COMPARE_WITH_TIMEOUT(server->requestCount(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(qsizetype(reply->bytesAvailable()), partialBody.size(), 10000);
    QCOMPARE(reply->readAll(), partialBody);
    QVERIFY(!reply->isFinished());

    // Takes the connection down with it. The wait below gives up after 10 seconds, well before the
    // 60-second piece delay, so the reply can only finish because the server is gone.
    server.reset();
    QVERIFY(waitFinished(reply));
    QVERIFY(reply->error() != QNetworkReply::NoError);
}

void tst_TestServer::keepAlive_data()
{
    QTest::addColumn<bool>("serverCloses");
    QTest::addColumn<bool>("clientCloses");
    // Connections used by two requests: 1 if the first is reused, 2 if either side asked to close
    // it.
    QTest::addColumn<int>("connections");

    QTest::newRow("reused") << false << false << 1;
    QTest::newRow("server says close") << true << false << 2;
    QTest::newRow("client says close") << false << true << 2;
}

void tst_TestServer::keepAlive()
{
    QFETCH(bool, serverCloses);
    QFETCH(bool, clientCloses);
    QFETCH(int, connections);

    TestServer server;
    Response response = Response::ok("same");
    if (serverCloses)
        response.withHeader("Connection", "close");
    server.route("/", response);

    QNetworkAccessManager nam;
    QNetworkRequest request(server.url());
    if (clientCloses)
        request.setRawHeader("Connection", "close");
    // The second request starts only when the first is complete. Sent in parallel, the manager
    // would open a second connection and the "reused" row would fail.
    for (int i = 0; i < 2; ++i) {
        QNetworkReply *reply = nam.get(request);
        QVERIFY(waitFinished(reply));
        QCOMPARE(reply->readAll(), QByteArray("same"));
    }
    QCOMPARE(server.connectionCount(), connections);
    // Connections are numbered from 1, so the number on the second request equals the total: 1
    // when reused, 2 when a new one was opened.
    QCOMPARE(server.requests().at(1).connection, connections);
}

void tst_TestServer::rawConnection_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<int>("recorded");
    QTest::addColumn<QByteArray>("firstBody");

    // Common start of the expected answers. The comparison is byte for byte, so the order of the
    // headers matters as well.
    const QByteArray ok = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";
    // The chunks hold 5 and 6 bytes, the second with a NUL inside, and join to an 11-byte body.
    // The chunk extension, the trailer and the stray empty line must leave no trace, and the
    // second request must still be found behind them.
    QTest::newRow("chunked request, stray empty line, pipelined request that closes")
            << bytes("POST /upload?x=1 HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n"
                     "5;ext=1\r\nhello\r\n6\r\n wor\0d\r\n0\r\nX-Trailer: t\r\n\r\n"
                     "\r\n"
                     "GET /second HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n")
            << ok + "Content-Length: 12\r\n\r\nPOST /upload"
                  + ok + "Content-Length: 11\r\nConnection: close\r\n\r\nGET /second"
            << 2 << bytes("hello wor\0d");
    // /slow is answered after 20 ms, and /after is already waiting by then. Answers on one
    // connection have to keep the order of the requests.
    QTest::newRow("pipelined request waits for a delayed answer")
            << QByteArray("GET /slow HTTP/1.1\r\n\r\nGET /after HTTP/1.1\r\nConnection: close\r\n\r\n")
            << ok + "Content-Length: 9\r\n\r\nGET /slow"
                  + ok + "Content-Length: 10\r\nConnection: close\r\n\r\nGET /after"
            << 2 << QByteArray();
    QTest::newRow("HTTP/1.0 closes by default")
            << QByteArray("GET /old HTTP/1.0\r\n\r\n")
            << ok + "Content-Length: 8\r\nConnection: close\r\n\r\nGET /old"
            << 1 << QByteArray();
    // "HEAD /h" is the 7-byte body the handler produces. Its length is announced, but the bytes
    // must not follow.
    QTest::newRow("HEAD gets the length but no body")
            << QByteArray("HEAD /h HTTP/1.1\r\nConnection: close\r\n\r\n")
            << ok + "Content-Length: 7\r\nConnection: close\r\n\r\n"
            << 1 << QByteArray();
    // Refused before a request exists, so nothing is recorded and the handler has no part in the
    // answer.
    QTest::newRow("malformed request line")
            << QByteArray("NONSENSE\r\n\r\n")
            << QByteArray("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
            << 0 << QByteArray();
}

// Exact bytes on the wire, for what a QNetworkAccessManager never sends. Every row ends
// with the server closing the connection.
void tst_TestServer::rawConnection()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    QFETCH(int, recorded);
    QFETCH(QByteArray, firstBody);

    TestServer server;
    server.setHandler([](const Request &request) {
        Response response = Response::ok(echoOfMethodAndPath(request), "text/plain");
        if (request.path == "/slow")
            response.delayMs = 20;
        return response;
    });
    QTcpSocket socket;
    QByteArray received;
    connect(&socket, &QTcpSocket::readyRead, this, [&] { received += socket.readAll(); });
    QSignalSpy connected(&socket, &QTcpSocket::connected);
    QSignalSpy disconnected(&socket, &QTcpSocket::disconnected);
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    QVERIFY(connected.wait(10000));
    writeInPieces(socket, input);
    // The server may already have closed while writeInPieces() processed events. Waiting then
    // would wait for a second signal that never comes.
    QVERIFY(disconnected.count() == 1 || disconnected.wait(10000));
    received += socket.readAll();

    QCOMPARE(received, output);
    QCOMPARE(server.requestCount(), recorded);
    if (recorded > 0)
        QCOMPARE(server.requests().at(0).body, firstBody);
    // Pipelined requests must be recorded under the same connection number.
    if (recorded > 1)
        QCOMPARE(server.requests().at(1).connection, server.requests().at(0).connection);
}

void tst_TestServer::clientLeavesEarly_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("recorded");

    QTest::newRow("inside the head") << QByteArray("GET / HTTP/1.1\r\nHo") << 0;
    QTest::newRow("inside the body") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc") << 0;
    // Chunk sizes are hexadecimal: "a" announces 10 bytes and only 3 arrive.
    QTest::newRow("inside a chunk")
            << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\na\r\nabc") << 0;
    // The request is complete and therefore recorded, but its client is gone before the 50 ms
    // delay ends and the answer is due.
    QTest::newRow("while the answer is delayed") << QByteArray("GET / HTTP/1.1\r\n\r\n") << 1;
}

// The server must survive a client that disappears at any point and go on serving others.
void tst_TestServer::clientLeavesEarly()
{
    QFETCH(QByteArray, input);
    QFETCH(int, recorded);

    TestServer server;
    Response delayed = Response::ok("late");
    delayed.delayMs = 50;
    server.route("/", delayed);

    QTcpSocket socket;
    QSignalSpy connected(&socket, &QTcpSocket::connected);
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    QVERIFY(connected.wait(10000));
    writeInPieces(socket, input);
    // For the rows that expect 0 this passes at once; for the last row it waits until the request
    // is in, so that abort() falls into the delay.
    QTRY_COMPARE_WITH_TIMEOUT(server.requestCount(), recorded, 10000);
    socket.abort();

    // This answer takes as long as the abandoned one would have, so whatever the first
    // connection left pending has run out by the time it arrives.
    QNetworkAccessManager nam;
    QNetworkReply *reply = get(nam, server.url());
    QVERIFY(reply->isFinished());
    QCOMPARE(reply->readAll(), QByteArray("late"));
    QCOMPARE(server.requestCount(), recorded + 1);
}

void tst_TestServer::endlessBody_data()
{
    QTest::addColumn<bool>("chunked");
    QTest::newRow("without a length") << false;
    QTest::newRow("chunked") << true;
}

// The body repeats until the client gives up; the server survives that and serves the next.
void tst_TestServer::endlessBody()
{
    QFETCH(bool, chunked);

    TestServer server;
    // The repeated block is 7 * 512 = 3584 bytes long. Reaching the 1 MiB limit below takes more
    // than 292 blocks, so the body has to be repeated.
    Response endless = Response::withFault(Response::Fault::EndlessBody, QByteArray("<item/>").repeated(512));
    endless.chunked = chunked;
    server.route("/endless", endless);
    server.route("/next", Response::ok("next"));
    QNetworkAccessManager nam;
    QNetworkReply *reply = nam.get(QNetworkRequest(server.url(QStringLiteral("/endless"))));
    QByteArray received;
    connect(reply, &QNetworkReply::readyRead, this, [&] {
        received += reply->readAll();
        if (received.size() >= (1 << 20))
            reply->abort();
    });
    QVERIFY(waitFinished(reply));
    QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
    QVERIFY(!reply->hasRawHeader("Content-Length"));
    // Without chunks the body has neither a length nor an end marker, so only closing the
    // connection could end it.
    QCOMPARE(reply->hasRawHeader("Transfer-Encoding"), chunked);
    QVERIFY(received.size() >= (1 << 20));
    QCOMPARE(received.left(14), QByteArray("<item/><item/>"));
    // Each whole group of 7 bytes must be an intact item. For 1048576 bytes that means 149796
    // items and 4 bytes of a cut one; chunk framing that slipped into the body would lower the
    // count.
    QCOMPARE(received.count("<item/>") * 7, received.size() - received.size() % 7);
    delete reply;

    QNetworkReply *next = get(nam, server.url(QStringLiteral("/next")));
    QCOMPARE(next->readAll(), QByteArray("next"));
    delete next;
}

// The test needs an event loop but no GUI, so it also runs without a display.
QTEST_GUILESS_MAIN(tst_TestServer)
#include "tst_testserver.moc"
