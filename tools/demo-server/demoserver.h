// The local OCS server: routes, authentication and the XML of each reply.
#pragma once

#include "catalog.h"
#include "ratelimit.h"

#include <QFile>
#include <QHttpServer>
#include <QObject>
#include <QUrl>

class QXmlStreamWriter;

namespace Calvix::Demo
{

// One path segment that may be empty. The client appends ids verbatim, so it sends
// paths such as comments/data/1/1001/ (empty second id) or privatedata/getattribute/app/
// (empty key); QHttpServer's QString placeholder needs at least one character.
struct PathSegment
{
    PathSegment() = default;
    PathSegment(const QString &segment)
        : text(segment)
    { }
    QString text;
};

struct ServerOptions
{
    enum class RateLimitStyle { Ocs, Http };

    QString user;
    QString password;
    QString logFile;
    bool verbose = false;
    int maxAge = 60; // seconds, for Cache-Control
    int linkLifetime = 3600; // seconds a signed download link stays valid
    int rateLimit = 0; // API requests per window and client address; 0 for no limit
    int rateLimitWindow = 60; // seconds
    RateLimitStyle rateLimitStyle = RateLimitStyle::Ocs;
};

// What the server has answered, for benchmarks that check a client's cache.
struct ServerStats
{
    qint64 requests = 0; // every request that reached the server, the refused and the 304s too
    qint64 notModified = 0;
    qint64 rateLimited = 0;
};

class DemoServer : public QObject
{
    Q_OBJECT
public:
    DemoServer(Catalog *catalog, const ServerOptions &options, QObject *parent = nullptr);

    bool listen(quint16 port, QString *error);

    QUrl rootUrl() const; // http://127.0.0.1:PORT/
    QUrl baseUrl() const; // the OCS base: http://127.0.0.1:PORT/ocs/v1/
    QUrl providerFileUrl() const;

private:
    enum class Auth { Missing, Valid, Wrong };

    void addRoutes();
    // Every answer passes here: it is counted and logged, and a successful one gets its
    // caching headers or becomes a 304.
    QHttpServerResponse finish(QHttpServerResponse &&response, const QHttpServerRequest &request);
    void logRequest(const QHttpServerRequest &request);
    QHttpServerResponse rateLimited(const QHttpServerRequest &request);
    QHttpServerResponse stats() const;
    Auth authentication(const QHttpServerRequest &request) const;
    QHttpServerResponse authenticationRequired() const;
    QString expand(const QString &text) const;
    // The signed, expiring link of download number (1-based, in name order) of item.
    QString fileUrl(const ContentItem &item, int number) const;
    QByteArray linkToken(const QString &id, int number, const QString &name, qint64 expires) const;

    QHttpServerResponse providerFile() const;
    QHttpServerResponse config() const;
    QHttpServerResponse searchContents(const QHttpServerRequest &request) const;
    QHttpServerResponse contentItem(const QString &id) const;
    QHttpServerResponse downloadLink(const QString &id, const QString &item);
    QHttpServerResponse vote(const QString &id, const QHttpServerRequest &request);
    QHttpServerResponse file(
        const QString &id, const QString &index, const QString &name, const QHttpServerRequest &request) const;
    QHttpServerResponse preview(const QString &name) const;
    QHttpServerResponse comments(
        const QString &type, const QString &id, const QString &id2, const QHttpServerRequest &request) const;
    QHttpServerResponse addComment(const QHttpServerRequest &request);
    QHttpServerResponse checkLogin(const QHttpServerRequest &request) const;
    QHttpServerResponse person(const QString &id, const QHttpServerRequest &request) const;
    QHttpServerResponse setPrivateData(const QString &app, const QString &key, const QHttpServerRequest &request);
    QHttpServerResponse deletePrivateData(const QString &app, const QString &key, const QHttpServerRequest &request);
    QHttpServerResponse privateData(const QString &app, const QString &key, const QHttpServerRequest &request) const;

    void writeContent(QXmlStreamWriter &xml, const ContentItem &item) const;
    void writeComment(QXmlStreamWriter &xml, const Comment &comment) const;
    void writeProfile(QXmlStreamWriter &xml, const Profile &profile, const QString &details) const;

    Catalog *m_catalog;
    ServerOptions m_options;
    QHttpServer m_http;
    QFile m_log;
    RateLimiter m_limiter;
    ServerStats m_stats;
    quint16 m_port = 0;
    QByteArray m_linkSecret; // signs the download links of this run
};

} // namespace Calvix::Demo

Q_DECLARE_METATYPE(Calvix::Demo::PathSegment)
