#include "provider.h"
#include "calvixdebug_p.h"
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
constexpr auto UserAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 1);
constexpr auto PasswordAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 2);
} // namespace

Provider::Provider()
    : d(new ProviderPrivate)
{
}

Provider::Provider(const Provider &other) = default;
Provider::Provider(Provider &&other) noexcept = default;
Provider &Provider::operator=(const Provider &other) = default;
Provider::~Provider() = default;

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
    return std::as_const(*this).hasCredentials();
}

bool Provider::hasCredentials() const
{
    return isValid() && d->internals->hasCredentials(d->baseUrl);
}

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
    d->credentialUser = user;
    d->credentialPassword = password;
    return d->internals->saveCredentials(d->baseUrl, user, password);
}

QUrl Provider::createUrl(const QString &path)
{
    return QUrl(d->baseUrl.toString() + path, QUrl::TolerantMode);
}

QNetworkRequest Provider::createRequest(const QString &path)
{
    return createRequest(createUrl(path));
}

QNetworkRequest Provider::createRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    // Composed anew each time so that a later change of application name or version applies.
    QString agent = QCoreApplication::instance()
        ? QStringLiteral("%1/%2").arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion())
        : QStringLiteral("Calvix/%1").arg(QStringLiteral("6.2.0"));
    if (!d->additionalAgentInformation.isEmpty()) {
        agent = QStringLiteral("%1 (+%2)").arg(agent, d->additionalAgentInformation);
    }
    request.setHeader(QNetworkRequest::UserAgentHeader, agent);
    if (!d->credentialUser.isEmpty()) {
        request.setAttribute(UserAttribute, d->credentialUser);
        request.setAttribute(PasswordAttribute, d->credentialPassword);
    }
    return d->withPolicy(std::move(request));
}

QNetworkRequest ProviderPrivate::withPolicy(QNetworkRequest request) const
{
    // A write may change what any read of this server returns (a vote changes the content's
    // score, a comment its comment count), so a write drops the server's cached replies.
    request.setAttribute(CachePolicy::ScopeAttribute, baseUrl.toString());
    if (policy) {
        policy->apply(request);
    }
    return request;
}

void ProviderPrivate::setPolicy(Provider &provider, std::shared_ptr<const RequestPolicy> policy)
{
    provider.d->policy = std::move(policy);
}

ItemJob<Config> *Provider::requestConfig()
{
    return isValid() ? doRequestConfig(createUrl(QStringLiteral("config"))) : nullptr;
}

ItemJob<Config> *Provider::doRequestConfig(const QUrl &url)
{
    return new ItemJob<Config>(d->internals, createRequest(url));
}

PostJob *Provider::checkLogin(const QString &user, const QString &password)
{
    if (!isValid()) {
        return nullptr;
    }
    const QMap<QString, QString> parameters{{QStringLiteral("login"), user}, {QStringLiteral("password"), password}};
    return new PostJob(d->internals, createRequest(QStringLiteral("person/check")), parameters);
}

PostJob *Provider::registerAccount(const QString &id, const QString &password, const QString &mail,
                                   const QString &firstName, const QString &lastName)
{
    if (!isValid()) {
        return nullptr;
    }
    const QMap<QString, QString> parameters{
        {QStringLiteral("login"), id},
        {QStringLiteral("password"), password},
        {QStringLiteral("firstname"), firstName},
        {QStringLiteral("lastname"), lastName},
        {QStringLiteral("email"), mail},
    };
    return new PostJob(d->internals, createRequest(QStringLiteral("person/add")), parameters);
}

} // namespace Calvix
