#include "basejob.h"
#include "calvixdebug_p.h"
#include "credentialattributes_p.h"
#include "failure_p.h"
#include "mediatype_p.h"
#include "envelope_p.h"
#include "platforminterfaces_p.h"
#include "replyguard_p.h"

#include <QAuthenticator>
#include <QElapsedTimer>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslError>
#include <QTimer>

namespace Calvix
{
namespace
{
constexpr int MaxRedirects = 20;

bool isFollowedRedirect(int httpStatus)
{
    return httpStatus == 301 || httpStatus == 302 || httpStatus == 303 || httpStatus == 307;
}

int defaultPort(const QUrl &url)
{
    return url.port(url.scheme() == u"https" ? 443 : 80);
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host() == b.host() && defaultPort(a) == defaultPort(b);
}

// The network layer's error texts quote the URL as it stands, password included.
QString errorText(const QNetworkReply *reply)
{
    const QUrl url = reply->url();
    QString text = reply->errorString();
    if (!url.password().isEmpty()) {
        text.replace(url.toString(), url.toString(QUrl::RemovePassword));
    }
    return text;
}

// A challenge that ends the reply means the login was refused (or never offered); say so
// instead of the network layer's generic text.
QString loginRefusedText(const QNetworkReply *reply)
{
    const QString user = reply->request().attribute(UserAttribute).toString();
    return user.isEmpty() ? QStringLiteral("The server refused the login: it asks for credentials")
                          : QStringLiteral("The server refused the login for %1").arg(user);
}

// "300 ms", "30 s", "1.5 s"
QString durationText(qint64 ms)
{
    if (ms < 1000) {
        return QStringLiteral("%1 ms").arg(ms);
    }
    return QStringLiteral("%1 s").arg(QString::number(double(ms) / 1000.0, 'g', 4));
}

// Why a redirect to url is not followed, or a null string when it is. Only GET requests follow, and
// only to http and https: a server must not make the job read a local file or a data: URL.
QString refusedRedirect(const QNetworkReply *reply, const QUrl &url)
{
    if (!url.isValid() || reply->operation() != QNetworkAccessManager::GetOperation) {
        return QStringLiteral("Redirect not followed: only GET requests to a valid URL are redirected");
    }
    if (url.scheme() != u"http" && url.scheme() != u"https") {
        return QStringLiteral("Redirect not followed: the target's scheme \"%1\" is not http or https")
            .arg(url.scheme());
    }
    return QString();
}

} // namespace

Failed classify(const QNetworkReply *reply, bool aborted, qint64 elapsed)
{
    using Failure = Metadata::Failure;
    const QNetworkRequest request = reply->request();
    const QNetworkReply::NetworkError error = reply->error();
    const int timeout = request.transferTimeout();
    const int httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool challenged = httpStatus == 401 || httpStatus == 407 || reply->property(LoginMissingProperty).toBool();
    if (const QString guarded = guardFailure(reply); !guarded.isNull()) {
        return {guardTooLarge(reply) ? Failure::TooLarge : Failure::Transport, guarded};
    }
    if (aborted) {
        return {Failure::Aborted, errorText(reply)};
    }
    if (timeout > 0 && !challenged
        && (error == QNetworkReply::TimeoutError
            || (error == QNetworkReply::OperationCanceledError && elapsed >= timeout * 9 / 10))) {
        return {Failure::Timeout,
            QStringLiteral("%1 timed out after %2 without data").arg(loggableUrl(reply->url()), durationText(timeout))};
    }
    if (error == QNetworkReply::ContentNotFoundError && reply->operation() == QNetworkAccessManager::GetOperation
        && request.attribute(QNetworkRequest::CacheLoadControlAttribute).toInt() == QNetworkRequest::AlwaysCache) {
        return {Failure::NotInCache, QStringLiteral("%1 is not in the cache").arg(loggableUrl(reply->url()))};
    }
    if (error == QNetworkReply::AuthenticationRequiredError || httpStatus == 401
        || reply->property(LoginMissingProperty).toBool()) {
        return {Failure::LoginRefused, loginRefusedText(reply)};
    }
    if (error == QNetworkReply::SslHandshakeFailedError) {
        return {Failure::Tls, errorText(reply)};
    }
    if (httpStatus >= 400) {
        return {Failure::Http, errorText(reply)};
    }
    return {Failure::Transport, errorText(reply)};
}

namespace
{

// Only code 100 is plain success; servers also send 101..199 with "ok" for success variants.
bool isOcsSuccess(int code, const QString &status)
{
    return code == 100 || (code > 100 && code < 200 && status == u"ok");
}
} // namespace

class BaseJobPrivate
{
public:
    explicit BaseJobPrivate(PlatformDependent *platform)
        : internals(platform)
    {
    }
    Metadata metadata;
    PlatformDependent *internals;
    QPointer<QNetworkReply> reply;
    bool aborted = false;
    bool started = false;
    bool requested = false;
    bool done = false;
    bool fromCache = false;
    int redirects = 0;
    QList<QSslError> sslErrors; // of the current reply
    QElapsedTimer sent; // since the current reply was sent
};

BaseJob::BaseJob(PlatformDependent *internals)
    : d(new BaseJobPrivate(internals))
{
}

BaseJob::~BaseJob()
{
    // A running reply is not aborted, but it must not outlive its answer.
    if (QNetworkReply *reply = d->reply; reply && !d->done && !d->aborted) {
        connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    }
}

Metadata BaseJob::metadata() const
{
    return d->metadata;
}

void BaseJob::setMetadata(const Metadata &data) const
{
    d->metadata = data;
}

bool BaseJob::isAborted() const
{
    return d->aborted;
}

bool BaseJob::isFromCache() const
{
    return d->fromCache;
}

PlatformDependent *BaseJob::internals()
{
    return d->internals;
}

void BaseJob::start()
{
    if (d->started) {
        return;
    }
    d->started = true;
    QTimer::singleShot(0, Qt::PreciseTimer, this, &BaseJob::doWork);
}

void BaseJob::doWork()
{
    if (d->aborted || d->requested) {
        return;
    }
    if (PlatformDependentV3 *platform = PlatformInterfaces::notReady(d->internals)) {
        connect(platform, &PlatformDependentV3::readyChanged, this, &BaseJob::doWork, Qt::UniqueConnection);
        return;
    }
    d->requested = true;
    QNetworkReply *reply = executeRequest();
    d->reply = reply;
    if (!reply) {
        // The platform cannot send this verb: report it like any failure, from the event loop.
        QTimer::singleShot(0, this, [this] {
            d->metadata.setError(Metadata::NetworkError);
            d->metadata.setFailure(Metadata::Failure::Transport);
            d->metadata.setStatusString(QStringLiteral("The platform does not support this request"));
            finish();
        });
        return;
    }
    qCDebug(CALVIX_LOG) << "executing" << operationName(reply->operation()) << "request for" << loggableUrl(reply->url());
    if (QNetworkAccessManager *manager = reply->manager()) {
        connect(manager, &QNetworkAccessManager::authenticationRequired, this, &BaseJob::authenticationRequired,
                Qt::UniqueConnection);
    }
    if (CALVIX_LOG().isDebugEnabled()) {
        connect(reply, &QNetworkReply::errorOccurred, this, [](QNetworkReply::NetworkError code) {
            qCDebug(CALVIX_LOG) << "error found" << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code);
        });
    }
    watch(reply);
}

