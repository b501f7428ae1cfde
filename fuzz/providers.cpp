// A provider file as a server publishes it, read by the provider manager.
#include "common.h"

#include <Calvix/providermanager.h>

using namespace Calvix;
using Fuzz::use;

namespace
{
ProviderManager *manager = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::init(argc, argv);
    // One manager for the run: each makes a platform object that lives to the end of the process.
    manager = new ProviderManager(ProviderManager::DisablePlugins);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    manager->addProviderFromXml(Fuzz::text(data, size));
    for (const Provider &provider : manager->providers()) {
        const Provider copy = provider;
        use(copy.baseUrl(), copy.name(), copy.icon(), copy.isValid(), copy.getRegisterAccountUrl(),
            copy.personServiceVersion(), copy.friendServiceVersion(), copy.messageServiceVersion(),
            copy.achievementServiceVersion(), copy.activityServiceVersion(), copy.contentServiceVersion(),
            copy.fanServiceVersion(), copy.forumServiceVersion(), copy.knowledgebaseServiceVersion(),
            copy.commentServiceVersion(), copy.hasPersonService(), copy.hasContentService(), copy.hasCommentService());
        use(manager->providerByUrl(copy.baseUrl()).name());
    }
    use(manager->providerFiles());
    manager->clear();
    return 0;
}
