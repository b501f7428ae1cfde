// Human-readable tables and field lists on standard output, JSON for scripts.
#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QTextStream>

namespace Calvix::Cli
{

QTextStream &out();
QTextStream &err();

// How a text from a server may take up the screen.
enum class TextShape {
    Line, // a table cell or a one-line field: tabs and line breaks become spaces
    Lines, // a field of several lines: LF (and CR LF) breaks the line
};

// text as it can be shown on a terminal without acting on it: control characters (C0 but the
// line breaks its shape allows, DEL, C1) and the bidirectional embeddings, overrides and
// isolates become escapes such as "\x1b" and "\u202e", so that a server cannot move the
// cursor, rewrite the screen or reorder what the user reads.
QString terminalSafe(QStringView text, TextShape shape = TextShape::Lines);

// Prints "calvix: message" on standard error, the message made terminalSafe().
void printError(const QString &message);

// The columns a terminal gives the text: East Asian wide and fullwidth characters and most emoji
// take two, combining marks, format characters and controls none, everything else one.
int displayWidth(QStringView text);
// text followed by spaces up to width columns.
QString padded(const QString &text, int width);

// Columns are padded to their widest cell, by display width, and separated by two spaces.
class Table
{
public:
    explicit Table(const QStringList &headers);
    void addRow(const QStringList &cells);
    bool isEmpty() const { return m_rows.isEmpty(); }
    void print(const QString &indent = QString()) const;

private:
    QStringList m_headers;
    QList<QStringList> m_rows;
};

using Fields = QList<QPair<QString, QString>>;

// "label:  value" lines with the values aligned; empty values are left out and the lines
// of a multi-line value are indented under the first.
void printFields(const Fields &fields);

// value as one indented JSON document, every character a terminal acts on escaped.
QString jsonText(const QJsonValue &value);
void printJson(const QJsonValue &value);

QString formatDate(const QDateTime &dateTime);
QString jsonDate(const QDateTime &dateTime);
QString formatSize(qint64 bytes);
// Which page of how many, for a list that the server pages: "page 1 of 3, 30 items";
// just "page 1" when the server did not count (totalItems < 0).
QString pageSummary(int page, int pages, int totalItems);
int pageCount(int totalItems, int pageSize);

} // namespace Calvix::Cli
