/*
 * Turns calls on projects, source uploads, build jobs, publishers and remote accounts into HTTP
 * jobs. Each method first asks isValid() and returns null without it, then adds any ids to a path
 * under "buildservice/" and hands a request to a new job. Reads give a ListJob or an ItemJob;
 * writes give a PostJob, mostly fed by the form helpers at the top. The source upload differs, as
 * its multipart body makes the request itself. Nothing is kept between calls, so two equal calls
 * make two jobs.
 */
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
    // The id is not among the keys, so edit and delete have to carry it in the path. An empty
    // field leaves no key at all: an edit that blanks the summary sends no "summary", which is not
    // the same as sending an empty one.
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
    // The names travel as one value, one per line, so two developers give a text of two lines.
    // Without the check, an empty list would still send the key.
    if (const QStringList developers = project.developers(); !developers.isEmpty()) {
        form.insert(QStringLiteral("developers"), developers.join(QLatin1Char('\n')));
    }
    addUnlessEmpty(QStringLiteral("version"), project.version());
    addUnlessEmpty(QStringLiteral("license"), project.license());
    addUnlessEmpty(QStringLiteral("requirements"), project.requirements());
    // A QString set to "" is empty but not null, so testing isEmpty() here, as for the other
    // fields, would lose the way to send a cleared specfile.
    if (const QString specFile = project.specFile(); !specFile.isNull()) {
        form.insert(QStringLiteral("specfile"), specFile);
    }
    return form;
}

// All five keys go out every time, empty values included, unlike in projectForm(). The account's
// own id is left out; "typeid" carries remoteServiceId() instead.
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
    // Null means that no job exists and nothing is sent, so callers have to test the pointer
    // before connecting to it. This holds for every method below.
    if (!isValid()) {
        return nullptr;
    }
    const QUrl url = createUrl(QStringLiteral("buildservice/project/list"));
    return new ListJob<Project>(d->internals, createRequest(url));
}

ItemJob<Project> *Provider::requestProject(const QString &id)
{
    if (!isValid()) {
        return nullptr;
    }
    const QUrl url = createUrl(QStringLiteral("buildservice/project/get/") + id);
    return new ItemJob<Project>(d->internals, createRequest(url));
}

PostJob *Provider::createProject(const Project &project)
{
    if (!isValid()) {
        return nullptr;
    }
    const QString path = QStringLiteral("buildservice/project/create");
    // An id already set on the project reaches neither the path nor the form.
    return new PostJob(d->internals, createRequest(path), projectForm(project));
}

PostJob *Provider::editProject(const Project &project)
{
    if (!isValid()) {
        return nullptr;
    }
    const QString path = QStringLiteral("buildservice/project/edit/") + project.id();
    return new PostJob(d->internals, createRequest(path), projectForm(project));
}

PostJob *Provider::deleteProject(const Project &project)
{
    if (!isValid()) {
        return nullptr;
    }
    const QString path = QStringLiteral("buildservice/project/delete/") + project.id();
    // The form goes along although the id is in the path; a project holding nothing but its id
    // gives an empty form.
    return new PostJob(d->internals, createRequest(path), projectForm(project));
}

PostJob *Provider::uploadTarballToBuildService(const QString &projectId, const QString &fileName,
                                               const QByteArray &payload)
{
    if (!isValid()) {
        return nullptr;
    }
    PostFileData body(createUrl(QStringLiteral("buildservice/project/uploadsource/") + projectId));
    // The part is named "source" and typed as plain bytes whatever the file name ends in. It has
    // to be added before the next line takes the request and the data from the body.
    body.addFile(fileName, payload, QStringLiteral("application/octet-stream"), QStringLiteral("source"));
    return new PostJob(d->internals, d->withPolicy(body.request()), body.data());
}

ListJob<BuildService> *Provider::requestBuildServices()
{
    if (!isValid()) {
        return nullptr;
    }
    const QUrl url = createUrl(QStringLiteral("buildservice/buildservices/list"));
    return new ListJob<BuildService>(d->internals, createRequest(url));
}

ItemJob<BuildService> *Provider::requestBuildService(const QString &id)
{
    if (!isValid()) {
        return nullptr;
    }
    const QUrl url = createUrl(QStringLiteral("buildservice/buildservices/get/") + id);
    return new ItemJob<BuildService>(d->internals, createRequest(url));
}

ListJob<BuildServiceJob> *Provider::requestBuildServiceJobs(const Project &project)
{
    if (!isValid()) {
        return nullptr;
    }
    // Only the id is read, so a Project holding nothing else is enough.
    const QUrl url = createUrl(QStringLiteral("buildservice/jobs/list/") + project.id());
    return new ListJob<BuildServiceJob>(d->internals, createRequest(url));
}

ItemJob<BuildServiceJob> *Provider::requestBuildServiceJob(const QString &id)
{
    if (!isValid()) {
        return nullptr;
    }
    const QUrl url = createUrl(QStringLiteral("buildservice/jobs/get/") + id);
    return new ItemJob<BuildServiceJob>(d->internals, createRequest(url));
}

