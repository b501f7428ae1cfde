// Internal header, not part of the public API.
#ifndef CALVIX_ITEMREADER_P_H
#define CALVIX_ITEMREADER_P_H

#include "textconversions_p.h"

#include <QList>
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
 * walk() is the one token loop of the readers: whole replies, the envelope, items, lists,
 * nested items and provider files are all read through it. A type describes its item element
 * with an ItemFormat: the names that open an item, a table of child rules and a few named
 * options. ItemFormat::read() hands each child start tag to the first rule of that name, which
 * writes the type's private record (usually the child's text, converted); an unmatched child
 * is stepped into, so its own children are still examined, unless the format reads unknown
 * children itself.
 */
namespace Reading
{
/// Walks the tokens after the current one: each start tag goes to onStart(), which may read the
/// element or leave it (then its children are walked too). Stops after an end tag for which
/// isEnd() is true, at the end of the input, or at the first error.
template<typename OnStart, typename IsEnd>
void walk(QXmlStreamReader &xml, OnStart &&onStart, IsEnd &&isEnd)
{
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            onStart();
        } else if (token == QXmlStreamReader::EndElement && isEnd()) {
            return;
        }
    }
}

/// walk() to the end of the input.
template<typename OnStart>
void walkToEnd(QXmlStreamReader &xml, OnStart &&onStart)
{
    walk(xml, std::forward<OnStart>(onStart), [] { return false; });
}

/// walk() to the end tag of name (a view of a static literal).
template<typename OnStart>
void walkUntil(QXmlStreamReader &xml, QStringView name, OnStart &&onStart)
{
    walk(xml, std::forward<OnStart>(onStart), [&xml, name] { return xml.name() == name; });
}

/// Up to three element names; unused slots stay null.
class Names
{
public:
    constexpr Names(QStringView first = {}, QStringView second = {}, QStringView third = {})
        : m_names{first, second, third}
    {
    }
    /// The listed name equal to name (a view of the static literal), or a null view.
    QStringView find(QStringView name) const
    {
        for (QStringView candidate : m_names) {
            if (!candidate.isNull() && candidate == name) {
                return candidate;
            }
        }
        return {};
    }
    bool contains(QStringView name) const { return !find(name).isNull(); }
    QStringList toStringList() const
    {
        QStringList names;
        for (QStringView name : m_names) {
            if (!name.isNull()) {
                names.append(name.toString());
            }
        }
        return names;
    }

private:
    QStringView m_names[3];
};

/// For formats whose rules share no state.
struct NoScratch {
};

template<typename Record, typename Scratch>
class ItemFormat;

/// What one item read sees: the reader, the record being filled, and Scratch, the state that
/// rules of one type share while its item is read (a key awaiting its value, say).
template<typename Record, typename Scratch = NoScratch>
struct Cursor {
    QXmlStreamReader &xml;
    Record &record;
    const ItemFormat<Record, Scratch> &format;
    void *parser; ///< the Calvix::Parser that reads this item, for nested items of its own type
    Scratch scratch = {};
    QStringView child = {}; ///< the rule's name of the child being read (a view of the static literal)
};

template<typename Record, typename Scratch = NoScratch>
using Rule = void (*)(Cursor<Record, Scratch> &);

template<typename Record, typename Scratch = NoScratch>
struct ChildRule {
    QStringView name;
    Rule<Record, Scratch> read;
};

/**
 * How the items of one type are read, declared by named construction:
 * @code
 * const auto personFormat = ItemFormat<PersonPrivate>({u"person", u"user"}, personChildren)
 *                               .endingAtAnyItemName()
 *                               .readingUnknownChildrenWith(attribute<&PersonPrivate::extendedAttributes>);
 * @endcode
 * By default an item ends at the end tag of the name that opened it.
 */
template<typename Record, typename Scratch = NoScratch>
class ItemFormat
{
public:
    using RuleType = Rule<Record, Scratch>;

    template<std::size_t N>
    constexpr ItemFormat(Names itemNames, const ChildRule<Record, Scratch> (&children)[N])
        : m_itemNames(itemNames)
        , m_children(children)
        , m_childrenEnd(children + N)
    {
    }

