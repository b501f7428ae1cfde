/*
 * Runs a scripted HTTP or HTTPS server on the loopback address for tests, and makes short-lived
 * certificates for it with the openssl tool. Each accepted socket gets a Connection that parses
 * incoming bytes step by step, records the finished request in the shared Private state and asks
 * that state for an answer. The answer comes from the authentication check, the queue, the routes
 * or the handler, in that order, with 404 as the last resort. It is then written in one or more
 * timed pieces, or broken on purpose by a fault. While an answer is under way the connection
 * parses nothing, so pipelined requests wait in its buffer. All of this is driven by signals and
 * timers and needs a running event loop.
 */
#include "testserver.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QProcess>
#include <QQueue>
#include <QSet>
#include <QSslKey>
#include <QSslServer>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <utility>

#if defined(Q_OS_WIN)
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace CalvixTest {

namespace {

// A client that never ends its head (or a chunk-size line) must not grow the buffer forever.
constexpr qsizetype MaxHeadSize = 1 << 20;
// Limits an unfinished chunk-size or trailer line; header lines fall under the limit for the whole
// head.
constexpr qsizetype MaxLineSize = 4096;

bool sameName(const QByteArray &a, const char *b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// True if a comma-separated header value such as "keep-alive, Upgrade" lists the token.
bool hasToken(const QByteArray &value, const char *token)
{
    if (value.isEmpty())
        return false;
    const QList<QByteArray> parts = value.split(',');
    for (const QByteArray &part : parts) {
        if (sameName(part.trimmed(), token))
            return true;
    }
    return false;
}

// Used when a response brings no reason of its own, and for the server's own error answers.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 413: return "Content Too Large";
    case 415: return "Unsupported Media Type";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Unknown";
    }
}

// Quotes are left alone, so the result fits element text but not attribute values.
QByteArray xmlEscaped(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out.append("&amp;"); break;
        case '<': out.append("&lt;"); break;
        case '>': out.append("&gt;"); break;
        default: out.append(c); break;
        }
    }
    return out;
}

// Zero linger turns the close into a TCP RST, which is what "connection reset" tests need.
void resetSocket(QTcpSocket *socket)
{
    // The option has to be set while the descriptor is still open, since abort() closes it.
    // Without a descriptor the option is skipped and abort() still runs.
    const qintptr fd = socket->socketDescriptor();
    if (fd != -1) {
        struct linger option = {1, 0};
#if defined(Q_OS_WIN)
        ::setsockopt(SOCKET(fd), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char *>(&option),
                     int(sizeof option));
#else
        ::setsockopt(int(fd), SOL_SOCKET, SO_LINGER, &option, sizeof option);
#endif
    }
    socket->abort();
}

} // namespace

// ---------------------------------------------------------------------------------------------