ItemJob<BuildServiceJobOutput> *Provider::requestBuildServiceJobOutput(const QString &id)
{
    if (!isValid()) {
        return nullptr;
    }
    const QUrl url = createUrl(QStringLiteral("buildservice/jobs/getoutput/") + id);
    return new ItemJob<BuildServiceJobOutput>(d->internals, createRequest(url));
}

PostJob *Provider::createBuildServiceJob(const BuildServiceJob &buildJob)
{
    if (!isValid()) {
        return nullptr;
    }
    // The order is project, build service, target: "12", "3" and "x" give
    // "buildservice/jobs/create/12/3/x". The job's own id is not used, and an empty part still
    // leaves its slash.
    const QString path = QStringLiteral("buildservice/jobs/create/") + buildJob.projectId() + QLatin1Char('/')
        + buildJob.buildServiceId() + QLatin1Char('/') + buildJob.target();
    return new PostJob(d->internals, createRequest(path), dummyForm());
}

PostJob *Provider::cancelBuildServiceJob(const BuildServiceJob &buildJob)
{
    if (!isValid()) {
        return nullptr;
    }
    const QString path = QStringLiteral("buildservice/jobs/cancel/") + buildJob.id();
    return new PostJob(d->internals, createRequest(path), dummyForm());
}

ListJob<Publisher> *Provider::requestPublishers()
{
    if (!isValid()) {
        return nullptr;
    }
    const QUrl url = createUrl(QStringLiteral("buildservice/publishing/getpublishingcapabilities"));
    return new ListJob<Publisher>(d->internals, createRequest(url));
}

ItemJob<Publisher> *Provider::requestPublisher(const QString &id)
{
    if (!isValid()) {
        return nullptr;
    }
    const QUrl url = createUrl(QStringLiteral("buildservice/publishing/getpublisher/") + id);
    return new ItemJob<Publisher>(d->internals, createRequest(url));
}

PostJob *Provider::savePublisherField(const Project &project, const PublisherField &field)
{
    if (!isValid()) {
        return nullptr;
    }
    // One field per call, always under index 0.
    const QMap<QString, QString> form{
        {QStringLiteral("fields[0][name]"), field.name()},
        {QStringLiteral("fields[0][fieldtype]"), field.type()},
        {QStringLiteral("fields[0][data]"), field.data()},
    };
    // The project supplies only the id in the path. All three keys go out even when a value is
    // empty, and several fields take one job each.
    return new PostJob(d->internals,
                       createRequest(QStringLiteral("buildservice/publishing/savefields/") + project.id()), form);
}

PostJob *Provider::publishBuildJob(const BuildServiceJob &buildJob, const Publisher &publisher)
{
    if (!isValid()) {
        return nullptr;
    }
    // Build job first, publisher second: "7" and "2" end the path in "publishtargetresult/7/2".
    const QString path = QStringLiteral("buildservice/publishing/publishtargetresult/") + buildJob.id()
        + QLatin1Char('/') + publisher.id();
    return new PostJob(d->internals, createRequest(path), dummyForm());
}

ListJob<RemoteAccount> *Provider::requestRemoteAccounts()
{
    if (!isValid()) {
        return nullptr;
    }
    const QUrl url = createUrl(QStringLiteral("buildservice/remoteaccounts/list/"));
    return new ListJob<RemoteAccount>(d->internals, createRequest(url));
}

ItemJob<RemoteAccount> *Provider::requestRemoteAccount(const QString &id)
{
    if (!isValid()) {
        return nullptr;
    }
    const QUrl url = createUrl(QStringLiteral("buildservice/remoteaccounts/get/") + id);
    return new ItemJob<RemoteAccount>(d->internals, createRequest(url));
}

PostJob *Provider::createRemoteAccount(const RemoteAccount &account)
{
    if (!isValid()) {
        return nullptr;
    }
    const QString path = QStringLiteral("buildservice/remoteaccounts/add");
    return new PostJob(d->internals, createRequest(path), remoteAccountForm(account));
}

PostJob *Provider::editRemoteAccount(const RemoteAccount &account)
{
    if (!isValid()) {
        return nullptr;
    }
    // The id has to go in the path because the form lacks it. An empty password is sent as an
    // empty value, not left out.
    const QString path = QStringLiteral("buildservice/remoteaccounts/edit/") + account.id();
    return new PostJob(d->internals, createRequest(path), remoteAccountForm(account));
}

PostJob *Provider::deleteRemoteAccount(const QString &id)
{
    if (!isValid()) {
        return nullptr;
    }
    const QString path = QStringLiteral("buildservice/remoteaccounts/remove/") + id;
    // The bare id in the path names the account, so the form stays empty.
    return new PostJob(d->internals, createRequest(path), QMap<QString, QString>());
}

} // namespace Calvix
