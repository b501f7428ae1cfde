#pragma once

// A provider call fixture whose provider carries a request policy, as a manager's providers do.
#include "callfixture.h"
#include "provider_p.h"
#include "requestpolicy_p.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>

namespace CalvixTest
{
struct PolicyFixture : CallFixture
{
    std::shared_ptr<Calvix::RequestPolicy> policy = std::make_shared<Calvix::RequestPolicy>();

    PolicyFixture() { Calvix::ProviderPrivate::setPolicy(provider, policy); }

    /// Replies of this thread's manager that still exist.
    int liveReplies() { return int(platform.networkAccessManager()->findChildren<QNetworkReply *>().size()); }
};
} // namespace CalvixTest
