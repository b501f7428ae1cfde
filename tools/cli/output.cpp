#include "output.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <iterator>

using namespace Qt::StringLiterals;

namespace Calvix::Cli
{

namespace
{

// A table cell holds one line; leading spaces stay, as they indent the rows of a tree.
QString oneLine(const QString &text)
{
    qsizetype indent = 0;
    while (indent < text.size() && text.at(indent) == u' ')
        ++indent;
    return QString(indent, u' ') + terminalSafe(QStringView(text).mid(indent), TextShape::Line).simplified();
}

// Every character a terminal may act on: C0, DEL, C1 and the bidirectional embeddings,
// overrides (U+202A..U+202E) and isolates (U+2066..U+2069). All lie in the BMP outside the
// surrogates, so UTF-16 units can be tested one by one.
bool actsOnTerminal(char16_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

bool anyActsOnTerminal(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return actsOnTerminal(c.unicode()); });
}

void appendEscape(QString *text, char16_t c)
{
    *text += c <= 0xff ? u"\\x%1"_s.arg(uint(c), 2, 16, QLatin1Char('0')) : u"\\u%1"_s.arg(uint(c), 4, 16, QLatin1Char('0'));
}

// The Wide and Fullwidth ranges of Unicode's East Asian Width property (version 15), with
// neighbouring emoji ranges merged; sorted, for a binary search.
struct Range
{
    char32_t first;
    char32_t last;
};
constexpr Range wideRanges[] = {
    {0x1100, 0x115F}, {0x231A, 0x231B}, {0x2329, 0x232A}, {0x23E9, 0x23EC}, {0x23F0, 0x23F0}, {0x23F3, 0x23F3},
    {0x25FD, 0x25FE}, {0x2614, 0x2615}, {0x2648, 0x2653}, {0x267F, 0x267F}, {0x2693, 0x2693}, {0x26A1, 0x26A1},
    {0x26AA, 0x26AB}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5}, {0x26CE, 0x26CE}, {0x26D4, 0x26D4}, {0x26EA, 0x26EA},
    {0x26F2, 0x26F3}, {0x26F5, 0x26F5}, {0x26FA, 0x26FA}, {0x26FD, 0x26FD}, {0x2705, 0x2705}, {0x270A, 0x270B},
    {0x2728, 0x2728}, {0x274C, 0x274C}, {0x274E, 0x274E}, {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2795, 0x2797},
    {0x27B0, 0x27B0}, {0x27BF, 0x27BF}, {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55}, {0x2E80, 0x303E},
    {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xA960, 0xA97F}, {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF}, {0xFE10, 0xFE19}, {0xFE30, 0xFE6F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x16FE0, 0x16FE4},
    {0x17000, 0x18CFF}, {0x1AFF0, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E},
    {0x1F191, 0x1F19A}, {0x1F200, 0x1F202}, {0x1F210, 0x1F23B}, {0x1F240, 0x1F248}, {0x1F250, 0x1F251},
    {0x1F260, 0x1F265}, {0x1F300, 0x1F320}, {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393},
    {0x1F3A0, 0x1F3CA}, {0x1F3CF, 0x1F3D3}, {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4}, {0x1F3F8, 0x1F43E},
    {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC}, {0x1F4FF, 0x1F53D}, {0x1F54B, 0x1F54E}, {0x1F550, 0x1F567},
    {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596}, {0x1F5A4, 0x1F5A4}, {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5},
    {0x1F6CC, 0x1F6CC}, {0x1F6D0, 0x1F6D2}, {0x1F6D5, 0x1F6D7}, {0x1F6DC, 0x1F6DF}, {0x1F6EB, 0x1F6EC},
    {0x1F6F4, 0x1F6FC}, {0x1F7E0, 0x1F7EB}, {0x1F7F0, 0x1F7F0}, {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945},
    {0x1F947, 0x1F9FF}, {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

bool isWide(char32_t c)
{
    // upper_bound finds the first range that starts after c, so only the one before it can hold c.
    // U+2330 lands on 0x23E9; the range before ends at 0x232A, so it is not wide. Overlapping
    // ranges would break this.
    const auto it = std::upper_bound(std::begin(wideRanges), std::end(wideRanges), c,
        [](char32_t value, const Range &range) { return value < range.first; });
    return it != std::begin(wideRanges) && c <= std::prev(it)->last;
}

int charWidth(char32_t c)
{
    // The category goes first, since some combining marks, such as U+3099, lie inside a wide range
    // and must still count 0.
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
    case QChar::Other_Control:
        return 0;
    default:
        return isWide(c) ? 2 : 1;
    }
}

} // namespace

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

QString terminalSafe(QStringView text, TextShape shape)
{
    if (!anyActsOnTerminal(text))
        return text.toString();
    QString safe;
    safe.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (!actsOnTerminal(c)) {
            safe += QChar(c);
        } else if (shape == TextShape::Line && (c == u'\t' || c == u'\n' || c == u'\r')) {
            safe += u' ';
        } else if (shape == TextShape::Lines && c == u'\n') {
            safe += u'\n';
        } else if (shape == TextShape::Lines && c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            // CR LF ends a line as LF does.
        } else {
            appendEscape(&safe, c);
        }
    }
    return safe;
}

