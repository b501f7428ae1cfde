#ifndef CALVIX_METADATA_H
#define CALVIX_METADATA_H

#include <Calvix/calvix_export.h>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSharedDataPointer>
#include <QSslError>
#include <QString>
#include <QUrl>

namespace Calvix
{
class MetadataPrivate;

/**
 * The outcome of a finished job: whether it succeeded (error()), the kind of failure
 * (failure()), the status code and text, and for lists the paging totals; also the id of a
 * resource a POST or PUT created. BaseJob::metadata() gives it from the finished() handler on.
 *
 * @code
 * connect(job, &Calvix::BaseJob::finished, this, [this, job] {
 *     Calvix::Metadata outcome = job->metadata();
 *     switch (outcome.failure()) {
 *     case Calvix::Metadata::Failure::None:
 *         showItems(job->itemList(), outcome.hasTotalItems() ? outcome.totalItems() : -1);
 *         break;
 *     case Calvix::Metadata::Failure::Aborted:
 *         break; // abort() was called: no result
 *     case Calvix::Metadata::Failure::LoginRefused:
 *         askForLogin();
 *         break;
 *     default:
 *         showError(outcome.statusString()); // for people; act on failure(), not on the words
 *     }
 * });
 * @endcode
 *
 * statusCode() is the OCS code after a reply in OCS, and the HTTP status after a NetworkError
 * (0 when no answer came, and after an abort). The guide \ref jobs has the table of outcomes.
 *
 * Thread safety: reentrant; a value, implicitly shared with an atomic count; copies may go to
 * other threads, one object must not be written from two threads at once.
 */
class CALVIX_EXPORT Metadata
{
public:
    /// The outcome kind of a finished job.
    enum Error {
        NoError = 0, ///< the reply was read and reported success (OCS code 100, or 101..199 with status "ok"), or the job was aborted
        NetworkError, ///< transport or HTTP failure, a redirect not followed, or a request the platform cannot send
        OcsError ///< the reply was read but reported an OCS failure
    };

    /**
     * Why a job did not succeed, for applications that act on the kind of failure rather than on
     * its text. error() stays the coarse outcome; this tells the cases apart. New values may be
     * added at the end in minor releases, so a switch over it needs a default.
     * \since 6.3
     */
    enum class Failure {
        None, ///< success: the reply was read and reported OCS success
        Ocs, ///< the server answered in OCS and reported a failure (see statusCode() and message())
        Http, ///< the server answered with an HTTP error status (see statusCode())
        Transport, ///< no answer: the connection was refused or lost, the host unknown, a redirect refused
        Timeout, ///< the transfer timeout ran out without data
        Tls, ///< the TLS handshake failed (see sslErrors())
        LoginRefused, ///< the server refused the login, or asked for one the request did not carry (HTTP 401)
        NotOcs, ///< the server answered with something that is not an OCS reply (an HTML page, an empty body)
        BrokenReply, ///< an OCS reply that is not well-formed XML: cut off, mismatched tags; nothing of it was read
        NotInCache, ///< the network mode allowed only cached answers and the reply was not cached
        RateLimited, ///< the server turned the request away for sending too many (see retryAfter())
        TooLarge, ///< the reply was larger than the library accepts
        Aborted, ///< the application aborted the job; error() is NoError
        ChecksumMismatch, ///< a downloaded file did not match the checksum the server gave
        NotAFile, ///< a download answered with a page (HTML) instead of the file
        TargetExists, ///< a download's target exists, or another running download writes it
        WriteFailed, ///< a download or an install could not be written: a full disk, a folder without write access, the install registry
        ArchiveRefused, ///< an archive to install was refused as unsafe or too large; message() says why \since 6.3
    };

