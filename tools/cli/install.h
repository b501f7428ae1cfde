// Installing, updating and removing add-ons: the commands over the library's installer.
#pragma once

#include "commands.h"

namespace Calvix::Cli
{

// Either content ids or --all.
QString checkUpdateTargets(const Invocation &invocation);

int runInstall(Session &session, const Invocation &invocation);
int runInstalled(const Invocation &invocation);
int runUpdates(Session &session, const Invocation &invocation);
int runUpdate(Session &session, const Invocation &invocation);
int runUninstall(const Invocation &invocation);
int runOpen(Session &session, const Invocation &invocation);

} // namespace Calvix::Cli
