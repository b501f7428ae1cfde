// Internal header, not part of the public API.
#ifndef CALVIX_ITEMREADER_P_H
#define CALVIX_ITEMREADER_P_H

#include "textconversions_p.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QXmlStreamReader>

#include <cstddef>
#include <utility>

namespace Calvix
{
/**
 * The one element reader behind every value type.
 *
 * A type describes its item element with an ItemFormat: the names that open an item, the
 * element whose end tag closes it, and a table of child rules. readItem() advances token by
 * token; a child start tag is matched against the table in order and the first match reads it
 * (usually its text, converted and handed to a setter); an unmatched child is stepped into, so
 * its own children are still examined, unless the format reads unknown children itself.
 */
namespace Reading
{
/// What one item read sees: the reader, the item so far, and a little state for rules that
/// depend on each other (a key awaiting its value, a flag seen before or after its data).
template<typename T>
struct Cursor {
    QXmlStreamReader &xml;
    T &item;
    QString pending = {};
    bool flag = false;
};

template<typename T>
using Rule = void (*)(Cursor<T> &);

template<typename T>
struct ChildRule {
    QStringView name;
    Rule<T> read;
};

enum class End {
    AtOpeningName, ///< the end tag of whichever item name opened the item
    AtEndNames, ///< the end tag of any of endNames
    AtEndOfInput, ///< no end tag stops the item
};

/// Up to this many item names or end names; unused slots stay null.
constexpr std::size_t MaxNames = 3;
using Names = QStringView[MaxNames];

template<typename T>
struct ItemFormat {
    Names names; ///< item element names, as xmlElement() lists them
    const ChildRule<T> *children;
    std::size_t childCount;
    End end = End::AtOpeningName;
    Names endNames = {};
    Rule<T> unknownChild = nullptr; ///< reads children the table does not name; null steps into them
    Rule<T> finish = nullptr; ///< runs once the item is complete
};

template<typename T, std::size_t N>
constexpr std::size_t count(const ChildRule<T> (&)[N])
{
    return N;
}

/// The listed name equal to name (a view of the static literal), or a null view.
inline QStringView find(const Names &names, QStringView name)
{
    for (QStringView candidate : names) {
        if (!candidate.isNull() && candidate == name) {
            return candidate;
        }
    }
    return {};
}

/// The item names as a QStringList, for xmlElement().
template<typename T>
QStringList elementNames(const ItemFormat<T> &format)
{
    QStringList names;
    for (QStringView name : format.names) {
        if (!name.isNull()) {
            names.append(name.toString());
        }
    }
    return names;
}

template<typename T>
T readItem(QXmlStreamReader &xml, const ItemFormat<T> &format)
{
    T item;
    Cursor<T> cursor{xml, item};
    // A view of the static literal stays valid after the reader moves on.
    const QStringView openingName = find(format.names, xml.name());
    const ChildRule<T> *const rulesEnd = format.children + format.childCount;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            const ChildRule<T> *rule = format.children;
            while (rule != rulesEnd && rule->name != name) {
                ++rule;
            }
            if (rule != rulesEnd) {
                rule->read(cursor);
            } else if (format.unknownChild) {
                format.unknownChild(cursor);
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if ((format.end == End::AtOpeningName && !openingName.isNull() && xml.name() == openingName)
                || (format.end == End::AtEndNames && !find(format.endNames, xml.name()).isNull())) {
                break;
            }
        }
    }
    if (format.finish) {
        format.finish(cursor);
    }
    return item;
}

template<typename M>
struct SetterTraits;
template<typename C, typename... A>
struct SetterTraits<void (C::*)(A...)> {
    using Class = C;
};

/// The usual rule: the child's text, converted, handed to a setter.
template<auto Setter, auto Convert = &Text::asIs, typename T = typename SetterTraits<decltype(Setter)>::Class>
void text(Cursor<T> &cursor)
{
    (cursor.item.*Setter)(Convert(cursor.xml.readElementText()));
}

/// The child's text, converted, appended to a list kept by the item.
template<auto Getter, auto Setter, auto Convert = &Text::asIs, typename T = typename SetterTraits<decltype(Setter)>::Class>
void append(Cursor<T> &cursor)
{
    auto list = (cursor.item.*Getter)();
    (cursor.item.*Setter)({}); // let go of the item's copy so appending does not copy the list
    list.append(Convert(cursor.xml.readElementText()));
    (cursor.item.*Setter)(std::move(list));
}

/// Reads an unknown child as text into the item's attribute map under its local name.
template<auto Adder, typename T = typename SetterTraits<decltype(Adder)>::Class>
void attribute(Cursor<T> &cursor)
{
    const QString key = cursor.xml.name().toString();
    (cursor.item.*Adder)(key, cursor.xml.readElementText());
}

} // namespace Reading
} // namespace Calvix

#endif
