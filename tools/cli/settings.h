// The user's folders: where replies are cached and where the default provider file is named.
#pragma once

#include "commands.h"

#include <QString>

#include <chrono>

namespace Calvix::Cli
{

// The cache folder, in the platform's place for caches.
QString cacheFolder();
// calvix.conf in the user's configuration folder.
QString configFile();

// The provider file used when none is given: $CALVIX_PROVIDER_FILE, else "provider-file=" in the
// configuration file. Empty when neither names one; *source says where it came from, *error
// why the configuration file could not be read.
QString defaultProviderFile(QString *source, QString *error);

// The --timeout of this run, for transfers outside the session (file downloads); 0: none.
std::chrono::seconds transferTimeout();
void setTransferTimeout(std::chrono::seconds timeout);

// "calvix cache clear": removes what the cache folder holds.
int runCacheClear(const Invocation &invocation);

} // namespace Calvix::Cli
