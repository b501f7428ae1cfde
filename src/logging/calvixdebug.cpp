/*
 * Defines the logging category for traces, which leaves debug messages off by default, and turns
 * network operation numbers into names for them.
 */
#include "calvixdebug_p.h"

namespace Calvix
{
Q_LOGGING_CATEGORY(CALVIX_LOG, "orvo.calvix", QtInfoMsg)

const char *operationName(int operation)
{
    switch (operation) {
    case 1: return "Head";
    case 2: return "Get";
    case 3: return "Put";
    case 4: return "Post";
    case 5: return "Delete";
    case 6: return "Custom";
    default: return "unknown";
    }
}

const QLoggingCategory &Internal::logCategory()
{
    return CALVIX_LOG();
}
} // namespace Calvix