QByteArray Request::header(const QByteArray &name) const
{
    // The first header of that name wins, in the order received.
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

// Tells a header sent with an empty value from one that is absent; header() gives an empty array
// for both.
bool Request::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Percent escapes are decoded when a value is read from the result, but a plus sign stays a plus
// sign and does not become a space.
QUrlQuery Request::queryItems() const
{
    return QUrlQuery(QString::fromLatin1(query));
}

// Appends and does not replace, so a name can be sent twice. The returned reference is the object
// itself; called on a temporary, the result has to be copied within the same expression, as
// answerFor() does.
Response &Response::withHeader(const QByteArray &name, const QByteArray &value)
{
    headers.append({name, value});
    return *this;
}

Response Response::ok(const QByteArray &body, const QByteArray &contentType)
{
    Response r;
    r.body = body;
    if (!contentType.isEmpty())
        r.headers.append({"Content-Type", contentType});
    return r;
}

Response Response::withStatus(int status, const QByteArray &body)
{
    Response r;
    r.status = status;
    r.body = body;
    return r;
}

// The body matters for the faults that cut it: send() announces its full length and writes half of
// it.
Response Response::withFault(Fault fault, const QByteArray &body)
{
    Response r = ok(body, "text/plain");
    r.fault = fault;
    return r;
}

Response Response::redirect(int status, const QByteArray &location)
{
    Response r;
    r.status = status;
    r.headers.append({"Location", location});
    return r;
}

// Only message is escaped. The status, dataXml and extraMeta go in as they are, so callers can
// pass elements but must keep them well formed. statusCode lands in the meta element and leaves
// the HTTP status alone.
Response Response::ocs(int statusCode, const QByteArray &status, const QByteArray &dataXml,
                       const QByteArray &message, const QByteArray &extraMeta)
{
    QByteArray xml;
    xml.reserve(160 + dataXml.size() + message.size() + extraMeta.size());
    xml.append("<?xml version=\"1.0\"?>\n<ocs><meta><status>")
        .append(status)
        .append("</status><statuscode>")
        .append(QByteArray::number(statusCode))
        .append("</statuscode><message>")
        .append(xmlEscaped(message))
        .append("</message>")
        .append(extraMeta)
        .append("</meta><data>")
        .append(dataXml)
        .append("</data></ocs>\n");
    return ok(xml, "text/xml; charset=UTF-8");
}

// ---------------------------------------------------------------------------------------------

struct TestServer::Private
{
    // None skips the check, Basic compares credentials, and Always refuses every request, even one
    // with the right credentials.
    enum class Auth { None, Basic, Always };

    Response answerFor(const Request &request);
    void record(const Request &request);
    void dropConnections();

    void listen(QTcpServer *server);

    // Parent of the connections, context of the listener's slots and emitter of the signals; it
    // has to be set before listen().
    TestServer *q = nullptr;
    QTcpServer *tcp = nullptr;
    bool encrypted = false;
    QSet<Connection *> connections;  // the open ones
    QList<Request> requests;
    QQueue<Response> queue;
    // Keyed by the exact path, without the query.
    QHash<QByteArray, Response> routes;
    Handler handler;
    Auth auth = Auth::None;
    QByteArray credentials;  // expected base64 of user:password
    QByteArray challenge;    // WWW-Authenticate value
    int connectionCount = 0;
    qint64 bytesReceived = 0;  // over all connections, what the socket delivered
    qint64 bytesSent = 0;      // over all connections, what the socket wrote out
};

// One accepted TCP connection: an incremental request parser and the writer of its answers.
// Requests on a connection are answered strictly one after another, as HTTP/1.1 requires.
class TestServer::Connection : public QObject
{
public:
    Connection(TestServer::Private *server, QTcpSocket *socket, int number);
    void drop();

private:
    // A request goes from Head straight to its answer, or through FixedBody, or through ChunkSize
    // and ChunkData in turn until a chunk of size 0 leads to Trailer. completeRequest() sets Head
    // again.
    enum class State { Head, FixedBody, ChunkSize, ChunkData, Trailer };
    // What happens once the last segment is written: carry on or close as keep-alive demands,
    // close, reset, or stay open in silence.
    enum class End { Finish, Close, Reset, Stall };

    void onReadyRead();
    void onDisconnected();
    void process();
    bool parseHead();
    bool parseFixedBody();
    bool parseChunkSize();
    bool parseChunkData();
    bool parseTrailer();
    bool fail(int status);
    void completeRequest();
    void send(const Response &response);
    void writeNextSegment();
    void writeEndlessBody();
    void finish(End end);
    void closeGracefully();
    void resetWhenFlushed();

    TestServer::Private *m_server;
    QTcpSocket *m_socket;
    const int m_number;

    QByteArray m_buffer;
    qsizetype m_pos = 0;       // first byte not parsed yet
    qsizetype m_scanFrom = 0;  // where the search for the end of the head goes on
    State m_state = State::Head;
    qint64 m_remaining = 0;    // of the fixed body or the current chunk
    Request m_request;         // the one being parsed

    bool m_keepAlive = true;   // of the request being answered
    bool m_headOnly = false;   // answering HEAD: no body
    bool m_busy = false;       // an answer is under way; parsing waits for it
    bool m_processing = false; // process() is on the stack
    bool m_dead = false;       // closing or closed: nothing more is read or sent

    QList<QByteArray> m_segments;  // what is left to write of the current answer
    qsizetype m_nextSegment = 0;
    int m_segmentDelay = 0;
    End m_end = End::Finish;
    QByteArray m_endless;          // what an endless body repeats, framed as it goes out
    qint64 m_endlessLeft = 0;      // bytes it may still send before the connection is reset
};

TestServer::Connection::Connection(TestServer::Private *server, QTcpSocket *socket, int number)
    : QObject(server->q)
    , m_server(server)
    , m_socket(socket)
    , m_number(number)
{
    // The set lists the open connections for dropConnections(). The socket becomes a child, so it
    // lives exactly as long as this object unless it is deleted earlier.
    server->connections.insert(this);
    socket->setParent(this);
    // Turns off the delay that gathers small writes, so that the timed pieces of a body leave the
    // socket when they are written.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QTcpSocket::readyRead, this, &Connection::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &Connection::onDisconnected);
    connect(socket, &QTcpSocket::bytesWritten, this, [server](qint64 bytes) { server->bytesSent += bytes; });
    // Bytes that arrived before the signal was connected would otherwise wait until the client
    // sends more.
    if (socket->bytesAvailable() > 0)
        onReadyRead();
}

// Silences the socket first, so that abort() does not call onDisconnected(). Taking the connection
// out of the set and deleting it is left to dropConnections().
void TestServer::Connection::drop()
{
    m_dead = true;
    m_socket->disconnect(this);
    m_socket->abort();
}

void TestServer::Connection::onReadyRead()
{
    const QByteArray data = m_socket->readAll();
    m_server->bytesReceived += data.size();
    // Bytes that arrive after the close has begun are still read and counted, but not parsed.
    if (m_dead)
        return;
    m_buffer.append(data);
    process();
}

// Deletion is deferred because the signal can come from inside a call of this object, for example
// when send() resets the socket.
void TestServer::Connection::onDisconnected()
{
    m_dead = true;
    m_socket->disconnect(this);
    m_server->connections.remove(this);
    deleteLater();
}

// Runs the parser of the current state until one needs more bytes, an answer starts or the
// connection dies.
void TestServer::Connection::process()
{
    // An answer written at once ends in finish(), which calls process() again from within this
    // loop. The inner call returns here and the outer loop goes on with the next request, so many
    // pipelined requests do not nest ever deeper.
    if (m_processing)
        return;
    m_processing = true;
    while (!m_busy && !m_dead) {
        bool progressed = false;
        switch (m_state) {
        case State::Head: progressed = parseHead(); break;
        case State::FixedBody: progressed = parseFixedBody(); break;
        case State::ChunkSize: progressed = parseChunkSize(); break;
        case State::ChunkData: progressed = parseChunkData(); break;
        case State::Trailer: progressed = parseTrailer(); break;
        }
        if (!progressed)
            break;
    }
    m_processing = false;

    // Drop consumed bytes, but only in big steps so that the total work stays linear.
    if (m_pos == m_buffer.size()) {
        m_buffer.clear();
        m_pos = 0;
        m_scanFrom = 0;
    } else if (m_pos > 65536 && m_pos * 2 > m_buffer.size()) {
        // With 70,000 of 100,000 bytes parsed, the 30,000 left move to the front. Both positions
        // have to shift with them.
        m_buffer.remove(0, m_pos);
        m_scanFrom = qMax<qsizetype>(0, m_scanFrom - m_pos);
        m_pos = 0;
    }
}

// Waits for the complete head before it reads any of it, so a head that arrives in pieces is
// parsed once, at the end.
bool TestServer::Connection::parseHead()
{
    // Empty lines before a request line are allowed.
    while (m_buffer.size() - m_pos >= 2 && m_buffer.at(m_pos) == '\r' && m_buffer.at(m_pos + 1) == '\n')
        m_pos += 2;

    const qsizetype end = m_buffer.indexOf("\r\n\r\n", qMax(m_pos, m_scanFrom));
    if (end < 0) {
        // The terminator has four bytes and may be split between two reads. Keeping the last three
        // in the next search finds it even if only its final byte is still to come, without
        // scanning the whole head again.
        m_scanFrom = qMax(m_pos, m_buffer.size() - 3);
        if (m_buffer.size() - m_pos > MaxHeadSize)
            return fail(431);
        return false;
    }

    Request request;
    const qsizetype lineEnd = m_buffer.indexOf("\r\n", m_pos);
    const QByteArray line = m_buffer.mid(m_pos, lineEnd - m_pos);
    const qsizetype sp1 = line.indexOf(' ');
    const qsizetype sp2 = line.lastIndexOf(' ');
    // Rejects a line without two separate spaces, with an empty method or with an empty target.
    // "GET / HTTP/1.1" has its spaces at 3 and 5, which leaves "/" as the target.
    if (sp1 <= 0 || sp2 <= sp1 + 1)
        return fail(400);
    request.method = line.left(sp1);
    QByteArray target = line.mid(sp1 + 1, sp2 - sp1 - 1);
    request.version = line.mid(sp2 + 1);
    if (!request.version.startsWith("HTTP/1."))
        return fail(400);
    if (target.startsWith("http://") || target.startsWith("https://")) {
        // absolute form, as sent to proxies
        const qsizetype slash = target.indexOf('/', target.indexOf("//") + 2);
        target = slash < 0 ? QByteArray("/") : target.mid(slash);
    }
    const qsizetype question = target.indexOf('?');
    if (question >= 0) {
        request.path = target.left(question);
        request.query = target.mid(question + 1);
    } else {
        request.path = target;
    }

    // Each header line ends with CRLF; the last one's CRLF starts the terminating CRLFCRLF.
    for (qsizetype pos = lineEnd + 2; pos < end + 2;) {
        const qsizetype eol = m_buffer.indexOf("\r\n", pos);
        const qsizetype colon = m_buffer.indexOf(':', pos);
        // Rejects an empty name and a line without a colon. A colon beyond eol belongs to a later
        // line, and -1 means that there is none left.
        if (colon <= pos || colon > eol)
            return fail(400);
        request.headers.append({m_buffer.mid(pos, colon - pos).trimmed(),
                                m_buffer.mid(colon + 1, eol - colon - 1).trimmed()});
        pos = eol + 2;
    }
    // The body or the next request starts right after the four bytes of the terminator.
    m_pos = end + 4;
    m_scanFrom = m_pos;
    m_request = std::move(request);

    const QByteArray transferEncoding = m_request.header("transfer-encoding");
    const QByteArray contentLength = m_request.header("content-length");
    // Chunked encoding takes precedence when a request carries both headers. Any encoding that
    // does not end in chunked is answered with 501.
    if (!transferEncoding.isEmpty()) {
        if (!transferEncoding.toLower().trimmed().endsWith("chunked"))
            return fail(501);
        m_state = State::ChunkSize;
    } else if (!contentLength.isEmpty()) {
        bool ok = false;
        m_remaining = contentLength.toLongLong(&ok);
        if (!ok || m_remaining < 0)
            return fail(400);
        m_state = State::FixedBody;
    }
    // The state has left Head only if a body was announced. Such a client may hold the body back
    // until it gets this interim answer, and parsing would wait for bytes that do not come.
    if (m_state != State::Head && hasToken(m_request.header("expect"), "100-continue"))
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    // Neither header was present, so there is no body. A Content-Length of 0 takes the way through
    // parseFixedBody(), which then completes at once.
    if (m_state == State::Head)
        completeRequest();
    return true;
}

// The body is taken in one piece when all of it is buffered; until then nothing is consumed.
bool TestServer::Connection::parseFixedBody()
{
    if (m_buffer.size() - m_pos < m_remaining)
        return false;
    m_request.body = m_buffer.mid(m_pos, m_remaining);
    m_pos += m_remaining;
    completeRequest();
    return true;
}

bool TestServer::Connection::parseChunkSize()
{
    const qsizetype eol = m_buffer.indexOf("\r\n", m_pos);
    if (eol < 0)
        return m_buffer.size() - m_pos > MaxLineSize ? fail(400) : false;
    QByteArray size = m_buffer.mid(m_pos, eol - m_pos);
    const qsizetype semicolon = size.indexOf(';');  // chunk extensions are ignored
    if (semicolon >= 0)
        size.truncate(semicolon);
    bool ok = false;
    // Sizes are hexadecimal: "1a;x=y" loses its extension and gives 26.
    m_remaining = size.trimmed().toLongLong(&ok, 16);
    if (!ok || m_remaining < 0)
        return fail(400);
    m_pos = eol + 2;
    // Size 0 marks the last chunk, which has no data; only trailer lines and an empty line follow.
    m_state = m_remaining == 0 ? State::Trailer : State::ChunkData;
    return true;
}

bool TestServer::Connection::parseChunkData()
{
    // The data is followed by a CRLF of its own, so a chunk of 5 bytes needs 7 in the buffer.
    if (m_buffer.size() - m_pos < m_remaining + 2)
        return false;
    if (m_buffer.at(m_pos + m_remaining) != '\r' || m_buffer.at(m_pos + m_remaining + 1) != '\n')
        return fail(400);
    m_request.body.append(m_buffer.constData() + m_pos, m_remaining);
    m_pos += m_remaining + 2;
    m_state = State::ChunkSize;
    return true;
}

bool TestServer::Connection::parseTrailer()
{
    const qsizetype eol = m_buffer.indexOf("\r\n", m_pos);
    if (eol < 0)
        return m_buffer.size() - m_pos > MaxLineSize ? fail(400) : false;
    // A line end right at the current position is the empty line that finishes the request.
    // Without trailer fields it comes directly after the size line of the last chunk.
    const bool last = eol == m_pos;
    m_pos = eol + 2;  // trailer fields are dropped
    if (last)
        completeRequest();
    return true;
}

// A request that cannot be parsed is answered without the script and ends the connection.
bool TestServer::Connection::fail(int status)
{
    // Stays set for good, which also keeps process() from parsing the rest of a broken request.
    // The request is neither recorded nor signalled.
    m_busy = true;
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status)
            + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    m_socket->write(answer);
    closeGracefully();
    return false;
}

