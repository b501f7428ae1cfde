#ifndef CALVIX_CATEGORYMODEL_H
#define CALVIX_CATEGORYMODEL_H

#include <Calvix/calvix_export.h>
#include <Calvix/provider.h>

#include <QAbstractListModel>
#include <QUrl>

#include <memory>

namespace Calvix
{
class Category;
class CategoryModelPrivate;

/**
 * The categories of a server as a tree laid out in rows: each category is followed by its
 * children, and depth() tells how far to indent. Servers send the tree flattened, each category
 * naming its parent; a category whose parent is unknown (or that sits in a cycle) is placed at
 * the top level, so every category appears exactly once.
 *
 * @code
 * auto *categories = new Calvix::CategoryModel(this);
 * categories->setProvider(provider);
 * @endcode
 *
 * The list comes in one request, which needs no login.
 *
 * Thread safety: not thread-safe; use the model in one thread, the thread of its provider (for a
 * view, the GUI thread).
 * \since 6.3
 */
class CALVIX_EXPORT CategoryModel : public QAbstractListModel
{
    Q_OBJECT
    /// The server to ask; an invalid provider leaves the model empty.
    Q_PROPERTY(Calvix::Provider provider READ provider WRITE setProvider NOTIFY providerChanged)
    /// True while a request is scheduled or running.
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged)
    /// Why the last request failed, in plain words (what failed, what to do); empty after a success.
    Q_PROPERTY(QString errorString READ errorString NOTIFY errorStringChanged)
    /// The address of the failed request, for a "details" view; empty after a success. \since 6.3
    Q_PROPERTY(QUrl errorUrl READ errorUrl NOTIFY errorStringChanged)
    /// After a rate limit: seconds until the model asks again by itself; 0 when it will not. \since 6.3
    Q_PROPERTY(int retryAfter READ retryAfter NOTIFY errorStringChanged)

public:
    /// Roles of data(); the numbers stay stable across releases.
    enum Role {
        IdRole = Qt::UserRole + 1, ///< "id": QString
        NameRole, ///< "name": QString
        DisplayNameRole, ///< "displayName": QString as sent; Qt::DisplayRole gives it, or the name when it is empty
        ParentIdRole, ///< "parentId": QString, as the server sent it
        XdgTypeRole, ///< "xdgType": QString
        DepthRole, ///< "depth": int, 0 at the top level
    };
    Q_ENUM(Role)

    /// An empty model; set a provider to fill it.
    explicit CategoryModel(QObject *parent = nullptr);
    /// Lets a request still running finish for others who share it.
    ~CategoryModel() override;

    /// The server asked; invalid until set.
    Provider provider() const;
    /// Resets the model for another server.
    void setProvider(const Provider &provider);
    /// True while a request is scheduled or running.
    bool isLoading() const;
    /// Why the last request failed; empty after a success.
    QString errorString() const;
    /// The address of the failed request, after redirects; empty after a success. \since 6.3
    QUrl errorUrl() const;
    /// Seconds until a rate-limited model asks again by itself (the server's Retry-After); 0
    /// when it will not. \since 6.3
    int retryAfter() const;

    /// The category of a row; an invalid Category outside the rows.
    Category categoryAt(int row) const;

    /// Every category, once the list has arrived.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    /// The value of role for the row of index; an invalid QVariant for an unknown role or row.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    /// The role names above, for QML delegates.
    QHash<int, QByteArray> roleNames() const override;

    /// Resets the model and asks for the list again.
    Q_INVOKABLE void reload();
    /// After a failure: asks for the failed page again and keeps the rows loaded before it (a
    /// failed first page reloads). Does nothing without a failure. \since 6.3
    Q_INVOKABLE void retry();
    /// The id of the row's category and of every category below it, for a search that covers the
    /// branch; empty outside the rows.
    Q_INVOKABLE QStringList subtreeIds(int row) const;

    /// The order of the rows: indexes into categories, each parent before its children, with depths.
    static QList<QPair<int, int>> treeOrder(const QList<Category> &categories);

Q_SIGNALS:
    /// The provider changed.
    void providerChanged();
    /// A request started or ended.
    void loadingChanged();
    /// A request failed, or a later one succeeded.
    void errorStringChanged();

private:
    std::unique_ptr<CategoryModelPrivate> const d;
};

} // namespace Calvix

#endif
