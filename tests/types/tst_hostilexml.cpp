// Hostile XML for the item readers and the provider-file reader: every input ends, without a
// crash, with the outcome listed here.
#include "category.h"
#include "comment.h"
#include "content.h"
#include "forum.h"
#include "person.h"
#include "privatedata.h"
#include "provider.h"
#include "providermanager.h"
#include "testserver.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

#include <functional>

using namespace Calvix;
using CalvixTest::TestServer;

namespace
{
constexpr int Deep = 100000;
constexpr int MaxNesting = 256; // levels of nested items below a top item that are read

QByteArray hostileFile(const QString &name)
{
    QFile file(QStringLiteral(CALVIX_TEST_DATA_DIR "/hostile/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString envelope(const QString &data, const QString &prolog = {})
{
    return QStringLiteral("<?xml version=\"1.0\"?>") + prolog
        + QStringLiteral("<ocs><meta><status>ok</status><statuscode>100</statuscode></meta><data>") + data
        + QStringLiteral("</data></ocs>");
}

QString repeated(const QString &text, int times)
{
    QString result;
    result.reserve(text.size() * times);
    for (int i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

/// The classic: ten levels of entities, each ten of the one before.
QString laughsDtd()
{
    QString dtd = QStringLiteral("<!DOCTYPE ocs [<!ENTITY lol0 \"lol\">");
    for (int level = 1; level < 10; ++level) {
        dtd += QStringLiteral("<!ENTITY lol%1 \"").arg(level) + repeated(QStringLiteral("&lol%1;").arg(level - 1), 10)
            + QStringLiteral("\">");
    }
    return dtd + QStringLiteral("]>");
}

QString externalDtd(quint16 port)
{
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    return QStringLiteral("<!DOCTYPE ocs SYSTEM \"%1ocs.dtd\" [<!ENTITY remote SYSTEM \"%1secret\">]>").arg(base);
}

/// What reading one reply as T gave.
struct Outcome
{
    qsizetype items = 0; ///< parseList()
    QString id; ///< of the item parse() returned
    int statusCode = 0;
    int depth = 0; ///< levels of nested items below the first listed item
};

/// One value type: how its items are written and read.
struct Reader
{
    QString element; ///< the item element
    QString idChild; ///< the child whose text is the item's identity
    QString extra; ///< written after the identity child
    std::function<Outcome(const QString &)> read;

    QString item(const QString &idText, const QString &inside = {}) const
    {
        return u'<' + element + u'>' + u'<' + idChild + u'>' + idText + QStringLiteral("</") + idChild + u'>' + extra
            + inside + QStringLiteral("</") + element + u'>';
    }
};

template <class T> int depthOf(const T &item)
{
    if constexpr (std::is_same_v<T, Comment> || std::is_same_v<T, Forum>) {
        int depth = 0;
        for (T level = item; !level.children().isEmpty(); level = level.children().first()) {
            ++depth;
        }
        return depth;
    } else {
        Q_UNUSED(item);
        return 0;
    }
}

template <class T>
Reader readerOf(const QString &element, const QString &idChild, QString (*id)(const T &), const QString &extra = {})
{
    return {element, idChild, extra, [id](const QString &xml) {
                typename T::Parser listParser;
                const QList<T> list = listParser.parseList(xml);
                typename T::Parser itemParser;
                const T item = itemParser.parse(xml);
                return Outcome {list.size(), id(item), listParser.metadata().statusCode(),
                    list.isEmpty() ? 0 : depthOf(list.first())};
            }};
}

const QMap<QString, Reader> &readers()
{
    static const QMap<QString, Reader> all {
        {QStringLiteral("Category"),
            readerOf<Category>(
                QStringLiteral("category"), QStringLiteral("id"), [](const Category &c) { return c.id(); })},
        {QStringLiteral("Content"),
            readerOf<Content>(
                QStringLiteral("content"), QStringLiteral("id"), [](const Content &c) { return c.id(); })},
        {QStringLiteral("Person"),
            readerOf<Person>(
                QStringLiteral("person"), QStringLiteral("personid"), [](const Person &p) { return p.id(); })},
        {QStringLiteral("Comment"),
            readerOf<Comment>(
                QStringLiteral("comment"), QStringLiteral("id"), [](const Comment &c) { return c.id(); })},
        {QStringLiteral("Forum"),
            readerOf<Forum>(QStringLiteral("forum"), QStringLiteral("id"), [](const Forum &f) { return f.id(); })},
        // The key is the identity; a value makes it stick.
        {QStringLiteral("PrivateData"),
            readerOf<PrivateData>(
                QStringLiteral("privatedata"), QStringLiteral("key"),
                [](const PrivateData &p) { return p.keys().value(0); }, QStringLiteral("<value>v</value>"))},
    };
    return all;
}

/// Readers that read unknown children as text into an attribute map.
bool keepsUnknownChildren(const QString &type)
{
    return type == u"Content" || type == u"Person";
}
} // namespace

class TestHostileXml : public QObject
{
    Q_OBJECT

private:
    TestServer m_server; // named in SYSTEM ids; must never be asked for anything

private Q_SLOTS:
    void initTestCase() { qRegisterMetaType<Provider>(); }

    void cleanupTestCase()
    {
        QTest::qWait(50); // a fetch would show up as a connection by now
        QCOMPARE(m_server.connectionCount(), 0);
        QCOMPARE(m_server.requestCount(), 0);
    }

    void itemReaders_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("xml");
        QTest::addColumn<qsizetype>("items");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("xmlError"); // parse() and parseList() each warn once

        const QByteArray badBytes("1\xff\xfe\xc3(2");
        const QString nul = QStringLiteral("1") + QChar(0) + QStringLiteral("2");
        const QString deepUnknown = repeated(QStringLiteral("<x>"), Deep) + repeated(QStringLiteral("</x>"), Deep);
        for (auto it = readers().cbegin(); it != readers().cend(); ++it) {
            const QString &type = it.key();
            const Reader &reader = it.value();
            const auto row = [&type](const char *input) -> QTestData & {
                return QTest::addRow("%s: %s", qPrintable(type), input) << type;
            };
            // Readers that step into unknown elements walk down and back up without recursion;
            // those that read them as text meet an element where text belongs.
            row("unknown elements 100000 deep")
                << envelope(reader.item(QStringLiteral("1"), deepUnknown)) << qsizetype(1) << QStringLiteral("1") << 0
                << keepsUnknownChildren(type);
            // The reader stops expanding at its entity expansion limit; the text read so far stands.
            row("billion laughs") << envelope(reader.item(QStringLiteral("1&lol9;")), laughsDtd()) << qsizetype(1)
                                  << QString() << 0 << true;
            // Internal entities are expanded; external ones (and the external DTD) are never fetched.
            row("internal entity") << envelope(reader.item(QStringLiteral("&lol1;")), laughsDtd()) << qsizetype(1)
                                   << repeated(QStringLiteral("lol"), 10) << 0 << false;
            row("external entity") << envelope(reader.item(QStringLiteral("1&remote;2")), externalDtd(m_server.port()))
                                   << qsizetype(1) << QStringLiteral("12") << 0 << false;
            // Jobs decode replies leniently: each bad sequence becomes U+FFFD.
            row("invalid UTF-8") << envelope(reader.item(QString::fromUtf8(badBytes))) << qsizetype(1)
                                 << QString::fromUtf8(badBytes) << 0 << false;
            // The reader stops at the NUL; a private-data key is only kept with the value after it.
            row("NUL character") << envelope(reader.item(nul)) << qsizetype(1)
                                 << (type == u"PrivateData" ? QString() : QStringLiteral("1")) << 0 << true;
        }

        // Replies of another type: nothing matches, except where element names coincide.
        const QString comments = QString::fromUtf8(hostileFile(QStringLiteral("comment-reply.xml")));
        QTest::newRow("Content: comment reply")
            << QStringLiteral("Content") << comments << qsizetype(0) << QString() << 0 << false;
        QTest::newRow("Category: comment reply")
            << QStringLiteral("Category") << comments << qsizetype(0) << QString() << 0 << false;
        QTest::newRow("Forum: comment reply")
            << QStringLiteral("Forum") << comments << qsizetype(0) << QString() << 0 << false;
        // "user" is an item name of Person: each comment's user becomes an empty person.
        QTest::newRow("Person: comment reply")
            << QStringLiteral("Person") << comments << qsizetype(2) << QString() << 0 << false;
        const QString person = envelope(readers()[QStringLiteral("Person")].item(QStringLiteral("alice")));
        QTest::newRow("Comment: person reply")
            << QStringLiteral("Comment") << person << qsizetype(0) << QString() << 0 << false;
        QTest::newRow("PrivateData: person reply")
            << QStringLiteral("PrivateData") << person << qsizetype(0) << QString() << 0 << false;

        // Nested items are read recursively; more than MaxNesting levels down, reading stops with an XML error.
        for (const QString &type : {QStringLiteral("Comment"), QStringLiteral("Forum")}) {
            const Reader &reader = readers()[type];
            const QString open = u'<' + reader.element + QStringLiteral("><id>1</id><children>");
            const QString close = QStringLiteral("</children></") + reader.element + u'>';
            const auto tree
                = [&](int depth) { return envelope(repeated(open, depth + 1) + repeated(close, depth + 1)); };
            QTest::addRow("%s: replies %d deep", qPrintable(type), MaxNesting)
                << type << tree(MaxNesting) << qsizetype(1) << QStringLiteral("1") << MaxNesting << false;
            QTest::addRow("%s: replies %d deep", qPrintable(type), Deep)
                << type << tree(Deep) << qsizetype(1) << QStringLiteral("1") << MaxNesting << true;
        }
    }
    void itemReaders()
    {
        QFETCH(QString, type);
        QFETCH(QString, xml);
        QFETCH(qsizetype, items);
        QFETCH(QString, id);
        QFETCH(int, depth);
        QFETCH(bool, xmlError);
        if (xmlError) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^parseList\\(\\):: XML Error: ")));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^parse\\(\\):: XML Error: ")));
        } else {
            QTest::failOnWarning(QRegularExpression(QStringLiteral("XML Error")));
        }
        const Outcome outcome = readers()[type].read(xml);
        QCOMPARE(outcome.items, items);
        QCOMPARE(outcome.id, id);
        QCOMPARE(outcome.depth, depth);
        QCOMPARE(outcome.statusCode, 100); // the meta element comes first and always stands
    }

