// Internal header, not part of the public API.
#ifndef CALVIX_FAILURE_P_H
#define CALVIX_FAILURE_P_H

#include "metadata.h"

#include <QString>

class QNetworkReply;

namespace Calvix
{
/// What ended a reply that failed or was cancelled, in kind and in words.
struct Failed
{
    Metadata::Failure kind;
    QString text;
};

/**
 * Classifies a reply that ended with an error or was cancelled. Qt aborts a reply whose transfer
 * timeout expired, which looks like any other cancellation; the other canceller, the manager for
 * want of credentials, does so at a challenge, and the idle limit cannot have run out before that
 * long since the request was sent (Qt's coarse timer may fire a little early): elapsed is the time
 * since the request was sent, aborted whether the application aborted it.
 */
Failed classify(const QNetworkReply *reply, bool aborted, qint64 elapsed);
} // namespace Calvix

#endif
