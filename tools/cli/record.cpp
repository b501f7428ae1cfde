/*
 * Turns command output held as records into JSON or terminal text, so that a command describes its
 * values once. A Value carries both forms: a scalar stores them from the start, while a map or
 * nested list is kept whole and converted when json() or text() asks for it. toJson() and
 * printRecord() walk the same fields but skip different ones, by empty key and by empty label. The
 * print() overloads choose between the two on the json flag.
 */
#include "record.h"

#include "output.h"

using namespace Qt::StringLiterals;

namespace Calvix::Cli
{

Value::Value(const QJsonValue &json, const QString &text)
    : m_json(json)
    , m_text(text)
{ }

Value::Value(const QString &text)
    : Value(QJsonValue(text), text)
{ }

Value::Value(double number)
    : Value(QJsonValue(number), QString::number(number))
{ }

Value::Value(const QStringList &list)
{
    // An empty entry is none: servers write "" for no tags, which reads as one empty tag.
    QStringList entries = list;
    entries.removeAll(QString());
    m_json = QJsonArray::fromStringList(entries);
    m_text = entries.join(u", "_s);
}

Value::Value(const QDateTime &dateTime)
    : Value(QJsonValue(jsonDate(dateTime)), formatDate(dateTime))
{ }

Value::Value(const QUrl &url)
    : Value(url.toString())
{ }

Value::Value(const QMap<QString, QString> &entries)
    : m_kind(Entries)
    , m_entries(entries)
{ }

// A List holds Records and these hold Values again, so the nested list sits behind a shared
// pointer; copies of this Value share one constant List.
Value::Value(const List &list)
    : m_kind(Rows)
    , m_list(std::make_shared<const List>(list))
{ }

QJsonValue Value::json() const
{
    switch (m_kind) {
    case Scalar:
        return m_json;
    case Entries: {
        QJsonObject object;
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
            object.insert(it.key(), it.value());
        return object;
    }
    case Rows:
        return toJson(*m_list);
    }
    return {};
}

QString Value::text() const
{
    if (m_kind != Entries)
        return m_text;
    QStringList entries;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        entries.append(it.key() + u' ' + it.value());
    return entries.join(u", "_s);
}

QJsonObject toJson(const Record &record)
{
    QJsonObject object;
    for (const Field &field : record) {
        const QJsonValue json = field.value.json();
        // An absent Value yields Undefined and its key is dropped, whereas an empty string or a 0
        // is still written.
        if (!field.key.isEmpty() && !json.isUndefined())
            object.insert(field.key, json);
    }
    return object;
}

QJsonArray toJson(const List &list)
{
    QJsonArray array;
    for (const Record &row : list.rows)
        array.append(toJson(row));
    return array;
}

void printRecord(const Record &record)
{
    // Nested lists wait for a second pass, so that their tables do not break up the aligned block
    // from printFields().
    Fields fields;
    for (const Field &field : record) {
        if (field.label.isEmpty() || field.value.list())
            continue;
        if (const auto *entries = field.value.entries()) {
            // The map's own keys serve as labels here. The field's label is not printed, yet it
            // must be non-empty for the entries to show.
            for (auto it = entries->cbegin(); it != entries->cend(); ++it)
                fields.append({it.key(), it.value()});
        } else {
            fields.append({field.label, field.value.text()});
        }
    }
    printFields(fields);
    for (const Field &field : record) {
        const List *list = field.value.list();
        if (field.label.isEmpty() || !list || list->rows.isEmpty())
            continue;
        out() << '\n' << field.label << ":\n";
        printList(*list, u"  "_s);
    }
}

void printList(const List &list, const QString &indent)
{
    QStringList headers;
    for (const QString &label : list.labels)
        headers.append(label.toUpper());
    Table table(headers);
    for (const Record &row : list.rows) {
        QStringList cells;
        for (const Field &field : row) {
            // list() leaves unlabelled columns out of the headers too, so skipping them here keeps
            // the other cells under their headers. An absent value still adds an empty cell to
            // hold its column.
            if (!field.label.isEmpty())
                cells.append(field.value.text());
        }
        table.addRow(cells);
    }
    table.print(indent);
}

void print(bool json, const Record &record, const std::function<void()> &text)
{
    if (json)
        printJson(toJson(record));
    else if (text)
        text();
    else
        printRecord(record);
}

void print(bool json, const Record &record, const QString &line)
{
    print(json, record, [&] { out() << terminalSafe(line) << '\n'; });
}

void print(bool json, const List &list)
{
    if (json)
        printJson(toJson(list));
    else if (list.rows.isEmpty())
        out() << noItems << '\n';
    else
        printList(list);
}

} // namespace Calvix::Cli