    void hugeTextNode_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("Category, a text child") << QStringLiteral("Category");
        QTest::newRow("Content, an attribute child") << QStringLiteral("Content");
    }
    void hugeTextNode()
    {
        QFETCH(QString, type);
        constexpr qsizetype Size = 100 * 1024 * 1024;
        const Reader &reader = readers()[type];
        QString xml = envelope(reader.item(
            QStringLiteral("1"), QStringLiteral("<name>") + QString(Size, u'x') + QStringLiteral("</name>")));
        if (type == u"Category") {
            Category::Parser parser;
            QCOMPARE(parser.parse(xml).name().size(), Size);
        } else {
            Content::Parser parser;
            const Content content = parser.parse(xml);
            QCOMPARE(content.name().size(), Size);
            xml.replace(QStringLiteral("<name>"), QStringLiteral("<description>"))
                .replace(QStringLiteral("</name>"), QStringLiteral("</description>"));
            QCOMPARE(parser.parse(xml).description().size(), Size);
        }
    }

    void providerFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // read from a local file, so the reader sees the bytes
        QTest::addColumn<QStringList>("locations"); // of the providers added, in order
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<bool>("personService"); // of the first provider

        const auto fixture = [this](const QString &name) {
            return hostileFile(name).replace("@PORT@", QByteArray::number(m_server.port()));
        };
        const QByteArray deep = "<providers><provider><location>https://deep.example/</location>"
            + QByteArray("<w>").repeated(Deep) + "<person ocsversion=\"1.6\"/>" + QByteArray("</w>").repeated(Deep)
            + "<name>Deep</name></provider></providers>";

        QTest::newRow("elements 100000 deep")
            << deep << QStringList {QStringLiteral("https://deep.example/")} << QStringLiteral("Deep") << true;
        // The expansion limit stops the reader: the provider being read keeps its location.
        QTest::newRow("billion laughs") << fixture(QStringLiteral("billion-laughs-providers.xml"))
                                        << QStringList {QStringLiteral("https://laughs.example/ocs/v1/")} << QString()
                                        << false;
        QTest::newRow("external entities") << fixture(QStringLiteral("external-entity-providers.xml"))
                                           << QStringList {QStringLiteral("https://external.example/ocs/v1/")}
                                           << QStringLiteral("beforeafter") << false;
        // Bytes that are not UTF-8 in a file that declares no encoding: one byte per character.
        QTest::newRow("invalid UTF-8") << fixture(QStringLiteral("invalid-utf8-providers.xml"))
                                       << QStringList {QStringLiteral("https://first.example/ocs/v1/"),
                                              QStringLiteral("https://second.example/ocs/v1/")}
                                       << QStringLiteral("Caf\u00e9 \u00ff\u00fe bytes") << false;
        QTest::newRow("NUL byte") << fixture(QStringLiteral("nul-providers.xml"))
                                  << QStringList {QStringLiteral("https://nul.example/ocs/v1/")}
                                  << QStringLiteral("before") << false;
        QTest::newRow("an OCS reply") << fixture(QStringLiteral("comment-reply.xml")) << QStringList() << QString()
                                      << false;
        QTest::newRow("15 MB name") << "<providers><provider><location>https://big.example/</location><name>"
                + QByteArray(15 * 1024 * 1024, 'n') + "</name></provider></providers>"
                                     << QStringList {QStringLiteral("https://big.example/")}
                                     << QString(15 * 1024 * 1024, u'n') << false;
        // A provider file is a few KiB: a local one past 16 MiB is refused unread.
        QTest::newRow("100 MB name") << "<providers><provider><location>https://big.example/</location><name>"
                + QByteArray(100 * 1024 * 1024, 'n') + "</name></provider></providers>"
                                     << QStringList() << QString() << false;
    }
    void providerFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, locations);
        QFETCH(QString, firstName);
        QFETCH(bool, personService);
        QTemporaryFile file;
        QVERIFY(file.open());
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        bytes.clear();

        if (QByteArrayView(QTest::currentDataTag()) == "an OCS reply") {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not a provider file")));
        } else if (QByteArrayView(QTest::currentDataTag()) == "100 MB name") {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("larger than 16 MiB")));
        }
        ProviderManager manager(ProviderManager::DisablePlugins);
        QList<Provider> added;
        connect(&manager, &ProviderManager::providerAdded, this,
            [&added](const Provider &provider) { added.append(provider); });
        manager.addProviderFile(QUrl::fromLocalFile(file.fileName()));
        QStringList seen;
        for (const Provider &provider : std::as_const(added)) {
            seen.append(provider.baseUrl().toString());
        }
        QCOMPARE(seen, locations);
        if (!added.isEmpty()) {
            QCOMPARE(added.first().name(), firstName);
            QCOMPARE(added.first().hasPersonService(), personService);
        }
    }

    void providerText()
    {
        // The text form goes through the same reader: a deep tree and the entities once more.
        ProviderManager manager(ProviderManager::DisablePlugins);
        QSignalSpy added(&manager, &ProviderManager::providerAdded);
        manager.addProviderFromXml(QStringLiteral("<?xml version=\"1.0\"?>") + externalDtd(m_server.port())
            + QStringLiteral("<providers><provider><location>https://text.example/&remote;</location>")
            + repeated(QStringLiteral("<w>"), Deep) + repeated(QStringLiteral("</w>"), Deep)
            + QStringLiteral("</provider></providers>"));
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.first().first().value<Provider>().baseUrl(), QUrl(QStringLiteral("https://text.example/")));
    }
};

QTEST_GUILESS_MAIN(TestHostileXml)
#include "tst_hostilexml.moc"
