#ifndef CALVIX_BUILDSERVICEJOB_H
#define CALVIX_BUILDSERVICEJOB_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>

#include <QSharedDataPointer>
#include <QString>

namespace Calvix
{
class BuildServiceJobPrivate;

/// One build of a project for a target on a build service.
class CALVIX_EXPORT BuildServiceJob
{
public:
    class Parser;

    BuildServiceJob();
    BuildServiceJob(const BuildServiceJob &other);
    BuildServiceJob(BuildServiceJob &&other) noexcept;
    BuildServiceJob &operator=(const BuildServiceJob &other);
    BuildServiceJob &operator=(BuildServiceJob &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~BuildServiceJob();
    void swap(BuildServiceJob &other) noexcept { d.swap(other.d); }

    QString id() const;
    void setId(const QString &id);
    QString name() const;
    void setName(const QString &name);
    /// The server's status code: 1 running, 2 completed, 3 failed; read through the predicates.
    void setStatus(int status);
    bool isRunning() const;
    bool isCompleted() const;
    bool isFailed() const;
    /// From 0 to 1; servers send it in single precision.
    double progress() const;
    void setProgress(double progress);
    QString projectId() const;
    void setProjectId(const QString &projectId);
    QString target() const;
    void setTarget(const QString &target);
    QString buildServiceId() const;
    void setBuildServiceId(const QString &buildServiceId);
    QString url() const;
    void setUrl(const QString &url);
    QString message() const;
    void setMessage(const QString &message);

    /// True when the id is not empty.
    bool isValid() const;

private:
    QSharedDataPointer<BuildServiceJobPrivate> d;
};

/// Reads "buildjob" items (also sent as "user").
class CALVIX_EXPORT BuildServiceJob::Parser : public Calvix::Parser<BuildServiceJob>
{
public:
    QStringList xmlElement() const override;
    BuildServiceJob parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::BuildServiceJob)

#endif
