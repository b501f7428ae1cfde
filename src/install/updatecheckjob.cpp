/*
 * Asks the providers for the current content of installed items and derives the available updates
 * from the answers. start() groups the records into items from the event loop, next() keeps a
 * limited number of requests running and is called again as each one ends, and finish() announces
 * the end once. Records with an unknown provider, or whose request reports an error, stay
 * unchecked. The job deletes itself after finished(), so results have to be read while that signal
 * is handled.
 */
#include "updatecheckjob.h"
#include "itemjob.h"

#include <QHash>
#include <QPointer>
#include <QTimer>

namespace Calvix
{
class UpdateCheckJobPrivate
{
public:
    struct Item
    {
        Provider provider;
        QString contentId;
        QList<qsizetype> records; // indexes into records
        bool done = false;
        Content current;
    };

    QList<Provider> providers;
    QList<InstalledRecord> records;
    QList<Item> items;
    // Runs parallel to records: the same length and the same indexes.
    QList<bool> checked;
    // Items before this index have been requested or skipped, and none is tried twice.
    qsizetype nextItem = 0;
    int running = 0;
    int parallel = 8;
    bool started = false;
    bool aborted = false;
    bool finished = false;
    Metadata metadata;
    QList<QPointer<BaseJob>> jobs;
};

UpdateCheckJob::UpdateCheckJob(const QList<Provider> &providers, const QList<InstalledRecord> &records)
    : d(new UpdateCheckJobPrivate)
{
    d->providers = providers;
    d->records = records;
    d->checked = QList<bool>(records.size(), false);
}

UpdateCheckJob::~UpdateCheckJob() = default;

int UpdateCheckJob::parallelRequests() const
{
    return d->parallel;
}

void UpdateCheckJob::setParallelRequests(int count)
{
    // With a limit of 0, next() would start nothing and, with items left, never finish either.
    d->parallel = std::max(1, count);
}

void UpdateCheckJob::start()
{
    if (d->started) {
        return;
    }
    d->started = true;
    // Deferring the work lets the caller connect to finished() after start(), even when there is
    // nothing to request.
    QTimer::singleShot(0, this, [this] {
        // One request per item, whatever number of its files is installed.
        QHash<QPair<QString, QString>, qsizetype> byItem;
        for (qsizetype i = 0; i < d->records.size(); ++i) {
            const InstalledRecord &record = d->records.at(i);
            // A record whose provider is not in the list joins no item and so is reported by
            // unchecked().
            const auto provider = std::find_if(d->providers.cbegin(), d->providers.cend(),
                [&](const Provider &p) { return p.baseUrl() == record.provider(); });
            if (provider == d->providers.cend()) {
                continue;
            }
            const QPair<QString, QString> key(record.provider().toString(), record.contentId());
            auto it = byItem.constFind(key);
            if (it == byItem.cend()) {
                // The size before the append is the index the new item gets. If records 0 and 2
                // share a key and 1 does not, the items hold {0, 2} and {1}.
                it = byItem.insert(key, d->items.size());
                d->items.append({*provider, record.contentId(), {}, false, {}});
            }
            d->items[*it].records.append(i);
        }
        next();
    });
}

void UpdateCheckJob::abort()
{
    // Set before the loop, so a request that ends while being aborted does not make next() start
    // another.
    d->aborted = true;
    for (const QPointer<BaseJob> &job : std::as_const(d->jobs)) {
        if (job) {
            job->abort();
        }
    }
    d->jobs.clear();
    d->running = 0;
    d->metadata.setFailure(Metadata::Failure::Aborted);
    if (d->started) {
        // next() no longer calls finish() once aborted is set, so the end is announced from here,
        // after abort() has returned.
        QTimer::singleShot(0, this, [this] { finish(); });
    }
}

void UpdateCheckJob::next()
{
    while (!d->aborted && d->running < d->parallel && d->nextItem < d->items.size()) {
        const qsizetype index = d->nextItem++;
        ItemJob<Content> *job = d->items[index].provider.requestContent(d->items.at(index).contentId);
        if (!job) {
            // No request could be made: the item is passed over, its records stay unchecked, and
            // no slot is used.
            continue;
        }
        ++d->running;
        d->jobs.append(job);
        connect(job, &BaseJob::finished, this, [this, job, index] {
            --d->running;
            d->jobs.removeAll(job);
            const Metadata metadata = job->metadata();
            if (metadata.error() == Metadata::NoError) {
                d->items[index].done = true;
                d->items[index].current = job->result();
                for (qsizetype record : d->items.at(index).records) {
                    d->checked[record] = true;
                }
            } else if (d->metadata.failure() == Metadata::Failure::None && d->metadata.error() == Metadata::NoError) {
                // Only the first error is kept; later ones do not overwrite it.
                d->metadata = metadata;
            }
            next();
        });
        job->start();
    }
    // True when the last request has ended, and also at once when there were no items or none gave
    // a job.
    if (!d->aborted && d->running == 0 && d->nextItem >= d->items.size()) {
        finish();
    }
}

void UpdateCheckJob::finish()
{
    // A second abort(), or one after the last request has ended, leads here again; without this
    // test finished() would be emitted twice.
    if (d->finished) {
        return;
    }
    d->finished = true;
    Q_EMIT finished(this);
    deleteLater();
}

// Spreads each item's content over its records, then runs Update::find for the checked ones. The
// list is computed anew on each call and keeps the order of the records.
QList<Update> UpdateCheckJob::updates() const
{
    QList<Content> current(d->records.size());
    for (const UpdateCheckJobPrivate::Item &item : std::as_const(d->items)) {
        for (qsizetype record : item.records) {
            current[record] = item.current;
        }
    }
    QList<Update> updates;
    for (qsizetype i = 0; i < d->records.size(); ++i) {
        if (d->checked.at(i)) {
            if (Update update = Update::find(d->records.at(i), current.at(i)); update.isValid()) {
                updates.append(update);
            }
        }
    }
    return updates;
}

// Until requests have been answered this includes records that are merely waiting, so it is
// meaningful only at the end.
QList<InstalledRecord> UpdateCheckJob::unchecked() const
{
    QList<InstalledRecord> unchecked;
    for (qsizetype i = 0; i < d->records.size(); ++i) {
        if (!d->checked.at(i)) {
            unchecked.append(d->records.at(i));
        }
    }
    return unchecked;
}

Metadata UpdateCheckJob::metadata() const
{
    return d->metadata;
}

} // namespace Calvix
