#ifndef CALVIX_METADATA_H
#define CALVIX_METADATA_H

#include <Calvix/calvix_export.h>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSharedDataPointer>
#include <QString>

namespace Calvix
{
class MetadataPrivate;

/**
 * Status record of a finished job: outcome kind, the OCS status, the paging totals
 * of a list and the id of a resource created by a POST or PUT.
 */
class CALVIX_EXPORT Metadata
{
public:
    enum Error {
        NoError = 0, ///< the reply was read and carried an OCS success code
        NetworkError, ///< transport or HTTP failure, or a redirect that was not followed
        OcsError ///< the reply was read but reported an OCS failure
    };

    Metadata();
    Metadata(const Metadata &other);
    Metadata(Metadata &&other) noexcept;
    Metadata &operator=(const Metadata &other);
    Metadata &operator=(Metadata &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~Metadata();
    void swap(Metadata &other) noexcept { d.swap(other.d); }

    Error error() const;
    void setError(Error error);

    /// OCS status text; after a transport failure the reply's error string
    QString statusString() const;
    void setStatusString(const QString &status);

    /// OCS status code; after a transport failure the HTTP status (0 without an answer)
    int statusCode() const;
    void setStatusCode(int code);

    // These four getters are non-const and detach a shared copy first.
    QString message();
    void setMessage(const QString &message);
    int totalItems();
    void setTotalItems(int items);
    int itemsPerPage();
    void setItemsPerPage(int itemsPerPage);
    /// id of a resource created by a POST or PUT
    QString resultingId();
    void setResultingId(const QString &id);

    /// raw reply headers, filled after a transport failure
    QList<QPair<QByteArray, QByteArray>> headers() const;
    void setHeaders(const QList<QPair<QByteArray, QByteArray>> &headers);

    /**
     * Whether the server turned the request away for sending too many: OCS status code 200 with
     * the status "failed", HTTP 429, or HTTP 503 with a Retry-After header. The library never
     * retries by itself; wait retryAfter() seconds (or longer) before asking again.
     */
    bool isRateLimited() const;
    /**
     * Seconds the server asked to wait, from the Retry-After header of a failed reply (given as
     * seconds or as an HTTP date, counted from now); 0 when the reply named no time.
     */
    int retryAfter() const;

private:
    QSharedDataPointer<MetadataPrivate> d;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Metadata)

#endif
