/*
 * Defines the GET, DELETE, POST and PUT jobs from two macros, one for verbs without a body and one
 * for verbs with one. A job stores its request, and its body if it has one; executeRequest() wraps
 * these in a temporary VerbRequest, and send() picks the platform call for the verb. The reply, or
 * null, goes back to the caller of executeRequest(). For the body jobs, parse() passes the reply
 * text to readPostReply() and stores the result as metadata.
 */
#include "deletejob.h"
#include "formbody_p.h"
#include "getjob.h"
#include "platforminterfaces_p.h"
#include "postjob.h"
#include "putjob.h"
#include "replyreader_p.h"
#include "verbrequest_p.h"

namespace Calvix
{
// Chooses the platform call from the verb, and for POST and PUT the overload from the body: a set
// device wins, otherwise the bytes go out even when they are empty. The platform must not be null
// for GET and POST, which call it directly. PUT and DELETE first ask for the second interface and
// return null without sending when it is absent.
QNetworkReply *VerbRequest::send(PlatformDependent *platform) const
{
    // There is no default case: a verb added to the enum without a case here reaches the final
    // return and gives null.
    switch (m_verb) {
    case Verb::Get: return platform->get(m_request);
    case Verb::Post: return m_device ? platform->post(m_request, m_device) : platform->post(m_request, m_bytes);
    case Verb::Put:
        if (PlatformDependentV2 *withPut = PlatformInterfaces::withPutAndDelete(platform)) {
            return m_device ? withPut->put(m_request, m_device) : withPut->put(m_request, m_bytes);
        }
        return nullptr;
    case Verb::Delete:
        if (PlatformDependentV2 *withDelete = PlatformInterfaces::withPutAndDelete(platform)) {
            return withDelete->deleteResource(m_request);
        }
        return nullptr;
    }
    return nullptr;
}

// The public verb jobs keep their own members; what they do is VerbRequest's.
#define CALVIX_VERB_JOB(Job, verb)                                                                                     \
    Job::Job(PlatformDependent *internals, const QNetworkRequest &request)                                             \
        : BaseJob(internals)                                                                                           \
        , m_request(request)                                                                                           \
    {                                                                                                                  \
    }                                                                                                                  \
    Job::~Job() = default;                                                                                             \
    QNetworkReply *Job::executeRequest()                                                                               \
    {                                                                                                                  \
        return VerbRequest(verb, m_request).send(internals());                                                         \
    }

// The form for verbs with a body. The map constructor encodes its parameters and delegates to the
// byte array one, so executeRequest() deals with just two kinds of body. The temporary VerbRequest
// copies the request and bytes but merely points at the device. The macro is one logical line:
// every line but the last needs its trailing backslash, and a double-slash comment inside would
// swallow the rest.
#define CALVIX_BODY_VERB_JOB(Job, verb)                                                                                \
    Job::Job(PlatformDependent *internals, const QNetworkRequest &request, QIODevice *data)                            \
        : BaseJob(internals)                                                                                           \
        , m_ioDevice(data)                                                                                             \
        , m_request(request)                                                                                           \
    {                                                                                                                  \
    }                                                                                                                  \
    Job::Job(PlatformDependent *internals, const QNetworkRequest &request, const QByteArray &byteArray)                \
        : BaseJob(internals)                                                                                           \
        , m_byteArray(byteArray)                                                                                       \
        , m_request(request)                                                                                           \
    {                                                                                                                  \
    }                                                                                                                  \
    Job::Job(PlatformDependent *internals, const QNetworkRequest &request, const QMap<QString, QString> &parameters)   \
        : Job(internals, request, encodeForm(parameters))                                                              \
    {                                                                                                                  \
    }                                                                                                                  \
    Job::~Job() = default;                                                                                             \
    QNetworkReply *Job::executeRequest()                                                                               \
    {                                                                                                                  \
        return VerbRequest(verb, m_request, m_ioDevice, m_byteArray).send(internals());                                \
    }                                                                                                                  \
    void Job::parse(const QString &xml)                                                                                \
    {                                                                                                                  \
        setMetadata(readPostReply(xml));                                                                                   \
    }

// Each line expands to member definitions for a class declared in its own header, so the names the
// macros use, m_request and, for the body verbs, m_ioDevice and m_byteArray, must match that
// header. GetJob and DeleteJob get no parse() here.
CALVIX_VERB_JOB(GetJob, VerbRequest::Verb::Get)
CALVIX_VERB_JOB(DeleteJob, VerbRequest::Verb::Delete)
CALVIX_BODY_VERB_JOB(PostJob, VerbRequest::Verb::Post)
CALVIX_BODY_VERB_JOB(PutJob, VerbRequest::Verb::Put)

} // namespace Calvix
