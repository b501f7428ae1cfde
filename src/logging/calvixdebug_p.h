// Internal header, not part of the public API.
#ifndef CALVIX_DEBUG_P_H
#define CALVIX_DEBUG_P_H

#include "calvix_export.h"

#include <QLoggingCategory>
#include <QUrl>

namespace Calvix
{
Q_DECLARE_LOGGING_CATEGORY(CALVIX_LOG)

namespace Internal
{
/// CALVIX_LOG for the inline code of the public headers, which declare it again (listjob.h).
CALVIX_EXPORT const QLoggingCategory &logCategory();
} // namespace Internal

/// URL text for traces: never carries a password.
inline QString loggableUrl(const QUrl &url)
{
    return url.toDisplayString(QUrl::RemovePassword);
}

/// Name of a QNetworkAccessManager::Operation value for traces.
const char *operationName(int operation);
} // namespace Calvix

#endif
