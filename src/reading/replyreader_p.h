// Internal header, not part of the public API.
#ifndef CALVIX_REPLYREADER_P_H
#define CALVIX_REPLYREADER_P_H

#include "metadata.h"

#include <QString>

namespace Calvix
{
/// Status, paging and the id of a created project or build job from a POST or PUT reply.
Metadata readPostReply(const QString &xml);
} // namespace Calvix

#endif
