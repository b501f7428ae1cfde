#include "accountbalance.h"
#include "activity.h"
#include "folder.h"
#include "itemjob.h"
#include "listjob.h"
#include "message.h"
#include "person.h"
#include "postfiledata_p.h"
#include "postjob.h"
#include "provider_p.h"

namespace Calvix
{
namespace
{
QString coordinate(double value)
{
    return QString::number(value, 'g', 6);
}

QList<QPair<QString, QString>> paging(int page, int pageSize)
{
    return {{QStringLiteral("page"), QString::number(page)}, {QStringLiteral("pagesize"), QString::number(pageSize)}};
}
} // namespace

ItemJob<Person> *Provider::requestPerson(const QString &id)
{
    return d->call<ItemJob<Person>>(QStringLiteral("person/data/") + id);
}

ItemJob<Person> *Provider::requestPersonSelf()
{
    return d->call<ItemJob<Person>>(QStringLiteral("person/self"));
}

ItemJob<AccountBalance> *Provider::requestAccountBalance()
{
    return d->call<ItemJob<AccountBalance>>(QStringLiteral("person/balance"));
}

ListJob<Person> *Provider::requestPersonSearchByName(const QString &name)
{
    return d->call<ListJob<Person>>(
        withQuery(createUrl(QStringLiteral("person/data")), {{QStringLiteral("name"), name}}));
}

ListJob<Person> *Provider::requestPersonSearchByLocation(double latitude, double longitude, double distance, int page,
                                                         int pageSize)
{
    QList<QPair<QString, QString>> items{
        {QStringLiteral("latitude"), coordinate(latitude)},
        {QStringLiteral("longitude"), coordinate(longitude)},
    };
    // Zero, negative and NaN distances mean no limit.
    if (distance > 0.0) {
        items.append({QStringLiteral("distance"), coordinate(distance)});
    }
    items.append(paging(page, pageSize));
    return d->call<ListJob<Person>>(withQuery(createUrl(QStringLiteral("person/data")), items));
}

PostJob *Provider::postLocation(double latitude, double longitude, const QString &city, const QString &country)
{
    const QMap<QString, QString> parameters{
        {QStringLiteral("latitude"), coordinate(latitude)},
        {QStringLiteral("longitude"), coordinate(longitude)},
        {QStringLiteral("city"), city},
        {QStringLiteral("country"), country},
    };
    return d->call<PostJob>(QStringLiteral("person/self"), parameters);
}

ListJob<Person> *Provider::requestFriends(const QString &id, int page, int pageSize)
{
    return d->call<ListJob<Person>>(withQuery(createUrl(QStringLiteral("friend/data/") + id), paging(page, pageSize)));
}

ListJob<Person> *Provider::requestSentInvitations(int page, int pageSize)
{
    return d->call<ListJob<Person>>(
        withQuery(createUrl(QStringLiteral("friend/sentinvitations")), paging(page, pageSize)));
}

ListJob<Person> *Provider::requestReceivedInvitations(int page, int pageSize)
{
    return d->call<ListJob<Person>>(
        withQuery(createUrl(QStringLiteral("friend/receivedinvitations")), paging(page, pageSize)));
}

PostJob *Provider::inviteFriend(const QString &to, const QString &message)
{
    const QMap<QString, QString> parameters{{QStringLiteral("message"), message}};
    return d->call<PostJob>(QStringLiteral("friend/invite/") + to, parameters);
}

PostJob *Provider::approveFriendship(const QString &to)
{
    return d->call<PostJob>(QStringLiteral("friend/approve/") + to, QMap<QString, QString>());
}

PostJob *Provider::declineFriendship(const QString &to)
{
    return d->call<PostJob>(QStringLiteral("friend/decline/") + to, QMap<QString, QString>());
}

PostJob *Provider::cancelFriendship(const QString &to)
{
    return d->call<PostJob>(QStringLiteral("friend/cancel/") + to, QMap<QString, QString>());
}

ListJob<Activity> *Provider::requestActivities()
{
    return d->call<ListJob<Activity>>(QStringLiteral("activity"));
}

PostJob *Provider::postActivity(const QString &message)
{
    const QMap<QString, QString> parameters{{QStringLiteral("message"), message}};
    return d->call<PostJob>(QStringLiteral("activity"), parameters);
}

ListJob<Folder> *Provider::requestFolders()
{
    return d->call<ListJob<Folder>>(QStringLiteral("message"));
}

ListJob<Message> *Provider::requestMessages(const Folder &folder)
{
    return d->call<ListJob<Message>>(QStringLiteral("message/") + folder.id());
}

ListJob<Message> *Provider::requestMessages(const Folder &folder, Message::Status status)
{
    return d->call<ListJob<Message>>(withQuery(createUrl(QStringLiteral("message/") + folder.id()),
        {{QStringLiteral("status"), QString::number(int(status))}}));
}

ItemJob<Message> *Provider::requestMessage(const Folder &folder, const QString &id)
{
    return d->call<ItemJob<Message>>(QStringLiteral("message/") + folder.id() + QLatin1Char('/') + id);
}

PostJob *Provider::postMessage(const Message &message)
{
    const QMap<QString, QString> parameters{
        {QStringLiteral("message"), message.body()},
        {QStringLiteral("subject"), message.subject()},
        {QStringLiteral("to"), message.to()},
    };
    // Every message is posted to folder 2, whatever folder it was read from.
    return d->call<PostJob>(QStringLiteral("message/2"), parameters);
}

ListJob<Person> *Provider::requestFans(const QString &contentId, unsigned int page, unsigned int pageSize)
{
    const QUrl url = withQuery(createUrl(QStringLiteral("fan/data/") + contentId),
                               {{QStringLiteral("contentid"), contentId},
                                {QStringLiteral("page"), QString::number(page)},
                                {QStringLiteral("pagesize"), QString::number(pageSize)}});
    return d->call<ListJob<Person>>(url);
}

PostJob *Provider::becomeFan(const QString &contentId)
{
    return d->multipartCall(QStringLiteral("fan/add/") + contentId,
                            [&](PostFileData &body) { body.addArgument(QStringLiteral("contentid"), contentId); });
}

} // namespace Calvix