void TestServer::Connection::completeRequest()
{
    // The parser is made ready for the next request before this one is answered, because the
    // answer may finish at once and let parsing go on.
    m_state = State::Head;
    m_busy = true;
    Request request = std::move(m_request);
    m_request = Request();
    request.serverPort = m_server->tcp->serverPort();
    request.connection = m_number;

    const QByteArray connection = request.header("connection");
    // HTTP/1.0 closes unless the client asks for keep-alive; HTTP/1.1 stays open unless the client
    // asks for close.
    m_keepAlive = request.version == "HTTP/1.0" ? hasToken(connection, "keep-alive")
                                                : !hasToken(connection, "close");
    m_headOnly = request.method == "HEAD";

    // Emits a signal whose slots may call close() on the server. That marks this connection dead
    // but defers its deletion, so testing m_dead afterwards is valid. The same holds for a handler
    // called through answerFor().
    m_server->record(request);
    if (m_dead)
        return;
    const Response response = m_server->answerFor(request);
    if (m_dead || response.fault == Response::Fault::NeverAnswer)
        return;  // m_busy stays set, so nothing more is parsed either
    if (response.delayMs > 0) {
        // The response is copied into the timer's callback. This object is the timer's context, so
        // nothing fires once the connection is gone.
        QTimer::singleShot(response.delayMs, this, [this, response] { send(response); });
        return;
    }
    send(response);
}

