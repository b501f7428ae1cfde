// Lists the categories of every server in a provider file, answering from a disk cache where it
// can, and says when a server asks to slow down:
//   calvix-cached-catalog https://example.org/ocs/providers.xml [--offline]
#include <Calvix/Calvix>

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTextStream>

#include <chrono>

int main(int argc, char **argv)
{
    using namespace std::chrono_literals;
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: calvix-cached-catalog PROVIDER_FILE_URL [--offline]\n";
        return 2;
    }
    //! [settings]
    Calvix::ProviderManager manager;
    // Before any request: the folder, at most 20 MB, the mode and an idle limit of 30 s.
    manager.setCacheDirectory(
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/ocs"), 20 * 1024 * 1024);
    const bool offline = argc > 2 && QByteArrayView(argv[2]) == "--offline";
    manager.setNetworkMode(offline ? Calvix::ProviderManager::CacheOnly : Calvix::ProviderManager::Online);
    manager.setTransferTimeout(30s);
    //! [settings]

    QObject::connect(&manager, &Calvix::ProviderManager::providerAdded, [](Calvix::Provider provider) {
        Calvix::ListJob<Calvix::Category> *job = provider.requestCategories();
        QObject::connect(job, &Calvix::BaseJob::finished, [job, provider] {
            QTextStream out(stdout);
            //! [rate limit]
            const Calvix::Metadata metadata = job->metadata();
            if (metadata.isRateLimited()) {
                // The library never retries by itself; try again after the time the server named.
                out << provider.name() << ": busy, try again in " << metadata.retryAfter() << " s\n";
                //! [rate limit]
            } else if (metadata.error() != Calvix::Metadata::NoError) {
                out << provider.name() << ": " << metadata.statusString() << '\n';
            } else {
                out << provider.name() << (job->isFromCache() ? " (cached)" : "") << ":\n";
                const QList<Calvix::Category> categories = job->itemList();
                for (const Calvix::Category &category : categories) {
                    out << "  " << category.id() << "  " << category.name() << '\n';
                }
            }
            QCoreApplication::exit(metadata.error() == Calvix::Metadata::NoError ? 0 : 1);
        });
        job->start();
    });
    QObject::connect(&manager, &Calvix::ProviderManager::failedToLoad, [](const QUrl &url) {
        QTextStream(stderr) << "could not load " << url.toString() << '\n';
        QCoreApplication::exit(1);
    });
    // A path is read relative to the working directory; anything else is a URL.
    manager.addProviderFile(QUrl::fromUserInput(QString::fromLocal8Bit(argv[1]), QDir::currentPath(), QUrl::AssumeLocalFile));
    return QCoreApplication::exec();
}
