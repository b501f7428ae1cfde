// Internal header, not part of the public API.
#ifndef CALVIX_ACCOUNT_H
#define CALVIX_ACCOUNT_H

#include <Calvix/metadata.h>
#include <Calvix/provider.h>

#include <QHash>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace Calvix
{
class BaseJob;

/**
 * The user's login at one provider, and what it allows: rating an item and writing a comment or
 * a reply. Signing in checks the login with the server, then has the platform keep it (the
 * built-in platform keeps it in memory for the life of the process); a provider whose login the
 * platform already keeps starts signed in.
 *
 * @code
 * Account { id: account; provider: contents.provider }
 * Button { text: "Sign in"; onClicked: account.signIn(user.text, password.text) }
 * RatingStars { rating: account.ratingOf(details.id) }
 * @endcode
 */
class Account : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Calvix::Provider provider READ provider WRITE setProvider NOTIFY providerChanged)
    /// True once a login is checked or stored for the provider.
    Q_PROPERTY(bool signedIn READ isSignedIn NOTIFY signedInChanged)
    /// The login name; empty while signed out.
    Q_PROPERTY(QString user READ user NOTIFY signedInChanged)
    /// True while a sign-in, a rating or a comment is on its way.
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
    /// Why the last request failed, in plain words; empty after a success.
    Q_PROPERTY(QString errorString READ errorString NOTIFY errorStringChanged)

public:
    explicit Account(QObject *parent = nullptr);

    Provider provider() const;
    void setProvider(const Provider &provider);
    bool isSignedIn() const;
    QString user() const;
    bool isBusy() const;
    QString errorString() const;

    /// Checks user and password with the server; on success the platform keeps them and signedIn turns true.
    Q_INVOKABLE void signIn(const QString &user, const QString &password);
    /// Rates item contentId from 0 to 100; voted() follows on success.
    Q_INVOKABLE void vote(const QString &contentId, int rating);
    /// The rating the user gave contentId in this session; -1 when none.
    Q_INVOKABLE int ratingOf(const QString &contentId) const;
    /// Writes a comment on item contentId, a reply when parentId is a comment's id ("" or "0" for
    /// a new thread); commented() follows on success.
    Q_INVOKABLE void comment(const QString &contentId, const QString &parentId, const QString &subject,
        const QString &text);

    /// What failed and what to do, in plain words; what says what failed. Also used by Installer.
    static QString failureText(const Metadata &metadata, const QString &what);

Q_SIGNALS:
    void providerChanged();
    void signedInChanged();
    void busyChanged();
    void errorStringChanged();
    /// The server took the rating.
    void voted(const QString &contentId, int rating);
    /// The server took the comment.
    void commented(const QString &contentId, const QString &commentId);

private:
    void run(BaseJob *job, std::function<void(BaseJob *)> done);
    void setError(const QString &text);

    Provider m_provider;
    QString m_user;
    QHash<QString, int> m_ratings;
    int m_running = 0;
    QString m_error;
};

} // namespace Calvix

#endif
