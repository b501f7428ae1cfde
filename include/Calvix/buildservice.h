#ifndef CALVIX_BUILDSERVICE_H
#define CALVIX_BUILDSERVICE_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>
#include <Calvix/target.h>

#include <QList>
#include <QSharedDataPointer>
#include <QString>

namespace Calvix
{
class BuildServicePrivate;

/// A service that builds projects for its supported targets.
class CALVIX_EXPORT BuildService
{
public:
    class Parser;

    BuildService();
    BuildService(const BuildService &other);
    BuildService(BuildService &&other) noexcept;
    BuildService &operator=(const BuildService &other);
    BuildService &operator=(BuildService &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~BuildService();
    void swap(BuildService &other) noexcept { d.swap(other.d); }

    QString id() const;
    void setId(const QString &id);
    QString name() const;
    void setName(const QString &name);
    /// Where an account on the service can be registered.
    QString url() const;
    void setUrl(const QString &url);
    QList<Target> targets() const;
    void addTarget(const Target &target);

    /// True when the id is not empty.
    bool isValid() const;

private:
    QSharedDataPointer<BuildServicePrivate> d;
};

/// Reads "buildservice" items (also sent as "user").
class CALVIX_EXPORT BuildService::Parser : public Calvix::Parser<BuildService>
{
public:
    QStringList xmlElement() const override;
    BuildService parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::BuildService)

#endif
