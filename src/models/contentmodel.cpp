/*
 * Presents a provider's content search as a flat list model that grows page by page. The search
 * text, category ids and sort mode are kept here and read when a page is requested, while page
 * size, total, loading state and errors live in a FetchCore. Setters store a new value, emit the
 * change and then invalidate the core, which calls back into the constructor's lambdas to request
 * pages, append rows or empty the model.
 */
#include "contentmodel.h"

#include "category.h"
#include "content.h"
#include "fetchcore_p.h"
#include "listjob.h"

#include <QDateTime>
#include <QUrl>

namespace Calvix
{
namespace
{
// One row, with its preview links picked out when the row is made, so that data() can return them
// without asking the content for its URL lists on each call.
struct ContentRow
{
    Content content;
    QUrl preview;
    QUrl smallPreview;
};

// An empty list gives an empty URL, since constFirst() needs at least one element.
QUrl first(const QList<QUrl> &urls)
{
    return urls.isEmpty() ? QUrl() : urls.constFirst();
}
} // namespace

class ContentModelPrivate
{
public:
    Provider provider;
    QString search;
    QStringList categoryIds;
    // Kept as int, like the sortMode() accessors, and cast to Provider::SortMode only when a
    // request is built.
    int sortMode = Provider::ByNewest;
    QList<ContentRow> rows;
    Internal::FetchCore *core = nullptr;
};

ContentModel::ContentModel(QObject *parent)
    : QAbstractListModel(parent)
    , d(new ContentModelPrivate)
{
    // The lambdas reach the settings through d when they run, not when they are created, so a
    // later page request sees the values of that moment. An outdated search is to be aborted here,
    // whereas CategoryModel lets its shared job finish.
    d->core = new Internal::FetchCore(
        this, Internal::FetchCore::Paging::Paged, Internal::FetchCore::StaleRequest::Abort,
        [this](int page, int pageSize) -> BaseJob * {
            if (!d->provider.isValid()) {
                return nullptr;
            }
            // The search takes Category objects but the model keeps only ids, so each id is
            // wrapped in a category with nothing else set. Without ids the list stays empty.
            QList<Category> categories;
            categories.reserve(d->categoryIds.size());
            for (const QString &id : std::as_const(d->categoryIds)) {
                Category category;
                category.setId(id);
                categories.append(category);
            }
            return d->provider.searchContents(
                categories, d->search, Provider::SortMode(d->sortMode), unsigned(page), unsigned(pageSize));
        },
        [this](BaseJob *job) {
            // The cast is unchecked and relies on the job being the one that searchContents()
            // returned above.
            const QList<Content> items = static_cast<ListJob<Content> *>(job)->itemList();
            if (!items.isEmpty()) {
                // New rows go after the present ones: with 20 rows shown and 10 items received,
                // rows 20 to 29 are announced before they are added.
                beginInsertRows({}, int(d->rows.size()), int(d->rows.size() + items.size() - 1));
                d->rows.reserve(d->rows.size() + items.size());
                for (const Content &content : items) {
                    d->rows.append({content, first(content.previewUrls()), first(content.smallPreviewUrls())});
                }
                endInsertRows();
            }
            return int(items.size());
        },
        [this] {
            // Clearing between the two reset calls makes views drop their indexes into the old
            // rows; the next insertion then starts at row 0 again.
            beginResetModel();
            d->rows.clear();
            endResetModel();
        });
    connect(d->core, &Internal::FetchCore::totalItemsChanged, this, &ContentModel::totalItemsChanged);
    connect(d->core, &Internal::FetchCore::loadingChanged, this, &ContentModel::loadingChanged);
    connect(d->core, &Internal::FetchCore::errorStringChanged, this, &ContentModel::errorStringChanged);
}

ContentModel::~ContentModel() = default;

Provider ContentModel::provider() const
{
    return d->provider;
}
void ContentModel::setProvider(const Provider &provider)
{
    d->provider = provider;
    Q_EMIT providerChanged();
    d->core->invalidate();
}

QString ContentModel::search() const
{
    return d->search;
}
void ContentModel::setSearch(const QString &search)
{
    // Setting the same text again neither emits nor discards loaded rows. On a real change,
    // directly connected handlers of searchChanged() run before the core is invalidated.
    if (d->search != search) {
        d->search = search;
        Q_EMIT searchChanged();
        d->core->invalidate();
    }
}

QStringList ContentModel::categoryIds() const
{
    return d->categoryIds;
}
void ContentModel::setCategoryIds(const QStringList &ids)
{
    // The comparison includes the order, so the same ids in another order count as a change and
    // invalidate the results.
    if (d->categoryIds != ids) {
        d->categoryIds = ids;
        Q_EMIT categoryIdsChanged();
        d->core->invalidate();
    }
}

int ContentModel::sortMode() const
{
    return d->sortMode;
}
void ContentModel::setSortMode(int mode)
{
    if (d->sortMode != mode) {
        d->sortMode = mode;
        Q_EMIT sortModeChanged();
        d->core->invalidate();
    }
}

int ContentModel::pageSize() const
{
    return d->core->pageSize();
}
void ContentModel::setPageSize(int size)
{
    // The core stores the size and its answer decides whether anything changed; on false there is
    // no signal and the rows stay.
    if (d->core->setPageSize(size)) {
        Q_EMIT pageSizeChanged();
        d->core->invalidate();
    }
}

int ContentModel::totalItems() const
{
    return d->core->totalItems();
}
bool ContentModel::isLoading() const
{
    return d->core->isLoading();
}
QString ContentModel::errorString() const
{
    return d->core->errorString();
}
QUrl ContentModel::errorUrl() const
{
    return d->core->errorUrl();
}
int ContentModel::retryAfter() const
{
    return d->core->retryAfter();
}
void ContentModel::reload()
{
    d->core->invalidate();
}
void ContentModel::retry()
{
    d->core->retry();
}

Content ContentModel::contentAt(int row) const
{
    // A row out of range gives a default-constructed Content, so callers need not check the row
    // first.
    return row >= 0 && row < d->rows.size() ? d->rows.at(row).content : Content();
}

int ContentModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(d->rows.size());
}

