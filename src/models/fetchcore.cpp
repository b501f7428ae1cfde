/*
 * Drives the paged loading of a list through three callbacks: one makes a job, one reads a
 * finished job into rows and one empties the rows. invalidate() starts a zero-length timer,
 * resetNow() then clears the state and requests page 0, and later pages come through fetchMore()
 * or retry(). pageFinished() updates the counters from which canFetchMore() decides whether
 * another page is worth asking for. Views may call back in from the signals and the reader, so
 * flags are set in an order that keeps such calls from sending a second request.
 */
#include "fetchcore_p.h"

#include "basejob.h"

namespace Calvix
{
namespace Internal
{
FetchCore::FetchCore(
    QObject *parent, Paging paging, StaleRequest stale, PageRequest request, PageReader reader, Clearer clearer)
    : QObject(parent)
    , m_paging(paging)
    , m_stale(stale)
    , m_request(std::move(request))
    , m_reader(std::move(reader))
    , m_clearer(std::move(clearer))
{
    m_resetTimer.setSingleShot(true);
    // The timer fires once control is back in the event loop, and start() restarts a running
    // timer, so five invalidate() calls in a row end in one reset and one first request.
    m_resetTimer.setInterval(0);
    connect(&m_resetTimer, &QTimer::timeout, this, &FetchCore::resetNow);
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &FetchCore::retry);
}

FetchCore::~FetchCore()
{
    dropRequest();
}

void FetchCore::invalidate()
{
    ++m_generation;
    dropRequest();
    m_retryTimer.stop();
    m_resetTimer.start();
    // Loading is reported from here on, so the gap until the timer fires does not look like an
    // empty list at rest.
    setLoading(true);
}

void FetchCore::dropRequest()
{
    if (!m_job) {
        m_inFlight = false;
        return;
    }
    // Disconnecting comes before abort(), or a finished signal caused by the abort could run
    // pageFinished().
    m_job->disconnect(this);
    if (m_stale == StaleRequest::Abort) {
        m_job->abort();
    }
    m_job = nullptr;
    m_inFlight = false;
}

bool FetchCore::canFetchMore() const
{
    if (m_paging != Paging::Paged || m_resetTimer.isActive() || m_inFlight || m_failed || m_exhausted
        || m_pagesLoaded == 0) {
        return false;
    }
    // A known total decides by count: 40 of 45 items means more, 45 of 45 means done. With no
    // total, a full last page (20 items at size 20) suggests another, 13 items do not.
    return m_totalItems >= 0 ? m_itemsReceived < m_totalItems : m_lastPageFull;
}

void FetchCore::fetchMore()
{
    if (canFetchMore()) {
        requestPage(m_pagesLoaded);
    }
}

void FetchCore::retry()
{
    m_retryTimer.stop();
    if (!m_failed || m_inFlight || m_resetTimer.isActive()) {
        return;
    }
    // Without a loaded page there are no rows to keep, so the whole reset runs again and clears
    // the failure on its way.
    if (m_pagesLoaded == 0) {
        invalidate();
        return;
    }
    m_failed = false;
    setError({});
    requestPage(m_pagesLoaded);
}

bool FetchCore::setPageSize(int size)
{
    if (size <= 0 || size == m_pageSize) {
        return false;
    }
    m_pageSize = size;
    return true;
}

void FetchCore::resetNow()
{
    // The paging state goes first: views call canFetchMore() and fetchMore() from the reset's
    // own signals, which must not ask for a page of the old rows.
    m_pagesLoaded = 0;
    m_itemsReceived = 0;
    m_lastPageFull = false;
    m_exhausted = false;
    m_failed = false;
    m_clearer();
    setTotalItems(-1);
    setError({});
    requestPage(0);
}

void FetchCore::requestPage(int page)
{
    BaseJob *job = m_request(page, m_pageSize);
    // No job means nothing to ask: the list counts as exhausted, and the loading state set by
    // invalidate() has to be taken back here.
    if (!job) {
        m_exhausted = true;
        setLoading(false);
        return;
    }
    // The flag and the connection are in place before setLoading() emits and the job starts, so a
    // view reacting to the signal cannot request the same page again.
    m_job = job;
    m_inFlight = true;
    const quint64 generation = m_generation;
    connect(
        job, &BaseJob::finished, this, [this, generation](BaseJob *finished) { pageFinished(finished, generation); });
    setLoading(true);
    job->start();
}

void FetchCore::pageFinished(BaseJob *job, quint64 generation)
{
    if (generation != m_generation) {
        return; // meant for rows that have been reset since
    }
    m_job = nullptr;
    const Metadata metadata = job->metadata();
    if (metadata.error() != Metadata::NoError) {
        // The counters stay as they were, so after two loaded pages retry() asks for page 2 again.
        // While m_failed is set canFetchMore() is false, which keeps scrolling from repeating the
        // failed request.
        m_inFlight = false;
        m_failed = true;
        const int wait = metadata.failure() == Metadata::Failure::RateLimited ? metadata.retryAfter() : 0;
        setError(errorText(metadata), metadata.url(), wait);
        if (wait > 0) {
            m_retryTimer.start(std::chrono::seconds(wait));
        }
        setLoading(false);
        return;
    }
    // Still in flight while the rows go in: views call fetchMore() from the insertion signals.
    if (metadata.hasTotalItems()) {
        setTotalItems(Metadata(metadata).totalItems());
    }
    const int received = m_reader(job);
    ++m_pagesLoaded;
    m_itemsReceived += received;
    m_lastPageFull = received >= m_pageSize;
    // An empty page ends the list even if the reported total is higher, or views would go on
    // asking for pages that bring nothing.
    m_exhausted = m_paging == Paging::SinglePage || received == 0;
    m_inFlight = false;
    setLoading(false);
}

QString FetchCore::errorText(const Metadata &metadata)
{
    Metadata copy = metadata;
    switch (metadata.failure()) {
    case Metadata::Failure::Ocs: {
        const QString message = copy.message();
        return message.isEmpty() ? tr("The server refused the request (code %1).").arg(metadata.statusCode()) : message;
    }
    case Metadata::Failure::Http:
        return metadata.statusCode() >= 500
            ? tr("The server has a problem (HTTP %1). Try again later.").arg(metadata.statusCode())
            : tr("The server did not find what was asked for (HTTP %1).").arg(metadata.statusCode());
    case Metadata::Failure::Transport:
        return tr("Could not reach the server. Check the network connection and try again.");
    case Metadata::Failure::Timeout:
        return tr("The server did not answer in time. Try again later.");
    case Metadata::Failure::Tls:
        return tr("The secure connection to the server failed: its certificate is not trusted.");
    case Metadata::Failure::LoginRefused:
        return tr("The server wants you to sign in, or did not accept the login.");
    case Metadata::Failure::NotOcs:
    case Metadata::Failure::BrokenReply:
        return tr("The server sent an answer that is not a store reply. The address may be wrong; try again later.");
    case Metadata::Failure::NotInCache:
        return tr("This is not saved for offline use. Connect to the network and try again.");
    case Metadata::Failure::RateLimited: {
        // An OCS server says why in its message; HTTP 429 and 503 only say when.
        const QString message = copy.message();
        const QString why = message.isEmpty() ? tr("The server is busy.") : message;
        return metadata.retryAfter() > 0
            ? tr("%1 Trying again in %n second(s).", nullptr, metadata.retryAfter()).arg(why)
            : message.isEmpty() ? tr("%1 Try again in a few minutes.").arg(why) : message;
    }
    case Metadata::Failure::TooLarge:
        return tr("The server sent more than the store accepts.");
    default:
        return tr("The request failed. Try again.");
    }
}

void FetchCore::setLoading(bool loading)
{
    // Signals only on a change: invalidate() and requestPage() both set true, yet listeners hear
    // it once.
    if (m_loading != loading) {
        m_loading = loading;
        Q_EMIT loadingChanged();
    }
}

void FetchCore::setTotalItems(int total)
{
    if (m_totalItems != total) {
        m_totalItems = total;
        Q_EMIT totalItemsChanged();
    }
}

void FetchCore::setError(const QString &text, const QUrl &url, int retryAfter)
{
    if (m_errorString != text || m_errorUrl != url || m_retryAfter != retryAfter) {
        m_errorString = text;
        m_errorUrl = url;
        m_retryAfter = retryAfter;
        Q_EMIT errorStringChanged();
    }
}

} // namespace Internal
} // namespace Calvix
