// Prints the content categories of the first server a provider file announces:
//   list-categories providers.xml
//   list-categories http://127.0.0.1:8080/ocs/providers.xml
#include <Calvix/Calvix>

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <QTimer>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: list-categories PROVIDER_FILE\n";
        return 2;
    }
    // A URL, or a path of a local file: absolute or relative to the working directory.
    const QUrl file = QUrl::fromUserInput(QString::fromLocal8Bit(argv[1]), QDir::currentPath(), QUrl::AssumeLocalFile);

    Calvix::ProviderManager manager;
    bool asked = false;
    QObject::connect(&manager, &Calvix::ProviderManager::providerAdded, [&asked](Calvix::Provider provider) {
        if (asked)
            return; // the first server only
        asked = true;
        auto *job = provider.requestCategories();
        QObject::connect(job, &Calvix::BaseJob::finished, [job, provider] {
            const Calvix::Metadata outcome = job->metadata();
            if (outcome.error() != Calvix::Metadata::NoError) {
                QTextStream(stderr) << provider.name() << ": " << outcome.statusString() << '\n';
                QCoreApplication::exit(1);
                return;
            }
            QTextStream out(stdout);
            for (const Calvix::Category &category : job->itemList())
                out << category.id() << ' ' << category.name() << '\n';
            QCoreApplication::exit(0);
        });
        job->start();
    });
    QObject::connect(&manager, &Calvix::ProviderManager::providerFileFailed,
        [](const QUrl &url, const Calvix::Metadata &outcome) {
            QTextStream(stderr) << url.toDisplayString() << ": " << outcome.statusString() << '\n';
            QCoreApplication::exit(3);
        });
    QObject::connect(&manager, &Calvix::ProviderManager::defaultProvidersLoaded, [&asked, file] {
        if (!asked) {
            QTextStream(stderr) << file.toDisplayString() << ": no provider in the file\n";
            QCoreApplication::exit(3);
        }
    });
    // Read the file once the event loop runs: a local file is read at once, and its outcome
    // must be able to end the loop.
    QTimer::singleShot(0, &manager, [&manager, file] { manager.addProviderFile(file); });
    return app.exec();
}
