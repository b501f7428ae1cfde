// Prints the content categories of the first server a provider file announces.
#include <Calvix/Calvix>

#include <QCoreApplication>
#include <QTextStream>

// Exit codes: 0 when the categories were listed, 1 when the job ended with an error, 2 without an
// argument, 3 when the provider file failed to load.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    Calvix::ProviderManager manager;
    QObject::connect(&manager, &Calvix::ProviderManager::providerAdded, [](Calvix::Provider provider) {
        auto *job = provider.requestCategories();
        QObject::connect(job, &Calvix::BaseJob::finished, [job] {
            QTextStream out(stdout);
            for (const Calvix::Category &category : job->itemList())
                out << category.id() << ' ' << category.name() << '\n';
            // Ends the event loop, so app.exec() returns this code; the first job to finish
            // decides it.
            QCoreApplication::exit(job->metadata().error() == Calvix::Metadata::NoError ? 0 : 1);
        });
        job->start();
    });
    QObject::connect(&manager, &Calvix::ProviderManager::failedToLoad, [] { QCoreApplication::exit(3); });
    // Comes after both connections, so neither signal can fire unheard.
    manager.addProviderFile(QUrl::fromUserInput(QString::fromLocal8Bit(argv[1])));
    return app.exec();
}
