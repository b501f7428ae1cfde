/*
 * Stores and reads single private values, each addressed by application and key in the path; both
 * calls return null when the provider is invalid.
 */
#include "itemjob.h"
#include "postfiledata_p.h"
#include "postjob.h"
#include "privatedata.h"
#include "provider_p.h"

namespace Calvix
{
PostJob *Provider::setPrivateData(const QString &app, const QString &key, const QString &value)
{
    if (!isValid()) {
        return nullptr;
    }
    // Application and key go into the path, so only the value is in the body: "app" and "k" give
    // privatedata/setattribute/app/k.
    PostFileData body(createUrl(QStringLiteral("privatedata/setattribute/") + app + QLatin1Char('/') + key));
    body.addArgument(QStringLiteral("value"), value);
    return new PostJob(d->internals, d->withLogin(body.request()), body.data());
}

ItemJob<PrivateData> *Provider::requestPrivateData(const QString &app, const QString &key)
{
    if (!isValid()) {
        return nullptr;
    }
    return new ItemJob<PrivateData>(
        d->internals, createRequest(QStringLiteral("privatedata/getattribute/") + app + QLatin1Char('/') + key));
}

} // namespace Calvix
