#ifndef CALVIX_TARGET_H
#define CALVIX_TARGET_H

#include <QString>
#include <QtGlobal>

namespace Calvix
{
/**
 * A platform a build service builds for, or a target a publisher supports.
 *
 * Thread safety: reentrant; a plain value; copies may go to other threads.
 */
struct Target {
    QString id; ///< The target's id; empty for a publisher's supported targets.
    QString name; ///< The target's display name.
};

} // namespace Calvix

Q_DECLARE_TYPEINFO(Calvix::Target, Q_RELOCATABLE_TYPE);

#endif
