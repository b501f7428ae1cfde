// Internal header, not part of the public API.
#ifndef CALVIX_PROVIDER_P_H
#define CALVIX_PROVIDER_P_H

#include "provider.h"

#include <QMap>
#include <QSharedData>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

namespace Calvix
{
class PlatformDependent;
class RequestPolicy;

class ProviderPrivate : public QSharedData
{
public:
    /// The request with the manager's request policy applied, when the provider has one, and
    /// with the provider's base URL as the scope its writes make stale in the cache.
    QNetworkRequest withPolicy(QNetworkRequest request) const;
    /// Gives the provider its manager's request policy.
    CALVIX_AUTOTEST_EXPORT static void setPolicy(Provider &provider, std::shared_ptr<const RequestPolicy> policy);

    QUrl baseUrl;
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
    QString commentVersion;
    QString registerUrl;
    PlatformDependent *internals = nullptr;
    QString additionalAgentInformation;
    std::shared_ptr<const RequestPolicy> policy; // null for providers made outside a manager
};

/// Query items in call order; paging goes last.
inline QUrl withQuery(QUrl url, const QList<QPair<QString, QString>> &items)
{
    QUrlQuery query(url);
    for (const auto &item : items) {
        query.addQueryItem(item.first, item.second);
    }
    url.setQuery(query);
    return url;
}

} // namespace Calvix

#endif
