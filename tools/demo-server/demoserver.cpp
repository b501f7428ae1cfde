#include "demoserver.h"

#include "formbody.h"
#include "ocsreply.h"

#include <QCryptographicHash>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerRouterRule>
#include <QJsonObject>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QMetaEnum>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QXmlStreamWriter>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace Calvix::Demo
{

namespace
{

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponse::StatusCode;

constexpr auto realm = "Calvix Demo";
constexpr int defaultPageSize = 10;
constexpr int maxPageSize = 100;
// The limiter looks at paths below this prefix only. The provider file, file downloads, previews,
// /admin and /stats lie outside it and are therefore not limited. baseUrl() and the paths in
// addRoutes() spell the same prefix out again, so a change here has to be made there too.
const QString apiPrefix = u"/ocs/v1/"_s;
const QString statsPath = u"/stats"_s;
// GMT is quoted, so it is plain text to the formatter and parser and not a time zone. Both
// functions below have to deal with UTC themselves.
const QString httpDateFormat = u"ddd, dd MMM yyyy HH:mm:ss 'GMT'"_s;

// Converts to UTC first, since the format prints a fixed GMT, and uses the C locale so that day
// and month names stay English on any system.
QByteArray httpDate(const QDateTime &time)
{
    return QLocale::c().toString(time.toUTC(), httpDateFormat).toLatin1();
}

// The parser takes the clock fields as local time, because the quoted GMT tells it nothing.
// Rebuilding the value from the same date and time as UTC keeps 10:00 GMT at 10:00 UTC; without
// that step, a machine two hours ahead would read it as 08:00 UTC. Text in another format gives an
// invalid QDateTime.
QDateTime parseHttpDate(const QByteArray &text)
{
    const QDateTime local = QLocale::c().toDateTime(QString::fromLatin1(text.trimmed()), httpDateFormat);
    return local.isValid() ? QDateTime(local.date(), local.time(), Qt::UTC) : QDateTime();
}

// A store numbers the active files of an item by name: the N-th in name order is file N.
QList<const DownloadFile *> filesByName(const ContentItem &item)
{
    // The pointers lead into item.files, so the result must not outlive the item or a change to
    // its file list. There is one pointer per file, which lets callers check a number against
    // item.files.size().
    QList<const DownloadFile *> files;
    for (const DownloadFile &file : item.files)
        files.append(&file);
    // A stable sort keeps files of equal name in their data order, so the number a link was made
    // with still finds the same file when the list is sorted again for the download.
    std::stable_sort(files.begin(), files.end(),
        [](const DownloadFile *a, const DownloadFile *b) { return a->name < b->name; });
    return files;
}

// "bytes=FIRST-" or "bytes=FIRST-LAST" of a file of size bytes; false for anything else.
bool parseRange(const QByteArray &header, qint64 size, qint64 *first, qint64 *last)
{
    // For a file of 1000 bytes, "bytes=500-" gives 500 to 999 and "bytes=900-5000" is cut to 900
    // to 999. A suffix such as "bytes=-500" or a list of ranges does not match, leaves both
    // outputs untouched and so leads to the whole file. The first position may still lie past the
    // end or after the last one; file() tests for that.
    static const QRegularExpression pattern(u"^\\s*bytes\\s*=\\s*(\\d+)-(\\d*)\\s*$"_s);
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(header));
    if (!match.hasMatch())
        return false;
    *first = match.captured(1).toLongLong();
    *last = match.captured(2).isEmpty() ? size - 1 : std::min(size - 1, match.captured(2).toLongLong());
    return true;
}

// If-None-Match wins over If-Modified-Since; tags compare weakly, as the header asks.
bool notModified(const QHttpServerRequest &request, const QByteArray &etag, const QDateTime &modified)
{
    // Once this header is present its result is final: a tag that does not match returns false
    // here without a look at the date.
    const QByteArray noneMatch = request.value("If-None-Match");
    if (!noneMatch.trimmed().isEmpty()) {
        const QList<QByteArray> tags = noneMatch.split(',');
        return std::any_of(tags.cbegin(), tags.cend(), [&](const QByteArray &tag) {
            const QByteArray trimmed = tag.trimmed();
            // With the W/ prefix cut off, W/"abc" equals the stored "abc". A lone star matches
            // whatever the tag is.
            return trimmed == "*" || (trimmed.startsWith("W/") ? trimmed.mid(2) : trimmed) == etag;
        });
    }
    const QDateTime since = parseHttpDate(request.value("If-Modified-Since"));
    // Compares whole seconds, because an HTTP date has no fraction: a change at 12:00:00.400 is
    // sent as 12:00:00 and has to count as unmodified when the client sends that back. A missing
    // or unreadable date counts as modified.
    return since.isValid() && modified.toSecsSinceEpoch() <= since.toSecsSinceEpoch();
}

// The address without the port, so all connections from one host share a single allowance. admit()
// and retryAfter() must be given the same key.
QString clientOf(const QHttpServerRequest &request)
{
    return request.remoteAddress().toString();
}

// First of all rules: it takes the API requests of clients over their limit, so that a
// refused request reaches no handler and changes nothing. The decision counts the request,
// and the router asks each rule once per request.
class RateLimitRule : public QHttpServerRouterRule
{
public:
    RateLimitRule(RateLimiter *limiter, const QString &pathPattern, RouterHandler handler)
        : QHttpServerRouterRule(pathPattern, std::move(handler))
        , m_limiter(limiter)
    { }

protected:
    // Replaces the base class's test of the path pattern. The rule matches, and its handler
    // answers, only when the client is over the limit; otherwise the router goes on to the
    // ordinary routes. The prefix test has to stay on the left, since admit() counts the request
    // and must not run for paths outside the API.
    bool matches(const QHttpServerRequest &request, QRegularExpressionMatch *) const override
    {
        return request.url().path().startsWith(apiPrefix) && !m_limiter->admit(clientOf(request));
    }

private:
    RateLimiter *m_limiter;
};

// Percent escapes are fully decoded, and a missing key gives an empty string, so callers cannot
// tell a missing parameter from an empty one.
QString queryValue(const QHttpServerRequest &request, const QString &key)
{
    return request.query().queryItemValue(key, QUrl::FullyDecoded);
}

// Junk page numbers fall back to the first page rather than failing the request.
int pageParameter(const QHttpServerRequest &request)
{
    bool ok = false;
    const int page = queryValue(request, u"page"_s).toInt(&ok);
    return ok && page >= 0 ? page : 0;
}

// Zero, negative and unreadable sizes become the default of 10, and 500 is cut to 100. The result
// is at least 1, and callers report this adjusted size in the reply rather than the one asked for.
int pageSizeParameter(const QHttpServerRequest &request)
{
    bool ok = false;
    const int size = queryValue(request, u"pagesize"_s).toInt(&ok);
    return ok && size > 0 ? std::min(size, maxPageSize) : defaultPageSize;
}

// Reads a comma-separated filter and drops what it cannot use: "3,,x,4294967295,7" gives 3 and 7.
// If nothing usable remains, the list is empty.
QList<uint> idList(const QString &text)
{
    QList<uint> ids;
    const QStringList parts = text.split(u',', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        bool ok = false;
        const uint id = part.trimmed().toUInt(&ok);
        // The client sends the all-bits-set id for a filter it never filled in.
        if (ok && id != 0xFFFFFFFFu)
            ids.append(id);
    }
    return ids;
}

QMap<QString, QString> formFields(const QHttpServerRequest &request)
{
    return parseFormBody(request.value("Content-Type"), request.body());
}

// The time is taken in UTC, which is what makes the fixed +00:00 suffix true.
QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString(u"yyyy-MM-ddTHH:mm:ss"_s) + u"+00:00"_s;
}

