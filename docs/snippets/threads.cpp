// Threads: every thread that talks to servers has its own manager, providers and jobs.
#include <Calvix/Calvix>

#include <QDebug>
#include <QThread>

namespace Snippets
{

//! [worker]
// Lives in a worker thread; everything Calvix it touches is created there.
class CatalogWorker : public QObject
{
public:
    void load(const QUrl &providerFile)
    {
        m_manager = std::make_unique<Calvix::ProviderManager>(); // created in this thread
        connect(m_manager.get(), &Calvix::ProviderManager::providerAdded, this, [this](Calvix::Provider provider) {
            auto *job = provider.requestCategories(); // the job runs in this thread's event loop
            connect(job, &Calvix::BaseJob::finished, this, [job] {
                // Values are implicitly shared and may be handed to another thread.
                qInfo() << job->itemList().size() << "categories";
            });
            job->start();
        });
        m_manager->addProviderFile(providerFile);
    }

private:
    std::unique_ptr<Calvix::ProviderManager> m_manager;
};

void startWorker(QThread &thread, const QUrl &providerFile)
{
    auto *worker = new CatalogWorker;
    worker->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    thread.start();
    // Run load() in the worker's thread, not in the caller's.
    QMetaObject::invokeMethod(worker, [worker, providerFile] { worker->load(providerFile); });
}
//! [worker]

} // namespace Snippets
