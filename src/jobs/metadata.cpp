/*
 * Holds the outcome of one request: error, status, message, paging figures, resulting id and
 * headers. The accessors go straight to a MetadataPrivate, whose QSharedData base supplies the
 * reference count for sharing it between copies. The two paging setters also record that a value
 * was given, so a caller can tell a reported figure from a default.
 */
#include "metadata.h"

namespace Calvix
{
class MetadataPrivate : public QSharedData
{
public:
    Metadata::Error error = Metadata::NoError;
    QString statusString;
    int statusCode = 0;
    QString message;
    // The defaults stay readable when nothing was reported. totalItems() returns 1 both for an
    // untouched object and after setTotalItems(1); only hasTotalItems() tells the two apart.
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

} // namespace Calvix