template <typename List> List pageOf(const List &all, int page, int pageSize)
{
    // Pages count from zero: page 2 with a size of 10 starts at entry 20. The product is formed in
    // 64 bits because a large page number from the query, times 100, would overflow an int. A page
    // past the end is an empty list, not an error, and mid() shortens the last page.
    const qint64 start = qint64(page) * pageSize;
    return start >= all.size() ? List() : all.mid(start, pageSize);
}

} // namespace

DemoServer::DemoServer(Catalog *catalog, const ServerOptions &options, QObject *parent)
    : QObject(parent)
    , m_catalog(catalog)
    , m_options(options)
    , m_limiter(options.rateLimit, options.rateLimitWindow)
{
    // A new secret each run: links of an earlier run are foreign and refused.
    m_linkSecret.resize(32);
    // Eight 32-bit words fill the 32 bytes allocated above; the two numbers have to change
    // together.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(m_linkSecret.data()), 8);
    // Lets a PathSegment argument match an empty segment, which the router's own pattern for
    // QString does not. So /ocs/v1/comments/data/1/42/ reaches its handler with an empty third
    // argument. It has to be registered before addRoutes(), as the router looks the pattern up
    // when a rule is added.
    m_http.router()->addConverter<PathSegment>(u"[^/]*"_s);
    // Rules are tried in the order they were added, so this one must come before addRoutes().
    // Added later, it would be asked only about requests that no route had taken.
    m_http.route<RateLimitRule>(
        &m_limiter, apiPrefix, [this](const QHttpServerRequest &request) { return rateLimited(request); });
    addRoutes();
    m_http.afterRequest([this](QHttpServerResponse &&response, const QHttpServerRequest &request) {
        return finish(std::move(response), request);
    });
    // This handler writes its answer through the responder itself, so it calls finish() directly
    // to have unknown paths counted, logged and given headers like the rest.
    m_http.setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        finish(ocsError(999, u"unknown request"_s), request).write(std::move(responder));
    });
}

// The last step for every response. It leaves /stats alone, so that reading the counters neither
// changes them nor shows up in the log. A handler that sets its own Cache-Control opts out of the
// tag, the dates and the 304 answer below, though its request is still counted and logged.
QHttpServerResponse DemoServer::finish(QHttpServerResponse &&response, const QHttpServerRequest &request)
{
    if (request.url().path() == statsPath)
        return std::move(response);
    ++m_stats.requests;
    logRequest(request);
    // Refusals and challenges set their own Cache-Control (or none) and are never cached.
    if (response.statusCode() != Status::Ok || response.hasHeader("Cache-Control"_ba))
        return std::move(response);

    // A reply to a request with an Authorization header may depend on the account, so shared
    // caches must not keep it; other GET replies are public.
    const bool anonymousGet = request.method() == Method::Get && request.value("Authorization").isEmpty();
    const QByteArray cacheControl
        = (anonymousGet ? "public"_ba : "private"_ba) + ", max-age=" + QByteArray::number(m_options.maxAge);
    // The tag is a hash of the body, so equal bodies have equal tags. It has to be computed before
    // the response is moved from a few lines below.
    const QByteArray etag = '"' + QCryptographicHash::hash(response.data(), QCryptographicHash::Sha1).toHex() + '"';
    const QDateTime modified = m_catalog->modified();
    const bool conditional = request.method() == Method::Get && notModified(request, etag, modified);
    QHttpServerResponse answer = conditional ? QHttpServerResponse(Status::NotModified) : std::move(response);
    if (conditional) {
        // A 304 has no body and so no content type to announce. The tag, date and cache lifetime
        // are still set below, so the client can renew the copy it holds.
        answer.clearHeader("Content-Type"_ba);
        ++m_stats.notModified;
    }
    answer.setHeader("ETag"_ba, etag);
    answer.setHeader("Last-Modified"_ba, httpDate(modified));
    answer.setHeader("Cache-Control"_ba, cacheControl);
    return answer;
}

