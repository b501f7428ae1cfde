#ifndef CALVIX_PLATFORMDEPENDENTV3_H
#define CALVIX_PLATFORMDEPENDENTV3_H

#include <Calvix/platformdependentv2.h>

#include <QObject>

namespace Calvix
{
/**
 * Adds readiness: a platform that is not ready yet makes jobs and the provider manager
 * wait for readyChanged() before they touch the network.
 *
 * Thread safety: implementations must be thread-safe; one object serves every manager of the
 * process, and the request operations are called from each job's own thread.
 */
class CALVIX_EXPORT PlatformDependentV3 : public QObject, public PlatformDependentV2
{
    Q_OBJECT
    Q_INTERFACES(Calvix::PlatformDependent)
    /// Whether the platform can serve requests and provider lists now.
    Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)
public:
    /// A platform object with the given QObject parent.
    explicit PlatformDependentV3(QObject *parent = nullptr);
    /// The library never destroys a platform object.
    ~PlatformDependentV3() override;
    /// The ready property: false makes started jobs and default-provider loading wait for readyChanged().
    virtual bool isReady() = 0;

Q_SIGNALS:
    /// Emitted when readiness changes; emit it once the platform has become ready.
    void readyChanged();
};

} // namespace Calvix

#endif
