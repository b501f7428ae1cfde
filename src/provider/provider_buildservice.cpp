#include "buildservice.h"
#include "buildservicejob.h"
#include "buildservicejoboutput.h"
#include "itemjob.h"
#include "listjob.h"
#include "postfiledata_p.h"
#include "postjob.h"
#include "project.h"
#include "provider_p.h"
#include "publisher.h"
#include "publisherfield.h"
#include "remoteaccount.h"

namespace Calvix
{
namespace
{
// Only what the project holds is sent; a specfile set to an empty text still is.
QMap<QString, QString> projectForm(const Project &project)
{
    QMap<QString, QString> form;
    const auto addUnlessEmpty = [&form](const QString &key, const QString &value) {
        if (!value.isEmpty()) {
            form.insert(key, value);
        }
    };
    addUnlessEmpty(QStringLiteral("name"), project.name());
    addUnlessEmpty(QStringLiteral("summary"), project.summary());
    addUnlessEmpty(QStringLiteral("description"), project.description());
    addUnlessEmpty(QStringLiteral("url"), project.url());
    if (const QStringList developers = project.developers(); !developers.isEmpty()) {
        form.insert(QStringLiteral("developers"), developers.join(QLatin1Char('\n')));
    }
    addUnlessEmpty(QStringLiteral("version"), project.version());
    addUnlessEmpty(QStringLiteral("license"), project.license());
    addUnlessEmpty(QStringLiteral("requirements"), project.requirements());
    if (const QString specFile = project.specFile(); !specFile.isNull()) {
        form.insert(QStringLiteral("specfile"), specFile);
    }
    return form;
}

QMap<QString, QString> remoteAccountForm(const RemoteAccount &account)
{
    return {
        {QStringLiteral("login"), account.login()},
        {QStringLiteral("password"), account.password()},
        {QStringLiteral("type"), account.type()},
        {QStringLiteral("typeid"), account.remoteServiceId()},
        {QStringLiteral("data"), account.data()},
    };
}

// The server expects a body on these posts, though it reads nothing from it.
QMap<QString, QString> dummyForm()
{
    return {{QStringLiteral("dummyparameter"), QStringLiteral("dummyvalue")}};
}
} // namespace

ListJob<Project> *Provider::requestProjects()
{
    return d->call<ListJob<Project>>(QStringLiteral("buildservice/project/list"));
}

ItemJob<Project> *Provider::requestProject(const QString &id)
{
    return d->call<ItemJob<Project>>(QStringLiteral("buildservice/project/get/") + id);
}

PostJob *Provider::createProject(const Project &project)
{
    return d->call<PostJob>(QStringLiteral("buildservice/project/create"), projectForm(project));
}

PostJob *Provider::editProject(const Project &project)
{
    return d->call<PostJob>(QStringLiteral("buildservice/project/edit/") + project.id(), projectForm(project));
}

PostJob *Provider::deleteProject(const Project &project)
{
    return d->call<PostJob>(QStringLiteral("buildservice/project/delete/") + project.id(), projectForm(project));
}

PostJob *Provider::uploadTarballToBuildService(const QString &projectId, const QString &fileName,
                                               const QByteArray &payload)
{
    return d->multipartCall(QStringLiteral("buildservice/project/uploadsource/") + projectId, [&](PostFileData &body) {
        body.addFile(fileName, payload, QStringLiteral("application/octet-stream"), QStringLiteral("source"));
    });
}

ListJob<BuildService> *Provider::requestBuildServices()
{
    return d->call<ListJob<BuildService>>(QStringLiteral("buildservice/buildservices/list"));
}

ItemJob<BuildService> *Provider::requestBuildService(const QString &id)
{
    return d->call<ItemJob<BuildService>>(QStringLiteral("buildservice/buildservices/get/") + id);
}

ListJob<BuildServiceJob> *Provider::requestBuildServiceJobs(const Project &project)
{
    return d->call<ListJob<BuildServiceJob>>(QStringLiteral("buildservice/jobs/list/") + project.id());
}

ItemJob<BuildServiceJob> *Provider::requestBuildServiceJob(const QString &id)
{
    return d->call<ItemJob<BuildServiceJob>>(QStringLiteral("buildservice/jobs/get/") + id);
}

ItemJob<BuildServiceJobOutput> *Provider::requestBuildServiceJobOutput(const QString &id)
{
    return d->call<ItemJob<BuildServiceJobOutput>>(QStringLiteral("buildservice/jobs/getoutput/") + id);
}

PostJob *Provider::createBuildServiceJob(const BuildServiceJob &buildJob)
{
    return d->call<PostJob>(QStringLiteral("buildservice/jobs/create/") + buildJob.projectId() + QLatin1Char('/')
            + buildJob.buildServiceId() + QLatin1Char('/') + buildJob.target(),
        dummyForm());
}

PostJob *Provider::cancelBuildServiceJob(const BuildServiceJob &buildJob)
{
    return d->call<PostJob>(QStringLiteral("buildservice/jobs/cancel/") + buildJob.id(), dummyForm());
}

ListJob<Publisher> *Provider::requestPublishers()
{
    return d->call<ListJob<Publisher>>(QStringLiteral("buildservice/publishing/getpublishingcapabilities"));
}

ItemJob<Publisher> *Provider::requestPublisher(const QString &id)
{
    return d->call<ItemJob<Publisher>>(QStringLiteral("buildservice/publishing/getpublisher/") + id);
}

PostJob *Provider::savePublisherField(const Project &project, const PublisherField &field)
{
    // One field per call, always under index 0.
    const QMap<QString, QString> form{
        {QStringLiteral("fields[0][name]"), field.name()},
        {QStringLiteral("fields[0][fieldtype]"), field.type()},
        {QStringLiteral("fields[0][data]"), field.data()},
    };
    return d->call<PostJob>(QStringLiteral("buildservice/publishing/savefields/") + project.id(), form);
}

PostJob *Provider::publishBuildJob(const BuildServiceJob &buildJob, const Publisher &publisher)
{
    return d->call<PostJob>(QStringLiteral("buildservice/publishing/publishtargetresult/") + buildJob.id()
            + QLatin1Char('/') + publisher.id(),
        dummyForm());
}

ListJob<RemoteAccount> *Provider::requestRemoteAccounts()
{
    return d->call<ListJob<RemoteAccount>>(QStringLiteral("buildservice/remoteaccounts/list/"));
}

ItemJob<RemoteAccount> *Provider::requestRemoteAccount(const QString &id)
{
    return d->call<ItemJob<RemoteAccount>>(QStringLiteral("buildservice/remoteaccounts/get/") + id);
}

PostJob *Provider::createRemoteAccount(const RemoteAccount &account)
{
    return d->call<PostJob>(QStringLiteral("buildservice/remoteaccounts/add"), remoteAccountForm(account));
}

PostJob *Provider::editRemoteAccount(const RemoteAccount &account)
{
    return d->call<PostJob>(
        QStringLiteral("buildservice/remoteaccounts/edit/") + account.id(), remoteAccountForm(account));
}

PostJob *Provider::deleteRemoteAccount(const QString &id)
{
    return d->call<PostJob>(QStringLiteral("buildservice/remoteaccounts/remove/") + id, QMap<QString, QString>());
}

} // namespace Calvix
