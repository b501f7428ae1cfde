// The achievement type: its texts, list operations, and the reader with its progress kinds.
#include "achievement.h"
#include "readertest.h"

#include <QTest>

#include <algorithm>

using namespace Calvix;

// The tables below hold both enums as column types and QFETCH gets them back through Qt's metatype
// system. The declarations have to stand outside any namespace and ahead of the first slot that
// uses the enums.
Q_DECLARE_METATYPE(Achievement::Type)
Q_DECLARE_METATYPE(Achievement::Visibility)

using CalvixTest::addLayoutRows;
using CalvixTest::readList;

// Qt Test runs each private slot as a test. Where a slot has a partner ending in _data, that one
// runs first to fill a table, and the test then runs once per row. No objects are kept in the
// class, so the tests do not depend on their order.
class TestAchievement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults()
    {
        const Achievement achievement;
        QCOMPARE(achievement.type(), Achievement::Flowing);
        QCOMPARE(achievement.visibility(), Achievement::Visible);
        QCOMPARE(achievement.points(), 0);
        QCOMPARE(achievement.steps(), 0);
        // Progress that was never set is a null QVariant, which is distinct from a progress of
        // zero: the "no type" row further down expects a float 0 instead.
        QVERIFY(achievement.progress().isNull());
        QVERIFY(!achievement.isValid());
    }

    // The last three rows are texts that fall back to Flowing. They cannot round-trip, because
    // Flowing turns back into "flowing" and not into, say, "SET".
    void typeTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Achievement::Type>("type");
        QTest::addColumn<bool>("roundTrip");
        QTest::newRow("flowing") << QStringLiteral("flowing") << Achievement::Flowing << true;
        QTest::newRow("stepped") << QStringLiteral("stepped") << Achievement::Stepped << true;
        QTest::newRow("namedsteps") << QStringLiteral("namedsteps") << Achievement::NamedSteps << true;
        QTest::newRow("set") << QStringLiteral("set") << Achievement::Set << true;
        // Matching is exact: neither letter case nor surrounding space is forgiven.
        QTest::newRow("capitals") << QStringLiteral("SET") << Achievement::Flowing << false;
        QTest::newRow("padded") << QStringLiteral(" set") << Achievement::Flowing << false;
        QTest::newRow("empty") << QString() << Achievement::Flowing << false;
    }
    void typeTexts()
    {
        QFETCH(QString, text);
        QFETCH(Achievement::Type, type);
        QFETCH(bool, roundTrip);
        QCOMPARE(Achievement::stringToAchievementType(text), type);
        if (roundTrip) {
            QCOMPARE(Achievement::achievementTypeToString(type), text);
        }
    }

    // Built like the type table, with Visible as the fallback for texts that match no enumerator
    // exactly.
    void visibilityTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Achievement::Visibility>("visibility");
        QTest::addColumn<bool>("roundTrip");
        QTest::newRow("visible") << QStringLiteral("visible") << Achievement::Visible << true;
        QTest::newRow("dependents") << QStringLiteral("dependents") << Achievement::Dependents << true;
        QTest::newRow("secret") << QStringLiteral("secret") << Achievement::Secret << true;
        QTest::newRow("capitals") << QStringLiteral("Secret") << Achievement::Visible << false;
        QTest::newRow("unknown") << QStringLiteral("hidden") << Achievement::Visible << false;
    }
    void visibilityTexts()
    {
        QFETCH(QString, text);
        QFETCH(Achievement::Visibility, visibility);
        QFETCH(bool, roundTrip);
        QCOMPARE(Achievement::stringToAchievementVisibility(text), visibility);
        if (roundTrip) {
            QCOMPARE(Achievement::achievementVisibilityToString(visibility), text);
        }
    }

    // The check is for isNull, which is stricter than isEmpty: an empty but non-null string would
    // fail here.
    void textsOutsideTheEnumerationsAreNull()
    {
        QVERIFY(Achievement::achievementTypeToString(Achievement::Type(4)).isNull());
        QVERIFY(Achievement::achievementVisibilityToString(Achievement::Visibility(3)).isNull());
    }

    void listOperations()
    {
        Achievement achievement;
        achievement.setOptions({QStringLiteral("a"), QStringLiteral("b")});
        // Duplicates are kept and removal takes only the first match: [a, b] becomes [a, b, a] and
        // then [b, a]. A removal of every match would leave [b].
        achievement.addOption(QStringLiteral("a"));
        achievement.removeOption(QStringLiteral("a"));
        QCOMPARE(achievement.options(), QStringList({QStringLiteral("b"), QStringLiteral("a")}));
        // Removing a text that is not in the list changes nothing, and "A" does not match "a".
        achievement.removeOption(QStringLiteral("A"));
        QCOMPARE(achievement.options(), QStringList({QStringLiteral("b"), QStringLiteral("a")}));

        // Dependencies follow the same rule: [3, 5, 3] loses its first "3" and ends as [5, 3].
        achievement.addDependency(QStringLiteral("3"));
        achievement.addDependency(QStringLiteral("5"));
        achievement.addDependency(QStringLiteral("3"));
        achievement.removeDependency(QStringLiteral("3"));
        QCOMPARE(achievement.dependencies(), QStringList({QStringLiteral("5"), QStringLiteral("3")}));
    }

    void copiesDetachOnWrite()
    {
        Achievement original;
        original.addOption(QStringLiteral("a"));
        // The copy is taken once the original holds an option, so later writes to the copy would
        // show in the original if the two still shared their data.
        Achievement copy = original;
        copy.addOption(QStringLiteral("b"));
        copy.setProgress(3);
        QCOMPARE(original.options(), QStringList{QStringLiteral("a")});
        QVERIFY(original.progress().isNull());
        QCOMPARE(copy.options(), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    }

    // Both layouts must give the same values. Without whitespace between tags, a reader that
    // advances one token too far skips an element, where in the indented layout it may only
    // swallow whitespace.
    void readsEveryField_data() { addLayoutRows(); }
    void readsEveryField()
    {
        QFETCH(bool, compact);
        const QList<Achievement> items = readList<Achievement>(QStringLiteral("achievement-list.xml"), compact);
        // QCOMPARE leaves the slot on a mismatch, so the at() calls below stay within range.
        QCOMPARE(items.size(), 2);

        const Achievement &full = items.at(0);
        QCOMPARE(full.id(), QStringLiteral("11"));
        QCOMPARE(full.contentId(), QStringLiteral("7"));
        QCOMPARE(full.name(), QStringLiteral("Explorer"));
        QCOMPARE(full.description(), QStringLiteral("Visit every level"));
        QCOMPARE(full.explanation(), QStringLiteral("Open each level once"));
        QCOMPARE(full.points(), 25);
        QCOMPARE(full.image(), QUrl(QStringLiteral("http://example.com/explorer.png")));
        QCOMPARE(full.dependencies(), QStringList({QStringLiteral("3"), QStringLiteral("5")}));
        QCOMPARE(full.visibility(), Achievement::Dependents);
        QCOMPARE(full.type(), Achievement::Stepped);
        // The repeated "easy" must survive reading, in its original place.
        QCOMPARE(full.options(), QStringList({QStringLiteral("easy"), QStringLiteral("hard"), QStringLiteral("easy")}));
        QCOMPARE(full.steps(), 4);
        QCOMPARE(full.progress(), QVariant(3));

        // Empty lists, unreadable numbers and unknown texts fall back to the defaults.
        const Achievement &sparse = items.at(1);
        QCOMPARE(sparse.id(), QStringLiteral("12"));
        QCOMPARE(sparse.points(), 0);
        QCOMPARE(sparse.steps(), 0);
        QVERIFY(sparse.dependencies().isEmpty());
        QVERIFY(sparse.options().isEmpty());
        QCOMPARE(sparse.visibility(), Achievement::Visible);
        QCOMPARE(sparse.type(), Achievement::Flowing);
        QVERIFY(sparse.progress().isNull());
    }

    // The kind of QVariant depends on the type known when the progress element is reached. In
    // "progress before type" the achievement ends as Stepped, yet its progress is the float 2,
    // since Flowing still applied at that point.
    void progressKindFollowsTypeReadSoFar_data()
    {
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QString>("id");
        QTest::addColumn<Achievement::Type>("type");
        QTest::addColumn<QVariant>("progress");

        const struct {
            const char *id;
            Achievement::Type type;
            QVariant progress;
        } rows[] = {
            {"flowing", Achievement::Flowing, QVariant(0.75f)},
            {"stepped", Achievement::Stepped, QVariant(3)},
            {"namedsteps", Achievement::NamedSteps, QVariant(QStringLiteral("gold"))},
            {"set", Achievement::Set, QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")})},
            {"set, nothing reached", Achievement::Set, QVariant(QStringList())},
            {"progress before type", Achievement::Stepped, QVariant(2.0f)},
            {"no type", Achievement::Flowing, QVariant(0.0f)},
            {"type in capitals", Achievement::Flowing, QVariant(0.5f)},
        };
        // Each of the eight cases is run in both layouts, giving sixteen rows with names such as
        // "set, compact".
        for (const bool compact : {false, true}) {
            for (const auto &row : rows) {
                // The id serves both as part of the row name and as the key looked up in the
                // fixture, so it must equal the item's id there exactly.
                QTest::addRow("%s, %s", row.id, compact ? "compact" : "indented")
                    << compact << QString::fromLatin1(row.id) << row.type << row.progress;
            }
        }
    }
    void progressKindFollowsTypeReadSoFar()
    {
        QFETCH(bool, compact);
        QFETCH(QString, id);
        QFETCH(Achievement::Type, type);
        QFETCH(QVariant, progress);
        const QList<Achievement> items = readList<Achievement>(QStringLiteral("achievement-progress.xml"), compact);
        QCOMPARE(items.size(), 8);
        const auto found = std::find_if(items.cbegin(), items.cend(), [&id](const Achievement &a) { return a.id() == id; });
        // Guards the dereferences of found below.
        QVERIFY(found != items.cend());
        QCOMPARE(found->type(), type);
        // QVariant equality converts between numeric types, so an int 2 would equal the float 2.
        // Comparing the metatypes first makes a wrong kind fail.
        QCOMPARE(found->progress().metaType(), progress.metaType());
        QCOMPARE(found->progress(), progress);
    }

    void listAfterProgressIsStillRead()
    {
        // A "set" progress is a list; whatever follows it directly must not be lost.
        const QList<Achievement> items = readList<Achievement>(QStringLiteral("achievement-progress.xml"), true);
        QCOMPARE(items.size(), 8);
        QCOMPARE(items.at(3).id(), QStringLiteral("set"));
        // Steps default to 0, so a 2 here shows that the element was read and not skipped along
        // with the progress list.
        QCOMPARE(items.at(3).steps(), 2);
    }
};

// The tests need no display, so a main without a GUI application is enough. The moc include after
// it is required because a Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestAchievement)
#include "tst_achievement.moc"
