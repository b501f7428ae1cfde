#ifndef CALVIX_PLATFORMDEPENDENTV2_H
#define CALVIX_PLATFORMDEPENDENTV2_H

#include <Calvix/platformdependent.h>

namespace Calvix
{
/// Adds PUT and DELETE; jobs find it with a dynamic cast and refuse those verbs without it.
class CALVIX_EXPORT PlatformDependentV2 : public PlatformDependent
{
public:
    ~PlatformDependentV2() override;
    virtual QNetworkReply *deleteResource(const QNetworkRequest &request) = 0;
    virtual QNetworkReply *put(const QNetworkRequest &request, QIODevice *data) = 0;
    virtual QNetworkReply *put(const QNetworkRequest &request, const QByteArray &data) = 0;
};

} // namespace Calvix

#endif
