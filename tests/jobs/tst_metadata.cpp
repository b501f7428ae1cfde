// Metadata defaults and copy-on-write.
#include "metadata.h"

#include <QTest>

using namespace Calvix;

class TestMetadata : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults()
    {
        Metadata metadata;
        QCOMPARE(metadata.error(), Metadata::NoError);
        QCOMPARE(metadata.statusCode(), 0);
        QCOMPARE(metadata.totalItems(), 1);
        QCOMPARE(metadata.itemsPerPage(), 1);
        QVERIFY(metadata.statusString().isEmpty());
        QVERIFY(metadata.message().isEmpty());
        QVERIFY(metadata.resultingId().isEmpty());
        QVERIFY(metadata.headers().isEmpty());
    }

    void copiesDetachOnWrite()
    {
        Metadata original;
        original.setStatusCode(-5);
        original.setMessage(QStringLiteral("first"));
        Metadata copy = original;
        (void)copy.message(); // a non-const getter detaches, which must not disturb the original
        copy.setMessage(QStringLiteral("second"));
        copy.setTotalItems(9);
        copy.setError(Metadata::OcsError);
        QCOMPARE(original.message(), QStringLiteral("first"));
        QCOMPARE(original.totalItems(), 1);
        QCOMPARE(original.error(), Metadata::NoError);
        QCOMPARE(original.statusCode(), -5);
        QCOMPARE(copy.message(), QStringLiteral("second"));
    }
};

QTEST_GUILESS_MAIN(TestMetadata)
#include "tst_metadata.moc"
