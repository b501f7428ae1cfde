#ifndef CALVIX_COMMENTMODEL_H
#define CALVIX_COMMENTMODEL_H

#include <Calvix/calvix_export.h>
#include <Calvix/provider.h>

#include <QAbstractListModel>
#include <QUrl>

#include <memory>

namespace Calvix
{
class CommentModelPrivate;

/**
 * The comment thread of one content item, flattened in reading order: each comment is followed
 * by its replies, with depth() telling how far to indent. Top-level comments come a page at a
 * time, as ContentModel pages its items; replies arrive with their comment.
 *
 * @code
 * auto *comments = new Calvix::CommentModel(this);
 * comments->setProvider(provider);
 * comments->setContentId(content.id());
 * @endcode
 *
 * Reading comments needs no login on most servers.
 *
 * Thread safety: not thread-safe; use the model in one thread, the thread of its provider (for a
 * view, the GUI thread).
 * \since 6.3
 */
class CALVIX_EXPORT CommentModel : public QAbstractListModel
{
    Q_OBJECT
    /// The server to ask; an invalid provider leaves the model empty.
    Q_PROPERTY(Calvix::Provider provider READ provider WRITE setProvider NOTIFY providerChanged)
    /// The content item whose comments to list; empty leaves the model empty.
    Q_PROPERTY(QString contentId READ contentId WRITE setContentId NOTIFY contentIdChanged)
    /// Top-level comments per request; 20 unless set.
    Q_PROPERTY(int pageSize READ pageSize WRITE setPageSize NOTIFY pageSizeChanged)
    /// Top-level comments the server reports; -1 while unknown.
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
        SubjectRole, ///< "subject": QString, also Qt::DisplayRole
        TextRole, ///< "text": QString
        UserNameRole, ///< "user": QString, the author's login
        DateRole, ///< "date": QDateTime
        ScoreRole, ///< "score": int
        DepthRole, ///< "depth": int, 0 for a top-level comment, 1 for a reply to it, ...
    };
    Q_ENUM(Role)

    /// An empty model; set a provider and a content id to fill it.
    explicit CommentModel(QObject *parent = nullptr);
    /// Aborts a request still running.
    ~CommentModel() override;

    /// The server asked; invalid until set.
    Provider provider() const;
    /// Resets the model for another server.
    void setProvider(const Provider &provider);
    /// The content item whose comments are listed.
    QString contentId() const;
    /// Resets the model for another item.
    void setContentId(const QString &id);
    /// Top-level comments per request.
    int pageSize() const;
    /// Values below 1 are ignored.
    void setPageSize(int size);
    /// The total of top-level comments the server reported; -1 while unknown, when the last
    /// reply's Metadata has no Metadata::hasTotalItems() (its totalItems() reads 1 then).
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

    /// Rows loaded so far, replies included.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    /// The value of role for the row of index; an invalid QVariant for an unknown role or row.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    /// The role names above, for QML delegates.
    QHash<int, QByteArray> roleNames() const override;
    /// True while more top-level comments exist than are loaded and no request runs or failed.
    bool canFetchMore(const QModelIndex &parent) const override;
    /// Asks for the next page when canFetchMore() allows it.
    void fetchMore(const QModelIndex &parent) override;

    /// Resets the model and asks for the first page again.
    Q_INVOKABLE void reload();
    /// After a failure: asks for the failed page again and keeps the rows loaded before it (a
    /// failed first page reloads). Does nothing without a failure. \since 6.3
    Q_INVOKABLE void retry();

Q_SIGNALS:
    /// The provider changed.
    void providerChanged();
    /// The content id changed.
    void contentIdChanged();
    /// The page size changed.
    void pageSizeChanged();
    /// The reported total changed.
    void totalItemsChanged();
    /// A request started or ended.
    void loadingChanged();
    /// A request failed, or a later one succeeded.
    void errorStringChanged();

private:
    std::unique_ptr<CommentModelPrivate> const d;
};

} // namespace Calvix

#endif
