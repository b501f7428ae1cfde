// Lists the categories of every server announced by a provider file:
//   calvix-list-categories https://example.org/ocs/providers.xml
#include <Calvix/Calvix>

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

// Handlers go onto the manager first, then the provider file from the argument is added and the
// event loop runs. An announced provider gets a category job, whose finished handler prints the
// name and categories and picks the exit status.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: calvix-list-categories PROVIDER_FILE_URL\n";
        return 2;
    }
    Calvix::ProviderManager manager;
    QObject::connect(&manager, &Calvix::ProviderManager::providerAdded, [&](Calvix::Provider provider) {
        Calvix::ListJob<Calvix::Category> *job = provider.requestCategories();
        // The provider is captured by value because this runs after the providerAdded handler has
        // returned.
        QObject::connect(job, &Calvix::BaseJob::finished, [job, provider] {
            QTextStream out(stdout);
            out << provider.name() << ":\n";
            const QList<Calvix::Category> categories = job->itemList();
            for (const Calvix::Category &category : categories) {
                out << "  " << category.id() << "  " << category.name() << '\n';
            }
            // exit() only asks the loop to end: the handler still returns, and the destructor of
            // out flushes the text.
            QCoreApplication::exit(job->metadata().error() == Calvix::Metadata::NoError ? 0 : 1);
        });
        job->start();
    });
    QObject::connect(&manager, &Calvix::ProviderManager::failedToLoad, [](const QUrl &url) {
        QTextStream(stderr) << "could not load " << url.toString() << '\n';
        QCoreApplication::exit(3);
    });
    // A path is read relative to the working directory; anything else is a URL.
    manager.addProviderFile(QUrl::fromUserInput(QString::fromLocal8Bit(argv[1]), QDir::currentPath(), QUrl::AssumeLocalFile));
    return app.exec();
}
