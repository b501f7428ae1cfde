#include "itemjob.h"
#include "postfiledata_p.h"
#include "postjob.h"
#include "privatedata.h"
#include "provider_p.h"

namespace Calvix
{
PostJob *Provider::setPrivateData(const QString &app, const QString &key, const QString &value)
{
    return d->multipartCall(QStringLiteral("privatedata/setattribute/") + app + QLatin1Char('/') + key,
                            [&](PostFileData &body) { body.addArgument(QStringLiteral("value"), value); });
}

ItemJob<PrivateData> *Provider::requestPrivateData(const QString &app, const QString &key)
{
    return d->call<ItemJob<PrivateData>>(QStringLiteral("privatedata/getattribute/") + app + QLatin1Char('/') + key);
}

} // namespace Calvix