void TestServer::Connection::send(const Response &response)
{
    using Fault = Response::Fault;
    if (m_dead)
        return;

    const int status = response.status;
    // Answers to HEAD and the statuses 1xx, 204 and 304 end after the head. Body bytes there would
    // be read as the start of the next answer.
    const bool bodyAllowed = !m_headOnly && !(status >= 100 && status < 200) && status != 204 && status != 304;

    QByteArray head;
    head.reserve(128 + response.headers.size() * 48);
    head.append("HTTP/1.1 ")
        .append(QByteArray::number(status))
        .append(' ')
        .append(response.reason.isEmpty() ? reasonPhrase(status) : response.reason)
        .append("\r\n");
    // A header given by the script suppresses the automatic one, so a test can announce a length
    // that does not match the body.
    bool hasLength = false;
    bool hasEncoding = false;
    bool hasConnection = false;
    for (const auto &h : response.headers) {
        head.append(h.first).append(": ").append(h.second).append("\r\n");
        if (sameName(h.first, "content-length")) {
            hasLength = true;
        } else if (sameName(h.first, "transfer-encoding")) {
            hasEncoding = true;
        } else if (sameName(h.first, "connection")) {
            hasConnection = true;
            if (hasToken(h.second, "close"))
                m_keepAlive = false;
        }
    }
    // A chunked body gets no Content-Length. For the others the length is that of the complete
    // body, even when a fault cuts it below. An endless body gets none, since it has no length to
    // announce.
    if (response.chunked) {
        if (!hasEncoding)
            head.append("Transfer-Encoding: chunked\r\n");
    } else if (!hasLength && status != 204 && status != 304 && !(status >= 100 && status < 200)
               && response.fault != Fault::EndlessBody) {
        // HEAD gets the length the body would have had
        head.append("Content-Length: ").append(QByteArray::number(response.body.size())).append("\r\n");
    }
    if (!m_keepAlive && !hasConnection)
        head.append("Connection: close\r\n");
    head.append("\r\n");

    switch (response.fault) {
    case Fault::ResetBeforeHeaders:
        // Set before the reset, whose disconnected signal comes back into this object.
        m_dead = true;
        resetSocket(m_socket);
        return;
    case Fault::ResetDuringHeaders:
        // Half of the head, but at least one byte, goes out before the reset.
        m_socket->write(head.left(qMax<qsizetype>(1, head.size() / 2)));
        resetWhenFlushed();
        return;
    case Fault::EndlessBody: {
        // An empty body would leave nothing to repeat, so blanks take its place.
        const QByteArray copy = response.body.isEmpty() ? QByteArray(4096, ' ') : response.body;
        // Each repetition is a complete chunk, and the closing chunk of size 0 is never written,
        // so the client keeps expecting more.
        m_endless = response.chunked ? QByteArray::number(copy.size(), 16) + "\r\n" + copy + "\r\n" : copy;
        m_socket->write(head);
        // A cap of 256 MiB, so that a client that goes on reading does not keep the test running
        // forever.
        m_endlessLeft = qint64(256) * 1024 * 1024;
        // Refill as the socket drains, so that the server's own buffer stays small.
        connect(m_socket, &QTcpSocket::bytesWritten, this, [this] { writeEndlessBody(); });
        writeEndlessBody();
        return;
    }
    default:
        break;
    }

    // These faults announce the whole body and send half: with 100 bytes the client is told 100
    // and receives 50 before the close, the reset or the silence.
    const bool midBody = response.fault == Fault::CloseMidBody || response.fault == Fault::ResetMidBody
            || response.fault == Fault::ShortBody;
    QByteArray body = bodyAllowed ? response.body : QByteArray();
    if (midBody)
        body.truncate(body.size() / 2);

    // Without a delay everything goes out in one piece. With one, a piece has at least one byte
    // where the body allows it: 3 bytes in 10 requested pieces make 3. An empty body still makes
    // one piece, which carries the head.
    const int pieces = response.bodyChunkDelayMs > 0
            ? int(std::clamp<qsizetype>(body.size(), 1, qMax(1, response.bodyPieces)))
            : 1;
    m_segments.clear();
    qsizetype offset = 0;
    for (int i = 0; i < pieces; ++i) {
        // Shares out what is left over the pieces that are left, so the rounding evens out: 10
        // bytes in 3 pieces become 3, 3 and 4.
        const qsizetype length = (body.size() - offset) / (pieces - i);
        QByteArray segment = i == 0 ? head : QByteArray();
        // A chunk of length 0 would mean the end of the body, so an empty piece is not framed.
        if (response.chunked && length > 0) {
            segment.append(QByteArray::number(length, 16)).append("\r\n");
            segment.append(body.constData() + offset, length).append("\r\n");
        } else {
            segment.append(body.constData() + offset, length);
        }
        offset += length;
        m_segments.append(segment);
    }
    // The closing chunk is left out when the body was cut, or the client would take the half for a
    // complete answer.
    if (response.chunked && bodyAllowed && !midBody)
        m_segments.last().append("0\r\n\r\n");

    switch (response.fault) {
    case Fault::CloseMidBody: m_end = End::Close; break;
    case Fault::ResetMidBody: m_end = End::Reset; break;
    case Fault::ShortBody: m_end = End::Stall; break;
    default: m_end = End::Finish; break;
    }
    m_segmentDelay = response.bodyChunkDelayMs;
    m_nextSegment = 0;
    writeNextSegment();
}

