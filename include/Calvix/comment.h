#ifndef CALVIX_COMMENT_H
#define CALVIX_COMMENT_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>

namespace Calvix
{
// PLACEHOLDER: to be completed with the full value type and its reader.
class CALVIX_EXPORT Comment
{
public:
    /// The kind of object a comment belongs to.
    enum Type {
        OnContent = 0,
        OnForum,
        OnKnowledgeBase,
        OnEvent,
    };
};
} // namespace Calvix

#endif
