// Readers of persons, activities and account balances.
#include "accountbalance.h"
#include "activity.h"
#include "person.h"
#include "readertest.h"

#include <QRegularExpression>
#include <QTest>

using namespace Calvix;
using CalvixTest::fixture;
using CalvixTest::readList;

namespace
{
// Checks what the readers make of fixture replies about persons, activities and account balances.
// Many tests come in pairs: a _data() function fills a table, Qt Test runs the slot of the same
// name once per row, and QFETCH or QTEST takes that row's columns by name. An index column picks
// one item from the list read from a fixture, so the order of items in the XML is part of the
// test. profiles() keeps no result between calls, so a test may change the persons it gets without
// touching another test.
QList<Person> profiles()
{
    return readList<Person>(QStringLiteral("people-profiles.xml"));
}
} // namespace

class TestPeople : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A picture is expected only where a usable non-zero flag goes with it. Rows 1 and 2 show that
    // flag and picture may come in either order, and row 5 that a zero after an accepted flag
    // leaves the picture in place.
    void avatarNeedsFoundFlag_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QUrl>("avatar");
        QTest::newRow("no flag") << 0 << QUrl();
        QTest::newRow("flag before picture") << 1 << QUrl(QStringLiteral("http://people.example/foundbefore.png"));
        QTest::newRow("flag after picture") << 2 << QUrl(QStringLiteral("http://people.example/foundafter.png"));
        QTest::newRow("flag zero") << 3 << QUrl();
        QTest::newRow("flag not a number") << 4 << QUrl();
        QTest::newRow("later zero does not clear") << 5 << QUrl(QStringLiteral("http://people.example/laterzero.png"));
    }
    void avatarNeedsFoundFlag()
    {
        QFETCH(int, index);
        QFETCH(QUrl, avatar);
        const QList<Person> people = readList<Person>(QStringLiteral("people-avatars.xml"));
        // The size is checked before at(), which must not be given an index out of range; a failed
        // QCOMPARE returns from the test at once.
        QCOMPARE(people.size(), 6);
        QCOMPARE(people.at(index).avatarUrl(), avatar);
    }

    // QString() and QDate() stand for fields that yield nothing. QString treats null and empty as
    // equal, so these rows do not tell an empty element from an absent one.
    void personFields_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("lastName");
        QTest::addColumn<QString>("homepage");
        QTest::addColumn<QDate>("birthday");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("country");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        // 48.1371 has no exact float; the stored value is the float's, widened.
        QTest::newRow("person") << 0 << "frank" << "Frank" << "Test" << "collab.example/frank" << QDate(1973, 7, 25)
                                << "Stuttgart" << "Germany" << double(48.1371f) << 12.5;
        // This item yields no date and a latitude of 0.0, yet its longitude of -0.5 comes through:
        // a field that gives nothing does not cost the item its other fields.
        QTest::newRow("user, unreadable values") << 1 << "una" << "Una" << QString() << QString() << QDate()
                                                 << QString() << QString() << 0.0 << -0.5;
        QTest::newRow("second user ends at its own tag")
            << 2 << "ulf" << QString() << "Ulfson" << QString() << QDate() << QString() << QString() << 0.0 << 0.0;
    }
    void personFields()
    {
        QFETCH(int, index);
        const QList<Person> people = profiles();
        QCOMPARE(people.size(), 3);
        const Person person = people.at(index);
        // QTEST looks up the expected value by column name at run time, and the column's declared
        // type must match the type of the value compared. A column renamed in personFields_data()
        // must be renamed here too.
        QTEST(person.id(), "id");
        QTEST(person.firstName(), "firstName");
        QTEST(person.lastName(), "lastName");
        QTEST(person.homepage(), "homepage");
        QTEST(person.birthday(), "birthday");
        QTEST(person.city(), "city");
        QTEST(person.country(), "country");
        QTEST(person.latitude(), "latitude");
        QTEST(person.longitude(), "longitude");
        QVERIFY(person.isValid());
    }

    void coordinatesAreSinglePrecision()
    {
        // Neighbouring floats near 48 are about 0.000004 apart, so the widened float misses the
        // double literal. The longitude of 12.5 could not show this, because it is exact in both
        // types.
        QVERIFY(profiles().at(0).latitude() != 48.1371);
    }

    // The lists are compared in order, so the expected keys are written alphabetically, as keys()
    // returns them. A field that occurs twice in the item contributes one key.
    void extendedAttributes_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("unknown fields, repeated one replaced")
            << 0 << QStringList{QStringLiteral("favouritequote"), QStringLiteral("irclink"), QStringLiteral("ircnick")};
        QTest::newRow("user item") << 1 << QStringList{QStringLiteral("company")};
        QTest::newRow("none") << 2 << QStringList();
    }
    void extendedAttributes()
    {
        QFETCH(int, index);
        QFETCH(QStringList, keys);
        const Person person = profiles().at(index);
        QCOMPARE(person.extendedAttributes().keys(), keys);
    }

    void extendedAttributeValues()
    {
        const Person person = profiles().at(0);
        QCOMPARE(person.extendedAttribute(QStringLiteral("ircnick")), QStringLiteral("karli"));
        // The field is repeated in the fixture and the last value wins.
        QCOMPARE(person.extendedAttribute(QStringLiteral("irclink")), QStringLiteral("irc://irc.example/second"));
        // An empty field is still stored: its key is in the list that extendedAttributes_data()
        // expects. A key that was never read gives a null string instead, as the next check shows.
        QVERIFY(person.extendedAttribute(QStringLiteral("favouritequote")).isEmpty());
        QVERIFY(person.extendedAttribute(QStringLiteral("absent")).isNull());
    }

    void fieldWithElementsEndsReading()
    {
        // The expected warning has to be announced before the read that prints it. The test also
        // fails if the warning never comes, so this line checks that the error is reported.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^parseList\\(\\):: XML Error: ")));
        const QList<Person> people = readList<Person>(QStringLiteral("people-nested-field.xml"));
        // The person being read when the error strikes is kept, with the fields read up to then:
        // the first name is there, the last name is not.
        QCOMPARE(people.size(), 1);
        QCOMPARE(people.at(0).firstName(), QStringLiteral("Before"));
        QVERIFY(people.at(0).lastName().isEmpty());
    }

    void activityFields()
    {
        const QList<Activity> activities = readList<Activity>(QStringLiteral("people-activities.xml"));
        QCOMPARE(activities.size(), 5);
        const Activity activity = activities.at(0);
        QVERIFY(activity.isValid());
        QCOMPARE(activity.id(), QStringLiteral("42"));
        QCOMPARE(activity.message(), QStringLiteral("testy2 has updated: \"Extract\""));
        QCOMPARE(activity.link(), QUrl(QStringLiteral("http://people.example/content/show.php?content=84206")));
        const Person person = activity.associatedPerson();
        QCOMPARE(person.id(), QStringLiteral("testy2"));
        QCOMPARE(person.firstName(), QStringLiteral("Test"));
        QCOMPARE(person.lastName(), QStringLiteral("Te"));
        // No avatar-found rule for the person of an activity.
        QCOMPARE(person.avatarUrl(), QUrl(QStringLiteral("http://people.example/nopic.png")));
        // Unlike the persons in the profiles, the person of an activity collects no extended
        // attributes here.
        QVERIFY(person.extendedAttributes().isEmpty());
        // The fifth entry still counts towards the list size, so an item that turns out invalid is
        // returned and not dropped. Callers have to test isValid().
        QVERIFY(!activities.at(4).isValid());
        QVERIFY(!activities.at(4).associatedPerson().isValid());
    }

    void activityTimestamps_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QDateTime>("timestamp");
        const QDate day(2008, 8, 1);
        const QTime time(20, 30, 19);
        // The tests run in UTC, so an honoured +02:00 would show as 18:30:19.
        QTest::newRow("positive offset honoured") << 0 << QDateTime(day, time, Qt::UTC).addSecs(-2 * 3600);
        // Going to UTC adds the hours of a negative offset, which can cross midnight: 20:30:19 at
        // -05:00 is 01:30:19 UTC on the next day.
        QTest::newRow("negative offset honoured") << 1 << QDateTime(day.addDays(1), QTime(1, 30, 19), Qt::UTC);
        QTest::newRow("zulu") << 2 << QDateTime(day, time, Qt::UTC);
        // Without an offset the text is taken as local time. QDateTime compares instants, so under
        // UTC this row expects the same moment as the zulu row.
        QTest::newRow("no offset") << 3 << QDateTime(day, time, Qt::LocalTime);
        QTest::newRow("not a date") << 4 << QDateTime();
    }
    void activityTimestamps()
    {
        QFETCH(int, index);
        QFETCH(QDateTime, timestamp);
        const QList<Activity> activities = readList<Activity>(QStringLiteral("people-activities.xml"));
        QCOMPARE(activities.at(index).timestamp(), timestamp);
        // Validity is compared separately, so that the "not a date" row does not depend on how
        // QDateTime compares invalid values.
        QCOMPARE(activities.at(index).timestamp().isValid(), timestamp.isValid());
    }

    void accountBalance_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("currency");
        // Qt Test turns a plain literal into a QString when the column has that type. The balance
        // is compared as text: a number would lose the trailing zero of "12.50".
        QTest::newRow("texts kept") << "people-balance.xml" << "12.50" << "EUR";
        // Reading goes on past the item: later values anywhere in the reply win.
        QTest::newRow("read to the end") << "people-balance-after.xml" << "-3" << "USD";
    }
    void accountBalance()
    {
        QFETCH(QString, file);
        // The parser is a named object because its metadata is read after parse() has returned.
        AccountBalance::Parser parser;
        const AccountBalance balance = parser.parse(fixture(file));
        QTEST(balance.balance(), "balance");
        QTEST(balance.currency(), "currency");
        QCOMPARE(parser.metadata().statusCode(), 100);
    }

    // Changing a copy must leave alone both the person it was copied from and the activity that
    // was given that person earlier.
    void copiesDoNotShareChanges()
    {
        Person original = profiles().at(0);
        Activity activity;
        activity.setAssociatedPerson(original);
        Person copy = original;
        copy.addExtendedAttribute(QStringLiteral("ircnick"), QStringLiteral("changed"));
        copy.setLatitude(1.0);
        QCOMPARE(original.extendedAttribute(QStringLiteral("ircnick")), QStringLiteral("karli"));
        QCOMPARE(original.latitude(), double(48.1371f));
        QCOMPARE(activity.associatedPerson().extendedAttribute(QStringLiteral("ircnick")), QStringLiteral("karli"));
        Activity other = activity;
        // The first activity never had an id set, so any text in its id afterwards could only have
        // come through the copy.
        other.setId(QStringLiteral("new"));
        QVERIFY(activity.id().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPeople)
#include "tst_people.moc"
