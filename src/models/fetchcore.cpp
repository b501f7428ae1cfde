/*
 * Runs the fetch cycle of a list model. invalidate() drops the current request and arms a zero
 * timer; resetNow() then clears the rows and asks for page 0, and pageFinished() hands the answer
 * to the reader and updates the counters that canFetchMore() judges by. From there fetchMore()
 * sends the next page along the same path. The in-flight flag blocks a second page request while
 * one is pending; the failed and exhausted flags block paging until the next reset.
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
    m_resetTimer.setInterval(0);
    connect(&m_resetTimer, &QTimer::timeout, this, &FetchCore::resetNow);
}

FetchCore::~FetchCore()
{
    dropRequest();
}

void FetchCore::invalidate()
{
    // Raised before the request is dropped, so that an answer to the old request no longer matches
    // even if it still arrives.
    ++m_generation;
    dropRequest();
    m_resetTimer.start();
    setLoading(true);
}

void FetchCore::dropRequest()
{
    if (!m_job) {
        m_inFlight = false;
        return;
    }
    // Must come before abort(), or a finished signal sent by the abort could reach pageFinished().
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
    // With a reported total of 45, 40 items received means more to fetch; without a total, a page
    // of 18 out of 20 is taken as the last.
    return m_totalItems >= 0 ? m_itemsReceived < m_totalItems : m_lastPageFull;
}

void FetchCore::fetchMore()
{
    if (canFetchMore()) {
        // Pages count from zero, so the number of pages loaded is also the next page's number.
        requestPage(m_pagesLoaded);
    }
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
    setErrorString({});
    requestPage(0);
}

void FetchCore::requestPage(int page)
{
    BaseJob *job = m_request(page, m_pageSize);
    if (!job) {
        m_exhausted = true;
        setLoading(false);
        return;
    }
    m_job = job;
    m_inFlight = true;
    const quint64 generation = m_generation;
    // Connected before start(), so that a quick finish is not missed.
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
        m_inFlight = false;
        // The rows already loaded stay; paging stops until the next reset.
        m_failed = true;
        setErrorString(errorText(metadata));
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
    // An empty page ends paging even if the reported total promises more; otherwise a view could
    // keep asking for it without end.
    m_exhausted = m_paging == Paging::SinglePage || received == 0;
    m_inFlight = false;
    setLoading(false);
}

QString FetchCore::errorText(const Metadata &metadata)
{
    Metadata copy = metadata;
    if (metadata.error() == Metadata::OcsError) {
        const QString message = copy.message();
        return message.isEmpty()
            ? QStringLiteral("The server refused the request (status %1)").arg(metadata.statusCode())
            : message;
    }
    const QString status = metadata.statusString();
    return status.isEmpty() ? QStringLiteral("The request failed") : status;
}

void FetchCore::setLoading(bool loading)
{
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

void FetchCore::setErrorString(const QString &text)
{
    if (m_errorString != text) {
        m_errorString = text;
        Q_EMIT errorStringChanged();
    }
}

} // namespace Internal
} // namespace Calvix
