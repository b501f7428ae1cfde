// Internal header, not part of the public API.
#ifndef CALVIX_READMEMO_P_H
#define CALVIX_READMEMO_P_H

#include <QByteArray>
#include <QString>

#include <memory>
#include <typeinfo>

namespace Calvix
{
namespace ReadMemo
{
/// At most this many reply bodies are remembered per thread.
constexpr int MaxBodies = 8;
/// Bodies above this size are never remembered.
constexpr qsizetype MaxBody = 1024 * 1024;
/// Remembered bodies together stay under this size per thread.
constexpr qsizetype MaxTotal = 4 * 1024 * 1024;

/// The text of a whole OCS reply from the cache whose body is exactly body, decoded before in
/// this thread; a null string when body is not remembered.
QString text(const QByteArray &body);
/// Remembers text as the decoded whole OCS reply body and returns it; the typed readers may then
/// attach what they read from it (Internal::keepRead()). Evicts the oldest bodies beyond the bounds.
QString remember(const QByteArray &body, const QString &text);
/// Forgets every body remembered in this thread.
void clear();
/// How many bodies this thread remembers.
int size();
/// How many typed reads of those bodies this thread keeps.
int reads();

/// Counts the XML warnings the reply readers log in this thread; a read that logged one is not
/// kept, so that reading the same body again logs it again.
void noteXmlWarning();
} // namespace ReadMemo
} // namespace Calvix

#endif