QVariant ContentModel::data(const QModelIndex &index, int role) const
{
    // Must come before the at() below, which needs a row within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const ContentRow &row = d->rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return row.content.name();
    case IdRole:
        return row.content.id();
    case SummaryRole:
        return row.content.summary();
    case RatingRole:
        return row.content.rating();
    case DownloadsRole:
        return row.content.downloads();
    case UpdatedRole:
        return row.content.updated();
    case AuthorRole:
        return row.content.author();
    case PreviewUrlRole:
        return row.preview;
    case SmallPreviewUrlRole:
        return row.smallPreview;
    case ContentRole:
        // Hands out the whole item, so code that has only an index can get at fields without a
        // role of their own.
        return QVariant::fromValue(row.content);
    default:
        return {};
    }
}

QHash<int, QByteArray> ContentModel::roleNames() const
{
    // These names replace the defaults of the base class, so Qt::DisplayRole has none here; QML
    // gets the same text through "name".
    return {
        {IdRole, "id"},
        {NameRole, "name"},
        {SummaryRole, "summary"},
        {RatingRole, "rating"},
        {DownloadsRole, "downloads"},
        {UpdatedRole, "updated"},
        {AuthorRole, "author"},
        {PreviewUrlRole, "previewUrl"},
        {SmallPreviewUrlRole, "smallPreviewUrl"},
        {ContentRole, "content"},
    };
}

bool ContentModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && d->core->canFetchMore();
}

void ContentModel::fetchMore(const QModelIndex &parent)
{
    // A valid parent is a row of this flat list and has no children to load, so the call is
    // ignored.
    if (!parent.isValid()) {
        d->core->fetchMore();
    }
}

} // namespace Calvix