// Writes the next piece and sets a timer for the one after it, so the delay lies between pieces
// and the first goes out immediately. send() makes at least one segment, so the index is valid
// here.
void TestServer::Connection::writeNextSegment()
{
    if (m_dead)
        return;
    m_socket->write(m_segments.at(m_nextSegment++));
    if (m_nextSegment < m_segments.size()) {
        QTimer::singleShot(m_segmentDelay, this, [this] { writeNextSegment(); });
        return;
    }
    // The list has to be emptied before finish(), which may go on to the next request and fill it
    // again before it returns.
    m_segments.clear();
    finish(m_end);
}

void TestServer::Connection::writeEndlessBody()
{
    // Each call tops the socket up to about 256 KiB, and the bytesWritten signal calls again as
    // the client reads. A client that stops reading therefore stops the writing too.
    constexpr qint64 Pending = 256 * 1024;
    if (m_dead || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    // Once the cap is used up the connection ends in a reset, since the body was never completed.
    if (m_endlessLeft <= 0) {
        resetWhenFlushed();
        return;
    }
    while (m_socket->bytesToWrite() < Pending && m_endlessLeft > 0) {
        m_socket->write(m_endless);
        m_endlessLeft -= m_endless.size();
    }
}

void TestServer::Connection::finish(End end)
{
    switch (end) {
    case End::Finish:
        if (!m_keepAlive) {
            closeGracefully();
            return;
        }
        // Has to be cleared before process(), whose loop does not run while an answer is under
        // way.
        m_busy = false;
        process();  // a pipelined request may be waiting in the buffer
        return;
    case End::Close:
        closeGracefully();
        return;
    case End::Reset:
        resetWhenFlushed();
        return;
    case End::Stall:
        return;  // m_busy stays set: the connection falls silent
    }
}

void TestServer::Connection::closeGracefully()
{
    // Stops parsing at once, while the object lives on until the socket reports that it is
    // disconnected.
    m_dead = true;
    m_socket->disconnectFromHost();  // writes what is pending, then sends FIN
}

// Only reset once the bytes meant to arrive before the reset have left the socket.
void TestServer::Connection::resetWhenFlushed()
{
    m_dead = true;
    // With nothing pending, no further bytesWritten signal would come to trigger the reset.
    if (m_socket->bytesToWrite() == 0) {
        resetSocket(m_socket);
        return;
    }
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
        if (m_socket->bytesToWrite() == 0)
            resetSocket(m_socket);
    });
}

