// Generated OCS replies shaped like those of real servers, and the two reference loops the
// readers are measured against.
#ifndef CALVIX_BENCH_OCSREPLIES_H
#define CALVIX_BENCH_OCSREPLIES_H

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace CalvixBench
{
enum class Kind {
    Content, ///< about 60 children: counters, dates, texts, 3 downloads with all their keys, previews, icons, tags
    Person, ///< a full profile with some 40 extended fields
    Comment, ///< threads of four: a comment, two replies, one reply to a reply
    Category, ///< id, name, display name
};

const char *kindName(Kind kind);

/// A list reply with `items` items of the kind (for comments, items counts every comment of the trees).
QString listReply(Kind kind, int items);

/// The configuration reply the job benchmark's server sends.
QByteArray configReply();

/// The number of bytes the reply takes as UTF-8, as it comes over the wire.
std::size_t utf8Size(const QString &reply);

/// The floor for a QXmlStreamReader: readNext() over every token and nothing else.
/// Returns the number of tokens so the loop cannot be dropped.
std::size_t readNextOnly(const QString &reply);

/// What any reader of this kind must do at least: readNext() over every token and the text of
/// every leaf element read once with readElementText(). Returns the total text length.
std::size_t readEveryText(const QString &reply);
} // namespace CalvixBench

#endif
