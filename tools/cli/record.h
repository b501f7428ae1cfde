// Command output as data: every value once, under its JSON name and its label, printed either
// as one JSON document or as a table or key-value block.
#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <type_traits>

namespace Calvix::Cli
{

struct List;

// One value in both of its forms.
class Value
{
public:
    Value() = default; // absent: left out of the JSON, empty in text
    Value(const QJsonValue &json, const QString &text);
    Value(const QString &text);
    template<typename Number, std::enable_if_t<std::is_integral_v<Number> && !std::is_same_v<Number, bool>, int> = 0>
    Value(Number number)
        : Value(QJsonValue(qint64(number)), QString::number(number))
    { }
    // A template so that no pointer turns into a flag.
    template<typename Flag, std::enable_if_t<std::is_same_v<Flag, bool>, int> = 0>
    Value(Flag flag)
        : Value(QJsonValue(flag), flag ? QStringLiteral("yes") : QStringLiteral("no"))
    { }
    Value(double number);
    Value(const QStringList &list); // joined by ", " in text; empty entries left out
    Value(const QDateTime &dateTime);
    Value(const QUrl &url);
    // A JSON object; in a key-value block, fields under their own names; in a table, "key value, ...".
    Value(const QMap<QString, QString> &entries);
    // A JSON array of objects; in a key-value block, a table under the label after the fields.
    Value(const List &list);

    QJsonValue json() const;
    QString text() const;
    const QMap<QString, QString> *entries() const { return m_kind == Entries ? &m_entries : nullptr; }
    const List *list() const { return m_list.get(); }

private:
    enum Kind { Scalar, Entries, Rows };
    Kind m_kind = Scalar;
    QJsonValue m_json = QJsonValue(QJsonValue::Undefined);
    QString m_text;
    QMap<QString, QString> m_entries;
    std::shared_ptr<const List> m_list;
};

struct Field
{
    QString key; // the JSON name; empty: shown in text only
    QString label; // in text, and upper-cased as a table header; empty: JSON only
    Value value;
};

using Record = QList<Field>;

// Rows with the labels of their columns, so that an empty list still has its header.
struct List
{
    QStringList labels;
    QList<Record> rows;
};

// How one field of a T is shown: a getter (member function or callable) and its names.
template<typename T>
struct Column
{
    template<typename Get>
    Column(QString key, QString label, Get get)
        : key(std::move(key))
        , label(std::move(label))
        , value([get](const T &item) { return Value(std::invoke(get, item)); })
    { }

    QString key;
    QString label;
    std::function<Value(const T &)> value;
};

template<typename T>
using Columns = QList<Column<T>>;

template<typename T>
Record record(const T &item, const Columns<T> &columns)
{
    Record fields;
    for (const Column<T> &column : columns)
        fields.append({column.key, column.label, column.value(item)});
    return fields;
}

template<typename T>
List list(const QList<T> &items, const Columns<T> &columns)
{
    List result;
    for (const Column<T> &column : columns) {
        if (!column.label.isEmpty())
            result.labels.append(column.label);
    }
    for (const T &item : items)
        result.rows.append(record(item, columns));
    return result;
}

// The same columns with their labels dropped, for a view that shows them in JSON only.
template<typename T>
Columns<T> jsonOnly(Columns<T> columns)
{
    for (Column<T> &column : columns)
        column.label.clear();
    return columns;
}

QJsonObject toJson(const Record &record);
QJsonArray toJson(const List &list);

// The labelled fields as "label:  value" lines, then the labelled lists as tables.
void printRecord(const Record &record);
void printList(const List &list, const QString &indent = QString());

// What a table says for a list without rows.
inline constexpr char noItems[] = "no items";

// With json, one JSON document; else text: `text` when given, else the record's fields.
void print(bool json, const Record &record, const std::function<void()> &text = {});
void print(bool json, const Record &record, const QString &line);
void print(bool json, const List &list); // in text, noItems for an empty list

} // namespace Calvix::Cli