// ---------------------------------------------------------------------------------------------

Response TestServer::Private::answerFor(const Request &request)
{
    // Checked before the queue, so a refused request does not use up a queued response.
    if (auth != Auth::None) {
        bool authorized = false;
        if (auth == Auth::Basic) {
            const QByteArray given = request.header("authorization");
            // The scheme name is compared without regard to case, the encoded credentials exactly.
            // With Auth::Always this branch is skipped and authorized stays false.
            authorized = given.size() > 6 && sameName(given.left(6), "basic ")
                    && given.mid(6).trimmed() == credentials;
        }
        if (!authorized)
            return Response::withStatus(401).withHeader("WWW-Authenticate", challenge);
    }
    // A queued response serves one request and takes precedence over routes and the handler, which
    // serve any number.
    if (!queue.isEmpty())
        return queue.dequeue();
    const auto route = routes.constFind(request.path);
    if (route != routes.constEnd())
        return *route;
    if (handler)
        return handler(request);
    return Response::withStatus(404);
}

void TestServer::Private::record(const Request &request)
{
    // Stored before the signal, so that a slot already finds the request in requests().
    requests.append(request);
    Q_EMIT q->requestReceived(request);
}

void TestServer::Private::dropConnections()
{
    // The shared set is emptied first, so the loop runs over a list that nothing else changes.
    const QSet<Connection *> open = std::exchange(connections, {});
    for (Connection *connection : open) {
        connection->drop();
        connection->deleteLater();  // it may be on the stack (close() called from a handler)
    }
}

void TestServer::Private::listen(QTcpServer *server)
{
    tcp = server;
    const auto accept = [this] {
        // Several connections can be waiting behind one signal, so all of them are taken. They are
        // numbered from 1 in the order accepted.
        while (QTcpSocket *socket = tcp->nextPendingConnection())
            new Connection(this, socket, ++connectionCount);  // a child, listed in connections
    };
    if (auto *ssl = qobject_cast<QSslServer *>(server)) {
        // A TLS connection is pending only once its handshake is done.
        QObject::connect(ssl, &QTcpServer::pendingConnectionAvailable, q, accept);
        // Both signals report a failed TLS handshake. Such a client never becomes a Connection and
        // is not counted.
        QObject::connect(ssl, &QSslServer::errorOccurred, q, [this] { Q_EMIT q->handshakeFailed(); });
        QObject::connect(ssl, &QSslServer::handshakeInterruptedOnError, q, [this] { Q_EMIT q->handshakeFailed(); });
    } else {
        QObject::connect(server, &QTcpServer::newConnection, q, accept);
    }
    // Port 0 lets the system pick a free one, which port() and url() report. A failure is only
    // logged here; tests can ask isListening().
    if (!tcp->listen(QHostAddress::LocalHost, 0))
        qWarning("TestServer: cannot listen on 127.0.0.1: %s", qPrintable(tcp->errorString()));
}

