// CategoryModel: the flattened tree laid out in rows, over the loopback test server.
#include "categorymodel.h"
#include "modelfixture.h"

#include "category.h"

using namespace Calvix;
using namespace CalvixTest;
using namespace Qt::StringLiterals;

namespace
{
/// Categories from "id:parent" pairs ("3:1" is category 3 under 1; "3" has no parent).
QList<Category> categories(const QStringList &pairs)
{
    QList<Category> list;
    for (const QString &pair : pairs) {
        Category category;
        category.setId(pair.section(u':', 0, 0));
        // A pair without a colon has no second section, so section() returns an empty string and
        // the category gets an empty parent id.
        category.setParentId(pair.section(u':', 1, 1));
        list.append(category);
    }
    return list;
}

/// The rows as "id@depth".
QStringList layout(const QList<Category> &list, const QList<QPair<int, int>> &order)
{
    QStringList rows;
    // Each entry is an index into the server's list and a depth, so the pair (2, 1) prints the
    // third category as "id@1".
    for (const auto &[index, depth] : order) {
        rows.append(list.at(index).id() + u'@' + QString::number(depth));
    }
    return rows;
}

// The path is relative to the test data directory. Unlike modelFixture(), a file that can't be
// opened does not end the process: it gives an empty body, and the row counts in the tests then
// fail.
QByteArray fixtureXml(const char *path)
{
    QFile file(QStringLiteral(CALVIX_TEST_DATA_DIR "/") + QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Tests treeOrder() first as a plain function on hand-made lists, then the model that lays out its
// rows from a server's answer. Each model test builds its own server and model, so no state passes
// between them.
class TestCategoryModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void treeOrder_data()
    {
        QTest::addColumn<QStringList>("pairs");
        QTest::addColumn<QStringList>("rows");

        QTest::newRow("flat, as today's servers send it")
            << QStringList {u"1"_s, u"2"_s, u"3"_s} << QStringList {u"1@0"_s, u"2@0"_s, u"3@0"_s};
        // The input indexes come out as 1, 0, 4, 3, 2: a child may precede its parent in the
        // answer, and 111 follows 11 before the sibling 12 is placed.
        QTest::newRow("children after their parent, in server order") << QStringList {u"11:1"_s, u"1"_s, u"2"_s,
            u"12:1"_s, u"111:11"_s} << QStringList {u"1@0"_s, u"11@1"_s, u"111@2"_s, u"12@1"_s, u"2@0"_s};
        // Parent 0 means top level here only because no listed category has the id 0. In
        // deepChainIsNotRecursive() the category 0 exists and does get a child.
        QTest::newRow("unknown parent and parent 0 at the top")
            << QStringList {u"5:99"_s, u"6:0"_s, u"7:6"_s} << QStringList {u"5@0"_s, u"6@0"_s, u"7@1"_s};
        QTest::newRow("own parent") << QStringList {u"4:4"_s, u"8:4"_s} << QStringList {u"4@0"_s, u"8@1"_s};
        // Categories 2 and 3 name each other as parent, so no top-level category leads to them.
        // The earlier one, 2, is put at depth 0 to break the loop, which gives 3 depth 1 and 4
        // depth 2.
        QTest::newRow("cycle: each once, the first at the top") << QStringList {u"1"_s, u"2:3"_s, u"3:2"_s, u"4:3"_s}
                                                                << QStringList {u"1@0"_s, u"2@0"_s, u"3@1"_s, u"4@2"_s};
        // Both categories with id 1 keep a row. Category 2 goes under the one at index 2, so the
        // index order is 0, 2, 1.
        QTest::newRow("repeated id: the later one is the parent")
            << QStringList {u"1"_s, u"2:1"_s, u"1"_s} << QStringList {u"1@0"_s, u"1@0"_s, u"2@1"_s};
    }

    void treeOrder()
    {
        QFETCH(QStringList, pairs);
        const QList<Category> list = categories(pairs);
        QTEST(layout(list, CategoryModel::treeOrder(list)), "rows");
    }

    void deepChainIsNotRecursive()
    {
        // Category i has parent i - 1, so the last of the 20000 sits at depth 19999. A walk that
        // called itself per level would need as many nested stack frames.
        QStringList pairs {u"0"_s};
        for (int i = 1; i < 20000; ++i) {
            pairs.append(QString::number(i) + u':' + QString::number(i - 1));
        }
        const QList<QPair<int, int>> order = CategoryModel::treeOrder(categories(pairs));
        QCOMPARE(order.size(), 20000);
        QCOMPARE(order.constLast().second, 19999);
    }

    void loadsTheTree()
    {
        // Declared before the model so that it is destroyed after it: the provider points at the
        // fixture's platform and server.
        ModelFixture f;
        f.server.route("/ocs/v1/content/categories", Response::ok(fixtureXml("types/catalog-category-tree.xml")));
        CategoryModel model;
        // Attached before the provider is set, so it also watches the first load. In Fatal mode a
        // broken model rule aborts the test at once.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setProvider(f.provider);
        QVERIFY(waitIdle(model));
        QCOMPARE(model.rowCount(), 4);
        QVERIFY(!model.canFetchMore({}));
        QStringList rows;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row);
            rows.append(
                index.data(CategoryModel::IdRole).toString() + u'@' + index.data(CategoryModel::DepthRole).toString());
        }
        QCOMPARE(rows, (QStringList {u"6@0"_s, u"295@1"_s, u"132@0"_s, u"107@0"_s}));
        const QModelIndex child = model.index(1);
        QCOMPARE(child.data(Qt::DisplayRole).toString(), u"KDE Wallpapers"_s);
        QCOMPARE(child.data(CategoryModel::NameRole).toString(), u"wallpapers-kde"_s);
        QCOMPARE(child.data(CategoryModel::ParentIdRole).toString(), u"6"_s);
        QCOMPARE(child.data(CategoryModel::XdgTypeRole).toString(), u"wallpapers"_s);
        QCOMPARE(model.index(0).data(CategoryModel::DisplayNameRole).toString(), u"Artwork & Wallpapers"_s);
        QCOMPARE(model.roleNames().value(CategoryModel::XdgTypeRole), "xdgType");
        // The ids are those of the row itself and of the deeper rows below it. Row 4 is one past
        // the end and gives an empty list.
        QCOMPARE(model.subtreeIds(0), (QStringList {u"6"_s, u"295"_s}));
        QCOMPARE(model.subtreeIds(1), QStringList {u"295"_s});
        QCOMPARE(model.subtreeIds(3), QStringList {u"107"_s});
        QCOMPARE(model.subtreeIds(4), QStringList());
        QCOMPARE(f.server.requestCount(), 1);
    }

