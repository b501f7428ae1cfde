#ifndef CALVIX_VERSIONCOMPARE_H
#define CALVIX_VERSIONCOMPARE_H

#include <Calvix/calvix_export.h>

#include <QStringView>

namespace Calvix
{

/**
 * Compares two version texts as people read them: below zero when a is older than b, zero when
 * they are the same version, above zero when a is newer.
 *
 * The texts are split into runs of digits and runs of letters; dots, dashes, underscores, plus
 * signs and spaces only separate. Numbers compare as numbers ("1.10" is newer than "1.9"),
 * letters case-insensitively. A leading "v" is dropped ("v2" is "2"), trailing zero segments
 * do not count ("2.0" is "2"), an extra number is newer ("2.5-1" is newer than "2.5") and extra
 * letters are older, as a pre-release is ("1.0rc1" is older than "1.0"). A number is newer than
 * letters in the same place. Two empty texts are equal; an empty text is older than any other.
 * \since 6.3
 */
CALVIX_EXPORT int compareVersions(QStringView a, QStringView b);

} // namespace Calvix

#endif
