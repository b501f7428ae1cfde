#ifndef CALVIX_PLATFORMDEPENDENTV3_H
#define CALVIX_PLATFORMDEPENDENTV3_H

#include <Calvix/platformdependentv2.h>

#include <QObject>

namespace Calvix
{
/**
 * Adds readiness: a platform that is not ready yet makes jobs and the provider manager
 * wait for readyChanged() before they touch the network.
 */
class CALVIX_EXPORT PlatformDependentV3 : public QObject, public PlatformDependentV2
{
    Q_OBJECT
    Q_INTERFACES(Calvix::PlatformDependent)
    Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)
public:
    explicit PlatformDependentV3(QObject *parent = nullptr);
    ~PlatformDependentV3() override;
    virtual bool isReady() = 0;

Q_SIGNALS:
    void readyChanged();
};

} // namespace Calvix

#endif