// Runs in place of the real handler when RateLimitRule matches. The reply still goes through
// finish(), so a refused request adds to both the rateLimited and the requests counter. Depending
// on the configured style the refusal is a plain HTTP 429 or an OCS error; the 200 there is an OCS
// status inside the document, not an HTTP status.
QHttpServerResponse DemoServer::rateLimited(const QHttpServerRequest &request)
{
    ++m_stats.rateLimited;
    QHttpServerResponse response = m_options.rateLimitStyle == ServerOptions::RateLimitStyle::Http
        ? QHttpServerResponse("text/plain"_ba, "too many requests\n"_ba, Status::TooManyRequests)
        : ocsError(
            200, u"too many API requests in the last 15 minutes from your IP address. please try again later."_s);
    // Only the HTTP style has a header for the waiting time. It is asked for under the same client
    // key that admit() was given.
    if (m_options.rateLimitStyle == ServerOptions::RateLimitStyle::Http)
        response.setHeader("Retry-After"_ba, QByteArray::number(m_limiter.retryAfter(clientOf(request))));
    // Keeps a refusal out of caches, where it would outlast the limit, and makes finish() leave
    // the reply as it is.
    response.setHeader("Cache-Control"_ba, "no-store"_ba);
    return response;
}

QHttpServerResponse DemoServer::stats() const
{
    QHttpServerResponse response(QJsonObject {
        {u"requests"_s, m_stats.requests},
        {u"notModified"_s, m_stats.notModified},
        {u"rateLimited"_s, m_stats.rateLimited},
    });
    // Each read has to show the present counters, so no copy may be kept.
    response.setHeader("Cache-Control"_ba, "no-store"_ba);
    return response;
}

// Opens the log before the port, so that no request is accepted if the log cannot be written. An
// existing log is emptied. On failure it returns false and writes the reason to *error, which must
// therefore point to a string.
bool DemoServer::listen(quint16 port, QString *error)
{
    if (!m_options.logFile.isEmpty()) {
        m_log.setFileName(m_options.logFile);
        if (!m_log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            *error = u"cannot write the request log %1: %2"_s.arg(m_options.logFile, m_log.errorString());
            return false;
        }
    }
    // Port 0 asks the system for a free port, so m_port keeps the port actually bound, which the
    // links need. A result of 0 means that listening failed.
    m_port = m_http.listen(QHostAddress::LocalHost, port);
    if (m_port == 0) {
        *error = u"cannot listen on 127.0.0.1 port %1"_s.arg(port);
        return false;
    }
    return true;
}

// Correct only after listen() has set m_port. The path ends in a slash, so relative paths can be
// resolved against it or appended as text.
QUrl DemoServer::rootUrl() const
{
    QUrl url;
    url.setScheme(u"http"_s);
    url.setHost(u"127.0.0.1"_s);
    url.setPort(m_port);
    url.setPath(u"/"_s);
    return url;
}

QUrl DemoServer::baseUrl() const
{
    return rootUrl().resolved(QUrl(u"ocs/v1/"_s));
}

QUrl DemoServer::providerFileUrl() const
{
    return rootUrl().resolved(QUrl(u"ocs/providers.xml"_s));
}

void DemoServer::addRoutes()
{
    // Each handler takes the request last so that QHttpServer binds the path placeholders first.
    m_http.route(statsPath, Method::Get, [this] { return stats(); });
    // For tests and the tour: a new version of an item appears, as when its author uploads one.
    m_http.route(u"/admin/publish/<arg>"_s, Method::Post, [this](const QString &id) {
        const QString version = m_catalog->publish(id);
        QHttpServerResponse response = version.isEmpty()
            ? QHttpServerResponse(QJsonObject {{u"error"_s, u"no content %1"_s.arg(id)}}, Status::NotFound)
            : QHttpServerResponse(QJsonObject {{u"id"_s, id}, {u"version"_s, version}});
        // This reply, error or not, must not be repeated from a cache, since each call can put out
        // another version.
        response.setHeader("Cache-Control"_ba, "no-store"_ba);
        return response;
    });
    m_http.route(u"/ocs/providers.xml"_s, Method::Get, [this] { return providerFile(); });
    m_http.route(u"/ocs/v1/config"_s, Method::Get, [this] { return config(); });

    m_http.route(u"/ocs/v1/content/categories"_s, Method::Get, [this] {
        const QList<Category> categories = m_catalog->categories();
        // The two counts are the total and the page size. These lists are not paged, so both are
        // the full length.
        OcsMeta meta {100, {}, int(categories.size()), int(categories.size())};
        return ocsReply(meta, [&](QXmlStreamWriter &xml) {
            for (const Category &category : categories) {
                xml.writeStartElement(u"category"_s);
                writeText(xml, u"id"_s, category.id);
                writeText(xml, u"name"_s, category.name);
                writeText(xml, u"display_name"_s, category.displayName);
                writeText(xml, u"parent_id"_s, category.parentId);
                writeText(xml, u"xdg_type"_s, category.xdgType);
                xml.writeEndElement();
            }
        });
    });
    // Registers one route for a plain id and name list. The catalog getter is passed as a member
    // pointer and called at each request, and the inner handler captures element, list and
    // withLink by value because it lives on after addRoutes() has returned.
    const auto addEntryList = [this](const QString &path, const QString &element,
                                  QList<CatalogEntry> (Catalog::*list)() const, bool withLink) {
        m_http.route(path, Method::Get, [this, element, list, withLink] {
            const QList<CatalogEntry> entries = (m_catalog->*list)();
            OcsMeta meta {100, {}, int(entries.size()), int(entries.size())};
            return ocsReply(meta, [&](QXmlStreamWriter &xml) {
                for (const CatalogEntry &entry : entries) {
                    xml.writeStartElement(element);
                    writeText(xml, u"id"_s, QString::number(entry.id));
                    writeText(xml, u"name"_s, entry.name);
                    if (withLink)
                        writeText(xml, u"link"_s, entry.link);
                    xml.writeEndElement();
                }
            });
        });
    };
    addEntryList(u"/ocs/v1/content/licenses"_s, u"license"_s, &Catalog::licenses, true);
    addEntryList(u"/ocs/v1/content/distributions"_s, u"distribution"_s, &Catalog::distributions, false);
    addEntryList(u"/ocs/v1/content/homepages"_s, u"homepagetype"_s, &Catalog::homePageTypes, false);

    m_http.route(u"/ocs/v1/content/data"_s, Method::Get,
        [this](const QHttpServerRequest &request) { return searchContents(request); });
    m_http.route(
        u"/ocs/v1/content/data/<arg>"_s, Method::Get, [this](const PathSegment &id) { return contentItem(id.text); });
    m_http.route(u"/ocs/v1/content/download/<arg>/<arg>"_s, Method::Get,
        [this](const PathSegment &id, const PathSegment &item) { return downloadLink(id.text, item.text); });
    m_http.route(u"/ocs/v1/content/vote/<arg>"_s, Method::Post,
        [this](const PathSegment &id, const QHttpServerRequest &request) { return vote(id.text, request); });

    m_http.route(u"/ocs/v1/comments/data/<arg>/<arg>/<arg>"_s, Method::Get,
        [this](const PathSegment &type, const PathSegment &id, const PathSegment &id2,
            const QHttpServerRequest &request) { return comments(type.text, id.text, id2.text, request); });
    m_http.route(u"/ocs/v1/comments/add"_s, Method::Post,
        [this](const QHttpServerRequest &request) { return addComment(request); });

    m_http.route(u"/ocs/v1/person/check"_s, Method::Post,
        [this](const QHttpServerRequest &request) { return checkLogin(request); });
    m_http.route(u"/ocs/v1/person/self"_s, Method::Get,
        [this](const QHttpServerRequest &request) { return person(m_options.user, request); });
    m_http.route(u"/ocs/v1/person/data/<arg>"_s, Method::Get,
        [this](const PathSegment &id, const QHttpServerRequest &request) { return person(id.text, request); });

    m_http.route(u"/ocs/v1/privatedata/setattribute/<arg>/<arg>"_s, Method::Post,
        [this](const PathSegment &app, const PathSegment &key, const QHttpServerRequest &request) {
            return setPrivateData(app.text, key.text, request);
        });
    m_http.route(u"/ocs/v1/privatedata/deleteattribute/<arg>/<arg>"_s, Method::Post,
        [this](const PathSegment &app, const PathSegment &key, const QHttpServerRequest &request) {
            return deletePrivateData(app.text, key.text, request);
        });
    // The three getattribute routes share one handler. A part left out of the path is passed as an
    // empty string, which privateValues() takes as matching every app or key.
    m_http.route(u"/ocs/v1/privatedata/getattribute"_s, Method::Get,
        [this](const QHttpServerRequest &request) { return privateData({}, {}, request); });
    m_http.route(u"/ocs/v1/privatedata/getattribute/<arg>"_s, Method::Get,
        [this](
            const PathSegment &app, const QHttpServerRequest &request) { return privateData(app.text, {}, request); });
    m_http.route(u"/ocs/v1/privatedata/getattribute/<arg>/<arg>"_s, Method::Get,
        [this](const PathSegment &app, const PathSegment &key, const QHttpServerRequest &request) {
            return privateData(app.text, key.text, request);
        });

    // These arguments must match the shape of the links fileUrl() builds: item id, file number,
    // file name. The expiry and token travel in the query.
    m_http.route(u"/files/<arg>/<arg>/<arg>"_s, Method::Get,
        [this](const QString &id, const QString &index, const QString &name, const QHttpServerRequest &request) {
            return file(id, index, name, request);
        });
    m_http.route(u"/previews/<arg>"_s, Method::Get, [this](const QString &name) { return preview(name); });
}