void BaseJob::dataFinished()
{
    using Failure = Metadata::Failure;
    // Only the current reply is connected: a reply given up for a redirect or ended is
    // disconnected first.
    QNetworkReply *reply = d->reply;
    if (!reply || d->done) {
        return;
    }
    const QNetworkReply::NetworkError error = reply->error();
    const int httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    bool failed = error != QNetworkReply::NoError && error != QNetworkReply::OperationCanceledError;
    d->fromCache = reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool();
    const QString contentType = mediaType(reply);
    QString ownText; // the reply reports no error for a redirect

    if (error == QNetworkReply::NoError && isFollowedRedirect(httpStatus)) {
        const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        QUrl url;
        if (target.isRelative()) {
            url = reply->request().url().resolved(target);
            qCDebug(CALVIX_LOG) << "resolving relative URL redirection to" << loggableUrl(url);
        } else {
            url = target;
            qCDebug(CALVIX_LOG) << "resolving absolute URL redirection to" << loggableUrl(url);
        }
        ownText = refusedRedirect(reply, url);
        if (ownText.isNull() && d->redirects < MaxRedirects) {
            followRedirect(reply, url);
            return;
        }
        failed = true;
        if (ownText.isNull()) {
            ownText = QStringLiteral("Too many redirects");
        }
    }

    if (failed || (error == QNetworkReply::OperationCanceledError && !d->aborted)) {
        // Cancelled by someone else, e.g. for want of credentials or by the transfer timeout.
        const Failed why = classify(reply, d->aborted, d->sent.elapsed());
        d->metadata.setError(Metadata::NetworkError);
        d->metadata.setFailure(ownText.isNull() ? why.kind : Failure::Transport);
        d->metadata.setStatusCode(httpStatus);
        d->metadata.setStatusString(ownText.isNull() ? why.text : ownText);
        d->metadata.setHeaders(reply->rawHeaderPairs());
        if (d->metadata.isRateLimited()) {
            d->metadata.setFailure(Failure::RateLimited);
        }
    } else if (error == QNetworkReply::OperationCanceledError) {
        d->metadata.setError(Metadata::NoError);
        d->metadata.setFailure(Failure::Aborted);
    } else {
        QByteArray body = reply->readAll();
        if (const int nul = body.indexOf('\0'); nul >= 0) {
            body.truncate(nul);
        }
        const QString text = QString::fromUtf8(body);
        QString why;
        Envelope envelope = openEnvelope(text, httpStatus, contentType, &why);
        if (envelope != Envelope::Missing) {
            parse(text);
            envelope = closeEnvelope(d->metadata, httpStatus, &why);
            if (envelope == Envelope::Broken) {
                parse(emptyOcsReply()); // nothing of a broken reply stands
            }
        }
        bool success = false;
        if (envelope == Envelope::Whole) {
            success = isOcsSuccess(d->metadata.statusCode(), d->metadata.statusString());
            d->metadata.setError(success ? Metadata::NoError : Metadata::OcsError);
            d->metadata.setFailure(success                     ? Failure::None
                    : d->metadata.isRateLimited() ? Failure::RateLimited
                                                  : Failure::Ocs);
        } else {
            // The server answered, but not in OCS: a failure of the exchange, not an OCS code.
            d->metadata.setError(Metadata::NetworkError);
            d->metadata.setFailure(envelope == Envelope::Missing ? Failure::NotOcs : Failure::BrokenReply);
            d->metadata.setStatusCode(httpStatus);
            d->metadata.setStatusString(why);
            d->metadata.setHeaders(reply->rawHeaderPairs());
        }
        // An OCS failure ("too many requests" among them) must not be answered from the cache.
        if (PlatformCacheV2 *cache = PlatformInterfaces::withDiscarding(d->internals); !success && cache) {
            cache->discardCachedReply(reply->request());
        }
    }
    // Last, since the readers replace the metadata with what they read.
    d->metadata.setUrl(reply->url());
    d->metadata.setContentType(contentType);
    d->metadata.setSslErrors(d->sslErrors);
    finish();
}

