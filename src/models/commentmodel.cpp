/*
 * Shows the comments on one content item as a flat list model, with replies below the comment they
 * answer and a depth for indenting. A new provider, content id or page size invalidates a
 * FetchCore, which calls back into the constructor's lambdas to request a page, append its
 * comments or empty the model. Views ask for further pages through canFetchMore() and fetchMore().
 */
#include "commentmodel.h"

#include "comment.h"
#include "fetchcore_p.h"
#include "listjob.h"

#include <QDateTime>

namespace Calvix
{
namespace
{
struct CommentRow
{
    Comment comment;
    int depth = 0;
};

// Appends a comment and then its replies, each one level deeper, before moving on to the next
// sibling. If A has replies B and C, and B has reply D, the rows are A 0, B 1, D 2, C 1. The
// recursion goes as deep as the replies nest.
void flatten(const Comment &comment, int depth, QList<CommentRow> &rows)
{
    rows.append({comment, depth});
    const QList<Comment> children = comment.children();
    for (const Comment &child : children) {
        flatten(child, depth + 1, rows);
    }
}
} // namespace

class CommentModelPrivate
{
public:
    Provider provider;
    QString contentId;
    QList<CommentRow> rows;
    Internal::FetchCore *core = nullptr;
};

CommentModel::CommentModel(QObject *parent)
    : QAbstractListModel(parent)
    , d(new CommentModelPrivate)
{
    d->core = new Internal::FetchCore(
        this, Internal::FetchCore::Paging::Paged, Internal::FetchCore::StaleRequest::Abort,
        [this](int page, int pageSize) -> BaseJob * {
            // A request needs both a provider and a content id; null tells the core that no job
            // was started.
            if (!d->provider.isValid() || d->contentId.isEmpty()) {
                return nullptr;
            }
            return d->provider.requestComments(Comment::OnContent, d->contentId, QStringLiteral("0"), page, pageSize);
        },
        [this](BaseJob *job) {
            const QList<Comment> comments = static_cast<ListJob<Comment> *>(job)->itemList();
            // The page is flattened into its own list first, because beginInsertRows() must be
            // told the final number of rows before the model changes.
            QList<CommentRow> rows;
            for (const Comment &comment : comments) {
                flatten(comment, 0, rows);
            }
            if (!rows.isEmpty()) {
                // With 5 rows present and 3 new ones the range is 5 to 7. An empty page must not
                // get here, as its last row would lie before its first.
                beginInsertRows({}, int(d->rows.size()), int(d->rows.size() + rows.size() - 1));
                d->rows.append(rows);
                endInsertRows();
            }
            // Counts the comments of the page itself, not the rows: 2 comments with 3 replies
            // between them add 5 rows but return 2.
            return int(comments.size());
        },
        [this] {
            beginResetModel();
            d->rows.clear();
            endResetModel();
        });
    connect(d->core, &Internal::FetchCore::totalItemsChanged, this, &CommentModel::totalItemsChanged);
    connect(d->core, &Internal::FetchCore::loadingChanged, this, &CommentModel::loadingChanged);
    connect(d->core, &Internal::FetchCore::errorStringChanged, this, &CommentModel::errorStringChanged);
}

CommentModel::~CommentModel() = default;

Provider CommentModel::provider() const
{
    return d->provider;
}
void CommentModel::setProvider(const Provider &provider)
{
    d->provider = provider;
    Q_EMIT providerChanged();
    d->core->invalidate();
}

QString CommentModel::contentId() const
{
    return d->contentId;
}
void CommentModel::setContentId(const QString &id)
{
    // Setting the same id again keeps the loaded rows; reload() invalidates in any case.
    if (d->contentId != id) {
        d->contentId = id;
        Q_EMIT contentIdChanged();
        d->core->invalidate();
    }
}

int CommentModel::pageSize() const
{
    return d->core->pageSize();
}
void CommentModel::setPageSize(int size)
{
    // The core holds the page size and says whether to go on. Pages of different sizes do not line
    // up: the second page starts at item 11 with size 10, but at item 21 with size 20.
    if (d->core->setPageSize(size)) {
        Q_EMIT pageSizeChanged();
        d->core->invalidate();
    }
}

int CommentModel::totalItems() const
{
    // This can differ from rowCount(), which counts replies as rows too.
    return d->core->totalItems();
}
bool CommentModel::isLoading() const
{
    return d->core->isLoading();
}
QString CommentModel::errorString() const
{
    return d->core->errorString();
}
QUrl CommentModel::errorUrl() const
{
    return d->core->errorUrl();
}
int CommentModel::retryAfter() const
{
    return d->core->retryAfter();
}
void CommentModel::reload()
{
    d->core->invalidate();
}
void CommentModel::retry()
{
    d->core->retry();
}

int CommentModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(d->rows.size());
}

QVariant CommentModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    // A reference into the rows, to be used only until the next insertion or reset.
    const CommentRow &row = d->rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case SubjectRole:
        return row.comment.subject();
    case IdRole:
        return row.comment.id();
    case TextRole:
        return row.comment.text();
    case UserNameRole:
        return row.comment.user();
    case DateRole:
        return row.comment.date();
    case ScoreRole:
        return row.comment.score();
    case DepthRole:
        return row.depth;
    default:
        return {};
    }
}

QHash<int, QByteArray> CommentModel::roleNames() const
{
    return {
        {IdRole, "id"},
        {SubjectRole, "subject"},
        {TextRole, "text"},
        {UserNameRole, "user"},
        {DateRole, "date"},
        {ScoreRole, "score"},
        {DepthRole, "depth"},
    };
}

bool CommentModel::canFetchMore(const QModelIndex &parent) const
{
    // The list is flat, so only the root can gain rows.
    return !parent.isValid() && d->core->canFetchMore();
}

void CommentModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid()) {
        d->core->fetchMore();
    }
}

} // namespace Calvix
