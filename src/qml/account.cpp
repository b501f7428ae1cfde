/*
 * Holds the login for one provider and sends login checks, ratings and comments through one shared
 * path. signIn(), vote() and comment() check their input, build a job and pass it with a callback
 * to run(), which counts it as running and starts it. When the job finishes, its callback either
 * sets an error text or updates the state and signals success.
 */
#include "account.h"

#include <Calvix/comment.h>
#include <Calvix/itempostjob.h>
#include <Calvix/postjob.h>

namespace Calvix
{
Account::Account(QObject *parent)
    : QObject(parent)
{ }

Provider Account::provider() const
{
    return m_provider;
}

void Account::setProvider(const Provider &provider)
{
    m_provider = provider;
    // Ratings are keyed by content id alone, so those given at the former provider must not
    // survive the switch.
    m_ratings.clear();
    QString user;
    QString password;
    // A login the platform keeps for this server signs in at once.
    m_user = m_provider.isValid() && m_provider.loadCredentials(user, password) ? user : QString();
    setError({});
    Q_EMIT providerChanged();
    Q_EMIT signedInChanged();
}

bool Account::isSignedIn() const
{
    return !m_user.isEmpty();
}
QString Account::user() const
{
    return m_user;
}
bool Account::isBusy() const
{
    return m_running > 0;
}
QString Account::errorString() const
{
    return m_error;
}

int Account::ratingOf(const QString &contentId) const
{
    // -1 lies outside the 0 to 100 scale, so an item rated 0 can be told from one not rated.
    return m_ratings.value(contentId, -1);
}

void Account::signIn(const QString &user, const QString &password)
{
    if (!m_provider.isValid() || user.isEmpty()) {
        setError(tr("Enter your login name and password."));
        return;
    }
    run(m_provider.checkLogin(user, password), [this, user, password](BaseJob *job) {
        Metadata metadata = job->metadata();
        // An OCS failure means the server answered and refused the login, so it gets its own text;
        // other errors go through failureText().
        if (metadata.failure() == Metadata::Failure::Ocs) {
            setError(tr("The server did not accept this login name and password."));
            return;
        }
        if (metadata.error() != Metadata::NoError) {
            setError(failureText(metadata, tr("Could not sign in.")));
            return;
        }
        m_provider.saveCredentials(user, password);
        m_user = user;
        Q_EMIT signedInChanged();
    });
}

void Account::vote(const QString &contentId, int rating)
{
    // Clamping comes before the cast, because a negative number would turn into a huge unsigned
    // one: -5 becomes 0 and 130 becomes 100.
    const unsigned int value = unsigned(qBound(0, rating, 100));
    run(m_provider.isValid() ? m_provider.voteForContent(contentId, value) : nullptr,
        [this, contentId, value](BaseJob *job) {
            if (job->metadata().error() != Metadata::NoError) {
                setError(failureText(job->metadata(), tr("Could not send the rating.")));
                return;
            }
            m_ratings.insert(contentId, int(value));
            Q_EMIT voted(contentId, int(value));
        });
}

void Account::comment(const QString &contentId, const QString &parentId, const QString &subject, const QString &text)
{
    if (text.trimmed().isEmpty()) {
        setError(tr("Write something first."));
        return;
    }
    const QString parent = parentId.isEmpty() ? QStringLiteral("0") : parentId;
    run(m_provider.isValid()
            ? m_provider.addNewComment(Comment::OnContent, contentId, QStringLiteral("0"), parent, subject, text)
            : nullptr,
        [this, contentId](BaseJob *job) {
            if (job->metadata().error() != Metadata::NoError) {
                setError(failureText(job->metadata(), tr("Could not send the comment.")));
                return;
            }
            // The cast is unchecked and relies on addNewComment() returning an
            // ItemPostJob<Comment>.
            Q_EMIT commented(contentId, static_cast<ItemPostJob<Comment> *>(job)->result().id());
        });
}

void Account::run(BaseJob *job, std::function<void(BaseJob *)> done)
{
    if (!job) {
        setError(tr("This server does not offer that."));
        return;
    }
    setError({});
    ++m_running;
    // busyChanged marks only the steps from 0 to 1 and back to 0: with two overlapping jobs it
    // fires once at the first start and once at the last finish.
    if (m_running == 1) {
        Q_EMIT busyChanged();
    }
    // The connection is made before start() so that an early finish is not missed, and the count
    // drops before the callback, whose signals then show the new busy state.
    connect(job, &BaseJob::finished, this, [this, done = std::move(done)](BaseJob *finished) {
        --m_running;
        if (m_running == 0) {
            Q_EMIT busyChanged();
        }
        done(finished);
    });
    job->start();
}

// Puts what, a full sentence, in front of advice chosen by the kind of failure, as in "Could not
// send the rating. The server is busy. Try again in a minute."
QString Account::failureText(const Metadata &metadata, const QString &what)
{
    switch (metadata.failure()) {
    case Metadata::Failure::LoginRefused:
        return tr("%1 The server did not accept your login: sign in again.").arg(what);
    case Metadata::Failure::Transport:
    case Metadata::Failure::Timeout:
        return tr("%1 The server could not be reached. Try again.").arg(what);
    case Metadata::Failure::RateLimited:
        return tr("%1 The server is busy. Try again in a minute.").arg(what);
    case Metadata::Failure::Ocs: {
        Metadata copy = metadata;
        const QString message = copy.message();
        return message.isEmpty() ? tr("%1 The server refused it.").arg(what) : what + u' ' + message;
    }
    default:
        return tr("%1 Try again later.").arg(what);
    }
}

void Account::setError(const QString &text)
{
    if (m_error != text) {
        m_error = text;
        Q_EMIT errorStringChanged();
    }
}

} // namespace Calvix
