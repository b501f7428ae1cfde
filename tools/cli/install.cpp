/*
 * Carries out the commands that install, list, update and remove content. Installs from an item,
 * an update or a link meet in runJob, which waits for the job in a local event loop and turns its
 * outcome into a message and an exit code. The commands that deal with content already installed
 * start from the registry's records, opened through openRegistry. ExitSuccess is 0, so each "if
 * (int code = …)" here is entered only on an error and passes that code up. Notices go to err(),
 * so that they do not mix with the JSON or table output.
 */
#include "install.h"

#include "checks.h"
#include "output.h"
#include "session.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace Calvix::Cli
{
namespace
{
Installer installerFor(const Invocation &invocation)
{
    Installer installer;
    // Without --to the installer keeps its default destinations; with it, one folder serves each
    // kind of content.
    if (invocation.has(u"to"_s)) {
        InstallDestinations destinations;
        destinations.setFolderForAll(invocation.value(u"to"_s));
        installer.setDestinations(destinations);
    }
    return installer;
}

// Runs the install job to its end; an unsafe archive exits 3 with the reason, as any file error.
int runJob(InstallJob *job, InstalledRecord *installed)
{
    // No finished signal would come without a job, and the loop would not return, so null is
    // handled before it.
    if (!job) {
        printError(u"no provider to download from"_s);
        return ExitUsage;
    }
    QEventLoop loop;
    Metadata metadata;
    // The outcome is copied out here and judged after the loop. The record is written on a failure
    // too, so callers look at the exit code before they use it.
    QObject::connect(job, &InstallJob::finished, &loop, [&](InstallJob *done) {
        metadata = done->metadata();
        *installed = done->record();
        loop.quit();
    });
    job->start();
    loop.exec();
    if (metadata.failure() == Metadata::Failure::None) {
        return ExitSuccess;
    }
    if (metadata.failure() == Metadata::Failure::ArchiveRefused) {
        printError(u"archive refused: "_s + metadata.message());
    } else {
        printError(metadata.message().isEmpty() ? metadata.statusString() : metadata.message());
    }
    // Checked after the message is printed, so an aborted job reports its reason and still exits
    // 130.
    if (metadata.failure() == Metadata::Failure::Aborted) {
        return ExitInterrupted;
    }
    return metadata.failure() == Metadata::Failure::Ocs ? ExitServerError : ExitNetwork;
}

// The XDG type of item's category; the installer prefers the item's own type when it has one.
QString categoryKind(Session &session, const Content &item)
{
    const QString category = item.categoryId();
    if (category.isEmpty()) {
        return QString();
    }
    // The category list is fetched and searched for the id; no match gives an empty kind.
    const auto categories = session.fetch(session.provider().requestCategories());
    for (const Category &c : categories.result) {
        if (c.id() == category) {
            return c.xdgType();
        }
    }
    return QString();
}

// Downloads and installs file of item; for an update, replaces is the record it succeeds.
int installFileOf(Session &session, const Installer &installer, const Content &item, const DownloadDescription &file,
    const InstalledRecord &replaces, InstalledRecord *installed)
{
    // The first known source wins: an item with a type of its own needs no kind, an update reuses
    // the kind of the record it replaces, and only a first install without a type asks the server
    // for the categories.
    const QString kind = !item.xdgType().isEmpty() ? QString() : replaces.isValid() ? replaces.kind() : categoryKind(session, item);
    return runJob(installer.install(session.provider(), item, file, kind, replaces), installed);
}

QJsonObject installedJson(const InstalledRecord &record)
{
    QJsonArray files;
    for (const InstalledRecord::Path &path : record.paths()) {
        files.append(path.path);
    }
    return {
        {u"provider"_s, record.provider().toString()},
        {u"id"_s, record.contentId()},
        {u"name"_s, record.name()},
        {u"file"_s, record.fileName()},
        {u"version"_s, record.version()},
        {u"md5"_s, record.fileMd5()},
        {u"xdgType"_s, record.kind()},
        {u"destination"_s, record.destination()},
        {u"files"_s, files},
        {u"installedAt"_s, jsonDate(record.installedAt())},
    };
}

QJsonObject updateJson(const Update &update)
{
    return {
        {u"provider"_s, update.installed().provider().toString()},
        {u"id"_s, update.installed().contentId()},
        {u"name"_s, update.installed().name()},
        {u"installedVersion"_s, update.installedVersion()},
        {u"availableVersion"_s, update.availableVersion()},
        {u"file"_s, update.file().name()},
        {u"reason"_s, update.reason()},
    };
}

void printInstalled(bool json, const InstalledRecord &record)
{
    if (json) {
        printJson(installedJson(record));
        return;
    }
    out() << u"installed %1 (%2) into %3"_s.arg(record.name(), record.fileName(),
                 QDir::toNativeSeparators(record.topPaths().join(u", "_s)))
          << Qt::endl;
}

InstallRegistry *openRegistry(std::unique_ptr<InstallRegistry> &registry)
{
    // The caller's unique_ptr owns the registry; the returned pointer tells success from failure
    // and is good only as long as the owner lives. After a failure the owner still holds the
    // unopened registry.
    registry = std::make_unique<InstallRegistry>();
    if (!registry->isOpen()) {
        printError(u"cannot open %1: %2"_s.arg(registry->file(), registry->errorString()));
        return nullptr;
    }
    return registry.get();
}

// Checks records for updates against every provider the provider files announce.
int findUpdates(Session &session, const QList<InstalledRecord> &records, QList<Update> *updates)
{
    auto *job = new UpdateCheckJob(session.providers(), records);
    QEventLoop loop;
    QList<InstalledRecord> unchecked;
    Metadata metadata;
    QObject::connect(job, &UpdateCheckJob::finished, &loop, [&](UpdateCheckJob *done) {
        *updates = done->updates();
        unchecked = done->unchecked();
        metadata = done->metadata();
        loop.quit();
    });
    job->start();
    loop.exec();
    for (const InstalledRecord &record : std::as_const(unchecked)) {
        err() << u"not checked: %1 %2 from %3"_s.arg(record.contentId(), record.name(), record.provider().toString())
              << Qt::endl;
    }
    if (metadata.failure() != Metadata::Failure::None && !metadata.message().isEmpty()) {
        err() << u"first failure: "_s << metadata.message() << Qt::endl;
    }
    // Unchecked records and the first failure are only noted above. The result is still success,
    // so that updates found elsewhere are not lost to the callers.
    return ExitSuccess;
}
} // namespace

QString checkUpdateTargets(const Invocation &invocation)
{
    // Equal sides are the two wrong cases: --all together with ids is true == true, and neither of
    // them is false == false. Ids alone give false == true and pass.
    if (invocation.has(u"all"_s) == !invocation.arguments.isEmpty()) {
        return u"give the content ids to update, or --all"_s;
    }
    for (const QString &id : invocation.arguments) {
        if (QString error = checkContentId({}, id); !error.isEmpty()) {
            return error;
        }
    }
    return QString();
}

int runInstall(Session &session, const Invocation &invocation)
{
    const QString id = invocation.arguments.at(0);
    const auto item = session.fetch(session.provider().requestContent(id));
    if (item.code) {
        return item.code;
    }
    // Without --item, 0 is passed and no particular file is asked for.
    const FileChoice choice
        = FileChoice::choose(item.result, {}, invocation.has(u"item"_s) ? invocation.value(u"item"_s).toInt() : 0);
    if (!choice.isValid()) {
        printError(u"content %1: %2"_s.arg(id, choice.reason()));
        return ExitServerError;
    }
    err() << choice.reason() << Qt::endl;
    const Installer installer = installerFor(invocation);
    InstalledRecord installed;
    if (int code = installFileOf(session, installer, item.result, choice.file(), {}, &installed)) {
        return code;
    }
    printInstalled(invocation.json(), installed);
    return ExitSuccess;
}

int runInstalled(const Invocation &invocation)
{
    std::unique_ptr<InstallRegistry> registry;
    if (!openRegistry(registry)) {
        return ExitNetwork;
    }
    const QList<InstalledRecord> records = registry->records();
    // JSON is handled before the empty case, so a script gets an empty array rather than only a
    // notice.
    if (invocation.json()) {
        QJsonArray array;
        for (const InstalledRecord &record : records) {
            array.append(installedJson(record));
        }
        printJson(array);
        return ExitSuccess;
    }
    if (records.isEmpty()) {
        err() << "nothing installed" << Qt::endl;
        return ExitSuccess;
    }
    Table table({u"ID"_s, u"NAME"_s, u"VERSION"_s, u"FILE"_s, u"KIND"_s, u"INSTALLED"_s});
    for (const InstalledRecord &record : records) {
        // The cells follow the headings above one for one; INSTALLED holds paths, not a date.
        table.addRow({record.contentId(), record.name(), record.version(), record.fileName(), record.kind(),
            QDir::toNativeSeparators(record.topPaths().join(u", "_s))});
    }
    table.print();
    return ExitSuccess;
}

int runUpdates(Session &session, const Invocation &invocation)
{
    std::unique_ptr<InstallRegistry> registry;
    if (!openRegistry(registry)) {
        return ExitNetwork;
    }
    QList<Update> updates;
    // This command only looks: the updates are listed, and none is installed.
    if (int code = findUpdates(session, registry->records(), &updates)) {
        return code;
    }
    if (invocation.json()) {
        QJsonArray array;
        for (const Update &update : std::as_const(updates)) {
            array.append(updateJson(update));
        }
        printJson(array);
        return ExitSuccess;
    }
    if (updates.isEmpty()) {
        err() << "no updates" << Qt::endl;
        return ExitSuccess;
    }
    Table table({u"ID"_s, u"NAME"_s, u"INSTALLED"_s, u"AVAILABLE"_s, u"FILE"_s, u"WHY"_s});
    for (const Update &update : std::as_const(updates)) {
        table.addRow({update.installed().contentId(), update.installed().name(), update.installedVersion(),
            update.availableVersion(), update.file().name(), update.reason()});
    }
    table.print();
    return ExitSuccess;
}

int runUpdate(Session &session, const Invocation &invocation)
{
    std::unique_ptr<InstallRegistry> registry;
    if (!openRegistry(registry)) {
        return ExitNetwork;
    }
    QList<InstalledRecord> records;
    for (const InstalledRecord &record : registry->records()) {
        if (invocation.has(u"all"_s) || invocation.arguments.contains(record.contentId())) {
            records.append(record);
        }
    }
    // The ids are checked before the first update starts, so one that is not installed ends the
    // run with nothing changed. With --all the list is empty and the loop does nothing.
    for (const QString &id : invocation.arguments) {
        if (registry->records(id).isEmpty()) {
            printError(u"content %1 is not installed"_s.arg(id));
            return ExitUsage;
        }
    }
    QList<Update> updates;
    if (int code = findUpdates(session, records, &updates)) {
        return code;
    }
    QJsonArray done;
    for (const Update &update : std::as_const(updates)) {
        // Each update goes to the provider its item came from.
        const QList<Provider> providers = session.providers();
        const auto provider = std::find_if(providers.cbegin(), providers.cend(),
            [&](const Provider &p) { return p.baseUrl() == update.installed().provider(); });
        if (provider == providers.cend()) {
            continue;
        }
        // installFileOf takes the provider from the session, so it has to be switched before that
        // call.
        session.provider() = *provider;
        Installer installer;
        InstallDestinations destinations;
        // The folder comes from the old record, so an update goes to the destination noted there,
        // even when that was chosen with --to.
        destinations.setFolder(update.installed().kind(), update.installed().destination());
        installer.setDestinations(destinations);
        err() << u"%1: %2"_s.arg(update.installed().name(), update.reason()) << Qt::endl;
        InstalledRecord installed;
        if (int code = installFileOf(session, installer, update.content(), update.file(), update.installed(), &installed)) {
            return code;
        }
        if (invocation.json()) {
            // Text is printed as each update completes, while JSON is collected, so that the
            // output is one array.
            done.append(installedJson(installed));
        } else {
            printInstalled(false, installed);
        }
    }
    if (invocation.json()) {
        printJson(done);
    } else if (updates.isEmpty()) {
        err() << "no updates" << Qt::endl;
    }
    return ExitSuccess;
}

int runUninstall(const Invocation &invocation)
{
    std::unique_ptr<InstallRegistry> registry;
    if (!openRegistry(registry)) {
        return ExitNetwork;
    }
    QList<InstalledRecord> records;
    // The ids are resolved before anything is removed, so an unknown one ends the command with the
    // files untouched.
    for (const QString &id : invocation.arguments) {
        const QList<InstalledRecord> found = registry->records(id);
        if (found.isEmpty()) {
            printError(u"content %1 is not installed"_s.arg(id));
            return ExitUsage;
        }
        records += found;
    }
    QJsonArray array;
    int code = ExitSuccess;
    for (const InstalledRecord &record : std::as_const(records)) {
        // Records are removed one by one; an error stops here, and the removals before it are not
        // undone.
        const Installer::Removal removal = Installer().uninstall(record);
        if (!removal.error.isEmpty()) {
            printError(removal.error);
            return ExitNetwork;
        }
        for (const QString &kept : removal.kept) {
            err() << u"kept %1: changed since it was installed"_s.arg(QDir::toNativeSeparators(kept)) << Qt::endl;
        }
        // Built in text mode too, but printed only for --json. Both lists of paths come from the
        // removal, so a script can tell what was left behind.
        array.append(QJsonObject {{u"id"_s, record.contentId()}, {u"name"_s, record.name()},
            {u"file"_s, record.fileName()}, {u"removed"_s, QJsonArray::fromStringList(removal.removed)},
            {u"kept"_s, QJsonArray::fromStringList(removal.kept)}});
        if (!invocation.json()) {
            out() << u"removed %1 (%2)"_s.arg(record.name(), record.fileName()) << Qt::endl;
        }
    }
    if (invocation.json()) {
        printJson(array);
    }
    return code;
}

int runOpen(Session &session, const Invocation &invocation)
{
    const QUrl link(invocation.arguments.at(0));
    const QUrlQuery query(link);
    // The address sits percent-encoded inside the link, so %2F has to become a slash before QUrl
    // parses it.
    const QUrl url(query.queryItemValue(u"url"_s, QUrl::FullyDecoded));
    // Only http and https addresses pass, so a file: address is refused, as is a link with an
    // empty url parameter.
    if (link.scheme() != u"ocs" || link.host() != u"install" || !url.isValid()
        || (url.scheme() != u"https" && url.scheme() != u"http")) {
        printError(u"not an install link (ocs://install?url=…&type=…&filename=…): "_s + invocation.arguments.at(0));
        return ExitUsage;
    }
    QString fileName = query.queryItemValue(u"filename"_s, QUrl::FullyDecoded);
    if (fileName.isEmpty()) {
        // Without a filename parameter the last part of the address's path names the file.
        fileName = url.fileName();
    }
    // The link names no item: the file's address stands for it.
    InstalledRecord item;
    // For the path "/files/theme.tar.gz" and no filename given, the provider keeps what comes
    // before the path, the whole path becomes the content id, and the name is "theme.tar", since
    // completeBaseName() cuts at the last dot.
    item.setProvider(url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment));
    item.setContentId(url.path());
    item.setName(QFileInfo(fileName).completeBaseName());
    item.setFileName(fileName);
    item.setKind(query.queryItemValue(u"type"_s, QUrl::FullyDecoded));
    InstalledRecord installed;
    if (int code = runJob(installerFor(invocation).installFromLink(session.provider(), url, item), &installed)) {
        return code;
    }
    printInstalled(invocation.json(), installed);
    return ExitSuccess;
}

} // namespace Calvix::Cli
