// Build service and publishing types and their readers, fed indented and compact replies alike.
#include "buildservice.h"
#include "buildservicejob.h"
#include "buildservicejoboutput.h"
#include "project.h"
#include "publisher.h"
#include "publisherfield.h"
#include "readertest.h"
#include "remoteaccount.h"

#include <QTest>

#include <functional>

using namespace Calvix;
using CalvixTest::addLayoutRows;
using CalvixTest::fixture;
using CalvixTest::readList;

using Check = std::function<bool()>;
// Registers the callable with Qt's metatype system, so that the "isValid" column can hold it and
// QFETCH can take it out again under the same type.
Q_DECLARE_METATYPE(Check)

namespace
{
// Flattens each target to "id:name", so one comparison of string lists covers count, order and
// both members. A target without an id leaves nothing before the colon, which is how the publisher
// targets further down come out as ":x" and ":y".
QStringList targetTexts(const QList<Target> &targets)
{
    QStringList texts;
    for (const Target &target : targets) {
        texts.append(target.id + QLatin1Char(':') + target.name);
    }
    return texts;
}
} // namespace

// Qt Test runs the private slots as test functions. A slot whose name ends in "_data" fills a
// table first, and the slot of the same name without the suffix then runs once per row, so the two
// names have to change together.
class TestBuildService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The types under test have no common base here, so each row carries a callable that builds
    // its own object and returns the answer. The lambdas are wrapped in Check because the row's <<
    // operator takes the type from its argument, and a bare lambda would not match the column's
    // type.
    void validity_data()
    {
        QTest::addColumn<Check>("isValid");
        QTest::addColumn<bool>("expected");
        QTest::newRow("project") << Check([] { return Project().isValid(); }) << false;
        // An id alone is enough to make a project valid; no name or version is set here.
        QTest::newRow("project with id") << Check([] {
            Project p;
            p.setId(QStringLiteral("1"));
            return p.isValid();
        }) << true;
        QTest::newRow("build service") << Check([] { return BuildService().isValid(); }) << false;
        QTest::newRow("build job") << Check([] { return BuildServiceJob().isValid(); }) << false;
        QTest::newRow("output") << Check([] { return BuildServiceJobOutput().isValid(); }) << false;
        // Calling the setter is not what makes an output valid. A null string leaves it as invalid
        // as a newly constructed one.
        QTest::newRow("output set to null") << Check([] {
            BuildServiceJobOutput o;
            o.setOutput(QString());
            return o.isValid();
        }) << false;
        QTest::newRow("output set to empty") << Check([] {
            BuildServiceJobOutput o;
            o.setOutput(QStringLiteral(""));
            return o.isValid();
        }) << true;
        QTest::newRow("remote account") << Check([] { return RemoteAccount().isValid(); }) << false;
        QTest::newRow("publisher") << Check([] { return Publisher().isValid(); }) << false;
        // Unlike the other default-constructed objects in this table, an empty publisher field
        // counts as valid, so isValid() cannot be used to find out whether a field was filled in.
        QTest::newRow("publisher field") << Check([] { return PublisherField().isValid(); }) << true;
    }
    void validity()
    {
        // The object under test is created, asked and destroyed inside this callable, so no state
        // passes from one row to the next.
        QFETCH(Check, isValid);
        QFETCH(bool, expected);
        QCOMPARE(isValid(), expected);
    }

    // Status 1 is running, 2 completed and 3 failed. The values just outside that range, 0 and 4,
    // and the negative one answer false to all three, so code must not conclude from "neither
    // running nor completed" that a job has failed.
    void statusPredicates_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("failed");
        QTest::newRow("0") << 0 << false << false << false;
        QTest::newRow("1") << 1 << true << false << false;
        QTest::newRow("2") << 2 << false << true << false;
        QTest::newRow("3") << 3 << false << false << true;
        QTest::newRow("4") << 4 << false << false << false;
        QTest::newRow("-1") << -1 << false << false << false;
    }
    void statusPredicates()
    {
        QFETCH(int, status);
        BuildServiceJob job;
        job.setStatus(status);
        // QTEST compares with the named column of the current row, which is why the three expected
        // values are not fetched above.
        QTEST(job.isRunning(), "running");
        QTEST(job.isCompleted(), "completed");
        QTEST(job.isFailed(), "failed");
    }

    void copiesDetachOnWrite()
    {
        BuildService original;
        original.addTarget({QStringLiteral("1"), QStringLiteral("i386")});
        // The copy is made after the first target was added, so both objects start with one
        // target. Adding to the copy must give it two and leave the original with one; if the
        // write went to shared data, both would report two.
        BuildService copy = original;
        copy.addTarget({QStringLiteral("2"), QStringLiteral("x86_64")});
        Project project;
        project.addExtendedAttribute(QStringLiteral("k"), QStringLiteral("v"));
        Project projectCopy = project;
        // Writes the same key again in the copy. The old value "v" has to survive in the original
        // while the copy reads "w", so this covers replacing a value as well as adding one.
        projectCopy.addExtendedAttribute(QStringLiteral("k"), QStringLiteral("w"));
        QCOMPARE(original.targets().size(), 1);
        QCOMPARE(copy.targets().size(), 2);
        QCOMPARE(project.extendedAttribute(QStringLiteral("k")), QStringLiteral("v"));
        QCOMPARE(projectCopy.extendedAttribute(QStringLiteral("k")), QStringLiteral("w"));
        // Asking for a key that was not added gives a null string, which callers can tell from a
        // stored empty one.
        QVERIFY(project.extendedAttribute(QStringLiteral("absent")).isNull());
    }

    // The rows have to come with the bool column "compact", because projects() fetches it by that
    // name.
    void projects_data() { addLayoutRows(); }
    void projects()
    {
        QFETCH(bool, compact);
        // Each layout must give the same result. Without white space between elements, the next
        // start tag follows an end tag at once, so a reader that steps one token too far loses an
        // element in the compact form.
        const QList<Project> items = readList<Project>(QStringLiteral("buildservice-projects.xml"), compact);
        QCOMPARE(items.size(), 3);
        const Project &full = items.at(0);
        QCOMPARE(full.id(), QStringLiteral("12"));
        QCOMPARE(full.name(), QStringLiteral("Calvix Viewer"));
        QCOMPARE(full.version(), QStringLiteral("1.0pre1"));
        QCOMPARE(full.license(), QStringLiteral("GPL-2.0-or-later"));
        QCOMPARE(full.url(), QStringLiteral("http://example.com/viewer"));
        QCOMPARE(full.summary(), QStringLiteral("Browses content"));
        QCOMPARE(full.description(), QStringLiteral("A viewer for content items"));
        QCOMPARE(full.developers(), QStringList({QStringLiteral("alice"), QStringLiteral("bob")}));
        QCOMPARE(full.specFile(), QStringLiteral("Name: viewer"));
        QVERIFY(full.extendedAttributes().isEmpty());
        // A "user" item is a project too; empty lines stay empty developers.
        QCOMPARE(items.at(1).id(), QStringLiteral("13"));
        // The middle entry is the empty line between two names, kept in its place. The comparison
        // treats null and empty strings as equal, so it does not settle which of the two the
        // reader stores.
        QCOMPARE(items.at(1).developers(), QStringList({QStringLiteral("carol"), QString(), QStringLiteral("dave")}));
        // An empty developer text gives a list with one empty entry, not an empty list, so the
        // size of the list alone does not tell whether a project has developers.
        QCOMPARE(items.at(2).developers(), QStringList{QString()});
        // isNull() is stricter than comparing with QString(), which an empty text would pass as
        // well.
        QVERIFY(items.at(2).specFile().isNull());
    }

    void buildServices_data() { addLayoutRows(); }
    void buildServices()
    {
        QFETCH(bool, compact);
        const QList<BuildService> items = readList<BuildService>(QStringLiteral("buildservice-buildservices.xml"), compact);
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0).id(), QStringLiteral("1"));
        QCOMPARE(items.at(0).name(), QStringLiteral("Some Build Service"));
        QCOMPARE(targetTexts(items.at(0).targets()),
                 QStringList({QStringLiteral("1:i386"), QStringLiteral("2:x86_64"), QStringLiteral("3:armv5")}));
        // Written directly after the target list.
        QCOMPARE(items.at(0).url(), QStringLiteral("http://bs.example.com/user/new"));
        QCOMPARE(items.at(1).id(), QStringLiteral("2"));
        // The first service has three targets and this one none, which also shows that targets do
        // not carry over from one item to the next.
        QVERIFY(items.at(1).targets().isEmpty());
    }

    void buildJobs_data() { addLayoutRows(); }
    void buildJobs()
    {
        QFETCH(bool, compact);
        const QList<BuildServiceJob> items = readList<BuildServiceJob>(QStringLiteral("buildservice-buildjobs.xml"), compact);
        QCOMPARE(items.size(), 2);
        const BuildServiceJob &job = items.at(0);
        QCOMPARE(job.id(), QStringLiteral("616"));
        QCOMPARE(job.projectId(), QStringLiteral("122"));
        QCOMPARE(job.buildServiceId(), QStringLiteral("mbs"));
        QCOMPARE(job.target(), QStringLiteral("2"));
        QCOMPARE(job.name(), QStringLiteral("armv5 job 12"));
        QVERIFY(job.isCompleted());
        // Single precision, as servers send it: not the double nearest to 0.3.
        QCOMPARE(job.progress(), double(0.3f));
        // 0.3f widened to double is about 0.3000000119. QCOMPARE on doubles tolerates a relative
        // difference of about 1e-12, far less than this gap, so parsing in double precision would
        // break the check above too; this line states the difference outright.
        QVERIFY(job.progress() != 0.3);
        QCOMPARE(job.url(), QStringLiteral("http://bs.example.com/job/54322"));
        QCOMPARE(job.message(), QStringLiteral("done"));
        const BuildServiceJob &sparse = items.at(1);
        QCOMPARE(sparse.id(), QStringLiteral("617"));
        // The same answers as for status 0 in the status table: the job is in none of the three
        // states.
        QVERIFY(!sparse.isRunning() && !sparse.isCompleted() && !sparse.isFailed());
        // With zero on one side the fuzzy comparison leaves no tolerance, so the progress has to
        // be exactly 0.0.
        QCOMPARE(sparse.progress(), 0.0);
    }

    // Reads the same reply by both entrances: parse() takes the whole text, while parseXml() takes
    // a stream reader that already stands on the element. Both must yield the same text.
    void jobOutput()
    {
        const QString xml = fixture(QStringLiteral("buildservice-output.xml"));
        QVERIFY(!xml.isNull());
        // The parser is a named object because its metadata is asked for after parse() has
        // returned.
        BuildServiceJobOutput::Parser parser;
        const BuildServiceJobOutput output = parser.parse(xml);
        QVERIFY(output.isValid());
        QCOMPARE(output.output(), QStringLiteral("-- Found GCC\n-- Found X11"));
        QCOMPARE(parser.metadata().statusCode(), 100);

        // The reader goes on to the end of the reply once it has the text.
        QXmlStreamReader reader(xml);
        // The condition does the work: each pass reads one token until the start of the first
        // "output" element, so the body stays empty. atEnd() is tested first to stop the loop if
        // there is no such element.
        while (!reader.atEnd() && !(reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"output")) {
        }
        QVERIFY(!reader.atEnd());
        QCOMPARE(BuildServiceJobOutput::Parser().parseXml(reader).output(), output.output());
        QVERIFY(reader.atEnd());
        // atEnd() is also true after an XML error, so the check above would pass on a broken read
        // without this one.
        QVERIFY(!reader.hasError());
    }

    void jobOutputLaterElementReplaces()
    {
        const QString xml = QStringLiteral("<ocs><data><output>first</output><output>second</output></data></ocs>");
        // The second text takes the place of the first; the two are not joined.
        QCOMPARE(BuildServiceJobOutput::Parser().parse(xml).output(), QStringLiteral("second"));
        // A reply without the element leaves the output unset and therefore invalid, in line with
        // the default-constructed row of the validity table.
        QVERIFY(!BuildServiceJobOutput::Parser().parse(QStringLiteral("<ocs><data/></ocs>")).isValid());
    }

    void remoteAccounts_data() { addLayoutRows(); }
    void remoteAccounts()
    {
        QFETCH(bool, compact);
        const QList<RemoteAccount> items = readList<RemoteAccount>(QStringLiteral("buildservice-remoteaccounts.xml"), compact);
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0).id(), QStringLiteral("ra1"));
        QCOMPARE(items.at(0).type(), QStringLiteral("1"));
        QCOMPARE(items.at(0).remoteServiceId(), QStringLiteral("mbs"));
        QCOMPARE(items.at(0).data(), QStringLiteral("token"));
        QCOMPARE(items.at(0).login(), QStringLiteral("alice"));
        QCOMPARE(items.at(0).password(), QStringLiteral("secret"));
        QCOMPARE(items.at(1).id(), QStringLiteral("ra2"));
        QCOMPARE(items.at(1).remoteServiceId(), QStringLiteral("obs"));
    }

    void publishers_data() { addLayoutRows(); }
    void publishers()
    {
        QFETCH(bool, compact);
        const QList<Publisher> items = readList<Publisher>(QStringLiteral("publisher-list.xml"), compact);
        QCOMPARE(items.size(), 2);
        const Publisher &publisher = items.at(0);
        QCOMPARE(publisher.id(), QStringLiteral("4"));
        QCOMPARE(publisher.name(), QStringLiteral("Store"));

        const QList<Field> fields = publisher.fields();
        QCOMPARE(fields.size(), 3);
        QCOMPARE(fields.at(0).type, QStringLiteral("string"));
        QCOMPARE(fields.at(0).name, QStringLiteral("title"));
        QCOMPARE(fields.at(0).fieldsize, 20);
        // Compare the two fields below, where "True" and "1" both read as false: the flag is
        // matched by exact spelling, without ignoring case and without accepting a number.
        QCOMPARE(fields.at(0).required, true);
        QVERIFY(fields.at(0).options.isEmpty());
        QCOMPARE(fields.at(1).name, QStringLiteral("channel"));
        QCOMPARE(fields.at(1).type, QStringLiteral("item"));
        // A field of type "item" has options and a size of 0, where the string field above has a
        // size of 20 and no options.
        QCOMPARE(fields.at(1).fieldsize, 0);
        QCOMPARE(fields.at(1).options, QStringList({QStringLiteral("stable"), QStringLiteral("beta")}));
        QCOMPARE(fields.at(1).required, false); // "True", directly after the options
        QCOMPARE(fields.at(2).name, QStringLiteral("notes"));
        QCOMPARE(fields.at(2).required, false); // "1"

        // Targets follow the fields directly, the registration address the targets.
        QCOMPARE(targetTexts(publisher.targets()), QStringList({QStringLiteral(":x"), QStringLiteral(":y")}));
        QCOMPARE(publisher.url(), QStringLiteral("http://store.example.com/register"));

        QCOMPARE(items.at(1).id(), QStringLiteral("5"));
        // Fields belong to their own publisher: the three of the first one do not show up here.
        QVERIFY(items.at(1).fields().isEmpty());
    }

    void publisherFields_data() { addLayoutRows(); }
    void publisherFields()
    {
        QFETCH(bool, compact);
        const QList<PublisherField> items = readList<PublisherField>(QStringLiteral("publisher-fields.xml"), compact);
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.at(0).name(), QStringLiteral("title"));
        QCOMPARE(items.at(0).type(), QStringLiteral("string"));
        QCOMPARE(items.at(0).data(), QStringLiteral("Calvix Viewer"));
        QCOMPARE(items.at(1).name(), QStringLiteral("channel"));
        QCOMPARE(items.at(1).data(), QStringLiteral("beta"));
        QCOMPARE(items.at(2).name(), QStringLiteral("notes"));
        // isEmpty() accepts a null type as well as an empty one, so this does not pin down which
        // the reader leaves.
        QVERIFY(items.at(2).type().isEmpty());
    }
};

// Runs the tests with a core application, so no display is needed. The .moc include that follows
// is required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestBuildService)
#include "tst_buildservice.moc"
