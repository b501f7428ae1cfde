// Jobs, outcomes and errors.
#include <Calvix/Calvix>

#include <QDebug>
#include <QPointer>

namespace Snippets
{

void show(const Calvix::Content &content);
void showError(const QString &text);

void readOneItem(Calvix::Provider provider, const QString &id, QObject *context)
{
    //! [outcome]
    Calvix::ItemJob<Calvix::Content> *job = provider.requestContent(id);
    if (!job)
        return; // the provider is not valid: nothing was built
    QObject::connect(job, &Calvix::BaseJob::finished, context, [job] {
        Calvix::Metadata metadata = job->metadata();
        switch (metadata.error()) {
        case Calvix::Metadata::NoError:
            show(job->result());
            break;
        case Calvix::Metadata::NetworkError:
            // statusCode() is the HTTP status, 0 when no answer came.
            showError(QStringLiteral("HTTP %1: %2").arg(metadata.statusCode()).arg(metadata.statusString()));
            break;
        case Calvix::Metadata::OcsError:
            // statusCode() is the server's OCS code; message() may explain it.
            showError(QStringLiteral("OCS %1: %2").arg(metadata.statusCode()).arg(metadata.message()));
            break;
        }
        // No delete here: the job deletes itself once this handler has returned.
    });
    job->start();
    //! [outcome]
}

void abortJob(Calvix::Provider provider)
{
    //! [abort]
    QPointer<Calvix::BaseJob> job = provider.requestPersonSelf();
    job->start();
    // ... later, when the answer is no longer wanted:
    if (job)
        job->abort(); // deletes the job; finished() comes only if a running reply reports back
    //! [abort]
}

void neverStarted(Calvix::Provider provider)
{
    //! [unstarted]
    Calvix::PostJob *job = provider.voteForContent(QStringLiteral("1004"), 80);
    // The user changed their mind before the job was started: it is still ours to delete.
    delete job;
    //! [unstarted]
}

void createdId(Calvix::Provider provider, const Calvix::Project &project, QObject *context)
{
    //! [resultingid]
    Calvix::PostJob *job = provider.createProject(project);
    QObject::connect(job, &Calvix::BaseJob::finished, context, [job] {
        Calvix::Metadata metadata = job->metadata();
        if (metadata.error() == Calvix::Metadata::NoError)
            qInfo() << "new project" << metadata.resultingId();
    });
    job->start();
    //! [resultingid]
}

} // namespace Snippets