    /// The item ends at the end tag of any of its item names, not only the one that opened it.
    constexpr ItemFormat endingAtAnyItemName() const { return endingAt(m_itemNames); }
    /// The item ends at the end tag of any of these names.
    constexpr ItemFormat endingAt(Names endNames) const
    {
        ItemFormat format = *this;
        format.m_end = End::AtEndNames;
        format.m_endNames = endNames;
        return format;
    }
    /// No end tag ends the item: it takes in the rest of the input.
    constexpr ItemFormat endingAtEndOfInput() const
    {
        ItemFormat format = *this;
        format.m_end = End::AtEndOfInput;
        return format;
    }
    /// Children the table does not name go to rule instead of being stepped into.
    constexpr ItemFormat readingUnknownChildrenWith(RuleType rule) const
    {
        ItemFormat format = *this;
        format.m_unknownChild = rule;
        return format;
    }
    /// rule reads the item's own start tag before its children.
    constexpr ItemFormat readingItsOwnTagWith(RuleType rule) const
    {
        ItemFormat format = *this;
        format.m_start = rule;
        return format;
    }
    /// rule runs once the item is complete.
    constexpr ItemFormat finishingWith(RuleType rule) const
    {
        ItemFormat format = *this;
        format.m_finish = rule;
        return format;
    }

    const Names &itemNames() const { return m_itemNames; }

    /// Reads the item whose start tag the reader stands on into record.
    void read(QXmlStreamReader &xml, Record &record, void *parser) const
    {
        Cursor<Record, Scratch> cursor{xml, record, *this, parser};
        // A view of the static literal stays valid after the reader moves on.
        const QStringView openingName = m_itemNames.find(xml.name());
        if (m_start) {
            m_start(cursor);
        }
        walk(
            xml,
            [this, &xml, &cursor] {
                const QStringView name = xml.name();
                const ChildRule<Record, Scratch> *rule = m_children;
                while (rule != m_childrenEnd && rule->name != name) {
                    ++rule;
                }
                if (rule != m_childrenEnd) {
                    cursor.child = rule->name;
                    rule->read(cursor);
                } else if (m_unknownChild) {
                    m_unknownChild(cursor);
                }
            },
            [this, &xml, openingName] {
                switch (m_end) {
                case End::AtOpeningName: return !openingName.isNull() && xml.name() == openingName;
                case End::AtEndNames: return m_endNames.contains(xml.name());
                case End::AtEndOfInput: return false;
                }
                return false;
            });
        if (m_finish) {
            m_finish(cursor);
        }
    }

private:
    enum class End { AtOpeningName, AtEndNames, AtEndOfInput };

    Names m_itemNames;
    const ChildRule<Record, Scratch> *m_children;
    const ChildRule<Record, Scratch> *m_childrenEnd;
    End m_end = End::AtOpeningName;
    Names m_endNames = {};
    RuleType m_unknownChild = nullptr;
    RuleType m_start = nullptr;
    RuleType m_finish = nullptr;
};

/// Reads one item of a plain record (a struct with public members) and returns it.
template<typename Record, typename Scratch>
Record readItem(QXmlStreamReader &xml, const ItemFormat<Record, Scratch> &format)
{
    Record record;
    format.read(xml, record, nullptr);
    return record;
}

/// The element's text as QXmlStreamReader::readElementText() reads it, but allocated to its size:
/// most texts are one piece, and the reader's own result keeps room to grow that an item keeps too.
/// Every rule reads texts with it.
QString elementText(QXmlStreamReader &xml);

/// The usual rule: the child's text, converted, stored in a field of the record.
template<auto Field, auto Convert = &Text::asIs, typename Record, typename Scratch>
void text(Cursor<Record, Scratch> &cursor)
{
    cursor.record.*Field = Convert(elementText(cursor.xml));
}

/// The child's text, converted, appended to a list field of the record.
template<auto Field, auto Convert = &Text::asIs, typename Record, typename Scratch>
void append(Cursor<Record, Scratch> &cursor)
{
    (cursor.record.*Field).append(Convert(elementText(cursor.xml)));
}

