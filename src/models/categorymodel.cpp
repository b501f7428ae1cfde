/*
 * Turns a provider's unordered category list into a flat list model whose rows run depth first,
 * each with its depth, so that a view can indent them as a tree. A FetchCore drives the loading
 * through lambdas given in the constructor: one starts the job, one adds its result as rows, one
 * empties the model. Changing the provider and reloading both go through invalidate(), and loading
 * and error state are read back from the core.
 */
#include "categorymodel.h"

#include "category.h"
#include "fetchcore_p.h"
#include "listjob.h"

#include <QHash>

namespace Calvix
{
namespace
{
struct CategoryRow
{
    Category category;
    int depth = 0;
};
} // namespace

class CategoryModelPrivate
{
public:
    Provider provider;
    // In the order treeOrder() gives: the descendants of a row follow it directly, which
    // subtreeIds() relies on.
    QList<CategoryRow> rows;
    Internal::FetchCore *core = nullptr;
};

// Returns pairs of an index into categories and a depth, with each index once. Outside cycles a
// parent comes before its children, and siblings keep server order. For A, B, C where only A has a
// parent, C, the result is (1,0), (2,0), (0,1).
QList<QPair<int, int>> CategoryModel::treeOrder(const QList<Category> &categories)
{
    QHash<QString, int> byId;
    for (int i = 0; i < categories.size(); ++i) {
        byId.insert(categories.at(i).id(), i); // a repeated id: the later one is the parent others see
    }
    QHash<int, QList<int>> children;
    QList<int> roots;
    for (int i = 0; i < categories.size(); ++i) {
        const auto parent = byId.constFind(categories.at(i).parentId());
        // A category whose parent is not in the list, or that names itself as parent, becomes a
        // top-level row and is not lost.
        if (parent == byId.cend() || *parent == i) {
            roots.append(i);
        } else {
            children[*parent].append(i);
        }
    }

    QList<QPair<int, int>> order;
    order.reserve(categories.size());
    QList<bool> placed(categories.size(), false);
    // Depth first with an explicit stack: no recursion depth to worry about on a deep tree.
    const auto walk = [&](int root) {
        QList<QPair<int, int>> stack {{root, 0}};
        while (!stack.isEmpty()) {
            const auto [index, depth] = stack.takeLast();
            // True when a cycle leads back to its start, or to a row an earlier walk placed.
            // Without this check a cycle would keep the loop running for ever.
            if (placed.at(index)) {
                continue;
            }
            placed[index] = true;
            order.append({index, depth});
            const QList<int> kids = children.value(index);
            // The stack hands back its last entry first, so children are pushed in reverse to come
            // out in server order.
            for (auto it = kids.crbegin(); it != kids.crend(); ++it) {
                stack.append({*it, depth + 1});
            }
        }
    };
    for (int root : std::as_const(roots)) {
        walk(root);
    }
    // What is left hangs in a cycle: its first member in server order becomes a top-level row.
    for (int i = 0; i < categories.size(); ++i) {
        // If A and B name each other as parent, the walk from A places A at depth 0 and B at depth
        // 1, so B starts no walk of its own.
        if (!placed.at(i)) {
            walk(i);
        }
    }
    return order;
}

CategoryModel::CategoryModel(QObject *parent)
    : QAbstractListModel(parent)
    , d(new CategoryModelPrivate)
{
    // The provider hands every caller in this thread the same running category job: let a stale
    // one finish for the others.
    d->core = new Internal::FetchCore(
        this, Internal::FetchCore::Paging::SinglePage, Internal::FetchCore::StaleRequest::Finish,
        [this](int, int) -> BaseJob * { return d->provider.isValid() ? d->provider.requestCategories() : nullptr; },
        [this](BaseJob *job) {
            const QList<Category> categories = static_cast<ListJob<Category> *>(job)->itemList();
            if (!categories.isEmpty()) {
                const QList<QPair<int, int>> order = treeOrder(categories);
                // The range starts at row 0 although the rows are appended, so the model must be
                // empty when a result arrives.
                beginInsertRows({}, 0, int(order.size() - 1));
                d->rows.reserve(order.size());
                for (const auto &[index, depth] : order) {
                    d->rows.append({categories.at(index), depth});
                }
                endInsertRows();
            }
            return int(categories.size());
        },
        [this] {
            beginResetModel();
            d->rows.clear();
            endResetModel();
        });
    connect(d->core, &Internal::FetchCore::loadingChanged, this, &CategoryModel::loadingChanged);
    connect(d->core, &Internal::FetchCore::errorStringChanged, this, &CategoryModel::errorStringChanged);
}

CategoryModel::~CategoryModel() = default;

Provider CategoryModel::provider() const
{
    return d->provider;
}
void CategoryModel::setProvider(const Provider &provider)
{
    // There is no comparison with the old provider: each call emits and invalidates, even for the
    // same one. The new value is stored first so that the next request uses it.
    d->provider = provider;
    Q_EMIT providerChanged();
    d->core->invalidate();
}

bool CategoryModel::isLoading() const
{
    return d->core->isLoading();
}
QString CategoryModel::errorString() const
{
    return d->core->errorString();
}
QUrl CategoryModel::errorUrl() const
{
    return d->core->errorUrl();
}
int CategoryModel::retryAfter() const
{
    return d->core->retryAfter();
}
void CategoryModel::reload()
{
    d->core->invalidate();
}
void CategoryModel::retry()
{
    d->core->retry();
}

// The id of the row and those of all its descendants, or an empty list for a row out of range. The
// descendants are the unbroken run of deeper rows after it: with depths 0, 1, 2, 1, 0, row 1 gives
// rows 1 and 2, and row 0 gives rows 0 to 3.
QStringList CategoryModel::subtreeIds(int row) const
{
    if (row < 0 || row >= d->rows.size()) {
        return {};
    }
    const int depth = d->rows.at(row).depth;
    QStringList ids {d->rows.at(row).category.id()};
    for (int below = row + 1; below < d->rows.size() && d->rows.at(below).depth > depth; ++below) {
        ids.append(d->rows.at(below).category.id());
    }
    return ids;
}

Category CategoryModel::categoryAt(int row) const
{
    return row >= 0 && row < d->rows.size() ? d->rows.at(row).category : Category();
}

int CategoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(d->rows.size());
}

QVariant CategoryModel::data(const QModelIndex &index, int role) const
{
    // Turns away indexes of another model or past the end, so the at() below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const CategoryRow &row = d->rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole: {
        const QString displayName = row.category.displayName();
        // Falls back to the name when there is no display name, while DisplayNameRole returns the
        // empty text as it is.
        return displayName.isEmpty() ? row.category.name() : displayName;
    }
    case IdRole:
        return row.category.id();
    case NameRole:
        return row.category.name();
    case DisplayNameRole:
        return row.category.displayName();
    case ParentIdRole:
        return row.category.parentId();
    case XdgTypeRole:
        return row.category.xdgType();
    case DepthRole:
        return row.depth;
    default:
        return {};
    }
}

QHash<int, QByteArray> CategoryModel::roleNames() const
{
    return {
        {IdRole, "id"},
        {NameRole, "name"},
        {DisplayNameRole, "displayName"},
        {ParentIdRole, "parentId"},
        {XdgTypeRole, "xdgType"},
        {DepthRole, "depth"},
    };
}

} // namespace Calvix
