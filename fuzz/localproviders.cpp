// A local provider file, read by the provider manager from the disk.
#include "common.h"

#include <Calvix/providermanager.h>

#include <QFile>
#include <QTemporaryDir>

using namespace Calvix;
using Fuzz::use;

namespace
{
// Each input is written to one file in a temporary folder, loaded through a file URL, and the
// resulting providers are read. Manager and folder are created once and shared by all runs, so
// each completed run ends by clearing the manager.
ProviderManager *manager = nullptr;
QTemporaryDir *folder = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::init(argc, argv);
    manager = new ProviderManager(ProviderManager::DisablePlugins);
    folder = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = folder->filePath(QStringLiteral("providers.xml"));
    QFile file(path);
    // Truncating keeps the tail of a longer earlier input out of this one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return 0;
    }
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    // Closing flushes buffered bytes before the manager reads the path.
    file.close();
    manager->addProviderFile(QUrl::fromLocalFile(path));
    for (const Provider &provider : manager->providers()) {
        use(provider.baseUrl(), provider.name(), provider.icon(), provider.isValid());
    }
    use(manager->providerFiles());
    manager->clear();
    return 0;
}