TestServer::TestServer(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    d->q = this;
    d->listen(new QTcpServer(this));
}

TestServer::TestServer(const QSslConfiguration &tls, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    d->q = this;
    d->encrypted = true;
    auto *server = new QSslServer(this);
    // Set before listening, so that the first connection already uses it.
    server->setSslConfiguration(tls);
    d->listen(server);
}

TestServer::~TestServer()
{
    // The connections are children and go with this object; make sure that none of them
    // reacts to its socket closing while this object is half destroyed.
    d->dropConnections();
}

bool TestServer::isListening() const
{
    return d->tcp->isListening();
}

bool TestServer::isEncrypted() const
{
    return d->encrypted;
}

// 0 when the server is not listening, so URLs should be taken after construction and before
// close().
quint16 TestServer::port() const
{
    return d->tcp->serverPort();
}

QUrl TestServer::url(const QString &pathAndQuery) const
{
    // Uses the numeric address the server listens on, which the generated certificates for the
    // right host also name. "a" and "/a" give the same URL, and an empty string gives the root.
    QString url = (d->encrypted ? QStringLiteral("https://127.0.0.1:") : QStringLiteral("http://127.0.0.1:"))
            + QString::number(port());
    if (!pathAndQuery.startsWith(u'/'))
        url += u'/';
    url += pathAndQuery;
    return QUrl(url);
}

void TestServer::enqueue(const Response &response)
{
    d->queue.enqueue(response);
}

void TestServer::route(const QByteArray &path, const Response &response)
{
    // A second response for the same path replaces the first.
    d->routes.insert(path, response);
}

void TestServer::setHandler(Handler handler)
{
    d->handler = std::move(handler);
}

void TestServer::requireBasicAuth(const QByteArray &user, const QByteArray &password, const QByteArray &realm)
{
    d->auth = Private::Auth::Basic;
    // The comparison in answerFor() is made on the encoded form: user a with password b is
    // expected as "YTpi".
    d->credentials = QByteArray(user + ':' + password).toBase64();
    d->challenge = "Basic realm=\"" + realm + '"';
}

void TestServer::challengeAlways(const QByteArray &realm)
{
    // No credentials can satisfy this mode, so a client that repeats its request after the
    // challenge gets 401 again.
    d->auth = Private::Auth::Always;
    d->credentials.clear();
    d->challenge = "Basic realm=\"" + realm + '"';
}

void TestServer::clearAuth()
{
    // The old credentials and challenge may stay, since they are read only while a mode is set.
    d->auth = Private::Auth::None;
}

QList<Request> TestServer::requests() const
{
    return d->requests;
}

int TestServer::requestCount() const
{
    return int(d->requests.size());
}

Request TestServer::lastRequest() const
{
    // An empty Request when none has arrived, so callers that need to know check requestCount()
    // first.
    return d->requests.isEmpty() ? Request() : d->requests.constLast();
}

void TestServer::clearRequests()
{
    // Forgets the requests alone; the counts of connections and bytes run on, as do the queue and
    // the routes.
    d->requests.clear();
}

int TestServer::connectionCount() const
{
    // Counts accepted connections, including those closed since, which shows whether a client
    // reused one.
    return d->connectionCount;
}

qint64 TestServer::bytesReceived() const
{
    return d->bytesReceived;
}

qint64 TestServer::bytesSent() const
{
    return d->bytesSent;
}

void TestServer::close()
{
    // Listening stops first, so that no new connection is accepted while the open ones are
    // dropped.
    d->tcp->close();
    d->dropConnections();
}

// ---------------------------------------------------------------------------------------------

struct TestCertificates::Private
{
    bool run(const QStringList &arguments);
    bool write(const QString &name, const QByteArray &contents);
    bool issue(const QString &name, const QString &host, const QString &subjectAltName, const QString &issuer);
    QString path(const QString &name) const { return dir.filePath(name); }
    QList<QSslCertificate> certificate(const QString &name) const;

    QTemporaryDir dir;
    QString openssl;
    // Empty as long as all went well; isValid() tests just this.
    QString error;
};

bool TestCertificates::Private::run(const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(dir.path());
    // openssl explains its failures on the error channel; merging it puts that text into the error
    // message.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(openssl, arguments);
    // Waits up to 30 seconds. A tool that cannot be started also ends here, and the exit code
    // counts only after a normal exit.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error = QStringLiteral("openssl %1 failed: %2")
                        .arg(arguments.join(u' '), QString::fromLocal8Bit(process.readAll()).trimmed());
        return false;
    }
    return true;
}

