#ifndef CALVIX_BUILDSERVICEJOB_H
#define CALVIX_BUILDSERVICEJOB_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>

#include <QSharedDataPointer>
#include <QString>

namespace Calvix
{
class BuildServiceJobPrivate;

/**
 * One build of a project for a target on a build service.
 *
 * Thread safety: reentrant; a value, implicitly shared with an atomic count; copies may go to
 * other threads, one object must not be written from two threads at once.
 */
class CALVIX_EXPORT BuildServiceJob
{
public:
    class Parser;

    /// An empty BuildServiceJob with every field at its default.
    BuildServiceJob();
    /// Shares the record of other; the first change to either copy detaches it.
    BuildServiceJob(const BuildServiceJob &other);
    /// Takes over the record of other, which may then only be assigned to or destroyed.
    BuildServiceJob(BuildServiceJob &&other) noexcept;
    /// Shares the record of other.
    BuildServiceJob &operator=(const BuildServiceJob &other);
    /// Swaps records with other.
    BuildServiceJob &operator=(BuildServiceJob &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Destroys the job; a running reply is not aborted but deletes itself when it finishes.
    ~BuildServiceJob();
    /// Swaps the records of this object and other; never fails.
    void swap(BuildServiceJob &other) noexcept { d.swap(other.d); }

    /// The build job's id on the server.
    QString id() const;
    /// Sets id().
    void setId(const QString &id);
    /// The build job's name.
    QString name() const;
    /// Sets name().
    void setName(const QString &name);
    /// The server's status code: 1 running, 2 completed, 3 failed; read through the predicates.
    void setStatus(int status);
    /// True while the server reports the build as running (status 1).
    bool isRunning() const;
    /// True when the server reports the build as completed (status 2).
    bool isCompleted() const;
    /// True when the server reports the build as failed (status 3).
    bool isFailed() const;
    /// From 0 to 1; servers send it in single precision.
    double progress() const;
    /// Sets progress().
    void setProgress(double progress);
    /// The id of the project being built.
    QString projectId() const;
    /// Sets projectId().
    void setProjectId(const QString &projectId);
    /// The id of the target built for.
    QString target() const;
    /// Sets target().
    void setTarget(const QString &target);
    /// The id of the build service that runs the job.
    QString buildServiceId() const;
    /// Sets buildServiceId().
    void setBuildServiceId(const QString &buildServiceId);
    /// Where the build result can be fetched, as the server wrote it.
    QString url() const;
    /// Sets url().
    void setUrl(const QString &url);
    /// The server's message about the job.
    QString message() const;
    /// Sets message().
    void setMessage(const QString &message);

    /// True when the id is not empty.
    bool isValid() const;

private:
    QSharedDataPointer<BuildServiceJobPrivate> d;
};

/**
 * Reads "buildjob" items (also sent as "user").
 *
 * Thread safety: reentrant; one reader per reply, used in one thread; readers in different
 * threads are independent.
 */
class CALVIX_EXPORT BuildServiceJob::Parser : public Calvix::Parser<BuildServiceJob>
{
public:
    QStringList xmlElement() const override;
    BuildServiceJob parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::BuildServiceJob)

#endif
