// People, social, message, discussion, knowledge-base and event calls as the server receives them.
#include "accountbalance.h"
#include "activity.h"
#include "callfixture.h"
#include "comment.h"
#include "content.h"
#include "event.h"
#include "folder.h"
#include "forum.h"
#include "itemjob.h"
#include "itempostjob.h"
#include "knowledgebaseentry.h"
#include "listjob.h"
#include "message.h"
#include "person.h"
#include "postjob.h"
#include "topic.h"

#include <QSignalSpy>

#include <cmath>

using namespace Calvix;
using CalvixTest::addCallRow;
using CalvixTest::Call;
using CalvixTest::CallFixture;
using CalvixTest::strings;
using CalvixTest::withId;

namespace
{
// Starts the job and waits for its finished signal.
bool finishes(BaseJob *job)
{
    // A null job means the provider refused the call. It is reported as a failure here, so callers
    // can pass a call's result straight in.
    if (!job) {
        return false;
    }
    // The spy has to exist before start(), or an early signal would go uncounted.
    QSignalSpy finished(job, &BaseJob::finished);
    job->start();
    // wait() only notices signals that arrive while it runs, so a job that finished inside start()
    // would count as failed after 10 seconds. The count also rejects a job that finishes twice.
    return finished.wait(10000) && finished.count() == 1;
}
} // namespace