    /// NoError, status code 0, one total item and one item per page, everything else empty.
    Metadata();
    /// Shares the record of other; the first change to either copy detaches it.
    Metadata(const Metadata &other);
    /// Takes over the record of other, which may then only be assigned to or destroyed.
    Metadata(Metadata &&other) noexcept;
    /// Shares the record of other.
    Metadata &operator=(const Metadata &other);
    /// Swaps records with other.
    Metadata &operator=(Metadata &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Drops this copy's share of the record.
    ~Metadata();
    /// Swaps the records of this object and other; never fails.
    void swap(Metadata &other) noexcept { d.swap(other.d); }

    /// The kind of outcome; test this first.
    Error error() const;
    /// Sets error().
    void setError(Error error);

    /// The kind of failure; Failure::None on success. \since 6.3
    Failure failure() const;
    /// Sets failure(). \since 6.3
    void setFailure(Failure failure);
    /// The URL of the last reply, after redirects, without any password; empty when the job
    /// sent nothing. \since 6.3
    QUrl url() const;
    /// Sets url(); a password in url is dropped. \since 6.3
    void setUrl(const QUrl &url);
    /// The media type of the last reply without parameters ("application/xml", "text/html"); empty
    /// when the server named none. \since 6.3
    QString contentType() const;
    /// Sets contentType(). \since 6.3
    void setContentType(const QString &type);
    /// The TLS errors the handshake of the last reply met; empty when it met none. \since 6.3
    QList<QSslError> sslErrors() const;
    /// Sets sslErrors(). \since 6.3
    void setSslErrors(const QList<QSslError> &errors);

    /// OCS status text ("ok", "failed"); after a transport failure the reply's error string, without
    /// any password, or "Too many redirects" / "Redirect not followed: ..."
    QString statusString() const;
    /// Sets statusString().
    void setStatusString(const QString &status);

    /// OCS status code; after a transport failure the HTTP status (0 without an answer)
    int statusCode() const;
    /// Sets statusCode().
    void setStatusCode(int code);

    // These four getters are non-const and detach a shared copy first.
    /// The server's OCS message, a human-readable explanation of the status.
    QString message();
    /// Sets message().
    void setMessage(const QString &message);
    /// The number of items of a list across all pages, as the server counts them; 1 when it said
    /// nothing, which hasTotalItems() tells apart (the models' totalItems() give -1 then).
    int totalItems();
    /// Sets totalItems().
    void setTotalItems(int items);
    /// The page size the server used for a list; 1 when it said nothing, which hasItemsPerPage()
    /// tells apart.
    int itemsPerPage();
    /// Sets itemsPerPage().
    void setItemsPerPage(int itemsPerPage);
    /// Whether the total was set, by the reply's "totalitems" or by setTotalItems(): a list reply
    /// without it still reads as 1 item, so callers that page treat the total as unknown, as
    /// ContentModel::totalItems() and CommentModel::totalItems() do with -1. \since 6.3
    bool hasTotalItems() const;
    /// Whether the page size was set, by the reply's "itemsperpage" or by setItemsPerPage().
    /// \since 6.3
    bool hasItemsPerPage() const;
    /// The id of a project or build job created by a POST or PUT ("projectid" or "buildjobid" in "data").
    QString resultingId();
    /// Sets resultingId().
    void setResultingId(const QString &id);

    /// raw reply headers, filled after a transport failure
    QList<QPair<QByteArray, QByteArray>> headers() const;
    /// Sets headers().
    void setHeaders(const QList<QPair<QByteArray, QByteArray>> &headers);

    /**
     * Whether the server turned the request away for sending too many: OCS status code 200 with
     * the status "failed", HTTP 429, or HTTP 503 with a Retry-After header. Jobs never retry by
     * themselves; wait retryAfter() seconds (or longer) before asking again. The item models
     * (ContentModel and the others) ask again after retryAfter() seconds when it is not 0.
     * \since 6.3
     */
    bool isRateLimited() const;
    /**
     * Seconds the server asked to wait, from the Retry-After header of a failed reply (given as
     * seconds or as an HTTP date, counted from now); 0 when the reply named no time.
     * \since 6.3
     */
    int retryAfter() const;

private:
    QSharedDataPointer<MetadataPrivate> d;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::Metadata)

#endif