    // Another provider while the first list is on its way: the first answer, arriving last, is dropped.
    void staleListDropped()
    {
        ModelFixture f;
        Response slow = Response::ocs(100, "ok", "<category><id>old</id><name>Old</name></category>");
        slow.delayMs = 300;
        f.server.route("/slow/content/categories", slow);
        f.server.route(
            "/fast/content/categories", Response::ocs(100, "ok", "<category><id>new</id><name>New</name></category>"));
        CategoryModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setProvider(f.provider_at("/slow/", u"Slow"_s));
        // The first request must have reached the server before the provider changes, or there
        // would be no late answer to drop.
        QTRY_COMPARE(f.server.requestCount(), 1);
        model.setProvider(f.provider_at("/fast/", u"Fast"_s));
        QVERIFY(waitIdle(model));
        QCOMPARE(model.rowCount(), 1);
        // Longer than the 300 ms delay of the slow answer, so a row "old" would have shown up by
        // now.
        QTest::qWait(500);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.index(0).data(CategoryModel::IdRole).toString(), u"new"_s);
    }

    void errorThenReload()
    {
        ModelFixture f;
        // The queued 503 is used up by the first request. The reload then gets the routed category
        // list.
        f.server.enqueue(Response::withStatus(503));
        f.server.route("/ocs/v1/content/categories", Response::ok(fixtureXml("types/catalog-category-tree.xml")));
        CategoryModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setProvider(f.provider);
        QVERIFY(waitIdle(model));
        QVERIFY(!model.errorString().isEmpty());
        QCOMPARE(model.rowCount(), 0);
        model.reload();
        QVERIFY(waitIdle(model));
        QVERIFY(model.errorString().isEmpty());
        QCOMPARE(model.rowCount(), 4);
    }
};

QTEST_GUILESS_MAIN(TestCategoryModel)
#include "tst_categorymodel.moc"