// Checks each call of the table twice: calls() runs it against a loopback server and compares the
// request with the row, and invalidProviderGivesNullEverywhere() runs it on an invalid provider.
// The rows hold functions taking a Provider instead of ready jobs, which is what lets both tests
// share them.
class TestPeopleCalls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A row gives its name, the call, the HTTP method, the path below the provider's base URL and
    // the query items, followed for some posts by the encoded form body. Form fields are expected
    // in alphabetical order of their keys, whatever the order of the arguments.
    void calls_data()
    {
        // QTest needs the columns before the first row, and both groups are needed because the
        // rows also describe form bodies.
        CalvixTest::addCallColumns();
        CalvixTest::addFormColumns();

        const QByteArray get("GET");
        const QByteArray post("POST");
        const QStringList none;

        // People and friends
        addCallRow("person", [](Provider &p) { return p.requestPerson(QStringLiteral("alice")); }, get,
            "person/data/alice", none);
        // An empty id is not refused: the path just ends after its slash.
        addCallRow("person, empty id", [](Provider &p) { return p.requestPerson(QString()); }, get, "person/data/",
            none);
        addCallRow("person self", [](Provider &p) { return p.requestPersonSelf(); }, get, "person/self", none);
        addCallRow("account balance", [](Provider &p) { return p.requestAccountBalance(); }, get, "person/balance",
            none);
        addCallRow("search by name", [](Provider &p) { return p.requestPersonSearchByName(QStringLiteral("bob")); },
            get, "person/data", strings({"name=bob"}));
        // A distance of 0 leaves the item out altogether instead of sending distance=0.
        addCallRow("location, no distance",
            [](Provider &p) { return p.requestPersonSearchByLocation(52.5, 13.4, 0, 1, 10); }, get, "person/data",
            strings({"latitude=52.5", "longitude=13.4", "page=1", "pagesize=10"}));
        addCallRow("location, distance",
            [](Provider &p) { return p.requestPersonSearchByLocation(52.5, 13.4, 2.5, 1, 10); }, get, "person/data",
            strings({"latitude=52.5", "longitude=13.4", "distance=2.5", "page=1", "pagesize=10"}));
        // Numbers are written with six significant digits and no trailing zeros: 52.520008 becomes
        // 52.52, 13.4049541 becomes 13.405 and 0.00001 becomes 1e-05. The tiny distance is still
        // above zero, so it is sent.
        addCallRow("location, six significant digits",
            [](Provider &p) { return p.requestPersonSearchByLocation(52.520008, 13.4049541, 0.00001, 0, 20); }, get,
            "person/data",
            strings({"latitude=52.52", "longitude=13.405", "distance=1e-05", "page=0", "pagesize=20"}));
        // Only a distance above zero is sent, so -1 is dropped like 0. Negative coordinates are
        // valid and pass unchanged, and whole numbers such as 151 get no decimal point.
        addCallRow("location, negative distance",
            [](Provider &p) { return p.requestPersonSearchByLocation(-33.5, 151, -1, 0, 20); }, get, "person/data",
            strings({"latitude=-33.5", "longitude=151", "page=0", "pagesize=20"}));
        // NaN is not greater than zero, so it has to be dropped too. A test written as "not equal
        // to zero" would let it through as distance=nan.
        addCallRow("location, NaN distance",
            [](Provider &p) { return p.requestPersonSearchByLocation(1, 2, std::nan(""), 0, 20); }, get, "person/data",
            strings({"latitude=1", "longitude=2", "page=0", "pagesize=20"}));
        // The form uses the same six-digit rounding as the query above. City and country are the
        // last arguments but come first in the body, because the keys are sorted.
        addCallRow("post location",
            [](Provider &p) {
                return p.postLocation(52.520008, 13.4049541, QStringLiteral("Berlin"), QStringLiteral("Germany"));
            },
            post, "person/self", none, "city=Berlin&country=Germany&latitude=52.52&longitude=13.405");
        addCallRow("friends", [](Provider &p) { return p.requestFriends(QStringLiteral("alice"), 0, 20); }, get,
            "friend/data/alice", strings({"page=0", "pagesize=20"}));
        addCallRow("sent invitations", [](Provider &p) { return p.requestSentInvitations(2, 5); }, get,
            "friend/sentinvitations", strings({"page=2", "pagesize=5"}));
        // Page numbers are passed on as given; a negative one is neither corrected nor refused.
        addCallRow("received invitations, negative page",
            [](Provider &p) { return p.requestReceivedInvitations(-1, 5); }, get, "friend/receivedinvitations",
            strings({"page=-1", "pagesize=5"}));
        // The friend's id goes into the path and only the message into the form, with its space
        // written as %20 and not as a plus sign.
        addCallRow("invite",
            [](Provider &p) { return p.inviteFriend(QStringLiteral("bob"), QStringLiteral("hi there")); },
            post, "friend/invite/bob", none, "message=hi%20there");
        addCallRow("approve", [](Provider &p) { return p.approveFriendship(QStringLiteral("bob")); }, post,
            "friend/approve/bob", none);
        addCallRow("decline", [](Provider &p) { return p.declineFriendship(QStringLiteral("bob")); }, post,
            "friend/decline/bob", none);
        addCallRow("cancel", [](Provider &p) { return p.cancelFriendship(QStringLiteral("bob")); }, post,
            "friend/cancel/bob", none);

        // Activities, messages, fans
        addCallRow("activities", [](Provider &p) { return p.requestActivities(); }, get, "activity", none);
        addCallRow("post activity", [](Provider &p) { return p.postActivity(QStringLiteral("hello")); }, post,
            "activity", none, "message=hello");
        addCallRow("folders", [](Provider &p) { return p.requestFolders(); }, get, "message", none);
        addCallRow("messages", [](Provider &p) { return p.requestMessages(withId<Folder>(QStringLiteral("0"))); }, get,
            "message/0", none);
        // The status travels as its number, 2 for Answered. The row before shows that no status
        // item is sent when the argument is left out.
        addCallRow("messages by status",
            [](Provider &p) { return p.requestMessages(withId<Folder>(QStringLiteral("0")), Message::Answered); }, get,
            "message/0", strings({"status=2"}));
        // A status value outside the usual ones is sent as it stands, unlike an unknown comment
        // type, which refusedCalls() expects to be turned down.
        addCallRow("messages by unnamed status",
            [](Provider &p) { return p.requestMessages(withId<Folder>(QStringLiteral("1")), Message::Status(17)); },
            get, "message/1", strings({"status=17"}));
        addCallRow("message",
            [](Provider &p) { return p.requestMessage(withId<Folder>(QStringLiteral("0")), QStringLiteral("17")); },
            get, "message/0/17", none);
        // Only recipient, subject and body are sent. The id 5 and the sender are set on purpose to
        // show that neither reaches the path or the form.
        addCallRow("post message",
            [](Provider &p) {
                Message message;
                message.setId(QStringLiteral("5"));
                message.setFrom(QStringLiteral("alice"));
                message.setTo(QStringLiteral("bob"));
                message.setSubject(QStringLiteral("Hello"));
                message.setBody(QStringLiteral("How are you?"));
                return p.postMessage(message);
            },
            post, "message/2", none, "message=How%20are%20you%3F&subject=Hello&to=bob");
        // The content id appears twice, in the path and as contentid in the query; becoming a fan
        // repeats it in the form in the same way.
        addCallRow("fans", [](Provider &p) { return p.requestFans(QStringLiteral("12"), 1, 5); }, get, "fan/data/12",
            strings({"contentid=12", "page=1", "pagesize=5"}));
        addCallRow("become fan", [](Provider &p) { return p.becomeFan(QStringLiteral("12")); }, post, "fan/add/12",
            none, "contentid=12", true);

        // Forums
        addCallRow("forums", [](Provider &p) { return p.requestForums(1, 5); }, get, "forum/list",
            strings({"page=1", "pagesize=5"}));
        // Newest first is written as sortmode=new. The item stands between the search texts and
        // the paging items.
        addCallRow("topics",
            [](Provider &p) {
                return p.requestTopics(QStringLiteral("3"), QStringLiteral("lens"), QStringLiteral("wide"),
                                       Provider::ByNewest, 0, 10);
            },
            get, "forum/topics/list",
            strings({"forum=3", "search=lens", "description=wide", "sortmode=new", "page=0", "pagesize=10"}));
        // Empty texts are still sent as empty items. Topics have no sort mode for rating, so
        // sortmode is missing here, and likewise for downloads two rows below.
        addCallRow("topics, empty texts, by rating",
            [](Provider &p) { return p.requestTopics(QString(), QString(), QString(), Provider::ByRating, 0, 10); },
            get, "forum/topics/list", strings({"forum=", "search=", "description=", "page=0", "pagesize=10"}));
        addCallRow("topics, by name",
            [](Provider &p) { return p.requestTopics(QString(), QString(), QString(), Provider::ByName, 1, 2); }, get,
            "forum/topics/list",
            strings({"forum=", "search=", "description=", "sortmode=alpha", "page=1", "pagesize=2"}));
        addCallRow("topics, by downloads",
            [](Provider &p) { return p.requestTopics(QString(), QString(), QString(), Provider::ByDownloads, 1, 2); },
            get, "forum/topics/list", strings({"forum=", "search=", "description=", "page=1", "pagesize=2"}));
        // The arguments are forum, subject and content; sorting the keys puts content first.
        addCallRow("post topic",
            [](Provider &p) {
                return p.postTopic(QStringLiteral("3"), QStringLiteral("Hi"), QStringLiteral("text"));
            },
            post, "forum/topic/add", none, "content=text&forum=3&subject=Hi");

        // Knowledge base
        addCallRow("knowledge base entry", [](Provider &p) { return p.requestKnowledgeBaseEntry(QStringLiteral("7")); },
            get, "knowledgebase/data/7", none);
        // The same sort order is written differently from topics: by rating becomes sortmode=high
        // here, while requestTopics() sends nothing for it. The two mappings must not be merged.
        addCallRow("knowledge base, content, by rating",
            [](Provider &p) {
                Content content;
                content.setId(QStringLiteral("12"));
                return p.searchKnowledgeBase(content, QStringLiteral("crash"), Provider::ByRating, 1, 10);
            },
            get, "knowledgebase/data",
            strings({"content=12", "search=crash", "sortmode=high", "page=1", "pagesize=10"}));
        // A content without an id drops the content item, but an empty search text is kept.
        // Sorting by downloads falls back to sortmode=new.
        addCallRow("knowledge base, no content, by downloads",
            [](Provider &p) { return p.searchKnowledgeBase(Content(), QString(), Provider::ByDownloads, 0, 10); }, get,
            "knowledgebase/data", strings({"search=", "sortmode=new", "page=0", "pagesize=10"}));
        addCallRow("knowledge base, by name",
            [](Provider &p) { return p.searchKnowledgeBase(Content(), QStringLiteral("x"), Provider::ByName, 0, 10); },
            get, "knowledgebase/data", strings({"search=x", "sortmode=alpha", "page=0", "pagesize=10"}));

        // Events
        addCallRow("event", [](Provider &p) { return p.requestEvent(QStringLiteral("9")); }, get, "event/data/9", none);
        // Empty search text and country are left out, whereas a null date still sends an empty
        // startat. This differs from topics, where empty texts are kept.
        addCallRow("events, defaults",
            [](Provider &p) { return p.requestEvent(QString(), QString(), QDate(), Provider::ByNewest, 0, 10); }, get,
            "event/data", strings({"sortmode=new", "startat=", "page=0", "pagesize=10"}));
        // Rating has no sort mode for events, so the item is missing. The country is the first
        // argument, but search comes first in the query.
        addCallRow("events, everything, by rating",
            [](Provider &p) {
                return p.requestEvent(QStringLiteral("Germany"), QStringLiteral("party"), QDate(2011, 5, 20),
                                      Provider::ByRating, 2, 5);
            },
            get, "event/data",
            strings({"search=party", "country=Germany", "startat=2011-05-20", "page=2", "pagesize=5"}));
        // With a sort mode and no search text, sortmode leads the query, ahead of the country.
        addCallRow("events, by name",
            [](Provider &p) {
                return p.requestEvent(QStringLiteral("Germany"), QString(), QDate(2011, 5, 20), Provider::ByName, 0, 1);
            },
            get, "event/data",
            strings({"sortmode=alpha", "country=Germany", "startat=2011-05-20", "page=0", "pagesize=1"}));

        // Comments
        addCallRow("comments on content",
            [](Provider &p) {
                return p.requestComments(Comment::OnContent, QStringLiteral("5"), QStringLiteral("0"), 0, 10);
            },
            get, "comments/data/1/5/0", strings({"page=0", "pagesize=10"}));
        // An empty second id leaves its place open, so the path ends in a slash. OnEvent is
        // written as 8.
        addCallRow("comments, empty second id",
            [](Provider &p) { return p.requestComments(Comment::OnEvent, QStringLiteral("5"), QString(), 1, 2); }, get,
            "comments/data/8/5/", strings({"page=1", "pagesize=2"}));
        // OnForum is written as 4. That is a number of the protocol and not the enum's own value,
        // since refusedCalls() expects Comment::Type(4) to be refused.
        addCallRow("comments in a forum",
            [](Provider &p) {
                return p.requestComments(Comment::OnForum, QStringLiteral("3"), QStringLiteral("4"), 0, 10);
            },
            get, "comments/data/4/3/4", strings({"page=0", "pagesize=10"}));
        // The empty second id is sent as content2= instead of being dropped. The parent, 0 here,
        // is the fourth argument, before subject and message.
        addCallRow("add comment",
            [](Provider &p) {
                return p.addNewComment(Comment::OnForum, QStringLiteral("3"), QString(), QStringLiteral("0"),
                                       QStringLiteral("s"), QStringLiteral("m"));
            },
            post, "comments/add", none, "content=3&content2=&message=m&parent=0&subject=s&type=4");
        addCallRow("add comment on a knowledge-base entry",
            [](Provider &p) {
                return p.addNewComment(Comment::OnKnowledgeBase, QStringLiteral("1"), QStringLiteral("2"),
                                       QStringLiteral("9"), QStringLiteral("s"), QStringLiteral("m"));
            },
            post, "comments/add", none, "content=1&content2=2&message=m&parent=9&subject=s&type=7");
        // 100 and 0 are both accepted and sent unchanged; refusedCalls() covers 101, the first
        // value above the range.
        addCallRow("vote 100", [](Provider &p) { return p.voteForComment(QStringLiteral("11"), 100); }, post,
            "comments/vote/11", none, "vote=100");
        addCallRow("vote 0", [](Provider &p) { return p.voteForComment(QStringLiteral("11"), 0); }, post,
            "comments/vote/11", none, "vote=0");
    }
    // Starts the row's job on a fresh server, so the count of one request shows that the call
    // neither repeats itself nor sends anything extra. Only then is that request compared with the
    // row.
    void calls()
    {
        QFETCH(Call, call);
        CallFixture fixture;
        QVERIFY(finishes(call(fixture.provider)));
        QCOMPARE(fixture.server.requestCount(), 1);
        fixture.compareWithRow("tst_provider_peoplecalls/");
    }

    // Arguments that have no meaning on the wire. Such a call must give no job at all, so callers
    // have to check for null before they start it.
    void refusedCalls_data()
    {
        QTest::addColumn<Call>("call");
        // 4 is the number sent for OnForum, but as an enum value it names no type, so casting a
        // protocol number to Comment::Type does not work.
        QTest::newRow("comments, unknown type") << Call([](Provider &p) {
            return p.requestComments(Comment::Type(4), QStringLiteral("5"), QStringLiteral("0"), 0, 10);
        });
        QTest::newRow("comments, negative type") << Call([](Provider &p) {
            return p.requestComments(Comment::Type(-1), QStringLiteral("5"), QStringLiteral("0"), 0, 10);
        });
        QTest::newRow("add comment, unknown type") << Call([](Provider &p) {
            return p.addNewComment(Comment::Type(4), QStringLiteral("3"), QString(), QString(), QStringLiteral("s"),
                                   QStringLiteral("m"));
        });
        QTest::newRow("vote above 100") << Call([](Provider &p) { return p.voteForComment(QStringLiteral("11"), 101); });
    }
    // The zero request count shows that merely making the call sends nothing before the arguments
    // are checked.
    void refusedCalls()
    {
        QFETCH(Call, call);
        CallFixture fixture;
        QCOMPARE(call(fixture.provider), nullptr);
        QCOMPARE(fixture.server.requestCount(), 0);
    }

    // Reuses the whole table, so a call added to calls_data() is covered here without further
    // work. Only its call column is read.
    void invalidProviderGivesNullEverywhere_data() { calls_data(); }
    void invalidProviderGivesNullEverywhere()
    {
        QFETCH(Call, call);
        // A default-constructed provider is invalid, and each call of the table has to notice that
        // before it builds a request.
        Provider invalid;
        QCOMPARE(call(invalid), nullptr);
    }

    // Follows one reply through to typed items, where the table above looks only at requests.
    void repliesReachTheTypedJobs()
    {
        CallFixture fixture;
        fixture.server.setHandler([](const CalvixTest::Request &) {
            return CalvixTest::Response::ocs(100, "ok",
                                             "<comment><id>1</id><children><comment><id>2</id></comment></children>"
                                             "</comment><comment><id>3</id></comment>");
        });
        ListJob<Comment> *job = fixture.provider.requestComments(Comment::OnContent, QStringLiteral("5"),
                                                                 QStringLiteral("0"), 0, 10);
        QVERIFY(job);
        QList<Comment> comments;
        // The items are copied while the job is alive. This handler is connected before finishes()
        // adds its spy, and slots run in order of connection, so the list is filled by the time
        // the wait returns.
        QObject::connect(job, &BaseJob::finished, job, [job, &comments] { comments = job->itemList(); });
        QVERIFY(finishes(job));
        // The reply holds three comments, but only 1 and 3 are at the top level; comment 2 stays
        // nested under the first one and must not be flattened into the list.
        QCOMPARE(comments.size(), 2);
        QCOMPARE(comments.at(0).children().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestPeopleCalls)
#include "tst_peoplecalls.moc"
