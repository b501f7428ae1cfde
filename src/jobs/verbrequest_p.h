// Internal header, not part of the public API.
#ifndef CALVIX_VERBREQUEST_P_H
#define CALVIX_VERBREQUEST_P_H

#include <QByteArray>
#include <QNetworkRequest>

class QIODevice;
class QNetworkReply;

namespace Calvix
{
class PlatformDependent;

/**
 * What the four verb jobs share: the request with its verb and body, sent through the platform
 * interface that has the verb.
 */
class VerbRequest
{
public:
    enum class Verb { Get, Post, Put, Delete };

    /// The device is not owned; when set it is sent instead of bytes.
    VerbRequest(Verb verb, const QNetworkRequest &request, QIODevice *device = nullptr, const QByteArray &bytes = {})
        : m_verb(verb)
        , m_request(request)
        , m_device(device)
        , m_bytes(bytes)
    {
    }

    /// The running reply; null when the platform does not implement the verb (PUT and DELETE
    /// need the second platform interface).
    QNetworkReply *send(PlatformDependent *platform) const;

private:
    Verb m_verb;
    QNetworkRequest m_request;
    QIODevice *m_device;
    QByteArray m_bytes;
};
} // namespace Calvix

#endif
