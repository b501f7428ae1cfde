/*
 * Turns calls about people, friendships, activities, messages and fans into network jobs. Each
 * public method first checks isValid() and returns null on an invalid provider, so callers must
 * test the result before using the job. A read builds a URL with createUrl(), adds a query through
 * withQuery() where it has parameters, and mostly hands it to the doRequest helper for its result
 * type, which wraps the URL in a request and starts from d->internals. A write creates a PostJob
 * directly, with its target in the path and its values in the posted parameters.
 */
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

// Builds the two query items shared by the paged person lists. The numbers are passed on
// unchecked, so page numbering and size limits are left to the server.
QList<QPair<QString, QString>> paging(int page, int pageSize)
{
    return {{QStringLiteral("page"), QString::number(page)}, {QStringLiteral("pagesize"), QString::number(pageSize)}};
}
} // namespace

// The id becomes the last path segment: "joe" asks for person/data/joe. Without an id segment the
// same path is the search that the two methods below use.
ItemJob<Person> *Provider::requestPerson(const QString &id)
{
    return isValid() ? doRequestPerson(createUrl(QStringLiteral("person/data/") + id)) : nullptr;
}

ItemJob<Person> *Provider::requestPersonSelf()
{
    return isValid() ? doRequestPerson(createUrl(QStringLiteral("person/self"))) : nullptr;
}

ItemJob<AccountBalance> *Provider::requestAccountBalance()
{
    return isValid() ? doRequestAccountBalance(createUrl(QStringLiteral("person/balance"))) : nullptr;
}

// The name travels as a query item, unlike the id in requestPerson(), which is part of the path.
// No paging items are sent.
ListJob<Person> *Provider::requestPersonSearchByName(const QString &name)
{
    if (!isValid()) {
        return nullptr;
    }
    return doRequestPersonList(withQuery(createUrl(QStringLiteral("person/data")), {{QStringLiteral("name"), name}}));
}

ListJob<Person> *Provider::requestPersonSearchByLocation(double latitude, double longitude, double distance, int page,
                                                         int pageSize)
{
    if (!isValid()) {
        return nullptr;
    }
    // The position is sent in all cases, while the distance is optional, so the list is built in
    // steps instead of in one initializer.
    QList<QPair<QString, QString>> items{
        {QStringLiteral("latitude"), coordinate(latitude)},
        {QStringLiteral("longitude"), coordinate(longitude)},
    };
    // Zero, negative and NaN distances mean no limit.
    if (distance > 0.0) {
        items.append({QStringLiteral("distance"), coordinate(distance)});
    }
    // Appending a list adds its items one by one, so page and pagesize follow the filters in the
    // same flat query. With distance 12.5 the query has five items, with distance 0 it has four.
    items.append(paging(page, pageSize));
    return doRequestPersonList(withQuery(createUrl(QStringLiteral("person/data")), items));
}

// Posts to person/self, the same path that requestPersonSelf() reads. The coordinates go through
// coordinate(), so they are rounded just as in a location search.
PostJob *Provider::postLocation(double latitude, double longitude, const QString &city, const QString &country)
{
    if (!isValid()) {
        return nullptr;
    }
    const QMap<QString, QString> parameters{
        {QStringLiteral("latitude"), coordinate(latitude)},
        {QStringLiteral("longitude"), coordinate(longitude)},
        {QStringLiteral("city"), city},
        {QStringLiteral("country"), country},
    };
    return new PostJob(d->internals, createRequest(QStringLiteral("person/self")), parameters);
}

// Lists the friends of the given person, whereas the two invitation lists below take no id.
ListJob<Person> *Provider::requestFriends(const QString &id, int page, int pageSize)
{
    if (!isValid()) {
        return nullptr;
    }
    return doRequestPersonList(withQuery(createUrl(QStringLiteral("friend/data/") + id), paging(page, pageSize)));
}

ListJob<Person> *Provider::requestSentInvitations(int page, int pageSize)
{
    if (!isValid()) {
        return nullptr;
    }
    return doRequestPersonList(
        withQuery(createUrl(QStringLiteral("friend/sentinvitations")), paging(page, pageSize)));
}

ListJob<Person> *Provider::requestReceivedInvitations(int page, int pageSize)
{
    if (!isValid()) {
        return nullptr;
    }
    return doRequestPersonList(
        withQuery(createUrl(QStringLiteral("friend/receivedinvitations")), paging(page, pageSize)));
}

// The invited person is named in the path and only the message text is posted. An empty message is
// still sent as a parameter.
PostJob *Provider::inviteFriend(const QString &to, const QString &message)
{
    if (!isValid()) {
        return nullptr;
    }
    const QMap<QString, QString> parameters{{QStringLiteral("message"), message}};
    return new PostJob(d->internals, createRequest(QStringLiteral("friend/invite/") + to), parameters);
}

// Approving, declining and cancelling differ only in the path. The other person's id at its end
// says all there is to say, so the parameter map stays empty.
PostJob *Provider::approveFriendship(const QString &to)
{
    return isValid() ? new PostJob(d->internals, createRequest(QStringLiteral("friend/approve/") + to),
                                   QMap<QString, QString>())
                     : nullptr;
}

