// Internal header, not part of the public API.
#ifndef CALVIX_REPLYGUARD_P_H
#define CALVIX_REPLYGUARD_P_H

#include <QString>

class QNetworkReply;
class QObject;

namespace Calvix
{
/**
 * The largest reply body the library takes into memory. Qt keeps a reply's whole body in memory
 * until it is read, and a server can send one without end. OCS replies are far smaller (a page
 * of a hundred items with long descriptions is a few MiB, a provider file a few KiB); at about
 * ten times the body in peak memory while it is read, 64 MiB still costs well under a GiB.
 */
constexpr qint64 MaxReplySize = 64 * 1024 * 1024;

/**
 * Aborts reply, as soon as it shows, when
 * - its announced length or the body received passes MaxReplySize (checked on every
 *   downloadProgress, with Qt's read buffer bounded just above the cap), or
 * - it has a status but no header fields: Qt drops the whole header block when it finds more
 *   than 100 fields or one of more than 128 KiB, and then waits for the server to close the
 *   connection, which a server that keeps it alive never does.
 * The watch ends with context. guardFailure() tells afterwards why the reply was aborted.
 */
void guardReply(QNetworkReply *reply, QObject *context);
/// What guardReply() aborted reply for ("reply larger than 64 MiB"), or a null string.
QString guardFailure(const QNetworkReply *reply);
/// Whether guardReply() aborted reply for its size.
bool guardTooLarge(const QNetworkReply *reply);
} // namespace Calvix

#endif
