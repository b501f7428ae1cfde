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
    const QUrl url = createUrl(QStringLiteral("buildservice/project/list"));
    return d->call<ListJob<Project>>(url);
}

ItemJob<Project> *Provider::requestProject(const QString &id)
{
    const QUrl url = createUrl(QStringLiteral("buildservice/project/get/") + id);
    return d->call<ItemJob<Project>>(url);
}

PostJob *Provider::createProject(const Project &project)
{
    const QString path = QStringLiteral("buildservice/project/create");
    return d->call<PostJob>(path, projectForm(project));
}

PostJob *Provider::editProject(const Project &project)
{
    const QString path = QStringLiteral("buildservice/project/edit/") + project.id();
    return d->call<PostJob>(path, projectForm(project));
}

PostJob *Provider::deleteProject(const Project &project)
{
    const QString path = QStringLiteral("buildservice/project/delete/") + project.id();
    return d->call<PostJob>(path, projectForm(project));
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
    const QUrl url = createUrl(QStringLiteral("buildservice/buildservices/list"));
    return d->call<ListJob<BuildService>>(url);
}

ItemJob<BuildService> *Provider::requestBuildService(const QString &id)
{
    const QUrl url = createUrl(QStringLiteral("buildservice/buildservices/get/") + id);
    return d->call<ItemJob<BuildService>>(url);
}

ListJob<BuildServiceJob> *Provider::requestBuildServiceJobs(const Project &project)
{
    const QUrl url = createUrl(QStringLiteral("buildservice/jobs/list/") + project.id());
    return d->call<ListJob<BuildServiceJob>>(url);
}

ItemJob<BuildServiceJob> *Provider::requestBuildServiceJob(const QString &id)
{
    const QUrl url = createUrl(QStringLiteral("buildservice/jobs/get/") + id);
    return d->call<ItemJob<BuildServiceJob>>(url);
}

ItemJob<BuildServiceJobOutput> *Provider::requestBuildServiceJobOutput(const QString &id)
{
    const QUrl url = createUrl(QStringLiteral("buildservice/jobs/getoutput/") + id);
    return d->call<ItemJob<BuildServiceJobOutput>>(url);
}

PostJob *Provider::createBuildServiceJob(const BuildServiceJob &buildJob)
{
    const QString path = QStringLiteral("buildservice/jobs/create/") + buildJob.projectId() + QLatin1Char('/')
        + buildJob.buildServiceId() + QLatin1Char('/') + buildJob.target();
    return d->call<PostJob>(path, dummyForm());
}

PostJob *Provider::cancelBuildServiceJob(const BuildServiceJob &buildJob)
{
    const QString path = QStringLiteral("buildservice/jobs/cancel/") + buildJob.id();
    return d->call<PostJob>(path, dummyForm());
}

ListJob<Publisher> *Provider::requestPublishers()
{
    const QUrl url = createUrl(QStringLiteral("buildservice/publishing/getpublishingcapabilities"));
    return d->call<ListJob<Publisher>>(url);
}

ItemJob<Publisher> *Provider::requestPublisher(const QString &id)
{
    const QUrl url = createUrl(QStringLiteral("buildservice/publishing/getpublisher/") + id);
    return d->call<ItemJob<Publisher>>(url);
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
    const QString path = QStringLiteral("buildservice/publishing/publishtargetresult/") + buildJob.id()
        + QLatin1Char('/') + publisher.id();
    return d->call<PostJob>(path, dummyForm());
}

ListJob<RemoteAccount> *Provider::requestRemoteAccounts()
{
    const QUrl url = createUrl(QStringLiteral("buildservice/remoteaccounts/list/"));
    return d->call<ListJob<RemoteAccount>>(url);
}

ItemJob<RemoteAccount> *Provider::requestRemoteAccount(const QString &id)
{
    const QUrl url = createUrl(QStringLiteral("buildservice/remoteaccounts/get/") + id);
    return d->call<ItemJob<RemoteAccount>>(url);
}

PostJob *Provider::createRemoteAccount(const RemoteAccount &account)
{
    const QString path = QStringLiteral("buildservice/remoteaccounts/add");
    return d->call<PostJob>(path, remoteAccountForm(account));
}

PostJob *Provider::editRemoteAccount(const RemoteAccount &account)
{
    const QString path = QStringLiteral("buildservice/remoteaccounts/edit/") + account.id();
    return d->call<PostJob>(path, remoteAccountForm(account));
}

PostJob *Provider::deleteRemoteAccount(const QString &id)
{
    const QString path = QStringLiteral("buildservice/remoteaccounts/remove/") + id;
    return d->call<PostJob>(path, QMap<QString, QString>());
}

} // namespace Calvix
