/*
 * Holds what is known about one finished request: the kind of error, the status, the paging
 * numbers and the reply headers. The setters fill a shared record, and two questions are answered
 * from it on demand: whether the server asked the caller to slow down, and for how many seconds.
 * Both read the stored status and headers, so those must be set before asking.
 */
#include "metadata.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <limits>

namespace Calvix
{
class MetadataPrivate : public QSharedData
{
public:
    Metadata::Error error = Metadata::NoError;
    Metadata::Failure failure = Metadata::Failure::None;
    QUrl url;
    QString contentType;
    QList<QSslError> sslErrors;
    QString statusString;
    int statusCode = 0;
    QString message;
    // The paging numbers start at 1, which looks like a real answer; the two flags below tell a
    // number that was set from this default.
    int totalItems = 1;
    int itemsPerPage = 1;
    bool hasTotalItems = false;
    bool hasItemsPerPage = false;
    QString resultingId;
    QList<QPair<QByteArray, QByteArray>> headers;
};

Metadata::Metadata()
    : d(new MetadataPrivate)
{
}
Metadata::Metadata(const Metadata &other) = default;
Metadata::Metadata(Metadata &&other) noexcept = default;
Metadata &Metadata::operator=(const Metadata &other) = default;
Metadata::~Metadata() = default;

Metadata::Error Metadata::error() const { return d->error; }
void Metadata::setError(Error error) { d->error = error; }
Metadata::Failure Metadata::failure() const { return d->failure; }
void Metadata::setFailure(Failure failure) { d->failure = failure; }
QUrl Metadata::url() const { return d->url; }
// A password in the URL is dropped before it is stored, so url() cannot hand it on; a user name
// stays.
void Metadata::setUrl(const QUrl &url) { d->url = url.adjusted(QUrl::RemovePassword); }
QString Metadata::contentType() const { return d->contentType; }
void Metadata::setContentType(const QString &type) { d->contentType = type; }
QList<QSslError> Metadata::sslErrors() const { return d->sslErrors; }
void Metadata::setSslErrors(const QList<QSslError> &errors) { d->sslErrors = errors; }
QString Metadata::statusString() const { return d->statusString; }
void Metadata::setStatusString(const QString &status) { d->statusString = status; }
int Metadata::statusCode() const { return d->statusCode; }
void Metadata::setStatusCode(int code) { d->statusCode = code; }
QString Metadata::message() { return d->message; }
void Metadata::setMessage(const QString &message) { d->message = message; }
int Metadata::totalItems() { return d->totalItems; }
void Metadata::setTotalItems(int items)
{
    d->totalItems = items;
    // Set whatever the number is, so a total of 0 still counts as given.
    d->hasTotalItems = true;
}
int Metadata::itemsPerPage() { return d->itemsPerPage; }
void Metadata::setItemsPerPage(int itemsPerPage)
{
    d->itemsPerPage = itemsPerPage;
    d->hasItemsPerPage = true;
}
bool Metadata::hasTotalItems() const { return d->hasTotalItems; }
bool Metadata::hasItemsPerPage() const { return d->hasItemsPerPage; }
QString Metadata::resultingId() { return d->resultingId; }
void Metadata::setResultingId(const QString &id) { d->resultingId = id; }
QList<QPair<QByteArray, QByteArray>> Metadata::headers() const { return d->headers; }
void Metadata::setHeaders(const QList<QPair<QByteArray, QByteArray>> &headers) { d->headers = headers; }

namespace
{
QByteArray headerValue(const QList<QPair<QByteArray, QByteArray>> &headers, const char *name)
{
    for (const auto &header : headers) {
        // Header names are compared without regard to case, and the first match wins when a header
        // is repeated. A missing header and an empty one both give an empty result.
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            return header.second.trimmed();
        }
    }
    return {};
}

// Retry-After is either delay-seconds or an HTTP date (IMF-fixdate, or the obsolete RFC 850
// and asctime forms, which servers still send now and then).
int retryAfterSeconds(const QByteArray &value)
{
    if (value.isEmpty()) {
        return 0;
    }
    bool isNumber = false;
    const qlonglong seconds = value.toLongLong(&isNumber);
    if (isNumber) {
        // Clamped to the range of int: "120" gives 120 and "-5" gives 0.
        return int(std::clamp<qlonglong>(seconds, 0, std::numeric_limits<int>::max()));
    }
    // The weekday is left out: QLocale checks it against the date, and the two-digit years of
    // the RFC 850 form are read as 19xx, whose weekdays differ.
    const QString text = QString::fromLatin1(value).simplified();
    // Cuts up to the first space: "Sun, 06 Nov 1994 08:49:37 GMT" becomes "06 Nov 1994 08:49:37
    // GMT". The simplified() above has already reduced the double space that asctime puts before a
    // one-digit day.
    const QString date = text.mid(text.indexOf(u' ') + 1);
    const QLocale c = QLocale::c();
    QDateTime when;
    for (const QStringView format : {u"dd MMM yyyy HH:mm:ss 'GMT'", u"dd-MMM-yy HH:mm:ss 'GMT'", u"MMM d HH:mm:ss yyyy"}) {
        when = c.toDateTime(date, format.toString());
        if (when.isValid()) {
            break;
        }
    }
    if (!when.isValid()) {
        return 0;
    }
    // The parsed time carries no zone of its own, so it is declared to be UTC without shifting the
    // clock time.
    when.setTimeZone(QTimeZone::utc());
    // A year such as 30 is read as 1930 and becomes 2030, while 94 stays 1994.
    if (when.date().year() < 1970) {
        when = when.addYears(100); // two-digit years of the RFC 850 form
    }
    // A date already past gives 0 rather than a negative wait.
    return int(std::clamp<qint64>(QDateTime::currentDateTimeUtc().secsTo(when), 0, std::numeric_limits<int>::max()));
}
} // namespace

bool Metadata::isRateLimited() const
{
    switch (d->error) {
    case OcsError:
        // Both parts are needed: the code alone is not taken as a refusal without the "failed"
        // status.
        return d->statusCode == 200 && d->statusString == u"failed";
    case NetworkError:
        // 429 is enough by itself. A 503 counts only when it comes with a Retry-After value;
        // without one it is an ordinary outage.
        return d->statusCode == 429 || (d->statusCode == 503 && !headerValue(d->headers, "Retry-After").isEmpty());
    case NoError:
        break;
    }
    return false;
}

// Gives 0 when the header is missing, unreadable or already past, and does not look at the error,
// so ask isRateLimited() first to know whether a limit applies.
int Metadata::retryAfter() const
{
    return retryAfterSeconds(headerValue(d->headers, "Retry-After"));
}

} // namespace Calvix
