// What each command does once its input has been checked; each returns the exit code.
#pragma once

#include "commands.h"

namespace Calvix::Cli
{

int runProviders(Session &session, const Invocation &invocation);
int runConfig(Session &session, const Invocation &invocation);
int runCategories(Session &session, const Invocation &invocation);
int runSearch(Session &session, const Invocation &invocation);
int runShow(Session &session, const Invocation &invocation);
int runDownload(Session &session, const Invocation &invocation);
int runVote(Session &session, const Invocation &invocation);
int runComments(Session &session, const Invocation &invocation);
int runComment(Session &session, const Invocation &invocation);
int runMe(Session &session, const Invocation &invocation);
int runPrivateData(Session &session, const Invocation &invocation);

} // namespace Calvix::Cli
