#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>

// A scripted HTTP/1.1 server on 127.0.0.1 for loopback tests and benchmarks.
// It runs in the event loop of the thread that owns it; nothing blocks.
namespace CalvixTest {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One request as the server received it.
struct Request
{
    QByteArray method;          // "GET", "POST", ... as sent
    QByteArray path;            // request target without the query, still percent-encoded
    QByteArray query;           // raw text after '?', empty if none
    QByteArray version;         // "HTTP/1.1" or "HTTP/1.0"
    HeaderList headers;         // in arrival order, names as sent
    QByteArray body;            // de-chunked if it came with Transfer-Encoding: chunked
    quint16 serverPort = 0;     // port of the server that received it
    int connection = 0;         // 1-based number of the TCP connection it came on

    QByteArray header(const QByteArray &name) const;  // case-insensitive, first match, empty if none
    bool hasHeader(const QByteArray &name) const;     // case-insensitive
    QUrlQuery queryItems() const;                     // the query split into items
};

// One scripted answer. A "Connection: close" header in it closes the connection after it.
struct Response
{
    enum class Fault {
        None,               // answer normally
        NeverAnswer,        // record the request, never answer, keep the connection open
        ResetBeforeHeaders, // reset the connection (TCP RST) without sending anything
        ResetDuringHeaders, // send the first half of the status line and headers, then reset
        CloseMidBody,       // send full-length framing but only the first half of the body, then close
        ResetMidBody,       // as CloseMidBody, but reset instead of closing
        ShortBody,          // as CloseMidBody, but then fall silent and keep the connection open
        EndlessBody,        // no Content-Length; the body over and over until the client leaves (or,
                            // so that a client without a limit fails instead of filling the memory,
                            // until 256 MiB have gone out, then reset)
    };                      // with chunked, the mid-body faults never send the last chunk

    int status = 200;           // HTTP status code
    QByteArray reason;          // reason phrase; empty means the usual one for the status
    HeaderList headers;         // sent as given; Content-Length added unless present, chunked, 1xx, 204, 304
    QByteArray body;            // may contain NUL bytes; never sent for HEAD, 1xx, 204 and 304
    int delayMs = 0;            // wait this long before answering
    Fault fault = Fault::None;  // deliberate misbehaviour, see Fault
    bool chunked = false;       // send the body with chunked transfer encoding
    int bodyChunkDelayMs = 0;   // if > 0: send the body in up to bodyPieces pieces, this far apart
    int bodyPieces = 4;         // with bodyChunkDelayMs; the body's size or more sends one byte a piece

    Response &withHeader(const QByteArray &name, const QByteArray &value);  // appends a header

    static Response ok(const QByteArray &body, const QByteArray &contentType = "text/xml");  // 200 with a body
    static Response withStatus(int status, const QByteArray &body = {});   // any status, no Content-Type
    static Response withFault(Fault fault, const QByteArray &body = "0123456789abcdef");   // 200 that misbehaves
    static Response redirect(int status, const QByteArray &location);      // 30x with Location exactly as given
    // OCS envelope; message is escaped, dataXml and extraMeta (e.g. <totalitems>) are inserted verbatim.
    static Response ocs(int statusCode, const QByteArray &status, const QByteArray &dataXml = {},
                        const QByteArray &message = {}, const QByteArray &extraMeta = {});
};

// A throw-away certificate authority and server certificates, made with the openssl tool in a
// temporary directory that lives as long as this object. Generation takes a fraction of a second.
class TestCertificates
{
public:
    enum class Server {
        Trusted,    // issued by the authority for 127.0.0.1 and localhost
        WrongHost,  // issued by the authority, but for another host name
        Untrusted,  // for 127.0.0.1, but signed by an authority nobody trusts
    };

    TestCertificates();  // generates everything at once; see isValid()
    ~TestCertificates();

    bool isValid() const;          // false if openssl is missing or failed
    QString errorString() const;   // why it is not valid, for QSKIP
    QSslCertificate authority() const;  // the certificate authority clients are to trust
    QSslConfiguration serverConfiguration(Server server) const;  // key and chain for QSslServer

private:
    struct Private;
    std::unique_ptr<Private> d;
};

class TestServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<Response(const Request &)>;

    explicit TestServer(QObject *parent = nullptr);  // listens at once on 127.0.0.1, ephemeral port
    // The same over TLS: every connection is encrypted with the given server configuration.
    explicit TestServer(const QSslConfiguration &tls, QObject *parent = nullptr);
    ~TestServer() override;                          // drops every open connection

    bool isListening() const;   // false only if listening failed
    bool isEncrypted() const;   // whether it speaks TLS
    quint16 port() const;       // the port that was bound
    // http://127.0.0.1:PORT + pathAndQuery, or https:// for a TLS server
    QUrl url(const QString &pathAndQuery = QStringLiteral("/")) const;

    // Who answers a request, in this order: the authentication check, the queue, the routes,
    // the handler, else 404 with an empty body.
    void enqueue(const Response &response);                         // one-shot answers, used in order
    void route(const QByteArray &path, const Response &response);   // fixed answer for a path (query ignored)
    void setHandler(Handler handler);                               // answers whatever is left

    // Requests without "Authorization: Basic" for user:password get 401 with
    // WWW-Authenticate: Basic realm="realm"; the others go on to their normal answer.
    void requireBasicAuth(const QByteArray &user, const QByteArray &password,
                          const QByteArray &realm = "calvix-test");
    void challengeAlways(const QByteArray &realm = "calvix-test");  // 401 for every request, whatever it carries
    void clearAuth();                                               // answer without authentication again

    QList<Request> requests() const;  // every request so far in arrival order, challenged ones too
    int requestCount() const;
    Request lastRequest() const;      // default-constructed if there was none
    void clearRequests();
    int connectionCount() const;      // TCP connections accepted so far
    qint64 bytesReceived() const;     // bytes read from all connections so far
    qint64 bytesSent() const;         // bytes written to all connections so far
    void close();                     // stop listening and drop every open connection

Q_SIGNALS:
    void requestReceived(const CalvixTest::Request &request);  // before the request is answered
    // A TLS handshake failed on the server side, e.g. because the client refused the certificate.
    void handshakeFailed();

private:
    struct Private;
    class Connection;
    std::unique_ptr<Private> d;
};

} // namespace CalvixTest

Q_DECLARE_METATYPE(CalvixTest::Request)
Q_DECLARE_METATYPE(CalvixTest::Response)
Q_DECLARE_METATYPE(CalvixTest::Response::Fault)
