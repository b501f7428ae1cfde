// Internal header, not part of the public API.
#ifndef CALVIX_TEXTCONVERSIONS_P_H
#define CALVIX_TEXTCONVERSIONS_P_H

#include "calvix_export.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace Calvix
{
/// The conversions between protocol texts and values that readers and calls share.
namespace Text
{
inline const QString &asIs(const QString &text)
{
    return text;
}
/// Base 10; 0 when not a number or beyond 32 bits.
inline int toInt(const QString &text)
{
    return text.toInt();
}
/// A signed number stored unsigned: minus one becomes all bits set.
inline unsigned int toIntAsUnsigned(const QString &text)
{
    return static_cast<unsigned int>(text.toInt());
}
inline unsigned int toUInt(const QString &text)
{
    return text.toUInt();
}
/// Coordinates are read in single precision, as servers send them.
inline double toCoordinate(const QString &text)
{
    return double(text.toFloat());
}
/// Single precision; 0 when not a number.
inline float toFloat(const QString &text)
{
    return text.toFloat();
}
inline QUrl toUrl(const QString &text)
{
    return QUrl(text, QUrl::TolerantMode);
}
/// Exactly "true": no trimming, no other spelling.
inline bool isTrue(const QString &text)
{
    return text == u"true";
}
inline QStringList splitAtCommas(const QString &text)
{
    return text.split(QLatin1Char(','));
}
inline QDateTime isoDateTime(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODate);
}
/// Date and time to the second; a fraction or zone designator is dropped.
inline QDateTime isoDateTimeToSeconds(const QString &text)
{
    return QDateTime::fromString(text.left(19), Qt::ISODate);
}
/// The instant of a date-time text that ends in a zone designator ("Z", "+hh:mm", "-hh:mm", "+hhmm",
/// "+hh"; a fraction of a second before it is allowed), in UTC; null when the text has no designator.
QDateTime zonedInstant(const QString &text);
/// Dates of content items: the instant when the text carries a zone, else the first 19 characters
/// as local time, as servers that send no zone have always been read.
QDateTime contentDateTime(const QString &text);
/// Activity timestamps: the instant when the text carries a zone, else the text as local time.
QDateTime activityDateTime(const QString &text);
/// Drops a "+hh:mm" style suffix before reading.
QDateTime isoDateTimeWithoutOffset(const QString &text);
inline QDate isoDate(const QString &text)
{
    return QDate::fromString(text, Qt::ISODate);
}
/// The date before a "+..." suffix; a time of day after the date is ignored.
inline QDate isoDateWithoutOffset(const QString &text)
{
    return QDate::fromString(QStringView(text).left(text.indexOf(QLatin1Char('+'))), Qt::ISODate);
}
} // namespace Text

namespace Utils
{
/// OCS date-time text to the UTC instant it denotes; an offset "+hh:mm", "-hh:mm" or "+hhmm" is honoured.
QDateTime parseIsoDateTime(const QString &text);
} // namespace Utils

/**
 * How each date field is read, in one place. The readings differ by service; where a reply
 * carries a zone, every date-time reading gives that instant. Readers name these, never the
 * conversions above.
 */
namespace Dates
{
/// Content "created", "changed": the instant when the text carries a zone, else the first 19
/// characters as local time, as zone-less catalog times have always been read.
inline constexpr auto catalogTime = &Text::contentDateTime;
/// Comment, forum and topic "date": the UTC instant, so replies from servers in any zone sort together.
inline constexpr auto discussionTime = &Utils::parseIsoDateTime;
/// Activity "timestamp": the instant when the text carries a zone, else the text as local time.
inline constexpr auto activityTime = &Text::activityDateTime;
/// Message "senddate", knowledge-base "changed", private-data "timestamp": the whole ISO text, offset kept.
inline constexpr auto isoTime = &Text::isoDateTime;
/// Person "birthday": a calendar date, which has no zone.
inline constexpr auto calendarDay = &Text::isoDate;
/// Event "startdate", "enddate": the day before any "+..." suffix; a day has no zone to apply.
inline constexpr auto eventDay = &Text::isoDateWithoutOffset;
} // namespace Dates
} // namespace Calvix

#endif
