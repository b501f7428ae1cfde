// Internal header, not part of the public API.
#ifndef CALVIX_ENVELOPE_P_H
#define CALVIX_ENVELOPE_P_H

#include "metadata.h"

#include <QString>
#include <QStringView>

class QXmlStreamReader;

namespace Calvix
{
/**
 * What a reply body is as an OCS reply.
 *
 * A job asks twice. openEnvelope(), before reading, looks at the root element only: a body
 * whose root is not "ocs" (an error page, an empty body, JSON) is not read at all. The reader
 * then walks the whole body once; a break anywhere in it (a reply cut off, mismatched tags,
 * text after the root) ends that walk and lands in the metadata it fills (noteBrokenRead()),
 * which closeEnvelope() turns into the job's outcome. So the body is walked once, by the reader.
 */
enum class Envelope {
    Whole, ///< an OCS reply: rooted in "ocs" (openEnvelope()), read to its end (closeEnvelope())
    Missing, ///< no OCS reply at all: nothing to read
    Broken, ///< an OCS reply that is not well-formed: nothing of it stands
};

/// Whether text, the body of a reply with httpStatus and contentType (without parameters), has
/// the root element "ocs". Otherwise Missing, with *why saying what came instead.
Envelope openEnvelope(const QString &text, int httpStatus, const QString &contentType, QString *why);

/// Broken, with *why giving the place and the reader's error, when read is the metadata of a
/// read that broke (noteBrokenRead()); Whole otherwise.
Envelope closeEnvelope(const Metadata &read, int httpStatus, QString *why);

/// A whole OCS reply with nothing in it: read in place of a broken one, it leaves a reader with no
/// items and empty metadata.
QString emptyOcsReply();

namespace Reading
{
/// The position of the first character from from on that XML 1.0 forbids (a C0 control other
/// than tab, LF and CR, U+FFFE, U+FFFF, a surrogate without its pair), or text.size().
qsizetype firstForbidden(QStringView text, qsizetype from = 0);

/// Replaces every character that XML 1.0 forbids by U+FFFD and returns how many there were.
/// Clean text, the usual case, is only scanned, never copied. *first, when given, is set to the
/// position of the first one replaced.
qsizetype replaceForbidden(QString &text, qsizetype *first = nullptr);

/// The reply text xml as the reader reads it: xml itself, shared, or with the characters XML
/// forbids replaced (servers write raw control characters into names), warned about once.
QString readableReply(const QString &xml);

/// Records in metadata that the read of a reply broke where xml stands: Failure::BrokenReply,
/// with "line L, column C: error" kept for closeEnvelope() on this thread. The rest of metadata
/// stays as read: a reader's items and status before the break stand for the Parser functions.
void noteBrokenRead(const QXmlStreamReader &xml, Metadata &metadata);
} // namespace Reading
} // namespace Calvix

#endif
