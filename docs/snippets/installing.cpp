// Installing, updating and removing.
#include <Calvix/Calvix>

#include <QDebug>

namespace Snippets
{

//! [install]
// Downloads and installs the file of item that suits this application.
void install(const Calvix::Provider &provider, const Calvix::Content &item)
{
    Calvix::FileChoice::Filter filter;
    filter.architectures = {QStringLiteral("x86_64")};
    const Calvix::FileChoice choice = Calvix::FileChoice::choose(item, filter);
    if (!choice.isValid()) {
        qWarning() << choice.reason(); // "no file fits: file 1, … for another architecture (arm64)"
        return;
    }
    Calvix::InstallJob *job = Calvix::Installer().install(provider, item, choice.file());
    if (!job)
        return; // an invalid provider
    QObject::connect(job, &Calvix::InstallJob::finished, [](Calvix::InstallJob *job) {
        Calvix::Metadata outcome = job->metadata();
        if (outcome.failure() == Calvix::Metadata::Failure::ArchiveRefused)
            qWarning() << "unsafe archive:" << outcome.message();
        else if (outcome.failure() == Calvix::Metadata::Failure::None)
            qInfo() << "installed" << job->record().topPaths();
    });
    job->start();
}
//! [install]

//! [destinations]
// An application that keeps what it installs in its own data folder.
Calvix::Installer ownFolderInstaller(const QString &dataFolder)
{
    Calvix::InstallDestinations destinations;
    destinations.setFolderForAll(dataFolder + QStringLiteral("/addons"));
    destinations.setFolder(QStringLiteral("wallpapers"), dataFolder + QStringLiteral("/backgrounds"));
    Calvix::Installer installer;
    installer.setDestinations(destinations);
    installer.setRegistryFile(dataFolder + QStringLiteral("/installed.sqlite"));
    return installer;
}
//! [destinations]

//! [updates]
// Lists the updates of everything installed from the manager's providers.
void listUpdates(const Calvix::ProviderManager &manager)
{
    auto *job = new Calvix::UpdateCheckJob(manager.providers(), Calvix::InstallRegistry().records());
    QObject::connect(job, &Calvix::UpdateCheckJob::finished, [](Calvix::UpdateCheckJob *job) {
        for (const Calvix::Update &update : job->updates())
            qInfo() << update.installed().name() << update.reason(); // "version 2.4 → 2.5"
    });
    job->start();
}
//! [updates]

//! [remove]
void remove(const Calvix::InstalledRecord &record)
{
    const Calvix::Installer::Removal removal = Calvix::Installer().uninstall(record);
    for (const QString &kept : removal.kept)
        qInfo() << "kept, changed since the install:" << kept;
}
//! [remove]

} // namespace Snippets
