// Builds against the installed package only.
#include <Calvix/Calvix>

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Calvix::ProviderManager manager(Calvix::ProviderManager::DisablePlugins);
    manager.addProviderFromXml(QStringLiteral("<providers><provider><location>https://ocs.example/v1/</location>"
                                              "<name>Example</name></provider></providers>"));
    // The lookup repeats the location text exactly as the XML declares it, so the provider just
    // added is the one it should find.
    Calvix::Provider provider = manager.providerByUrl(QUrl(QStringLiteral("https://ocs.example/v1/")));
    Calvix::ListJob<Calvix::Category> *job = provider.requestCategories();
    if (!job) {
        std::puts("no provider");
        return 1;
    }
    // start() is not called and no event loop runs, so the job is deleted by hand.
    delete job;
    std::puts("ok");
    return 0;
}
