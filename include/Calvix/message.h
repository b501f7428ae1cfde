#ifndef CALVIX_MESSAGE_H
#define CALVIX_MESSAGE_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>

namespace Calvix
{
// PLACEHOLDER: to be completed with the full value type and its reader.
class CALVIX_EXPORT Message
{
public:
    /// The protocol's message status numbers; other numbers pass through unchanged.
    enum Status {
        Unread = 0,
        Read = 1,
        Answered = 2,
    };
};
} // namespace Calvix

#endif
