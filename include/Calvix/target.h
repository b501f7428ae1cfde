#ifndef CALVIX_TARGET_H
#define CALVIX_TARGET_H

#include <QString>
#include <QtGlobal>

namespace Calvix
{
/// A platform a build service builds for, or a target a publisher supports.
struct Target {
    QString id;
    QString name;
};

} // namespace Calvix

Q_DECLARE_TYPEINFO(Calvix::Target, Q_RELOCATABLE_TYPE);

#endif
