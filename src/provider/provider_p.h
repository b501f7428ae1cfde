// Internal header, not part of the public API.
#ifndef CALVIX_PROVIDER_P_H
#define CALVIX_PROVIDER_P_H

#include "provider.h"

#include <QMap>
#include <QNetworkRequest>
#include <QSharedData>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

namespace Calvix
{
class PlatformDependent;

class ProviderPrivate : public QSharedData
{
public:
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

    /// The request with this provider's login (none without a user name): the credential
    /// attributes and the Authorization header, kept away from the network layer's cache of logins.
    QNetworkRequest withLogin(QNetworkRequest request) const;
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
