// Prints the best rated items of the first server of a provider file, with the number of
// categories, using ContentModel and toFuture():
//   calvix-top-items https://example.org/ocs/providers.xml
#include <Calvix/Calvix>

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: calvix-top-items PROVIDER_FILE_URL\n";
        return 2;
    }
    Calvix::ProviderManager manager;
    //! [model]
    Calvix::ContentModel model;
    model.setSortMode(Calvix::Provider::ByRating);
    model.setPageSize(10);

    QObject::connect(&manager, &Calvix::ProviderManager::providerAdded, &model, [&](Calvix::Provider provider) {
        if (model.provider().isValid()) {
            return; // the first server is enough
        }
        model.setProvider(provider); // the model asks for page 0 at the next pass of the event loop

        // One-off requests read well as futures.
        Calvix::toFuture(provider.requestCategories())
            .then(&model, [](const Calvix::JobResult<QList<Calvix::Category>> &categories) {
                QTextStream(stdout) << (categories.ok() ? categories.value.size() : 0) << " categories\n";
            });
    });
    //! [model]
    QObject::connect(&model, &Calvix::ContentModel::loadingChanged, &app, [&model] {
        if (model.isLoading() || !model.provider().isValid()) {
            return; // still asking, or the setters above settled before any server was known
        }
        QTextStream out(stdout);
        if (!model.errorString().isEmpty()) {
            out << "error: " << model.errorString() << '\n';
            QCoreApplication::exit(1);
            return;
        }
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row);
            out << index.data(Calvix::ContentModel::RatingRole).toInt() << "  " << index.data().toString() << '\n';
        }
        QCoreApplication::exit(0);
    });
    QObject::connect(&manager, &Calvix::ProviderManager::failedToLoad, &app, [] { QCoreApplication::exit(3); });
    // A path is read relative to the working directory; anything else is a URL.
    manager.addProviderFile(QUrl::fromUserInput(QString::fromLocal8Bit(argv[1]), QDir::currentPath(), QUrl::AssumeLocalFile));
    return app.exec();
}
