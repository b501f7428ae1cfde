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

/**
 * A service that builds projects for its supported targets.
 *
 * Thread safety: reentrant; a value, implicitly shared with an atomic count; copies may go to
 * other threads, one object must not be written from two threads at once.
 */
class CALVIX_EXPORT BuildService
{
public:
    class Parser;

    /// An empty BuildService with every field at its default.
    BuildService();
    /// Shares the record of other; the first change to either copy detaches it.
    BuildService(const BuildService &other);
    /// Takes over the record of other, which may then only be assigned to or destroyed.
    BuildService(BuildService &&other) noexcept;
    /// Shares the record of other.
    BuildService &operator=(const BuildService &other);
    /// Swaps records with other.
    BuildService &operator=(BuildService &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Drops this copy's share of the record.
    ~BuildService();
    /// Swaps the records of this object and other; never fails.
    void swap(BuildService &other) noexcept { d.swap(other.d); }

    /// The build service's id.
    QString id() const;
    /// Sets id().
    void setId(const QString &id);
    /// The build service's name.
    QString name() const;
    /// Sets name().
    void setName(const QString &name);
    /// Where an account on the service can be registered.
    QString url() const;
    /// Sets url().
    void setUrl(const QString &url);
    /// The targets the service builds for.
    QList<Target> targets() const;
    /// Appends target; there is no way to remove one.
    void addTarget(const Target &target);

    /// True when the id is not empty.
    bool isValid() const;

private:
    QSharedDataPointer<BuildServicePrivate> d;
};

/**
 * Reads "buildservice" items (also sent as "user").
 *
 * Thread safety: reentrant; one reader per reply, used in one thread; readers in different
 * threads are independent.
 */
class CALVIX_EXPORT BuildService::Parser : public Calvix::Parser<BuildService>
{
public:
    QStringList xmlElement() const override;
    BuildService parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::BuildService)

#endif
