// Readers of messages, folders, comments, forums, topics, knowledge-base entries and events.
#include "comment.h"
#include "event.h"
#include "folder.h"
#include "forum.h"
#include "knowledgebaseentry.h"
#include "message.h"
#include "readertest.h"
#include "textconversions_p.h"
#include "topic.h"

#include <QTest>
#include <QTimeZone>

using namespace Calvix;
using namespace Qt::StringLiterals;
using CalvixTest::fixture;
using CalvixTest::readList;

namespace
{
// Checks what the list readers make of stored XML replies: each test loads a fixture with
// readList(), which gives the top-level items, and compares their fields with literal values. The
// fixtures mix complete items with ones that lack an id or name, carry an unexpected status or
// spell an element differently, so defaults and isValid() are covered too. Comments and forums
// also hold nested items, reached through children(). ids() reduces a comment list to its ids in
// order, so that one comparison checks both membership and sequence. The tests keep no state
// between them, as each one reads its fixture afresh.
QStringList ids(const QList<Comment> &comments)
{
    QStringList result;
    for (const Comment &comment : comments) {
        result.append(comment.id());
    }
    return result;
}

// Counts the items it reads, nested ones included when they go through it.
class CountingCommentParser : public Comment::Parser
{
public:
    // Nested replies reach this override while the call for their parent is still running,
    // provided the base parser dispatches to parseXml() virtually on the same object.
    Comment parseXml(QXmlStreamReader &xml) override
    {
        // Counted before delegating, so a parent is counted ahead of its replies.
        ++count;
        return Comment::Parser::parseXml(xml);
    }
    int count = 0;
};
} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row. There are no member variables, so a test can be
// added, moved or run alone without affecting the others.
class TestDiscussion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row picks one message of the same fixture by index. The streamed values must match the
    // columns in order and type.
    void messages_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<bool>("valid");
        QTest::newRow("answered") << 0 << "8" << "alice" << "bob" << 2 << "Hello" << true;
        // Status 17 has to come through as the number itself even though no enumerator names it,
        // which is why the column is an int and not the enum.
        QTest::newRow("unnamed status, plain from and to ignored")
            << 1 << "9" << QString() << QString() << 17 << QString() << true;
        QTest::newRow("no id, status not a number") << 2 << QString() << QString() << QString() << 0 << "No id" << false;
    }
    void messages()
    {
        QFETCH(int, index);
        const QList<Message> messages = readList<Message>(u"message-list.xml"_s);
        // QCOMPARE leaves the function on a mismatch, so a short list fails here instead of
        // reaching at() with an index out of range.
        QCOMPARE(messages.size(), 3);
        const Message message = messages.at(index);
        QTEST(message.id(), "id");
        QTEST(message.from(), "from");
        QTEST(message.to(), "to");
        QTEST(int(message.status()), "status");
        QTEST(message.subject(), "subject");
        QTEST(message.isValid(), "valid");
    }

    void messageSendDate()
    {
        const QList<Message> messages = readList<Message>(u"message-list.xml"_s);
        const QDateTime withOffset = messages.at(0).sent();
        // QDateTime equality compares instants, so 16:03:59 at +02:00 equals 14:03:59 UTC. The
        // offset therefore needs its own check: 7200 seconds is two hours.
        QCOMPARE(withOffset, QDateTime(QDate(2008, 8, 10), QTime(14, 3, 59), Qt::UTC));
        QCOMPARE(withOffset.offsetFromUtc(), 7200);
        // Without an offset the time is taken as local. The time spec is checked separately
        // because equality would also accept the same instant expressed in another zone.
        QCOMPARE(messages.at(1).sent(), QDateTime(QDate(2008, 8, 10), QTime(16, 3, 59), Qt::LocalTime));
        QCOMPARE(messages.at(1).sent().timeSpec(), Qt::LocalTime);
        QCOMPARE(messages.at(0).body(), QStringLiteral("How are you?"));
    }

    void folders()
    {
        const QList<Folder> folders = readList<Folder>(u"message-folders.xml"_s);
        QCOMPARE(folders.size(), 2);
        QCOMPARE(folders.at(0).id(), QStringLiteral("0"));
        QCOMPARE(folders.at(0).name(), QStringLiteral("inbox"));
        QCOMPARE(folders.at(0).messageCount(), 12);
        QCOMPARE(folders.at(0).type(), QStringLiteral("inbox"));
        QVERIFY(folders.at(0).isValid());
        QCOMPARE(folders.at(1).messageCount(), 0);
        QVERIFY(!folders.at(1).isValid());
    }

    // The types are stored as int so that the table can also hold 4 and -1, which lie outside the
    // named values and must give a null string.
    void commentTypeCodes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("code");
        QTest::newRow("content") << int(Comment::OnContent) << "1";
        QTest::newRow("forum") << int(Comment::OnForum) << "4";
        QTest::newRow("knowledge base") << int(Comment::OnKnowledgeBase) << "7";
        QTest::newRow("event") << int(Comment::OnEvent) << "8";
        QTest::newRow("past the last") << 4 << QString();
        QTest::newRow("negative") << -1 << QString();
    }
    void commentTypeCodes()
    {
        QFETCH(int, type);
        QFETCH(QString, code);
        const QString text = Comment::commentTypeToString(Comment::Type(type));
        QCOMPARE(text, code);
        // QString equality treats null and empty as equal, so this line is what tells "no code"
        // from an empty code.
        QCOMPARE(text.isNull(), code.isNull());
    }

    void commentTree()
    {
        const QList<Comment> comments = readList<Comment>(u"comment-tree.xml"_s);
        // The list holds the top-level comments alone; replies such as 2.1 must not appear beside
        // their parent.
        QCOMPARE(ids(comments), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));

        const Comment lonely = comments.at(0);
        // The count is the number stated in the reply and not the size of children(): here it is 5
        // while no child was read.
        QCOMPARE(lonely.childCount(), 5);
        QVERIFY(lonely.children().isEmpty());
        QCOMPARE(lonely.text(), QStringLiteral("No replies here"));
        QCOMPARE(lonely.user(), QStringLiteral("alice"));
        QCOMPARE(lonely.score(), 50);

        const Comment parent = comments.at(1);
        QCOMPARE(ids(parent.children()), (QStringList{QStringLiteral("2.1"), QStringLiteral("2.2")}));
        // The parent's own fields after the replies are still its own.
        QCOMPARE(parent.user(), QStringLiteral("carol"));
        QCOMPARE(parent.subject(), QStringLiteral("Parent"));
        // Reply 2.2 has a reply of its own, 2.2.1, so this branch checks two levels below the top
        // and that each reply lands under its direct parent.
        const Comment second = parent.children().at(1);
        QCOMPARE(second.user(), QStringLiteral("bob"));
        QCOMPARE(ids(second.children()), QStringList{QStringLiteral("2.2.1")});
        QCOMPARE(second.children().at(0).score(), 40);
        QVERIFY(second.children().at(0).children().isEmpty());
        QVERIFY(parent.children().at(0).children().isEmpty());
    }

    // Replies 3.1 and 3.2 must end up in one list, in order, and the parent's score must still be
    // read. Forums behave differently: there a second "children" element replaces the first.
    void commentChildrenAccumulate()
    {
        const QList<Comment> comments = readList<Comment>(u"comment-children.xml"_s);
        QCOMPARE(comments.size(), 1);
        QCOMPARE(ids(comments.at(0).children()), (QStringList{QStringLiteral("3.1"), QStringLiteral("3.2")}));
        QCOMPARE(comments.at(0).score(), 7);
    }

    void nestedCommentsUseTheSameReader()
    {
        CountingCommentParser parser;
        QCOMPARE(parser.parseList(fixture(QStringLiteral("comment-tree.xml"))).size(), 2);
        // The tree holds 1, 2, 2.1, 2.2 and 2.2.1, which makes five calls for two listed items. If
        // replies were read by a separate plain parser, the count would stop at 2.
        QCOMPARE(parser.count, 5);
    }

    void dates_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("text");
        // The fixtures are read while the table is being built, so the dates themselves are the
        // row values and dates() needs no knowledge of their types.
        const QList<Comment> comments = readList<Comment>(u"comment-tree.xml"_s);
        QTest::newRow("comment, positive offset") << comments.at(0).date() << "2005-01-29T18:58:40+01:00";
        QTest::newRow("comment, negative offset") << comments.at(1).date() << "2005-01-29T19:17:06-05:30";
        QTest::newRow("forum") << readList<Forum>(u"forum-list.xml"_s).at(0).date() << "2005-01-29T18:58:40+01:00";
        QTest::newRow("topic, offset without colon")
            << readList<Topic>(u"forum-topics.xml"_s).at(0).date() << "2009-09-08T09:58:52+0200";
    }
    void dates()
    {
        QFETCH(QDateTime, date);
        QFETCH(QString, text);
        QCOMPARE(date, Utils::parseIsoDateTime(text));
        // Two invalid dates compare equal, so without this check a text that failed to parse on
        // both sides would pass.
        QVERIFY(date.isValid());
    }

    void forums()
    {
        const QList<Forum> forums = readList<Forum>(u"forum-list.xml"_s);
        QCOMPARE(forums.size(), 2);
        const Forum forum = forums.at(0);
        QCOMPARE(forum.name(), QStringLiteral("cameras"));
        QCOMPARE(forum.description(), QStringLiteral("test"));
        QCOMPARE(forum.icon(), QUrl(QStringLiteral("http://forum.example/images/forum-img.png")));
        QCOMPARE(forum.childCount(), 2);
        QCOMPARE(forum.topics(), 12);
        // The second "children" element replaces the first.
        QCOMPARE(forum.children().size(), 1);
        const Forum lenses = forum.children().at(0);
        QCOMPARE(lenses.id(), QStringLiteral("236"));
        QCOMPARE(lenses.topics(), 5);
        QCOMPARE(lenses.children().size(), 1);
        QCOMPARE(lenses.children().at(0).name(), QStringLiteral("zoom"));
        QCOMPARE(lenses.children().at(0).topics(), 3);
        QVERIFY(forums.at(1).isValid());
        QVERIFY(forums.at(1).children().isEmpty());
    }

    void topics()
    {
        const QList<Topic> topics = readList<Topic>(u"forum-topics.xml"_s);
        QCOMPARE(topics.size(), 2);
        QCOMPARE(topics.at(0).forumId(), QStringLiteral("234"));
        QCOMPARE(topics.at(0).user(), QStringLiteral("alice"));
        QCOMPARE(topics.at(0).subject(), QStringLiteral("Which lens?"));
        QCOMPARE(topics.at(0).content(), QStringLiteral("Looking for a wide one."));
        QCOMPARE(topics.at(0).comments(), 4);
        // The element name has a capital I; the lower-case spelling is not it.
        QVERIFY(topics.at(1).forumId().isEmpty());
        QCOMPARE(topics.at(1).comments(), 0);
    }

    void knowledgeBaseElementNames()
    {
        // The lists are compared as a whole, so the order of the two names counts as well as their
        // presence.
        QCOMPARE(KnowledgeBaseEntry::Parser().xmlElement(),
                 (QStringList{QStringLiteral("content"), QStringLiteral("knowledgebase")}));
    }

    // The rows span two fixtures, one for each element name the parser accepts, and cover both
    // spellings, contentid and contentId.
    void knowledgeBaseEntries_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("contentId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("comments");
        QTest::newRow("lower-case contentid") << "kb-entries.xml" << 0 << "1" << 42 << "app question" << 3;
        QTest::newRow("later spelling wins") << "kb-entries.xml" << 1 << "2" << 9 << QString() << 0;
        QTest::newRow("no id") << "kb-entries.xml" << 2 << QString() << 0 << "No id" << 0;
        QTest::newRow("knowledgebase element") << "kb-knowledgebase.xml" << 0 << "10" << 12345 << "first" << 0;
        QTest::newRow("knowledgebase element, contentId")
            << "kb-knowledgebase.xml" << 1 << "11" << 6 << "second" << 0;
    }
    void knowledgeBaseEntries()
    {
        QFETCH(QString, file);
        QFETCH(int, index);
        QFETCH(QString, id);
        const QList<KnowledgeBaseEntry> entries = readList<KnowledgeBaseEntry>(file);
        // Ties the expected length to the fixture: three entries in kb-entries.xml, two in the
        // other.
        QCOMPARE(entries.size(), file == u"kb-entries.xml" ? 3 : 2);
        const KnowledgeBaseEntry entry = entries.at(index);
        QCOMPARE(entry.id(), id);
        // Validity follows the id alone: the "no id" row has a name and is still invalid.
        QCOMPARE(entry.isValid(), !id.isEmpty());
        QTEST(entry.contentId(), "contentId");
        QTEST(entry.name(), "name");
        QTEST(entry.comments(), "comments");
    }

    void knowledgeBaseEntryFields()
    {
        const KnowledgeBaseEntry entry = readList<KnowledgeBaseEntry>(u"kb-entries.xml"_s).at(0);
        QCOMPARE(entry.status(), QStringLiteral("not answered"));
        QCOMPARE(entry.user(), QStringLiteral("testy"));
        QCOMPARE(entry.description(), QStringLiteral("How can I ..."));
        QCOMPARE(entry.answer(), QStringLiteral("Like this."));
        QCOMPARE(entry.detailPage(), QUrl(QStringLiteral("http://kb.example/show.php?action=knowledgebase&kbid=1")));
        // The instant is 22:14:11 UTC, and with the offset of 3600 seconds checked next the
        // entry's own clock time is 23:14:11.
        QCOMPARE(entry.changed(), QDateTime(QDate(2009, 2, 7), QTime(22, 14, 11), Qt::UTC));
        QCOMPARE(entry.changed().offsetFromUtc(), 3600);
        // Comparing the full key list also shows that children with their own getter, such as
        // status or answer, are not repeated among the attributes.
        QCOMPARE(entry.extendedAttributes().keys(), (QStringList{QStringLiteral("answeruser"), QStringLiteral("category")}));
        QCOMPARE(entry.extendedAttribute(QStringLiteral("category")), QStringLiteral("Application"));
    }

    void events()
    {
        const QList<Event> events = readList<Event>(u"event-list.xml"_s);
        QCOMPARE(events.size(), 2);
        const Event event = events.at(0);
        QVERIFY(event.isValid());
        QCOMPARE(event.name(), QStringLiteral("Release party"));
        QCOMPARE(event.user(), QStringLiteral("frank"));
        QCOMPARE(event.city(), QStringLiteral("Berlin"));
        QCOMPARE(event.country(), QStringLiteral("Germany"));
        QCOMPARE(event.startDate(), QDate(2011, 5, 20));
        QCOMPARE(event.endDate(), QDate(2011, 5, 22));
        // The coordinate passes through float precision before it is returned as double: 52.52f
        // widens to about 52.52000046. A comparison with the plain literal 52.52 would fail, as
        // the next line confirms.
        QCOMPARE(event.latitude(), double(52.52f));
        QVERIFY(event.latitude() != 52.52);
        QCOMPARE(event.longitude(), double(13.405f));
        QCOMPARE(event.homepage(), QUrl(QStringLiteral("http://party.example/")));
        QCOMPARE(event.extendedAttributes().keys(),
                 (QStringList{QStringLiteral("category"), QStringLiteral("participants")}));

        const Event unnamed = events.at(1);
        QVERIFY(!unnamed.isValid());
        // The two dates are read independently: this event has no valid start date but keeps its
        // end date.
        QVERIFY(!unnamed.startDate().isValid());
        QCOMPARE(unnamed.endDate(), QDate(2011, 5, 22));
        QCOMPARE(unnamed.latitude(), 0.0);
    }

    // Changes a copy and then checks the original, for a nested list, a plain field and an
    // attribute map. A setter that wrote to data still shared with the original would fail here.
    void copiesDoNotShareChanges()
    {
        Comment original = readList<Comment>(u"comment-tree.xml"_s).at(1);
        Comment copy = original;
        // children() is copied into a local list, shortened and set back. The copy is left with
        // one reply while the original must keep two.
        QList<Comment> replies = copy.children();
        replies.removeLast();
        copy.setChildren(replies);
        copy.setSubject(QStringLiteral("changed"));
        QCOMPARE(original.children().size(), 2);
        QCOMPARE(original.subject(), QStringLiteral("Parent"));

        Event event;
        event.addExtendedAttribute(QStringLiteral("tel"), QStringLiteral("1"));
        Event eventCopy = event;
        // Uses the same key on purpose: the copy's "2" must not replace the "1" held by the
        // original event.
        eventCopy.addExtendedAttribute(QStringLiteral("tel"), QStringLiteral("2"));
        QCOMPARE(event.extendedAttribute(QStringLiteral("tel")), QStringLiteral("1"));
    }
};

// Provides main() with a QCoreApplication, so the tests run without a display. The moc output is
// included below because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestDiscussion)
#include "tst_discussion.moc"
