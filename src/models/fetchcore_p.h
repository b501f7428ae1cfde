// Internal header, not part of the public API.
#ifndef CALVIX_FETCHCORE_P_H
#define CALVIX_FETCHCORE_P_H

#include <Calvix/metadata.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace Calvix
{
class BaseJob;

namespace Internal
{
/**
 * The fetching behind every job-backed list model: one coalescing reset, one request at a time,
 * pages on demand, and a generation counter that drops replies meant for rows already reset.
 *
 * The model keeps its rows and hands the core three functions: one that makes the unstarted job
 * for a page (null when there is nothing to ask, e.g. without a provider), one that takes a
 * finished job's items into the rows (inserting them, returning how many items the page held),
 * and one that empties the rows (inside its own model reset). The core emits the state the
 * models publish as properties.
 */
class FetchCore : public QObject
{
    Q_OBJECT
public:
    using PageRequest = std::function<BaseJob *(int page, int pageSize)>;
    using PageReader = std::function<int(BaseJob *job)>;
    using Clearer = std::function<void()>;

    enum class Paging {
        Paged, ///< pages of pageSize() items, fetched on demand
        SinglePage, ///< the first answer is the whole list
    };
    /// What happens to a request that a reset made stale.
    enum class StaleRequest {
        Abort, ///< the model's own job: abort it, so no two requests of one model overlap
        Finish, ///< a job others may share (the category list): let it run, ignore its answer
    };

    FetchCore(
        QObject *parent, Paging paging, StaleRequest stale, PageRequest request, PageReader reader, Clearer clearer);
    ~FetchCore() override;

    /// Inputs changed: reset the rows and ask for the first page at the next pass of the event loop.
    void invalidate();
    bool canFetchMore() const;
    void fetchMore();
    /// After a failure: asks for the failed page again, keeping the rows before it.
    void retry();

    int pageSize() const { return m_pageSize; }
    /// Returns false when size is not positive or unchanged.
    bool setPageSize(int size);
    /// The total the server reported; -1 when unknown.
    int totalItems() const { return m_totalItems; }
    bool isLoading() const { return m_loading; }
    QString errorString() const { return m_errorString; }
    /// The address of the failed request, after redirects; empty without a failure.
    QUrl errorUrl() const { return m_errorUrl; }
    /// Seconds until the core asks again by itself after a rate limit; 0 when it will not.
    int retryAfter() const { return m_retryAfter; }

    /// What failed and what to do, in plain words, for a failed job.
    static QString errorText(const Metadata &metadata);

Q_SIGNALS:
    void totalItemsChanged();
    void loadingChanged();
    void errorStringChanged();

private:
    void resetNow();
    void requestPage(int page);
    void pageFinished(BaseJob *job, quint64 generation);
    void dropRequest();
    void setLoading(bool loading);
    void setTotalItems(int total);
    void setError(const QString &text, const QUrl &url = {}, int retryAfter = 0);

    const Paging m_paging;
    const StaleRequest m_stale;
    const PageRequest m_request;
    const PageReader m_reader;
    const Clearer m_clearer;
    QTimer m_resetTimer;
    QTimer m_retryTimer; ///< a rate-limited request asks again when the server said it may
    QPointer<BaseJob> m_job;
    quint64 m_generation = 0;
    int m_pageSize = 20;
    int m_pagesLoaded = 0;
    int m_itemsReceived = 0;
    int m_totalItems = -1;
    bool m_inFlight = false; ///< from sending until the page's rows are inserted
    bool m_lastPageFull = false;
    bool m_exhausted = false; ///< an empty page, a single-page list, or nothing to ask
    bool m_failed = false;
    bool m_loading = false;
    QString m_errorString;
    QUrl m_errorUrl;
    int m_retryAfter = 0;
};

} // namespace Internal
} // namespace Calvix

#endif
