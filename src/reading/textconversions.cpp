/*
 * Turns ISO date-time texts from replies into QDateTime values. zonedInstant() takes a text that
 * ends in a zone and gives the UTC instant; contentDateTime() and activityDateTime() try it first
 * and fall back to a zone-less reading when it returns null. parseIsoDateTime() instead takes a
 * text without an offset as UTC. Both routes read the clock part as UTC through utcWallTime() and
 * then subtract the offset.
 */
#include "textconversions_p.h"

#include <QTimeZone>

namespace Calvix
{
namespace
{
// The text as a UTC wall time. The common "yyyy-MM-ddTHH:mm:ss" is read directly: the general
// path makes a local time first, and that asks the C library for the local zone on every call.
QDateTime utcWallTime(const QString &text)
{
    bool digitsOnly = true;
    // Clears digitsOnly on a character outside 0 to 9 but keeps counting, so the numbers may be
    // used just when digitsOnly still holds after the calls.
    const auto digits = [&text, &digitsOnly](qsizetype from, qsizetype count) {
        int value = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const char16_t c = text.at(i).unicode();
            digitsOnly = digitsOnly && c >= u'0' && c <= u'9';
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    if (text.size() == 19 && text.at(4) == u'-' && text.at(7) == u'-' && text.at(10) == u'T' && text.at(13) == u':'
        && text.at(16) == u':') {
        const QDate date(digits(0, 4), digits(5, 2), digits(8, 2));
        const QTime time(digits(11, 2), digits(14, 2), digits(17, 2));
        if (digitsOnly && date.isValid() && time.isValid()) {
            return QDateTime(date, time, QTimeZone::utc());
        }
    }
    QDateTime result = QDateTime::fromString(text, Qt::ISODate);
    // Relabels the clock reading as UTC without shifting it: 12:30 read as local time becomes
    // 12:30 UTC.
    result.setTimeZone(QTimeZone::utc());
    return result;
}

// Two ASCII digits at i as a number, or -1.
int twoDigits(QStringView text, qsizetype i)
{
    // isDigit() also accepts digits of other scripts; their values come out far above 59, so the
    // range check in zonedInstant() rejects them.
    if (i + 2 > text.size() || !text.at(i).isDigit() || !text.at(i + 1).isDigit()) {
        return -1;
    }
    return (text.at(i).unicode() - u'0') * 10 + (text.at(i + 1).unicode() - u'0');
}
} // namespace

QDateTime Text::zonedInstant(const QString &text)
{
    constexpr qsizetype WallTimeLength = 19; // yyyy-MM-ddTHH:mm:ss
    if (text.size() <= WallTimeLength) {
        return {};
    }
    qsizetype i = WallTimeLength;
    // A fraction is skipped, not kept: the wall time below is cut from the first 19 characters.
    if (text.at(i) == u'.' || text.at(i) == u',') {
        do {
            ++i;
        } while (i < text.size() && text.at(i).isDigit());
    }
    const QStringView zone = QStringView(text).mid(i);
    qint64 offsetSeconds = 0;
    if (zone == u"Z" || zone == u"z") {
        offsetSeconds = 0;
    } else if (!zone.isEmpty() && (zone.front() == u'+' || zone.front() == u'-')) {
        const int hours = twoDigits(zone, 1);
        int minutes = 0;
        if (zone.size() == 6 && zone.at(3) == u':') {
            minutes = twoDigits(zone, 4);
        } else if (zone.size() == 5) {
            minutes = twoDigits(zone, 3);
        } else if (zone.size() != 3) {
            return {};
        }
        if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59) {
            return {};
        }
        // "+02:00" gives 7200, so 12:30 becomes 10:30 UTC below; "-0530" gives -19800, which moves
        // the time forward.
        offsetSeconds = (zone.front() == u'-' ? -1 : 1) * (hours * 3600 + minutes * 60);
    } else {
        return {};
    }
    const QDateTime wallTime = utcWallTime(text.left(WallTimeLength));
    return wallTime.isValid() ? wallTime.addSecs(-offsetSeconds).toUTC() : QDateTime();
}

QDateTime Text::contentDateTime(const QString &text)
{
    // Null for a malformed zone such as "+25:00" too, so that text is also read as local time.
    const QDateTime instant = zonedInstant(text);
    return instant.isValid() ? instant : isoDateTimeToSeconds(text);
}

QDateTime Text::activityDateTime(const QString &text)
{
    const QDateTime instant = zonedInstant(text);
    return instant.isValid() ? instant : isoDateTimeWithoutOffset(text);
}

QDateTime Text::isoDateTimeWithoutOffset(const QString &text)
{
    // A "-hh:mm" suffix is not cut and reaches fromString() with the rest.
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
        // Starting at the first colon passes over the hyphens of the date:
        // "2024-03-01T12:30:00-05:00" splits at index 19 and ends as 17:30 UTC.
        if (const qsizetype minus = text.indexOf(QLatin1Char('-'), colon); minus >= 0) {
            sign = -1;
            pieces = {text.left(minus), text.mid(minus + 1)};
        }
    }
    // The date-time part is UTC wall time; the offset is applied below.
    QDateTime result = utcWallTime(pieces.isEmpty() ? text : pieces.first());
    // A text with several plus signs gives more than two pieces; its first piece is then read with
    // no offset applied.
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
            // "0530" gives 5 and 30; "05" leaves an empty minute text, which toInt() reads as 0.
            hours = offset.left(2).toInt();
            minutes = offset.mid(2).toInt();
        }
        // In 64 bits: the hour and minute texts may hold any int.
        result = result.addSecs(-sign * (qint64(hours) * 3600 + qint64(minutes) * 60));
    }
    return result;
}
} // namespace Calvix
