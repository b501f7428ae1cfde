// CommentModel: threads flattened in reading order, paged by top-level comments.
#include "commentmodel.h"
#include "modelfixture.h"

using namespace Calvix;
using namespace CalvixTest;
using namespace Qt::StringLiterals;

// Drives a CommentModel against a loopback server whose pages hold whole comment threads, and
// checks the rows, the paging and the requests that come of it. Each test gives the fixture a
// catalog, sets the provider and a content id, and lets the event loop run until the model is idle
// before it reads rows. The model tester is declared after the model, so it goes first, and it
// aborts the run on a breach of the item model contract.
class TestCommentModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Pages count top-level comments while rows count every comment: pages 0, 1 and 2 bring 2, 2
    // and 1 threads, which makes 5 x 4 = 20 rows.
    void threadInReadingOrder()
    {
        ModelFixture f;
        // Five threads of four comments each, two threads a page.
        f.serve({5, true, -1, modelFixture("comment-thread.xml")});
        CommentModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setPageSize(2);
        model.setProvider(f.provider);
        model.setContentId(u"1001"_s);
        QVERIFY(fetchAll(model, f.server));
        QCOMPARE(f.pagesRequested(), (QList<int> {0, 1, 2}));
        QCOMPARE(f.server.lastRequest().path, "/ocs/v1/comments/data/1/1001/0");
        QCOMPARE(model.totalItems(), 5);
        QCOMPARE(model.rowCount(), 20);

        QStringList rows;
        // With "1.1.1@2" ahead of "1.2@1", a reply's own replies come before its next sibling.
        for (int row = 0; row < 4; ++row) {
            const QModelIndex index = model.index(row);
            rows.append(
                index.data(CommentModel::IdRole).toString() + u'@' + index.data(CommentModel::DepthRole).toString());
        }
        QCOMPARE(rows, (QStringList {u"1@0"_s, u"1.1@1"_s, u"1.1.1@2"_s, u"1.2@1"_s}));
        QCOMPARE(model.index(4).data(CommentModel::IdRole).toString(), u"2"_s);

        const QModelIndex top = model.index(0);
        QCOMPARE(top.data(Qt::DisplayRole).toString(), u"Top 1"_s);
        QCOMPARE(top.data(CommentModel::TextRole).toString(), u"First line & second"_s);
        QCOMPARE(top.data(CommentModel::UserNameRole).toString(), u"kaito"_s);
        QCOMPARE(top.data(CommentModel::ScoreRole).toInt(), 70);
        QVERIFY(top.data(CommentModel::DateRole).toDateTime().isValid());
        QCOMPARE(model.roleNames().value(CommentModel::UserNameRole), "user");
    }

    // A provider alone sends nothing. Each content id then costs one request, hence 2 at the end.
    void anotherItemResets()
    {
        ModelFixture f;
        f.serve({1, true, -1, modelFixture("comment-thread.xml")});
        CommentModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setProvider(f.provider);
        QVERIFY(waitIdle(model));
        QCOMPARE(f.server.requestCount(), 0); // no content id, nothing to ask
        model.setContentId(u"1"_s);
        QVERIFY(waitIdle(model));
        QCOMPARE(model.rowCount(), 4);
        model.setContentId(u"2"_s);
        QCOMPARE(model.rowCount(), 4); // the rows go with the reset, at the next pass of the event loop
        QVERIFY(waitIdle(model));
        // Both ids are served the same catalog, so the count cannot tell them apart; the path
        // below does.
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(f.server.lastRequest().path, "/ocs/v1/comments/data/1/2/0");
        QCOMPARE(f.server.requestCount(), 2);
    }
};

QTEST_GUILESS_MAIN(TestCommentModel)
#include "tst_commentmodel.moc"