PostJob *Provider::declineFriendship(const QString &to)
{
    return isValid() ? new PostJob(d->internals, createRequest(QStringLiteral("friend/decline/") + to),
                                   QMap<QString, QString>())
                     : nullptr;
}

PostJob *Provider::cancelFriendship(const QString &to)
{
    return isValid() ? new PostJob(d->internals, createRequest(QStringLiteral("friend/cancel/") + to),
                                   QMap<QString, QString>())
                     : nullptr;
}

ListJob<Activity> *Provider::requestActivities()
{
    return isValid() ? doRequestActivityList(createUrl(QStringLiteral("activity"))) : nullptr;
}

// Uses the same path as requestActivities(); posting to it adds an entry where reading it lists
// them.
PostJob *Provider::postActivity(const QString &message)
{
    if (!isValid()) {
        return nullptr;
    }
    const QMap<QString, QString> parameters{{QStringLiteral("message"), message}};
    return new PostJob(d->internals, createRequest(QStringLiteral("activity")), parameters);
}

ListJob<Folder> *Provider::requestFolders()
{
    return isValid() ? doRequestFolderList(createUrl(QStringLiteral("message"))) : nullptr;
}

ListJob<Message> *Provider::requestMessages(const Folder &folder)
{
    return isValid() ? doRequestMessageList(createUrl(QStringLiteral("message/") + folder.id())) : nullptr;
}

// Narrows the folder's list to one status, sent as the enum's integer value. The numbers of
// Message::Status are therefore part of the protocol: renumbering the enum would change what is
// asked for. The overload without a status sends no such filter.
ListJob<Message> *Provider::requestMessages(const Folder &folder, Message::Status status)
{
    if (!isValid()) {
        return nullptr;
    }
    return doRequestMessageList(withQuery(createUrl(QStringLiteral("message/") + folder.id()),
                                          {{QStringLiteral("status"), QString::number(int(status))}}));
}

// Needs the folder as well as the message id, since both form the path: folder 2 and id 15 give
// message/2/15. The job is made here because no doRequest helper exists for a single message.
ItemJob<Message> *Provider::requestMessage(const Folder &folder, const QString &id)
{
    if (!isValid()) {
        return nullptr;
    }
    return new ItemJob<Message>(d->internals,
                                createRequest(QStringLiteral("message/") + folder.id() + QLatin1Char('/') + id));
}

PostJob *Provider::postMessage(const Message &message)
{
    if (!isValid()) {
        return nullptr;
    }
    // Only these three fields of the message are sent; anything else set on it is ignored.
    const QMap<QString, QString> parameters{
        {QStringLiteral("message"), message.body()},
        {QStringLiteral("subject"), message.subject()},
        {QStringLiteral("to"), message.to()},
    };
    // Every message is posted to folder 2, whatever folder it was read from.
    return new PostJob(d->internals, createRequest(QStringLiteral("message/2")), parameters);
}

// The content id is sent twice, in the path and as the contentid query item. The page values are
// unsigned here, so they are formatted in place: passing them to paging() would convert them to
// int.
ListJob<Person> *Provider::requestFans(const QString &contentId, unsigned int page, unsigned int pageSize)
{
    if (!isValid()) {
        return nullptr;
    }
    const QUrl url = withQuery(createUrl(QStringLiteral("fan/data/") + contentId),
                               {{QStringLiteral("contentid"), contentId},
                                {QStringLiteral("page"), QString::number(page)},
                                {QStringLiteral("pagesize"), QString::number(pageSize)}});
    return new ListJob<Person>(d->internals, createRequest(url));
}

PostJob *Provider::becomeFan(const QString &contentId)
{
    if (!isValid()) {
        return nullptr;
    }
    // The values go out as a body built by PostFileData, not as a parameter map. The request comes
    // from that body too instead of from createRequest(), which is why it is passed through
    // withLogin() here.
    PostFileData body(createUrl(QStringLiteral("fan/add/") + contentId));
    body.addArgument(QStringLiteral("contentid"), contentId);
    return new PostJob(d->internals, d->withLogin(body.request()), body.data());
}

// The helpers from here on do not check isValid() themselves; they rely on the public methods
// having done so before building the URL.
ItemJob<Person> *Provider::doRequestPerson(const QUrl &url)
{
    return new ItemJob<Person>(d->internals, createRequest(url));
}

ListJob<Person> *Provider::doRequestPersonList(const QUrl &url)
{
    return new ListJob<Person>(d->internals, createRequest(url));
}

ItemJob<AccountBalance> *Provider::doRequestAccountBalance(const QUrl &url)
{
    return new ItemJob<AccountBalance>(d->internals, createRequest(url));
}

ListJob<Activity> *Provider::doRequestActivityList(const QUrl &url)
{
    return new ListJob<Activity>(d->internals, createRequest(url));
}

ListJob<Folder> *Provider::doRequestFolderList(const QUrl &url)
{
    return new ListJob<Folder>(d->internals, createRequest(url));
}

ListJob<Message> *Provider::doRequestMessageList(const QUrl &url)
{
    return new ListJob<Message>(d->internals, createRequest(url));
}

} // namespace Calvix
