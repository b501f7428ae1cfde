// Internal header, not part of the public API.
#ifndef CALVIX_ITEMREADER_P_H
#define CALVIX_ITEMREADER_P_H

#include "textconversions_p.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QXmlStreamReader>

#include <cstddef>
#include <type_traits>
#include <utility>

namespace Calvix
{
template<class T>
class Parser;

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
template<typename T>
struct ItemFormat;

/// What one item read sees: the reader, the item so far, and a little state for rules that
/// depend on each other (a key awaiting its value, a flag seen before or after its data).
template<typename T>
struct Cursor {
    QXmlStreamReader &xml;
    T &item;
    QString pending = {};
    bool flag = false;
    const ItemFormat<T> *format = nullptr; ///< the format being read
    Calvix::Parser<T> *parser = nullptr; ///< the reader to read nested items of the same type with, if any
    QStringView child = {}; ///< the rule's name of the child being read (a view of the static literal)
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
    Rule<T> start = nullptr; ///< reads the item's own start tag before its children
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
T readItem(QXmlStreamReader &xml, const ItemFormat<T> &format, Calvix::Parser<T> *parser = nullptr)
{
    T item;
    Cursor<T> cursor{xml, item, {}, false, &format, parser};
    // A view of the static literal stays valid after the reader moves on.
    const QStringView openingName = find(format.names, xml.name());
    if (format.start) {
        format.start(cursor);
    }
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
                cursor.child = rule->name;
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

/// The element's text as QXmlStreamReader::readElementText() reads it, but allocated to its size:
/// most texts are one piece, and the reader's own result keeps room to grow that an item keeps too.
CALVIX_AUTOTEST_EXPORT QString elementText(QXmlStreamReader &xml);

/// The usual rule: the child's text, converted, handed to a setter.
template<auto Setter, auto Convert = &Text::asIs, typename T = typename SetterTraits<decltype(Setter)>::Class>
void text(Cursor<T> &cursor)
{
    (cursor.item.*Setter)(Convert(elementText(cursor.xml)));
}

/// The child's text, converted, appended to a list kept by the item.
template<auto Getter, auto Setter, auto Convert = &Text::asIs, typename T = typename SetterTraits<decltype(Setter)>::Class>
void append(Cursor<T> &cursor)
{
    auto list = (cursor.item.*Getter)();
    (cursor.item.*Setter)({}); // let go of the item's copy so appending does not copy the list
    list.append(Convert(elementText(cursor.xml)));
    (cursor.item.*Setter)(std::move(list));
}

/// The name as a QString that shares its characters with equal names read before on this thread:
/// replies repeat the same child names in every item, so keys cost no allocation and no memory each.
CALVIX_AUTOTEST_EXPORT QString sharedName(QStringView name);

/// Reads an unknown child as text into the item's attribute map under its local name.
template<auto Adder, typename T = typename SetterTraits<decltype(Adder)>::Class>
void attribute(Cursor<T> &cursor)
{
    const QString key = sharedName(cursor.xml.name());
    (cursor.item.*Adder)(key, elementText(cursor.xml));
}

/// How nested items of a repeated child are stored.
enum class Nested {
    Append, ///< after those of earlier children of the same name
    Replace, ///< in place of them
};

/// Nested items take stack in reading and again in destroying the tree, so a reply nesting them
/// deeper than this stops with an XML error; the items read down to this depth stand.
constexpr int MaxNestingDepth = 256;

/// The nested() readers active on this thread, whatever type they read.
inline int &nestingDepth()
{
    static thread_local int depth = 0;
    return depth;
}

/// A child holding items of the item's own type (replies, sub-forums) up to its own end tag.
/// Each is read by the reader that read the item, so a derived reader reads the nested ones too.
template<auto Getter, auto Setter, Nested Mode, typename T = typename SetterTraits<decltype(Setter)>::Class>
void nested(Cursor<T> &cursor)
{
    struct Level {
        Level() { ++nestingDepth(); }
        ~Level() { --nestingDepth(); }
    } const level;
    using List = std::decay_t<decltype((cursor.item.*Getter)())>;
    List items = Mode == Nested::Append ? (cursor.item.*Getter)() : List();
    (cursor.item.*Setter)({}); // let go of the item's copy so appending does not copy the list
    const QStringView closing = cursor.child;
    while (!cursor.xml.atEnd()) {
        const auto token = cursor.xml.readNext();
        if (token == QXmlStreamReader::StartElement && !find(cursor.format->names, cursor.xml.name()).isNull()) {
            if (nestingDepth() > MaxNestingDepth) {
                cursor.xml.raiseError(QStringLiteral("Items nested more than 256 levels deep"));
                break;
            }
            items.append(cursor.parser ? cursor.parser->parseXml(cursor.xml) : readItem(cursor.xml, *cursor.format));
        } else if (token == QXmlStreamReader::EndElement && cursor.xml.name() == closing) {
            break;
        }
    }
    (cursor.item.*Setter)(std::move(items));
}

template<typename M>
struct MemberTraits;
template<typename C, typename V>
struct MemberTraits<V C::*> {
    using Class = C;
};

/// The child's text, converted, stored in a public member of a plain record.
template<auto Member, auto Convert = &Text::asIs, typename T = typename MemberTraits<decltype(Member)>::Class>
void member(Cursor<T> &cursor)
{
    cursor.item.*Member = Convert(elementText(cursor.xml));
}

/// A list element: every childName start tag inside it, at any depth, is one entry; the end tag
/// of listName closes it.
template<typename E>
struct ListFormat {
    using Entry = E;
    QStringView listName;
    QStringView childName;
    E (*readEntry)(QXmlStreamReader &); ///< called on the child's start tag, returns after its end tag
};

/// Entry reader: the child's text, converted.
template<auto Convert = &Text::asIs>
std::decay_t<decltype(Convert(QString()))> textEntry(QXmlStreamReader &xml)
{
    return Convert(elementText(xml));
}

/// Entry reader: the child read as an item of its own format.
template<const auto &Format>
auto itemEntry(QXmlStreamReader &xml)
{
    return readItem(xml, Format);
}

/// Reads the list element the reader stands on, handing each entry to sink. Stops on the list's
/// end tag, so a tag written directly after it is still seen by the caller.
template<typename E, typename Sink>
void readList(QXmlStreamReader &xml, const ListFormat<E> &format, Sink &&sink)
{
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == format.childName) {
                sink(format.readEntry(xml));
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == format.listName) {
            return;
        }
    }
}

template<typename E>
QList<E> readList(QXmlStreamReader &xml, const ListFormat<E> &format)
{
    QList<E> entries;
    readList(xml, format, [&entries](E &&entry) { entries.append(std::move(entry)); });
    return entries;
}

/// The rule for a list child. Store takes the whole list (a setter or a public member) or one
/// entry at a time (an adder).
template<auto Store, const auto &Format, typename T = typename MemberTraits<decltype(Store)>::Class>
void list(Cursor<T> &cursor)
{
    using Entry = typename std::decay_t<decltype(Format)>::Entry;
    if constexpr (std::is_member_object_pointer_v<decltype(Store)>) {
        cursor.item.*Store = readList(cursor.xml, Format);
    } else if constexpr (std::is_invocable_v<decltype(Store), T &, QList<Entry>>) {
        (cursor.item.*Store)(readList(cursor.xml, Format));
    } else {
        readList(cursor.xml, Format, [&cursor](Entry &&entry) { (cursor.item.*Store)(std::move(entry)); });
    }
}

} // namespace Reading
} // namespace Calvix

#endif