void DemoServer::logRequest(const QHttpServerRequest &request)
{
    if (!m_log.isOpen() && !m_options.verbose)
        return;
    // The key is null for a method value the enum does not know, hence the fallback. Upper-casing
    // turns "Get" into the usual "GET".
    const char *method = QMetaEnum::fromType<Method>().valueToKey(int(request.method()));
    const QByteArray line = QByteArray(method ? method : "UNKNOWN").toUpper() + ' '
        + request.url().toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) + '\n';
    if (m_log.isOpen()) {
        m_log.write(line);
        m_log.flush(); // tests read the log while the server runs
    }
    if (m_options.verbose) {
        std::fputs(line.constData(), stderr);
        std::fflush(stderr);
    }
}

// Keeps Missing apart from Wrong because handlers differ: vote() and addComment() accept a request
// without credentials but refuse bad ones, while person() and the private data handlers insist on
// Valid. A header that is not Basic, is not proper base64 or has no colon counts as Wrong, not as
// Missing.
DemoServer::Auth DemoServer::authentication(const QHttpServerRequest &request) const
{
    const QByteArray header = request.value("Authorization").trimmed();
    if (header.isEmpty())
        return Auth::Missing;
    // The scheme name is compared without regard to case, and the space is part of the test, so a
    // header of just "Basic" is refused.
    if (!header.left(6).toLower().startsWith("basic "))
        return Auth::Wrong;
    const auto decoded
        = QByteArray::fromBase64Encoding(header.mid(6).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return Auth::Wrong;
    const QByteArray credentials = decoded.decoded;
    // Splits at the first colon, so a password may contain colons but a user name may not:
    // "demo:a:b" is user "demo" with password "a:b".
    const qsizetype colon = credentials.indexOf(':');
    if (colon < 0)
        return Auth::Wrong;
    const QString user = QString::fromUtf8(credentials.left(colon));
    const QString password = QString::fromUtf8(credentials.mid(colon + 1));
    return user == m_options.user && password == m_options.password ? Auth::Valid : Auth::Wrong;
}

QHttpServerResponse DemoServer::authenticationRequired() const
{
    // The client is told twice: 997 is the OCS status in the document and Unauthorized the HTTP
    // status, which has to be sent with the WWW-Authenticate challenge set below.
    QHttpServerResponse response = ocsError(997, u"authentication required"_s, Status::Unauthorized);
    response.setHeader("WWW-Authenticate"_ba, "Basic realm=\""_ba + realm + '"');
    return response;
}

QString DemoServer::expand(const QString &text) const
{
    QString expanded = text;
    expanded.replace(u"{base}"_s, baseUrl().toString());
    expanded.replace(u"{root}"_s, rootUrl().toString());
    expanded.replace(u"{host}"_s, u"127.0.0.1:%1"_s.arg(m_port));
    return expanded;
}

QString DemoServer::fileUrl(const ContentItem &item, int number) const
{
    // The number counts from 1 in name order and is not checked here; callers must pass one from 1
    // to the number of files.
    const DownloadFile &file = *filesByName(item).at(number - 1);
    // The expiry moves in steps of a tenth of the lifetime, so that a reply stays the same (and
    // keeps its ETag) for a while, as a real store's cached replies do.
    const qint64 step = std::max(1, m_options.linkLifetime / 10);
    const qint64 expires = QDateTime::currentSecsSinceEpoch() / step * step + m_options.linkLifetime;
    const QString name = QString::fromLatin1(QUrl::toPercentEncoding(file.name));
    return rootUrl().toString()
        + u"files/%1/%2/%3?expires=%4&token=%5"_s.arg(item.id)
              .arg(number)
              .arg(name)
              .arg(expires)
              .arg(QString::fromLatin1(linkToken(item.id, number, file.name, expires)));
}

QByteArray DemoServer::linkToken(const QString &id, int number, const QString &name, qint64 expires) const
{
    // Newlines keep the fields apart; run together, number 1 before a name "2a" would sign the
    // same bytes as number 12 before "a". The id, number, name and expiry all go in, so a change
    // to one of them in a link calls for another token. fileUrl() and file() must pass the plain,
    // unencoded name.
    const QByteArray message = id.toUtf8() + '\n' + QByteArray::number(number) + '\n' + name.toUtf8() + '\n'
        + QByteArray::number(expires);
    return QMessageAuthenticationCode::hash(message, m_linkSecret, QCryptographicHash::Sha256).toHex();
}

QHttpServerResponse DemoServer::providerFile() const
{
    // Written by hand rather than through ocsReply, since this document has its own root element
    // and no status block. A client reads the location from it to find the API.
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(u"providers"_s);
    xml.writeStartElement(u"provider"_s);
    writeText(xml, u"id"_s, m_catalog->providerField(u"id"_s));
    writeText(xml, u"location"_s, baseUrl().toString());
    for (const QString &field : {u"name"_s, u"icon"_s, u"termsofuse"_s, u"register"_s})
        writeText(xml, field, expand(m_catalog->providerField(field)));
    xml.writeStartElement(u"services"_s);
    const auto services = m_catalog->providerServices();
    for (const auto &service : services) {
        // Each service is an empty element named after the service, with its version as an
        // attribute.
        xml.writeEmptyElement(service.first);
        xml.writeAttribute(u"ocsversion"_s, service.second);
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return xmlResponse(out);
}

QHttpServerResponse DemoServer::config() const
{
    return ocsReply({100, {}, 1, 1}, [this](QXmlStreamWriter &xml) {
        const auto fields = m_catalog->config();
        for (const auto &field : fields)
            writeText(xml, field.first, expand(field.second));
    });
}

QHttpServerResponse DemoServer::searchContents(const QHttpServerRequest &request) const
{
    SearchQuery query;
    // Category ids are separated by the letter x, so "12x34" asks for 12 and 34; empty parts are
    // dropped.
    query.categories = queryValue(request, u"categories"_s).split(u'x', Qt::SkipEmptyParts);
    query.user = queryValue(request, u"user"_s);
    query.distributions = idList(queryValue(request, u"distribution"_s));
    query.licenses = idList(queryValue(request, u"license"_s));
    query.search = queryValue(request, u"search"_s).trimmed();
    query.sortMode = queryValue(request, u"sortmode"_s);
    const int pageSize = pageSizeParameter(request);
    const QList<const ContentItem *> found = m_catalog->search(query);
    const QList<const ContentItem *> page = pageOf(found, pageParameter(request), pageSize);
    // The total is counted before paging, so a client can work out how many pages there are. The
    // page size is the one in use after its limits were applied.
    return ocsReply({100, {}, int(found.size()), pageSize}, [&](QXmlStreamWriter &xml) {
        for (const ContentItem *item : page)
            writeContent(xml, *item);
    });
}

QHttpServerResponse DemoServer::contentItem(const QString &id) const
{
    const ContentItem *item = m_catalog->content(id);
    if (!item)
        return ocsError(101, u"content not found"_s);
    return ocsReply({100, {}, 1, 1}, [&](QXmlStreamWriter &xml) { writeContent(xml, *item); });
}

// Writes one item in full, for both the search list and the single item reply. Repeated groups
// carry their number in the element name, starting at 1: previewpic1, downloadlink1 and so on.
void DemoServer::writeContent(QXmlStreamWriter &xml, const ContentItem &item) const
{
    xml.writeStartElement(u"content"_s);
    xml.writeAttribute(u"details"_s, u"full"_s);
    writeText(xml, u"id"_s, item.id);
    writeText(xml, u"name"_s, item.name);
    writeText(xml, u"version"_s, item.version);
    writeText(xml, u"typeid"_s, item.category);
    writeText(xml, u"typename"_s, m_catalog->categoryName(item.category));
    writeText(xml, u"language"_s, QString());
    writeText(xml, u"personid"_s, item.personId);
    writeText(xml, u"created"_s, item.created);
    writeText(xml, u"changed"_s, item.changed);
    writeText(xml, u"downloads"_s, QString::number(item.downloads));
    writeText(xml, u"score"_s, QString::number(item.score));
    writeText(xml, u"summary"_s, item.summary);
    writeCData(xml, u"description"_s, item.description);
    writeText(xml, u"changelog"_s, item.changelog);
    writeText(xml, u"detailpage"_s, expand(item.detailPage));
    writeText(xml, u"licensetype"_s, QString::number(item.license));
    writeText(xml, u"license"_s, m_catalog->licenseName(item.license));
    writeText(xml, u"tags"_s, item.tags.join(u','));
    writeText(xml, u"comments"_s, QString::number(m_catalog->commentCount(u"1"_s, item.id)));
    // Stores fill a fixed number of preview slots and send the unused ones empty.
    constexpr int previewSlots = 3;
    // An item with one preview fills slot 1 and sends 2 and 3 empty; one with five previews gets
    // five slots. The template argument is needed because the constant is an int and the list size
    // is a wider type.
    for (int i = 0; i < std::max<int>(previewSlots, item.previews.size()); ++i) {
        const QString number = QString::number(i + 1);
        if (i >= item.previews.size()) {
            xml.writeEmptyElement(u"previewpic"_s + number);
            xml.writeEmptyElement(u"smallpreviewpic"_s + number);
            continue;
        }
        const QString previews = rootUrl().toString() + u"previews/"_s;
        writeText(xml, u"previewpic"_s + number, previews + item.previews.at(i) + u".png"_s);
        writeText(xml, u"smallpreviewpic"_s + number, previews + item.previews.at(i) + u"-small.png"_s);
    }
    for (int i = 0; i < item.homePages.size(); ++i) {
        const QString number = QString::number(i + 1);
        writeText(xml, u"homepage"_s + number, expand(item.homePages.at(i).url));
        writeText(xml, u"homepagetype"_s + number, m_catalog->homePageTypeName(item.homePages.at(i).type));
    }
    // The number of each downloadlink group is the one a client sends to downloadLink(), so both
    // have to count in this order and not in that of item.files.
    const QList<const DownloadFile *> files = filesByName(item);
    for (int i = 0; i < files.size(); ++i) {
        const DownloadFile &file = *files.at(i);
        const QString number = QString::number(i + 1);
        writeText(xml, u"downloadway"_s + number, u"1"_s);
        writeText(xml, u"downloadtype"_s + number, m_catalog->distributionName(file.distribution));
        writeText(xml, u"downloadprice"_s + number, u"0"_s);
        writeText(xml, u"downloadlink"_s + number, fileUrl(item, i + 1));
        // Only the announced name is blank; the link above still carries the real one, which
        // file() compares.
        writeText(xml, u"downloadname"_s + number, file.unnamed ? QString() : file.name);
        // Sizes in kilobytes, rounded up, as OCS servers report them.
        writeText(xml, u"downloadsize"_s + number, QString::number((file.size + 1023) / 1024));
        writeText(xml, u"downloadmimetype"_s + number, file.mimeType);
        writeText(xml, u"downloadpackagename"_s + number, file.packageName);
        writeText(xml, u"downloadgpgfingerprint"_s + number, QString());
        writeText(xml, u"downloadgpgsignature"_s + number, QString());
        writeText(xml, u"downloadrepository"_s + number, file.repository);
        writeText(xml, u"downloadmd5sum"_s + number, QString::fromLatin1(file.md5));
        writeText(xml, u"download_version"_s + number, file.version);
        writeText(xml, u"downloadtags"_s + number, file.tags.join(u','));
        writeText(xml, u"download_package_type"_s + number, file.packageType);
        writeText(xml, u"download_package_arch"_s + number, file.packageArch);
    }
    xml.writeEndElement();
}

QHttpServerResponse DemoServer::downloadLink(const QString &id, const QString &item)
{
    const ContentItem *content = m_catalog->content(id);
    if (!content)
        return ocsError(101, u"content not found"_s);
    bool ok = false;
    const int index = item.toInt(&ok);
    // Numbers start at 1, so 0 is refused along with text that is no number. This check is also
    // what allows at(index - 1) below and the call to fileUrl().
    if (!ok || index < 1 || index > content->files.size())
        return ocsError(103, u"content item not found"_s);
    // Counted only after both checks, so a refused request does not raise the number of downloads.
    m_catalog->countDownload(id);
    const DownloadFile &file = *filesByName(*content).at(index - 1);
    QHttpServerResponse reply = ocsReply({100, {}, 1, 1}, [&](QXmlStreamWriter &xml) {
        xml.writeStartElement(u"content"_s);
        xml.writeAttribute(u"details"_s, u"download"_s);
        writeText(xml, u"downloadway"_s, u"1"_s);
        writeText(xml, u"downloadlink"_s, fileUrl(*content, index));
        writeText(xml, u"mimetype"_s, file.mimeType);
        writeText(xml, u"packagename"_s, file.packageName);
        writeText(xml, u"packagerepository"_s, file.repository);
        writeText(xml, u"gpgfingerprint"_s, QString());
        writeText(xml, u"gpgsignature"_s, QString());
        writeText(xml, u"downloadmd5sum"_s, QString::fromLatin1(file.md5));
        writeText(xml, u"download_version"_s, file.version);
        writeText(xml, u"downloadtags"_s, file.tags.join(u','));
        writeText(xml, u"download_package_type"_s, file.packageType);
        writeText(xml, u"download_package_arch"_s, file.packageArch);
        writeText(xml, u"repository"_s, file.repository);
        xml.writeEndElement();
    });
    // A fresh link each time: nobody may keep this reply.
    reply.setHeader("Cache-Control"_ba, "no-store"_ba);
    return reply;
}

QHttpServerResponse DemoServer::vote(const QString &id, const QHttpServerRequest &request)
{
    // A vote without credentials is accepted; credentials that were sent but do not match are
    // refused rather than treated as anonymous.
    if (authentication(request) == Auth::Wrong)
        return authenticationRequired();
    // Checked before the vote is recorded, so an unknown item gets an error and the result of
    // Catalog::vote() need not be looked at.
    if (!m_catalog->content(id))
        return ocsError(101, u"content not found"_s);
    const QString text = formFields(request).value(u"vote"_s).trimmed();
    bool ok = false;
    int value = text.toInt(&ok);
    // Older clients vote "good" or "bad" instead of a rating.
    if (text == u"good") {
        value = 100;
        ok = true;
    } else if (text == u"bad") {
        value = 0;
        ok = true;
    }
    // Text that is neither a number nor one of the two words still has ok false from toInt(). Both
    // ends of the range count as votes.
    if (!ok || value < 0 || value > 100)
        return ocsError(102, u"vote must be a number from 0 to 100"_s);
    m_catalog->vote(id, value);
    return ocsReply({100, {}, 0, 0});
}

QHttpServerResponse DemoServer::file(
    const QString &id, const QString &index, const QString &name, const QHttpServerRequest &request) const
{
    const auto refuse = [](Status status, const QByteArray &why) {
        return QHttpServerResponse("text/plain"_ba, why + '\n', status);
    };
    const ContentItem *item = m_catalog->content(id);
    const int number = index.toInt();
    // The order matters: the item and the number are checked before at() uses them. The name must
    // also be that of the file now at this number, so a link made before a rename no longer finds
    // its file.
    if (!item || number < 1 || number > item->files.size() || filesByName(*item).at(number - 1)->name != name)
        return QHttpServerResponse("text/plain"_ba, "file not found\n"_ba, Status::NotFound);
    const QUrlQuery query(request.url());
    const qint64 expires = query.queryItemValue(u"expires"_s).toLongLong();
    const QByteArray token = query.queryItemValue(u"token"_s).toLatin1();
    // The token covers the expiry, so it is checked before the time: a link with a later expiry
    // written into it fails here. A missing expiry reads as 0. The link can still be used during
    // the very second it expires.
    if (token.isEmpty() || token != linkToken(id, number, name, expires))
        return refuse(Status::Forbidden, "invalid download link"_ba);
    if (expires < QDateTime::currentSecsSinceEpoch())
        return refuse(Status::Forbidden, "download link expired"_ba);

    const DownloadFile &download = *filesByName(*item).at(number - 1);
    const QByteArray data = m_catalog->fileData(download);
    // The tag comes from the file's md5 and not from the body, so partial replies carry the tag of
    // the whole file. That is what a client needs for If-Range when it resumes.
    const QByteArray etag = '"' + download.md5 + '"';
    const qint64 size = data.size();
    qint64 first = 0;
    qint64 last = size - 1;
    // A range is served when If-Range, if sent, names this version of the file.
    const QByteArray ifRange = request.value("If-Range").trimmed();
    // If the file has changed since the first part was fetched, the tag no longer matches and the
    // whole file is sent, so that pieces of two versions are not joined. A date in If-Range does
    // not equal the tag either and also leads to the whole file.
    const bool ranged = parseRange(request.value("Range"), size, &first, &last) && (ifRange.isEmpty() || ifRange == etag);
    QHttpServerResponse response = [&] {
        if (!ranged)
            return QHttpServerResponse(download.mimeType.toUtf8(), data);
        // Reached for a start at or past the end, for a reversed range such as 5-3, and for each
        // accepted range of an empty file. The reply names the real size so that the client can
        // ask again.
        if (first >= size || first > last) {
            QHttpServerResponse unsatisfiable("text/plain"_ba, "range not satisfiable\n"_ba, Status::RequestRangeNotSatisfiable);
            unsatisfiable.setHeader("Content-Range"_ba, "bytes */"_ba + QByteArray::number(size));
            return unsatisfiable;
        }
        // Both ends of the range are included, hence the + 1: 0 to 499 is 500 bytes.
        QHttpServerResponse partial(download.mimeType.toUtf8(), data.mid(first, last - first + 1), Status::PartialContent);
        partial.setHeader("Content-Range"_ba,
            "bytes "_ba + QByteArray::number(first) + '-' + QByteArray::number(last) + '/' + QByteArray::number(size));
        return partial;
    }();
    response.setHeader(
        "Content-Disposition"_ba, "attachment; filename=\""_ba + QUrl::toPercentEncoding(download.name) + '"');
    response.setHeader("Accept-Ranges"_ba, "bytes"_ba);
    response.setHeader("ETag"_ba, etag);
    // The link is personal and short-lived; the bytes it names are not shared.
    response.setHeader("Cache-Control"_ba, "private, max-age="_ba + QByteArray::number(m_options.maxAge));
    return response;
}

QHttpServerResponse DemoServer::preview(const QString &name) const
{
    const QByteArray png = m_catalog->preview(name);
    // The catalog returns empty bytes for a name it does not hold. A preview that is found sets no
    // Cache-Control, so finish() gives it a tag and can answer a repeated request with 304.
    if (png.isEmpty())
        return QHttpServerResponse("text/plain"_ba, "file not found\n"_ba, Status::NotFound);
    return QHttpServerResponse("image/png"_ba, png);
}

// Writes a comment and, by calling itself, the whole thread below it. The id must not be empty: an
// empty parent makes Catalog::comments() return the top-level comments instead of replies.
// childcount holds the direct replies only, not those further down.
void DemoServer::writeComment(QXmlStreamWriter &xml, const Comment &comment) const
{
    const QList<Comment> replies = m_catalog->comments(comment.type, comment.content, comment.content2, comment.id);
    xml.writeStartElement(u"comment"_s);
    writeText(xml, u"id"_s, comment.id);
    writeText(xml, u"subject"_s, comment.subject);
    writeText(xml, u"text"_s, comment.text);
    writeText(xml, u"childcount"_s, QString::number(replies.size()));
    writeText(xml, u"user"_s, comment.user);
    writeText(xml, u"date"_s, comment.date);
    writeText(xml, u"score"_s, QString::number(comment.score));
    if (!replies.isEmpty()) {
        xml.writeStartElement(u"children"_s);
        for (const Comment &reply : replies)
            writeComment(xml, reply);
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

QHttpServerResponse DemoServer::comments(
    const QString &type, const QString &id, const QString &id2, const QHttpServerRequest &request) const
{
    // Only top-level comments are listed, counted and paged. Their replies are nested inside them,
    // so a page of 10 can hold more than 10 comments.
    const QList<Comment> all = m_catalog->comments(type, id, id2);
    const int pageSize = pageSizeParameter(request);
    const QList<Comment> page = pageOf(all, pageParameter(request), pageSize);
    return ocsReply({100, {}, int(all.size()), pageSize}, [&](QXmlStreamWriter &xml) {
        for (const Comment &comment : page)
            writeComment(xml, comment);
    });
}

QHttpServerResponse DemoServer::addComment(const QHttpServerRequest &request)
{
    const Auth auth = authentication(request);
    if (auth == Auth::Wrong)
        return authenticationRequired();
    const QMap<QString, QString> fields = formFields(request);
    Comment comment;
    comment.type = fields.value(u"type"_s);
    comment.content = fields.value(u"content"_s);
    comment.content2 = fields.value(u"content2"_s);
    comment.parent = fields.value(u"parent"_s);
    comment.subject = fields.value(u"subject"_s);
    comment.text = fields.value(u"message"_s);
    // A parent of "0" means a top-level comment, which the catalog marks with an empty parent.
    // This has to happen before the parent is looked up below.
    if (comment.parent == u"0")
        comment.parent.clear();
    if (comment.content.isEmpty())
        return ocsError(101, u"content must not be empty"_s);
    if (!QStringList {u"1"_s, u"4"_s, u"7"_s, u"8"_s}.contains(comment.type))
        return ocsError(101, u"unknown comment type"_s);
    // Only type 1 refers to an item of the catalog, so only there can the content id be checked.
    if (comment.type == u"1" && !m_catalog->content(comment.content))
        return ocsError(101, u"content not found"_s);
    if (comment.subject.isEmpty() && comment.text.isEmpty())
        return ocsError(102, u"message or subject must not be empty"_s);
    if (!comment.parent.isEmpty()) {
        const Comment *parent = m_catalog->comment(comment.parent);
        if (!parent || parent->type != comment.type || parent->content != comment.content)
            return ocsError(101, u"parent comment not found"_s);
        // writeComment() looks replies up with the parent's content2. A reply stored with another
        // value would be kept but not shown under its parent, so what the form sent is
        // overwritten.
        comment.content2 = parent->content2;
    }
    // Anonymous comments are allowed; a client that logged in comments under its name.
    comment.user = auth == Auth::Valid ? m_options.user : u"guest"_s;
    comment.date = nowText();
    const Comment added = m_catalog->addComment(comment);
    // Writes the comment the catalog returned, not the local one, which has no id yet.
    return ocsReply({100, {}, 1, 1}, [&](QXmlStreamWriter &xml) { writeComment(xml, added); });
}

// Takes the credentials from the form fields, not from the Authorization header. The password
// field has to be present but may be empty; an empty one is then compared like any other.
QHttpServerResponse DemoServer::checkLogin(const QHttpServerRequest &request) const
{
    const QMap<QString, QString> fields = formFields(request);
    const QString login = fields.value(u"login"_s);
    if (login.isEmpty() || !fields.contains(u"password"_s))
        return ocsError(101, u"please specify all mandatory fields"_s);
    if (login != m_options.user || fields.value(u"password"_s) != m_options.password)
        return ocsError(102, u"login not valid"_s);
    return ocsReply({100, {}, 1, 1}, [&](QXmlStreamWriter &xml) {
        xml.writeStartElement(u"person"_s);
        xml.writeAttribute(u"details"_s, u"check"_s);
        writeText(xml, u"personid"_s, login);
        xml.writeEndElement();
    });
}

void DemoServer::writeProfile(QXmlStreamWriter &xml, const Profile &profile, const QString &details) const
{
    xml.writeStartElement(u"person"_s);
    xml.writeAttribute(u"details"_s, details);
    for (const auto &field : profile)
        writeText(xml, field.first, expand(field.second));
    xml.writeEndElement();
}

QHttpServerResponse DemoServer::person(const QString &id, const QHttpServerRequest &request) const
{
    if (authentication(request) != Auth::Valid)
        return authenticationRequired();
    // The "demo" profile is the account's own, whatever login name it runs under.
    std::optional<Profile> profile = m_catalog->person(id == m_options.user ? u"demo"_s : id);
    if (!profile)
        return ocsError(101, u"person not found"_s);
    // The stored profile has its own id in the first field, personid, so the login name is put in
    // its place: with the user "alice", the "demo" profile is sent as alice. Only this local copy
    // changes, not the catalog.
    if (id == m_options.user)
        profile->first().second = id;
    return ocsReply({100, {}, 1, 1}, [&](QXmlStreamWriter &xml) { writeProfile(xml, *profile, u"full"_s); });
}

QHttpServerResponse DemoServer::setPrivateData(
    const QString &app, const QString &key, const QHttpServerRequest &request)
{
    if (authentication(request) != Auth::Valid)
        return authenticationRequired();
    const QMap<QString, QString> fields = formFields(request);
    // Empty path segments do reach this handler, and an empty app or key means "all" when values
    // are read, so a value stored that way could not be asked for by itself. An empty value is
    // allowed as long as the field was sent.
    if (app.isEmpty() || key.isEmpty() || !fields.contains(u"value"_s))
        return ocsError(101, u"please specify all mandatory fields"_s);
    m_catalog->setPrivateValue(m_options.user, app, key, fields.value(u"value"_s));
    return ocsReply({100, {}, 0, 0});
}

QHttpServerResponse DemoServer::deletePrivateData(
    const QString &app, const QString &key, const QHttpServerRequest &request)
{
    if (authentication(request) != Auth::Valid)
        return authenticationRequired();
    if (!m_catalog->removePrivateValue(m_options.user, app, key))
        return ocsError(101, u"attribute not found"_s);
    return ocsReply({100, {}, 0, 0});
}

QHttpServerResponse DemoServer::privateData(
    const QString &app, const QString &key, const QHttpServerRequest &request) const
{
    if (authentication(request) != Auth::Valid)
        return authenticationRequired();
    // Values belong to the configured user, the only account that can get past the check above.
    // Finding none is a success with a count of 0, unlike deletion, which reports a missing
    // attribute as an error.
    const QList<PrivateValue> values = m_catalog->privateValues(m_options.user, app, key);
    return ocsReply({100, {}, int(values.size()), int(values.size())}, [&](QXmlStreamWriter &xml) {
        for (const PrivateValue &value : values) {
            // key, then value, then timestamp: a reader pairs them in document order.
            xml.writeStartElement(u"privatedata"_s);
            writeText(xml, u"app"_s, value.app);
            writeText(xml, u"key"_s, value.key);
            writeText(xml, u"value"_s, value.value);
            writeText(xml, u"timestamp"_s, value.timestamp.toString(Qt::ISODate));
            xml.writeEndElement();
        }
    });
}

} // namespace Calvix::Demo
