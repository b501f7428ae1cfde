// Internal header, not part of the public API.
#ifndef CALVIX_PROVIDER_P_H
#define CALVIX_PROVIDER_P_H

#include "deletejob.h"
#include "platforminterfaces_p.h"
#include "postfiledata_p.h"
#include "postjob.h"
#include "provider.h"
#include "putjob.h"

#include <QMap>
#include <QNetworkRequest>
#include <QSharedData>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <type_traits>
#include <utility>
#include <memory>

namespace Calvix
{
class PlatformDependent;
class RequestPolicy;
struct DownloadOrder;

class ProviderPrivate : public QSharedData
{
public:
    /// The request with the manager's request policy applied, when the provider has one, and
    /// with the provider's base URL as the scope its writes make stale in the cache.
    QNetworkRequest withPolicy(QNetworkRequest request) const;
    /// Gives the provider its manager's request policy.
    static void setPolicy(Provider &provider, std::shared_ptr<const RequestPolicy> policy);
    /// The record of provider, shared by all its copies.
    static ProviderPrivate &of(Provider &provider) { return *provider.d; }

    QUrl baseUrl;

    QString baseUrlText; // baseUrl.toString(), which every request needs
    QUrl icon;
    QString name;
    QString credentialUser;
    QString credentialPassword;
    QString personVersion;
    QString friendVersion;
    QString messageVersion;
    QString achievementVersion;
    QString activityVersion;
    QString contentVersion;
    QString fanVersion;
    QString forumVersion;
    QString knowledgebaseVersion;
    QString eventVersion;
    QString privateDataVersion;
    QString commentVersion;
    QString registerUrl;
    PlatformDependent *internals = nullptr;
    QString additionalAgentInformation;

    /// Whether calls can be made: false for a default-constructed provider.
    bool isValid() const { return baseUrl.isValid(); }
    /// The base URL text followed by path, parsed tolerantly; no separator is added.
    QUrl url(const QString &path) const;
    /// A request for url with the form Content-Type, the user agent and the provider's login.
    QNetworkRequest request(const QUrl &url) const;
    /// The request with the user agent, the provider's login and the manager's request policy:
    /// every request a call sends has all three.
    QNetworkRequest withIdentity(QNetworkRequest request) const;
    /// The User-Agent text: application name and version (or the library's), and the additional information.
    QString userAgent() const;
    /// The request with this provider's login (none without a user name): the credential
    /// attributes and the Authorization header, kept away from the network layer's cache of logins.
    QNetworkRequest withLogin(QNetworkRequest request) const;

    /**
     * The one way a call becomes a job: a Job for url, sent with request(url); body is what
     * the job sends after the request (a form, bytes or a device). Null when the provider is
     * invalid, and for PUT and DELETE when the platform cannot send them.
     */
    template<typename Job, typename... Body>
    Job *call(const QUrl &url, Body &&...body) const
    {
        if (!isValid()) {
            return nullptr;
        }
        if constexpr (std::is_base_of_v<PutJob, Job> || std::is_base_of_v<DeleteJob, Job>) {
            if (!PlatformInterfaces::withPutAndDelete(internals)) {
                return nullptr;
            }
        }
        return new Job(internals, request(url), std::forward<Body>(body)...);
    }
    /// call() for the URL of path below the base URL.
    template<typename Job, typename... Body>
    Job *call(const QString &path, Body &&...body) const
    {
        return call<Job>(url(path), std::forward<Body>(body)...);
    }
    /// A multipart POST to path; fill adds the parts to the body. The body makes its own request.
    template<typename Fill>
    PostJob *multipartCall(const QString &path, Fill &&fill) const
    {
        if (!isValid()) {
            return nullptr;
        }
        PostFileData body(url(path));
        fill(body);
        return new PostJob(internals, withIdentity(body.request()), body.data());
    }
    /// What a download job of this provider starts from: the platform, the file request and, for
    /// a content id that is not null, how to resolve the link of file number.
    DownloadOrder downloadOrder(const QString &contentId, int number) const;
    std::shared_ptr<const RequestPolicy> policy; // null for providers made outside a manager
};

/// Whether text holds only letters, digits and "-._~", which a query carries as they are.
inline bool isPlainQueryText(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-'
            || u == u'.' || u == u'_' || u == u'~';
    });
}

/// Query items in call order; paging goes last.
inline QUrl withQuery(QUrl url, const QList<QPair<QString, QString>> &items)
{
    // The usual query (ids, numbers, a plain search word) is written out directly: the same text
    // QUrlQuery makes of it ("key=value" joined by '&', a null value without '='), without
    // recoding every item.
    if (!url.hasQuery() && !items.isEmpty()
        && std::all_of(items.cbegin(), items.cend(), [](const QPair<QString, QString> &item) {
               return !item.first.isEmpty() && isPlainQueryText(item.first) && isPlainQueryText(item.second);
           })) {
        QString text;
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (i > 0) {
                text += u'&';
            }
            text += items.at(i).first;
            if (!items.at(i).second.isNull()) {
                text += u'=';
                text += items.at(i).second;
            }
        }
        url.setQuery(text);
        return url;
    }
    QUrlQuery query(url);
    for (const auto &item : items) {
        // QUrlQuery takes '%' as the start of an escape and leaves '+' as it is, which servers
        // decode as a space: both go out escaped, so "C++" or "100%" arrive as typed.
        if (!item.second.contains(QLatin1Char('%')) && !item.second.contains(QLatin1Char('+'))) {
            query.addQueryItem(item.first, item.second);
            continue;
        }
        QString value = item.second;
        value.replace(QLatin1Char('%'), QLatin1String("%25")).replace(QLatin1Char('+'), QLatin1String("%2B"));
        query.addQueryItem(item.first, value);
    }
    url.setQuery(query);
    return url;
}

} // namespace Calvix

#endif
