// Internal header, not part of the public API.
#ifndef CALVIX_CREDENTIALATTRIBUTES_P_H
#define CALVIX_CREDENTIALATTRIBUTES_P_H

#include <QNetworkRequest>

namespace Calvix
{
/// The login a provider attaches to each request it builds; the job answers an authentication
/// challenge for the request with it and drops it on a redirect to another origin.
constexpr auto UserAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 1);
/// The password that goes with UserAttribute. (User + 3 is the cache scope of networkcache_p.h.)
constexpr auto PasswordAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 2);
/// Set on a reply that the provider manager aborted because the server asked for a login and
/// none could be supplied.
constexpr char LoginMissingProperty[] = "_calvix_login_missing";
} // namespace Calvix

#endif
