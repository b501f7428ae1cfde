// The element reader on a tiny record, one row per option of a format.
#include "itemreader_p.h"

#include <QMap>
#include <QTest>

using namespace Calvix;
using namespace Calvix::Reading;
using namespace Qt::StringLiterals;

namespace
{
// The record all formats fill. A null kind means that nothing set it, which describe() tells apart
// from an empty one.
struct Probe {
    QString id;
    QStringList tags;
    QMap<QString, QString> extra;
    QString kind;
    bool finished = false;
};

// Per-item scratch state of the counting format. It is not part of the result, so storeIdCount()
// has to copy the number out.
struct IdCount {
    int ids = 0;
};

const ListFormat<QString> tagList{u"tags", u"tag", textEntry<>};

// Reads attributes, so it needs the reader to be on the item's start tag.
void readKind(Cursor<Probe> &cursor)
{
    cursor.record.kind = cursor.xml.attributes().value(QLatin1String("kind")).toString();
}

void markFinished(Cursor<Probe> &cursor)
{
    cursor.record.finished = true;
}

// Every id element raises the count and overwrites the id, so the last one wins.
void countId(Cursor<Probe, IdCount> &cursor)
{
    ++cursor.scratch.ids;
    cursor.record.id = elementText(cursor.xml);
}

void storeIdCount(Cursor<Probe, IdCount> &cursor)
{
    cursor.record.kind = QString::number(cursor.scratch.ids);
}

const ChildRule<Probe> probeChildren[] = {
    {u"id", text<&Probe::id>},
    {u"tags", list<&Probe::tags, tagList, Repeated::Append>},
};
// Differs from probeChildren only in what a second tags element does: here it discards the tags
// collected so far.
const ChildRule<Probe> replacingChildren[] = {
    {u"id", text<&Probe::id>},
    {u"tags", list<&Probe::tags, tagList, Repeated::Replace>},
};
const ChildRule<Probe, IdCount> countingChildren[] = {
    {u"id", countId},
};

const Names probeNames{u"item", u"alias"};
// The base format. The variants below are each derived from it with one option changed, so a row
// that differs from plain shows the effect of that option.
const ItemFormat<Probe> plain(probeNames, probeChildren);
const auto anyItemName = plain.endingAtAnyItemName();
const auto atEndNames = plain.endingAt({u"r"});
const auto atEndOfInput = plain.endingAtEndOfInput();
const auto unknownAsAttributes = plain.readingUnknownChildrenWith(attribute<&Probe::extra>);
const auto ownTag = plain.readingItsOwnTagWith(readKind);
const auto finishing = plain.finishingWith(markFinished);
const ItemFormat<Probe> replacing(probeNames, replacingChildren);
const auto counting = ItemFormat<Probe, IdCount>(probeNames, countingChildren).finishingWith(storeIdCount);

// Gives every format a function of the same signature. That lets formats with different scratch
// types, such as counting, share one array. The formats are template arguments by reference and
// therefore need static storage.
template<const auto &Format>
Probe readWith(QXmlStreamReader &xml)
{
    return readItem(xml, Format);
}

using Reader = Probe (*)(QXmlStreamReader &);
// Indexed by the Format enum below, so both have to keep the same order; a new format goes into
// both at the same position.
const Reader readers[] = {
    readWith<plain>,     readWith<anyItemName>, readWith<atEndNames>, readWith<atEndOfInput>, readWith<unknownAsAttributes>,
    readWith<ownTag>,    readWith<finishing>,   readWith<replacing>,  readWith<counting>,
};
enum Format { Plain, AnyItemName, AtEndNames, AtEndOfInput, UnknownAsAttributes, OwnTag, Finishing, Replacing, Counting };

// The id is printed even when empty, so an untouched record reads "id=". Other parts appear only
// when set. The map iterates in key order, which keeps the text independent of the order in the
// XML.
QString describe(const Probe &probe)
{
    QStringList parts{u"id=" + probe.id};
    if (!probe.tags.isEmpty()) {
        parts.append(u"tags=" + probe.tags.join(QLatin1Char(',')));
    }
    for (auto it = probe.extra.cbegin(); it != probe.extra.cend(); ++it) {
        parts.append(it.key() + u':' + it.value());
    }
    if (!probe.kind.isNull()) {
        parts.append(u"kind=" + probe.kind);
    }
    if (probe.finished) {
        parts.append(QStringLiteral("finished"));
    }
    return parts.join(QLatin1Char(' '));
}

// Ends of items: "item" closes inside the item opened as "alias", "r" after it, the input last.
constexpr auto endsXml = "<doc><r><alias><item/><id>1</id></alias><id>2</id></r><id>3</id></doc>";
} // namespace

class TestItemReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatOptions_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("expected");
        const QString ends = QString::fromLatin1(endsXml);
        // The four rows read the same XML, starting on the alias tag. Plain stops at the closing
        // alias with id 1. Any item name stops at the closing item, before any id. The end tag r
        // lets id 2 overwrite 1, and the end of input lets id 3 overwrite that.
        QTest::newRow("ends at the name that opened it") << int(Plain) << ends << u"id=1"_s;
        QTest::newRow("ends at any item name") << int(AnyItemName) << ends << u"id="_s;
        QTest::newRow("ends at named end tags") << int(AtEndNames) << ends << u"id=2"_s;
        QTest::newRow("ends at the end of input") << int(AtEndOfInput) << ends << u"id=3"_s;
        // Nothing handles box, but the id inside it still matches the id rule and replaces 1 with
        // 9. The colour text is dropped.
        QTest::newRow("unknown children are stepped into")
            << int(Plain) << u"<alias><id>1</id><box><id>9</id></box><colour>red</colour></alias>"_s << u"id=9"_s;
        // Each unknown child becomes a map entry; the empty size element gives an entry with an
        // empty value.
        QTest::newRow("unknown children read by the format")
            << int(UnknownAsAttributes) << u"<alias><id>1</id><colour>red</colour><size/></alias>"_s
            << u"id=1 colour:red size:"_s;
        QTest::newRow("own start tag read first") << int(OwnTag) << u"<alias kind=\"x\"><id>1</id></alias>"_s
                                                  << u"id=1 kind=x"_s;
        QTest::newRow("finish runs after the children") << int(Finishing) << u"<item><id>1</id></item>"_s
                                                        << u"id=1 finished"_s;
        QTest::newRow("finish runs on an empty input") << int(Finishing) << QString() << u"id= finished"_s;
        // The second list wraps its tag in an unknown element, and the entry is still found.
        QTest::newRow("repeated lists append")
            << int(Plain) << u"<item><tags><tag>a</tag></tags><tags><x><tag>b</tag></x></tags></item>"_s
            << u"id= tags=a,b"_s;
        QTest::newRow("repeated lists replace")
            << int(Replacing) << u"<item><tags><tag>a</tag></tags><tags><tag>b</tag></tags></item>"_s
            << u"id= tags=b"_s;
        QTest::newRow("scratch state lives for one item")
            << int(Counting) << u"<item><id>1</id><id>2</id></item>"_s << u"id=2 kind=2"_s;
    }
    void formatOptions()
    {
        QFETCH(int, format);
        QFETCH(QString, xml);
        QFETCH(QString, expected);
        QXmlStreamReader reader(xml);
        // Moves to the first start tag other than doc and r, which is the item's own. On an empty
        // input the first read fails and atEnd() ends the loop, so the reader is handed over
        // without a current element.
        while (!reader.atEnd() && !(reader.readNext() == QXmlStreamReader::StartElement && reader.name() != u"doc"
                                    && reader.name() != u"r")) {
        }
        QCOMPARE(describe(readers[format](reader)), expected);
        // An empty input is a premature end of document; the item is complete all the same.
        QVERIFY2(xml.isEmpty() || !reader.hasError(), qPrintable(reader.errorString()));
    }

    // Two steps lead from doc to tags. The tag after the list must still be unread afterwards: a
    // list reader that went past its own end tag would return b as well or leave no element to
    // find.
    void listStopsAtItsOwnEndTag()
    {
        QXmlStreamReader reader(u"<doc><tags><tag>a</tag></tags><tag>b</tag></doc>"_s);
        reader.readNextStartElement();
        reader.readNextStartElement();
        QCOMPARE(readList(reader, tagList), QStringList{u"a"_s});
        QVERIFY(reader.readNextStartElement());
        QCOMPARE(reader.name(), u"tag");
    }
};

QTEST_GUILESS_MAIN(TestItemReader)
#include "tst_itemreader.moc"
