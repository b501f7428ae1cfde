#include "output.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>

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
    return QString(indent, u' ') + text.simplified();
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

void printError(const QString &message)
{
    out().flush();
    err() << "calvix: " << message << Qt::endl;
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
    QList<qsizetype> widths;
    for (const QString &header : m_headers)
        widths.append(header.size());
    for (const QStringList &row : m_rows) {
        for (qsizetype i = 0; i < row.size() && i < widths.size(); ++i)
            widths[i] = std::max(widths.at(i), row.at(i).size());
    }
    const auto printRow = [&](const QStringList &row) {
        QString line = indent;
        for (qsizetype i = 0; i < widths.size(); ++i) {
            const QString cell = row.value(i);
            line += i + 1 < widths.size() ? cell.leftJustified(widths.at(i)) + u"  "_s : cell;
        }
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
    qsizetype width = 0;
    for (const auto &field : fields) {
        if (!field.second.isEmpty())
            width = std::max(width, field.first.size() + 1);
    }
    for (const auto &field : fields) {
        if (field.second.isEmpty())
            continue;
        const QStringList lines = field.second.split(u'\n');
        out() << QString(field.first + u':').leftJustified(width) << "  " << lines.first() << '\n';
        for (qsizetype i = 1; i < lines.size(); ++i)
            out() << QString(width + 2, u' ') << lines.at(i) << '\n';
    }
}

void printJson(const QJsonValue &value)
{
    QJsonDocument document;
    if (value.isArray())
        document.setArray(value.toArray());
    else
        document.setObject(value.toObject());
    out() << QString::fromUtf8(document.toJson(QJsonDocument::Indented));
}

QString formatDate(const QDateTime &dateTime)
{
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
    return (totalItems + pageSize - 1) / pageSize;
}

QString pageSummary(int page, int pages, int totalItems)
{
    if (totalItems < 0)
        return u"page %1"_s.arg(page);
    return u"page %1 of %2, %3 %4"_s.arg(page).arg(pages).arg(totalItems).arg(totalItems == 1 ? u"item"_s : u"items"_s);
}

} // namespace Calvix::Cli
