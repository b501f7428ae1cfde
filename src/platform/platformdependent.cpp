/*
 * Supplies the out-of-line destructors of the platform interfaces and a default
 * setNetworkAccessManager() that ignores the manager it is given.
 */
#include "platformdependentv3.h"

namespace Calvix
{
PlatformDependent::~PlatformDependent() = default;

void PlatformDependent::setNetworkAccessManager(QNetworkAccessManager *)
{
}

PlatformDependentV2::~PlatformDependentV2() = default;

PlatformDependentV3::PlatformDependentV3(QObject *parent)
    : QObject(parent)
{
}

PlatformDependentV3::~PlatformDependentV3() = default;

} // namespace Calvix