QString jsonText(const QJsonValue &value)
{
    QJsonDocument document;
    if (value.isArray())
        document.setArray(value.toArray());
    else
        document.setObject(value.toObject());
    // QJsonDocument escapes C0 only; the others are valid JSON either way, but written raw they
    // reach a terminal that shows the document. Outside strings a document is ASCII, so every
    // such character is inside a string, where an escape means the same text.
    const QString text = QString::fromUtf8(document.toJson(QJsonDocument::Indented));
    if (!anyActsOnTerminal(text))
        return text;
    QString safe;
    safe.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (actsOnTerminal(c.unicode()) && c != u'\n')
            safe += u"\\u%1"_s.arg(uint(c.unicode()), 4, 16, QLatin1Char('0'));
        else
            safe += c;
    }
    return safe;
}

int displayWidth(QStringView text)
{
    int width = 0;
    // toUcs4() joins surrogate pairs, so U+1F600 is measured once, as 2 columns, and not as two
    // halves.
    for (const char32_t c : text.toUcs4())
        width += charWidth(c);
    return width;
}

QString padded(const QString &text, int width)
{
    return text + QString(std::max(0, width - displayWidth(text)), u' ');
}

void printError(const QString &message)
{
    out().flush();
    err() << "calvix: " << terminalSafe(message) << Qt::endl;
}

Table::Table(const QStringList &headers)
    : m_headers(headers)
{ }

void Table::addRow(const QStringList &cells)
{
    QStringList row;
    for (const QString &cell : cells)
        row.append(oneLine(cell));
    m_rows.append(row);
}

void Table::print(const QString &indent) const
{
    QList<int> widths;
    for (const QString &header : m_headers)
        widths.append(displayWidth(header));
    // The headers set the number of columns: cells beyond them are neither measured nor printed,
    // and printRow fills a short row with empty cells.
    for (const QStringList &row : m_rows) {
        for (qsizetype i = 0; i < row.size() && i < widths.size(); ++i)
            widths[i] = std::max(widths.at(i), displayWidth(row.at(i)));
    }
    const auto printRow = [&](const QStringList &row) {
        QString line = indent;
        for (qsizetype i = 0; i < widths.size(); ++i) {
            const QString cell = row.value(i);
            line += i + 1 < widths.size() ? padded(cell, widths.at(i)) + u"  "_s : cell;
        }
        // An empty last cell would otherwise leave the padding and gap of the column before it at
        // the end of the line.
        while (line.endsWith(u' '))
            line.chop(1);
        out() << line << '\n';
    };
    printRow(m_headers);
    for (const QStringList &row : m_rows)
        printRow(row);
}

void printFields(const Fields &fields)
{
    int width = 0;
    for (const auto &field : fields) {
        if (!field.second.isEmpty())
            width = std::max(width, displayWidth(terminalSafe(field.first, TextShape::Line)) + 1);
    }
    for (const auto &field : fields) {
        if (field.second.isEmpty())
            continue;
        const QStringList lines = terminalSafe(field.second).split(u'\n');
        out() << padded(terminalSafe(field.first, TextShape::Line) + u':', width) << "  " << lines.first() << '\n';
        for (qsizetype i = 1; i < lines.size(); ++i)
            out() << QString(width + 2, u' ') << lines.at(i) << '\n';
    }
}

void printJson(const QJsonValue &value)
{
    out() << jsonText(value);
}

QString formatDate(const QDateTime &dateTime)
{
    // Keeps the zone the value carries, whereas jsonDate() converts: 10:00 at +02:00 is 10:00 here
    // and 08:00:00Z there.
    return dateTime.isValid() ? dateTime.toString(u"yyyy-MM-dd HH:mm"_s) : QString();
}

QString jsonDate(const QDateTime &dateTime)
{
    return dateTime.isValid() ? dateTime.toUTC().toString(Qt::ISODate) : QString();
}

QString formatSize(qint64 bytes)
{
    if (bytes < 1024)
        return u"%1 B"_s.arg(bytes);
    static const char *const units[] = {"KiB", "MiB", "GiB", "TiB"};
    double value = double(bytes);
    // Starts at -1 because sizes from 1024 up pass the loop at least once: 1536 becomes 1.5 with
    // unit 0, "1.5 KiB". The limit of 3 is the last index of units, so larger sizes stay in TiB.
    int unit = -1;
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    return u"%1 %2"_s.arg(value, 0, 'f', 1).arg(QLatin1StringView(units[unit]));
}

int pageCount(int totalItems, int pageSize)
{
    if (totalItems <= 0 || pageSize <= 0)
        return 1;
    // Rounds up: 31 items at 10 a page give 40 / 10 = 4, while 30 give 39 / 10 = 3.
    return (totalItems + pageSize - 1) / pageSize;
}

QString pageSummary(int page, int pages, int totalItems)
{
    if (totalItems < 0)
        return u"page %1"_s.arg(page);
    return u"page %1 of %2, %3 %4"_s.arg(page).arg(pages).arg(totalItems).arg(totalItems == 1 ? u"item"_s : u"items"_s);
}

} // namespace Calvix::Cli
