/*
 * Turns ISO date-time text into QDateTime values, either dropping a plus offset or applying the
 * offset to get UTC.
 */
#include "textconversions_p.h"

#include <QTimeZone>

namespace Calvix
{
QDateTime Text::isoDateTimeWithoutOffset(const QString &text)
{
    const qsizetype plus = text.indexOf(QLatin1Char('+'));
    return QDateTime::fromString(plus < 0 ? text : text.left(plus), Qt::ISODate);
}

QDateTime Utils::parseIsoDateTime(const QString &text)
{
    int sign = 0;
    QStringList pieces;
    if (text.contains(QLatin1Char('+'))) {
        sign = 1;
        pieces = text.split(QLatin1Char('+'));
    } else if (const qsizetype colon = text.indexOf(QLatin1Char(':')); colon >= 0) {
        // The search starts at the first colon so that the hyphens of the date are not taken for
        // an offset sign.
        if (const qsizetype minus = text.indexOf(QLatin1Char('-'), colon); minus >= 0) {
            sign = -1;
            pieces = {text.left(minus), text.mid(minus + 1)};
        }
    }
    QDateTime result = QDateTime::fromString(pieces.isEmpty() ? text : pieces.first(), Qt::ISODate);
    // The date-time part is UTC wall time; the offset is applied below.
    result.setTimeZone(QTimeZone::utc());
    if (pieces.size() == 2) {
        const QString &offset = pieces.at(1);
        int hours = 0;
        int minutes = 0;
        if (offset.contains(QLatin1Char(':'))) {
            const QStringList parts = offset.split(QLatin1Char(':'));
            if (parts.size() == 2) {
                hours = parts.at(0).toInt();
                minutes = parts.at(1).toInt();
            }
        } else {
            // Without a colon the first two digits are hours: 0530 gives 5 and 30.
            hours = offset.left(2).toInt();
            minutes = offset.mid(2).toInt();
        }
        // A plus offset is ahead of UTC and is subtracted: 10:00:00+02:00 becomes 08:00 UTC, while
        // 10:00:00-0330 adds 12600 seconds and becomes 13:30.
        result = result.addSecs(-sign * (hours * 3600 + minutes * 60));
    }
    return result;
}
} // namespace Calvix
