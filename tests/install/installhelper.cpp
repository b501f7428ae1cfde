// Installs an archive in a separate process, for the tests that run installs side by side or kill one.
// installhelper ARCHIVE DEST REGISTRY ID ROUNDS: ROUNDS times install and uninstall, then install once more.
// Prints "progress" once the first progress report came.
#include "installer.h"
#include "installjob.h"

#include <QCoreApplication>
#include <QUrl>

#include <cstdio>

using namespace Calvix;

// Turns the asynchronous InstallJob into a plain call: the install lambda starts a job, runs the
// event loop until finished() quits it, and returns the record that uninstall() then takes. One
// Installer and one item serve all rounds, with folder, registry and id taken from the arguments.
// The exit status is 2 for wrong usage, 1 for a failed install or uninstall, otherwise 0.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: installhelper ARCHIVE DEST REGISTRY ID ROUNDS\n");
        return 2;
    }
    Installer installer;
    InstallDestinations destinations;
    destinations.setFolderForAll(args.at(2));
    installer.setDestinations(destinations);
    installer.setRegistryFile(args.at(3));
    InstalledRecord item;
    item.setProvider(QUrl(QStringLiteral("https://store.example/ocs/v1/")));
    item.setContentId(args.at(4));
    item.setName(QStringLiteral("Item ") + args.at(4));
    item.setFileName(QStringLiteral("item-%1.tar").arg(args.at(4)));
    item.setKind(QStringLiteral("icons"));

    // Lives outside the lambda, so the line is printed once per process and not once per round.
    bool reported = false;
    const auto install = [&]() -> InstalledRecord {
        InstallJob *job = installer.installFile(args.at(1), item);
        InstalledRecord record;
        QObject::connect(job, &InstallJob::progress, &app, [&] {
            if (!reported) {
                reported = true;
                std::puts("progress");
                // Standard output is buffered when it goes to a pipe; without the flush a waiting
                // parent would not see the line in time.
                std::fflush(stdout);
            }
        });
        QObject::connect(job, &InstallJob::finished, &app, [&](InstallJob *done) {
            if (done->metadata().failure() != Metadata::Failure::None) {
                std::fprintf(stderr, "install failed: %s\n", qPrintable(done->metadata().message()));
                std::exit(1);
            }
            record = done->record();
            app.quit();
        });
        job->start();
        app.exec();
        return record;
    };
    // Text that is no number gives 0, which leaves only the last install.
    const int rounds = args.at(5).toInt();
    for (int round = 0; round < rounds; ++round) {
        const Installer::Removal removal = installer.uninstall(install());
        // A kept path is a failure too, even with no error text, since nothing here changes the
        // installed files.
        if (!removal.error.isEmpty() || !removal.kept.isEmpty()) {
            std::fprintf(stderr, "uninstall failed: %s\n", qPrintable(removal.error));
            return 1;
        }
    }
    install();
    return 0;
}
