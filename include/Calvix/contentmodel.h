#ifndef CALVIX_CONTENTMODEL_H
#define CALVIX_CONTENTMODEL_H

#include <Calvix/calvix_export.h>
#include <Calvix/provider.h>

#include <QAbstractListModel>
#include <QUrl>
#include <QStringList>

#include <memory>

namespace Calvix
{
class ContentModelPrivate;

/**
 * The content items of a search, one row per item, fetched a page at a time as a view scrolls.
 *
 * @code
 * auto *model = new Calvix::ContentModel(this);
 * model->setProvider(provider);
 * model->setSearch(QStringLiteral("dark"));
 * model->setSortMode(Calvix::Provider::ByRating);
 * listView->setModel(model); // the view calls fetchMore() for the next pages
 * @endcode
 *
 * Changing an input resets the rows and asks for page 0 at the next pass of the event loop, so
 * several changes in a row cost one request. At most one request runs at a time; one made stale
 * by a reset is aborted. Nothing here needs a login unless the server asks for one.
 *
 * Thread safety: not thread-safe; use the model in one thread, the thread of its provider (for a
 * view, the GUI thread).
 * \since 6.3
 */
class CALVIX_EXPORT ContentModel : public QAbstractListModel
{
    Q_OBJECT
    /// The server to ask; an invalid provider leaves the model empty.
    Q_PROPERTY(Calvix::Provider provider READ provider WRITE setProvider NOTIFY providerChanged)
    /// Search words; empty lists everything.
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    /// Ids of the categories to list; empty lists all categories.
    Q_PROPERTY(QStringList categoryIds READ categoryIds WRITE setCategoryIds NOTIFY categoryIdsChanged)
    /// The order, a Provider::SortMode value.
    Q_PROPERTY(int sortMode READ sortMode WRITE setSortMode NOTIFY sortModeChanged)
    /// Items per request; 20 unless set.
    Q_PROPERTY(int pageSize READ pageSize WRITE setPageSize NOTIFY pageSizeChanged)
    /// Items the server reports for the whole search; -1 while unknown.
    Q_PROPERTY(int totalItems READ totalItems NOTIFY totalItemsChanged)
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
        NameRole, ///< "name": QString, also Qt::DisplayRole
        SummaryRole, ///< "summary": QString
        RatingRole, ///< "rating": int, 0 to 100
        DownloadsRole, ///< "downloads": int
        UpdatedRole, ///< "updated": QDateTime
        AuthorRole, ///< "author": QString, the publisher's id
        PreviewUrlRole, ///< "previewUrl": QUrl of the first preview picture, empty without one
        SmallPreviewUrlRole, ///< "smallPreviewUrl": QUrl of the first small preview, empty without one
        ContentRole, ///< "content": the Content itself
    };
    Q_ENUM(Role)

    /// An empty model; set a provider to fill it.
    explicit ContentModel(QObject *parent = nullptr);
    /// Aborts a request still running.
    ~ContentModel() override;

    /// The server asked; invalid until set.
    Provider provider() const;
    /// Resets the model for another server.
    void setProvider(const Provider &provider);
    /// The search words.
    QString search() const;
    /// Resets the model when the words change.
    void setSearch(const QString &search);
    /// The category filter.
    QStringList categoryIds() const;
    /// Resets the model when the filter changes.
    void setCategoryIds(const QStringList &ids);
    /// The order, a Provider::SortMode value.
    int sortMode() const;
    /// Resets the model when the order changes; a value outside Provider::SortMode sends no order.
    void setSortMode(int mode);
    /// Items per request.
    int pageSize() const;
    /// Values below 1 are ignored.
    void setPageSize(int size);
    /// The total the server reported; -1 while unknown, when the last reply's Metadata has no
    /// Metadata::hasTotalItems() (its totalItems() reads 1 then).
    int totalItems() const;
    /// True while a request is scheduled or running.
    bool isLoading() const;
    /// Why the last request failed; empty after a success.
    QString errorString() const;
    /// The address of the failed request, after redirects; empty after a success. \since 6.3
    QUrl errorUrl() const;
    /// Seconds until a rate-limited model asks again by itself (the server's Retry-After); 0
    /// when it will not. \since 6.3
    int retryAfter() const;

    /// The item of a row; an invalid Content outside the rows.
    Content contentAt(int row) const;

    /// Rows loaded so far.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    /// The value of role for the row of index; an invalid QVariant for an unknown role or row.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    /// The role names above, for QML delegates.
    QHash<int, QByteArray> roleNames() const override;
    /// True while more items exist than are loaded, no request runs and the last one did not fail.
    bool canFetchMore(const QModelIndex &parent) const override;
    /// Asks for the next page when canFetchMore() allows it.
    void fetchMore(const QModelIndex &parent) override;

    /// Resets the model and asks for the first page again, e.g. after an error.
    Q_INVOKABLE void reload();
    /// After a failure: asks for the failed page again and keeps the rows loaded before it (a
    /// failed first page reloads). Does nothing without a failure. \since 6.3
    Q_INVOKABLE void retry();

Q_SIGNALS:
    /// The provider changed.
    void providerChanged();
    /// The search text changed.
    void searchChanged();
    /// The category filter changed.
    void categoryIdsChanged();
    /// The sort mode changed.
    void sortModeChanged();
    /// The page size changed.
    void pageSizeChanged();
    /// The reported total changed.
    void totalItemsChanged();
    /// A request started or ended.
    void loadingChanged();
    /// A request failed, or a later one succeeded.
    void errorStringChanged();

private:
    std::unique_ptr<ContentModelPrivate> const d;
};

} // namespace Calvix

#endif