bool TestCertificates::Private::write(const QString &name, const QByteArray &contents)
{
    QFile file(path(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size()) {
        error = QStringLiteral("cannot write %1").arg(file.fileName());
        return false;
    }
    return true;
}

// A key and a certificate NAME.pem for host, signed by the authority issuer (key issuer.key).
bool TestCertificates::Private::issue(const QString &name, const QString &host, const QString &subjectAltName,
                                      const QString &issuer)
{
    // The steps build on each other: the extension file, then the key and the signing request,
    // then the certificate signed with the issuer's key. The first failure stops the chain and
    // leaves its message in error. Relative names work because run() uses the temporary folder as
    // working directory and write() puts its files there.
    const QString extensions = name + QStringLiteral(".ext");
    return write(extensions, "basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\n"
                             "extendedKeyUsage=serverAuth\nsubjectAltName=" + subjectAltName.toLatin1() + '\n')
            && run({QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                    QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                    QStringLiteral("-keyout"), name + QStringLiteral(".key"), QStringLiteral("-out"),
                    name + QStringLiteral(".csr"), QStringLiteral("-subj"), QStringLiteral("/CN=") + host})
            && run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), name + QStringLiteral(".csr"),
                    QStringLiteral("-CA"), issuer + QStringLiteral(".pem"), QStringLiteral("-CAkey"),
                    issuer + QStringLiteral(".key"), QStringLiteral("-CAcreateserial"), QStringLiteral("-days"),
                    QStringLiteral("2"), QStringLiteral("-extfile"), extensions, QStringLiteral("-out"),
                    name + QStringLiteral(".pem")});
}

QList<QSslCertificate> TestCertificates::Private::certificate(const QString &name) const
{
    return QSslCertificate::fromPath(path(name + QStringLiteral(".pem")));
}

TestCertificates::TestCertificates()
    : d(std::make_unique<Private>())
{
    d->openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (d->openssl.isEmpty()) {
        d->error = QStringLiteral("the openssl tool is not installed (Debian package openssl)");
        return;
    }
    // Without TLS support in Qt the certificates could not be used, so none are made.
    if (!QSslSocket::supportsSsl()) {
        d->error = QStringLiteral("Qt has no TLS backend");
        return;
    }
    // Makes a self-signed authority as name.key and name.pem, the two files issue() looks for
    // under the issuer's name.
    const auto makeAuthority = [this](const QString &name, const QString &subject) {
        return d->run({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                       QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-keyout"), name + QStringLiteral(".key"), QStringLiteral("-out"),
                       name + QStringLiteral(".pem"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       subject, QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                       QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")});
    };
    const QString local = QStringLiteral("IP:127.0.0.1,DNS:localhost");
    // The authorities have to come first, since issue() signs with their files. Each bad
    // certificate has one flaw: wronghost has the right issuer but another host name, untrusted
    // has the right names but comes from the second authority.
    const bool made = makeAuthority(QStringLiteral("ca"), QStringLiteral("/CN=Calvix Test Authority"))
            && makeAuthority(QStringLiteral("rogue"), QStringLiteral("/CN=Nobody Trusts Me"))
            && d->issue(QStringLiteral("trusted"), QStringLiteral("127.0.0.1"), local, QStringLiteral("ca"))
            && d->issue(QStringLiteral("wronghost"), QStringLiteral("wrong.example"),
                        QStringLiteral("DNS:wrong.example"), QStringLiteral("ca"))
            && d->issue(QStringLiteral("untrusted"), QStringLiteral("127.0.0.1"), local, QStringLiteral("rogue"));
    // Checks that Qt can read what openssl wrote, since a successful exit does not show that.
    if (made && authority().isNull())
        d->error = QStringLiteral("cannot read the generated certificates");
    else if (!made && d->error.isEmpty())
        d->error = QStringLiteral("certificate generation failed");
}

TestCertificates::~TestCertificates() = default;

bool TestCertificates::isValid() const
{
    return d->error.isEmpty();
}

QString TestCertificates::errorString() const
{
    return d->error;
}

QSslCertificate TestCertificates::authority() const
{
    const QList<QSslCertificate> certificates = d->certificate(QStringLiteral("ca"));
    // A null certificate when the file is missing or unreadable; the constructor relies on this
    // for its final check.
    return certificates.isEmpty() ? QSslCertificate() : certificates.first();
}

QSslConfiguration TestCertificates::serverConfiguration(Server server) const
{
    const QString name = server == Server::Trusted ? QStringLiteral("trusted")
            : server == Server::WrongHost          ? QStringLiteral("wronghost")
                                                   : QStringLiteral("untrusted");
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    QFile keyFile(d->path(name + QStringLiteral(".key")));
    if (keyFile.open(QIODevice::ReadOnly))
        configuration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec));
    // Holds the server's own certificate without its issuer, so a client needs authority() among
    // its trusted certificates to accept it.
    configuration.setLocalCertificateChain(d->certificate(name));
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);  // clients bring no certificate
    return configuration;
}

} // namespace CalvixTest
