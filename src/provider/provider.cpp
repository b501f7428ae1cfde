#include "provider.h"
#include "calvixconfig_p.h"
#include "credentialattributes_p.h"
#include "config.h"
#include "itemjob.h"
#include "networkcache_p.h"
#include "platformdependent.h"
#include "postjob.h"
#include "provider_p.h"
#include "requestpolicy_p.h"

#include <QCoreApplication>

namespace Calvix
{
namespace
{
// Basic credentials as RFC 7617 wants them: UTF-8, whatever the network layer would pick.
QByteArray basicAuthorization(const QString &user, const QString &password)
{
    // User "ann" with password "x" is joined to "ann:x" and becomes "Basic YW5uOng=".
    return "Basic " + QString(user + u':' + password).toUtf8().toBase64();
}
} // namespace

// Leaves the base URL empty, which makes isValid() false and keeps the enabling and credential
// methods away from the platform.
Provider::Provider()
    : d(new ProviderPrivate)
{
}

Provider::Provider(const Provider &other) = default;
Provider::Provider(Provider &&other) noexcept = default;
Provider &Provider::operator=(const Provider &other) = default;
Provider::~Provider() = default;

// This constructor and the next pass empty strings for the values they lack straight to the
// longest one, so all set-up stays in one place.
Provider::Provider(PlatformDependent *internals, const QUrl &baseUrl, const QString &name, const QUrl &icon,
                   const QString &person, const QString &friendV, const QString &message, const QString &achievement,
                   const QString &activity, const QString &content, const QString &fan, const QString &forum,
                   const QString &knowledgebase, const QString &event, const QString &comment)
    : Provider(internals, baseUrl, name, icon, person, friendV, message, achievement, activity, content, fan, forum,
               knowledgebase, event, comment, QString(), QString())
{
}

Provider::Provider(PlatformDependent *internals, const QUrl &baseUrl, const QString &name, const QUrl &icon,
                   const QString &person, const QString &friendV, const QString &message, const QString &achievement,
                   const QString &activity, const QString &content, const QString &fan, const QString &forum,
                   const QString &knowledgebase, const QString &event, const QString &comment,
                   const QString &registerUrl)
    : Provider(internals, baseUrl, name, icon, person, friendV, message, achievement, activity, content, fan, forum,
               knowledgebase, event, comment, registerUrl, QString())
{
}

Provider::Provider(PlatformDependent *internals, const QUrl &baseUrl, const QString &name, const QUrl &icon,
                   const QString &person, const QString &friendV, const QString &message, const QString &achievement,
                   const QString &activity, const QString &content, const QString &fan, const QString &forum,
                   const QString &knowledgebase, const QString &event, const QString &comment,
                   const QString &registerUrl, const QString &additionalAgentInformation)
    : d(new ProviderPrivate)
{
    d->baseUrl = baseUrl;
    // The text form is kept because url() appends paths to it and withPolicy() uses it as the
    // cache scope for each request.
    d->baseUrlText = baseUrl.toString();
    d->icon = icon;
    d->name = name;
    d->personVersion = person;
    d->friendVersion = friendV;
    d->messageVersion = message;
    d->achievementVersion = achievement;
    d->activityVersion = activity;
    d->contentVersion = content;
    d->fanVersion = fan;
    d->forumVersion = forum;
    d->knowledgebaseVersion = knowledgebase;
    d->eventVersion = event;
    d->commentVersion = comment;
    d->registerUrl = registerUrl;
    d->internals = internals;
    d->additionalAgentInformation = additionalAgentInformation;
    // Picks up a stored login now, so that the first request already carries it. A null platform
    // is accepted here and simply means no login. The locals make sure the fields change only when
    // loading succeeds.
    if (!baseUrl.isEmpty() && internals && internals->hasCredentials(baseUrl)) {
        QString user;
        QString password;
        if (internals->loadCredentials(baseUrl, user, password)) {
            d->credentialUser = user;
            d->credentialPassword = password;
        }
    }
}

QUrl Provider::baseUrl() const { return d->baseUrl; }
QString Provider::name() const { return d->name; }
QUrl Provider::icon() const { return d->icon; }
bool Provider::isValid() const { return d->baseUrl.isValid(); }
const QString &Provider::getRegisterAccountUrl() const { return d->registerUrl; }
void Provider::setAdditionalAgentInformation(const QString &information) { d->additionalAgentInformation = information; }
QString Provider::additionalAgentInformation() const { return d->additionalAgentInformation; }

#define CALVIX_PROVIDER_SERVICE(field, Name)                                                                           \
    QString Provider::field##ServiceVersion() const                                                                    \
    {                                                                                                                  \
        return d->field##Version;                                                                                      \
    }                                                                                                                  \
    bool Provider::has##Name##Service() const                                                                          \
    {                                                                                                                  \
        return !d->field##Version.isEmpty();                                                                           \
    }
CALVIX_PROVIDER_SERVICE(person, Person)
CALVIX_PROVIDER_SERVICE(friend, Friend)
CALVIX_PROVIDER_SERVICE(message, Message)
CALVIX_PROVIDER_SERVICE(achievement, Achievement)
CALVIX_PROVIDER_SERVICE(activity, Activity)
CALVIX_PROVIDER_SERVICE(content, Content)
CALVIX_PROVIDER_SERVICE(fan, Fan)
CALVIX_PROVIDER_SERVICE(forum, Forum)
CALVIX_PROVIDER_SERVICE(knowledgebase, Knowledgebase)
CALVIX_PROVIDER_SERVICE(comment, Comment)
CALVIX_PROVIDER_SERVICE(event, Event)
CALVIX_PROVIDER_SERVICE(privateData, PrivateData)
#undef CALVIX_PROVIDER_SERVICE

bool Provider::isEnabled() const
{
    return isValid() && d->internals->isEnabled(d->baseUrl);
}

void Provider::setEnabled(bool enabled)
{
    if (isValid()) {
        d->internals->enableProvider(d->baseUrl, enabled);
    }
}

bool Provider::hasCredentials()
{
    // The cast selects the const overload; without it this method would call itself without end.
    return std::as_const(*this).hasCredentials();
}

bool Provider::hasCredentials() const
{
    return isValid() && d->internals->hasCredentials(d->baseUrl);
}

// On success the login is both returned and adopted for later requests. On failure the provider
// keeps the login it had.
bool Provider::loadCredentials(QString &user, QString &password)
{
    if (!isValid() || !d->internals->loadCredentials(d->baseUrl, user, password)) {
        return false;
    }
    d->credentialUser = user;
    d->credentialPassword = password;
    return true;
}

bool Provider::saveCredentials(const QString &user, const QString &password)
{
    if (!isValid()) {
        return false;
    }
    if (user.isEmpty()) {
        return clearCredentials();
    }
    d->credentialUser = user;
    d->credentialPassword = password;
    return d->internals->saveCredentials(d->baseUrl, user, password);
}

bool Provider::clearCredentials()
{
    if (!isValid()) {
        return false;
    }
    d->credentialUser.clear();
    d->credentialPassword.clear();
    return d->internals->saveCredentials(d->baseUrl, QString(), QString());
}

QUrl Provider::createUrl(const QString &path)
{
    return d->url(path);
}

QNetworkRequest Provider::createRequest(const QString &path)
{
    return d->request(d->url(path));
}

// For a complete URL, such as one from createUrl() with a query added; the base URL is not put in
// front of it.
QNetworkRequest Provider::createRequest(const QUrl &url)
{
    return d->request(url);
}

QUrl ProviderPrivate::url(const QString &path) const
{
    // Plain joining, not relative resolution: a base ending in "/v1/" plus "config" gives
    // "/v1/config", but a base ending in "/v1" would give "/v1config". The base URL therefore has
    // to end with a slash. Tolerant mode lets QUrl encode characters such as spaces in the path.
    return QUrl(baseUrlText + path, QUrl::TolerantMode);
}

QNetworkRequest ProviderPrivate::request(const QUrl &url) const
{
    // Setting a header parses it into Qt's form. The two every request starts with are set once
    // per thread and User-Agent text, on a request that each call then copies and gives its URL.
    struct Prototype
    {
        bool made = false;
        QString agent;
        QNetworkRequest request;
    };
    // All providers used in a thread share this prototype, so it may hold nothing that belongs to
    // one of them except the agent text, which is compared on each call. Two providers with
    // different agent information used in turn rebuild it each time. Being per thread, it needs no
    // lock.
    thread_local Prototype prototype;
    // The made flag forces the first build, whatever the agent text is.
    if (const QString agent = userAgent(); !prototype.made || agent != prototype.agent) {
        QNetworkRequest request;
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        request.setHeader(QNetworkRequest::UserAgentHeader, agent);
        prototype = {true, agent, request};
    }
    // QNetworkRequest is implicitly shared, so the copy is cheap and setUrl() detaches it. The
    // URL, login and policy go into the copy only and cannot leak into the next request.
    QNetworkRequest request = prototype.request;
    request.setUrl(url);
    // The policy comes last, so it sees the finished request, login included, and has the final
    // say.
    return withPolicy(withLogin(std::move(request)));
}

QString ProviderPrivate::userAgent() const
{
    // Composed anew each time so that a later change of application name or version applies.
    // Plain concatenation: the same text as a "%1/%2" pattern, without scanning one per request.
    QString agent = QCoreApplication::instance()
        ? QCoreApplication::applicationName() + u'/' + QCoreApplication::applicationVersion()
        : QStringLiteral("Calvix/" CALVIX_VERSION_STRING);
    // Application "demo" in version "1.2" with the additional information "kit" gives "demo/1.2
    // (+kit)"; without that information it stays "demo/1.2".
    if (!additionalAgentInformation.isEmpty()) {
        agent = agent + u" (+" + additionalAgentInformation + u')';
    }
    return agent;
}

// For a request that was built elsewhere: its URL and other headers, the content type among them,
// are kept, while the user agent is replaced and login and policy are added as in request().
QNetworkRequest ProviderPrivate::withIdentity(QNetworkRequest request) const
{
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    return withPolicy(withLogin(std::move(request)));
}

// The network access manager remembers the logins it answered, per host and per connection, and
// offers them again unasked: after a change of user, password or a logout it would still send the
// old ones. So every request carries exactly the provider's current login, or none, and tells the
// manager to keep its cache out of it. Sending the login unasked also spares a challenge round trip.
QNetworkRequest ProviderPrivate::withLogin(QNetworkRequest request) const
{
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    // An empty user means no login; an empty password alone does not, and is sent as "user:" in
    // encoded form.
    if (!credentialUser.isEmpty()) {
        // The attributes keep the login with the request in plain form, beside the header that
        // holds it encoded.
        request.setAttribute(UserAttribute, credentialUser);
        request.setAttribute(PasswordAttribute, credentialPassword);
        request.setRawHeader("Authorization", basicAuthorization(credentialUser, credentialPassword));
    }
    return request;
}

QNetworkRequest ProviderPrivate::withPolicy(QNetworkRequest request) const
{
    // A write may change what any read of this server returns (a vote changes the content's
    // score, a comment its comment count), so a write drops the server's cached replies.
    request.setAttribute(CachePolicy::ScopeAttribute, baseUrlText);
    if (policy) {
        policy->apply(request);
    }
    return request;
}

// Affects requests built from now on; those already built keep what the earlier policy gave them.
// A null pointer removes the policy.
void ProviderPrivate::setPolicy(Provider &provider, std::shared_ptr<const RequestPolicy> policy)
{
    provider.d->policy = std::move(policy);
}

ItemJob<Config> *Provider::requestConfig()
{
    return d->call<ItemJob<Config>>(QStringLiteral("config"));
}

// The login under test travels as form fields and is not adopted: after a successful check, call
// saveCredentials() to make later requests carry it.
PostJob *Provider::checkLogin(const QString &user, const QString &password)
{
    const QMap<QString, QString> parameters{{QStringLiteral("login"), user}, {QStringLiteral("password"), password}};
    return d->call<PostJob>(QStringLiteral("person/check"), parameters);
}

// Like checkLogin(), this leaves the provider's own login alone, so the new account is not used
// until its login is saved.
PostJob *Provider::registerAccount(const QString &id, const QString &password, const QString &mail,
                                   const QString &firstName, const QString &lastName)
{
    const QMap<QString, QString> parameters{
        {QStringLiteral("login"), id},
        {QStringLiteral("password"), password},
        {QStringLiteral("firstname"), firstName},
        {QStringLiteral("lastname"), lastName},
        {QStringLiteral("email"), mail},
    };
    return d->call<PostJob>(QStringLiteral("person/add"), parameters);
}

} // namespace Calvix