void BaseJob::followRedirect(QNetworkReply *reply, const QUrl &target)
{
    ++d->redirects;
    QNetworkRequest request = reply->request();
    if (!sameOrigin(request.url(), target)) {
        request.setAttribute(UserAttribute, QVariant());
        request.setAttribute(PasswordAttribute, QVariant());
        request.setRawHeader("Authorization", QByteArray());
    }
    request.setUrl(target);
    reply->disconnect(this);
    reply->deleteLater();
    QNetworkReply *next = d->internals->get(request);
    d->reply = next;
    watch(next);
}

void BaseJob::watch(QNetworkReply *reply)
{
    connect(reply, &QNetworkReply::finished, this, &BaseJob::dataFinished);
    d->sslErrors.clear();
    connect(reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError> &errors) { d->sslErrors = errors; });
    guardReply(reply, this);
    d->sent.start();
    // A reply answered from memory is whole when handed over; the job already runs from the
    // event loop, so reading it now saves a pass of the loop. Its late finished() is ignored.
    if (reply->isFinished()) {
        dataFinished();
    }
}

// No longer called: the outcome comes from classify(). Kept because 6.2.0 exported it, and the
// library keeps its exported symbols within major version 6.
QString BaseJob::failureText(QNetworkReply *reply) const
{
    return classify(reply, d->aborted, d->sent.elapsed()).text;
}

void BaseJob::finish()
{
    d->done = true;
    Q_EMIT finished(this);
    if (QNetworkReply *reply = d->reply) {
        reply->disconnect(this);
        reply->deleteLater();
    }
    deleteLater();
}

void BaseJob::authenticationRequired(QNetworkReply *reply, QAuthenticator *authenticator)
{
    const QNetworkRequest request = reply->request();
    if (request.hasRawHeader("Authorization")) {
        // The request carried its login already and the server refused it: asking again with
        // the same credentials would only repeat the refusal. Ending the reply keeps its 401.
        authenticator->setUser(QString());
        authenticator->setPassword(QString());
        return;
    }
    const QVariant user = request.attribute(UserAttribute);
    const QVariant password = request.attribute(PasswordAttribute);
    // Requests without credentials of their own keep what the provider manager offered.
    if (!user.isValid() && !password.isValid()) {
        return;
    }
    authenticator->setUser(user.toString());
    authenticator->setPassword(password.toString());
}

void BaseJob::abort()
{
    d->aborted = true;
    if (QNetworkReply *reply = d->reply) {
        reply->abort();
        reply->deleteLater();
    }
    deleteLater();
}

} // namespace Calvix