/// The name as a QString that shares its characters with equal names read before on this thread:
/// replies repeat the same child names in every item, so keys cost no allocation and no memory each.
QString sharedName(QStringView name);

/// Reads an unknown child as text into a map field of the record under its local name.
template<auto Field, typename Record, typename Scratch>
void attribute(Cursor<Record, Scratch> &cursor)
{
    const QString key = sharedName(cursor.xml.name());
    (cursor.record.*Field).insert(key, elementText(cursor.xml));
}

/// How the entries of a repeated list child are stored.
enum class Repeated {
    Append, ///< after those of earlier children of the same name
    Replace, ///< in place of them
};

/// Nested items take stack in reading and again in destroying the tree, so a reply nesting them
/// deeper than this stops with an XML error; the items read down to this depth stand in the reader,
/// and a job fails the reply (Failure::BrokenReply).
constexpr int MaxNestingDepth = 256;

/// The nested() readers active on this thread, whatever type they read.
inline int &nestingDepth()
{
    static thread_local int depth = 0;
    return depth;
}

/// A child holding items of the item's own type (replies, sub-forums) up to its own end tag.
/// Each is read by the reader that read the item, so a derived reader reads the nested ones too.
template<auto Field, Repeated Mode, typename Record, typename Scratch>
void nested(Cursor<Record, Scratch> &cursor)
{
    struct Level {
        Level() { ++nestingDepth(); }
        ~Level() { --nestingDepth(); }
    } const level;
    auto &items = cursor.record.*Field;
    using Item = typename std::decay_t<decltype(items)>::value_type;
    typename Item::Parser ownParser;
    auto *parser = cursor.parser ? static_cast<Calvix::Parser<Item> *>(cursor.parser) : &ownParser;
    if (Mode == Repeated::Replace) {
        items.clear();
    }
    QXmlStreamReader &xml = cursor.xml;
    walkUntil(xml, cursor.child, [&] {
        if (!cursor.format.itemNames().contains(xml.name())) {
            return;
        }
        if (nestingDepth() > MaxNestingDepth) {
            xml.raiseError(QStringLiteral("Items nested more than 256 levels deep"));
            return;
        }
        items.append(parser->parseXml(xml));
    });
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

/// Entry reader: the child read as a plain record of its own format.
template<const auto &Format>
auto itemEntry(QXmlStreamReader &xml)
{
    return readItem(xml, Format);
}

/// Reads the list element the reader stands on, appending each entry to entries. Stops on the
/// list's end tag, so a tag written directly after it is still seen by the caller.
template<typename E>
void readList(QXmlStreamReader &xml, const ListFormat<E> &format, QList<E> &entries)
{
    walkUntil(xml, format.listName, [&] {
        if (xml.name() == format.childName) {
            entries.append(format.readEntry(xml));
        }
    });
}

template<typename E>
QList<E> readList(QXmlStreamReader &xml, const ListFormat<E> &format)
{
    QList<E> entries;
    readList(xml, format, entries);
    return entries;
}

/// The rule for a list child, stored in a list field of the record.
template<auto Field, const auto &Format, Repeated Mode, typename Record, typename Scratch>
void list(Cursor<Record, Scratch> &cursor)
{
    auto &entries = cursor.record.*Field;
    if (Mode == Repeated::Replace) {
        entries.clear();
    }
    readList(cursor.xml, Format, entries);
}

} // namespace Reading
} // namespace Calvix

// The reader of a public value type: its items are read by the shared element reader from one
// format straight into the private record. A nested class may reach the type's record.
#define CALVIX_TABLE_PARSER(Type, format)                                                                              \
    QStringList Type::Parser::xmlElement() const                                                                       \
    {                                                                                                                  \
        return format.itemNames().toStringList();                                                                      \
    }                                                                                                                  \
    Type Type::Parser::parseXml(QXmlStreamReader &xml)                                                                 \
    {                                                                                                                  \
        Type item;                                                                                                     \
        format.read(xml, *item.d, static_cast<Calvix::Parser<Type> *>(this));                                          \
        return item;                                                                                                   \
    }

#endif
