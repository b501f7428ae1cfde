// Fetching a file: written to a temporary file beside the target and renamed only when complete.
#pragma once

#include <QString>
#include <QUrl>

namespace Calvix::Cli
{

// Returns an exit code; on success *bytes holds the size written. A failed or interrupted
// transfer leaves neither the target nor a temporary file behind.
int downloadFile(const QUrl &url, const QString &target, bool showProgress, qint64 *bytes);

} // namespace Calvix::Cli
