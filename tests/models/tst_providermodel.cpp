// ProviderModel: rows follow the manager's providerAdded.
#include "providermodel.h"

#include "providermanager.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Calvix;
using namespace Qt::StringLiterals;

namespace
{
// Checks that the rows of a ProviderModel follow a ProviderManager as providers are added, read
// again and finally detached. providerFile() writes a list of one provider; its id is fixed, so
// the location is what tells two apart. Name and location go into the XML unescaped and must not
// contain characters such as & or <. The test feeds these texts to the manager before and after
// the model exists.
QString providerFile(const QString &name, const QString &location)
{
    return u"<providers><provider><id>x</id><location>"_s + location + u"</location><name>"_s + name
        + u"</name><services><content ocsversion=\"1.6\"/></services></provider></providers>"_s;
}
} // namespace

class TestProviderModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsFollowTheManager()
    {
        // Without plug-ins, what is installed on the machine cannot affect the test.
        ProviderManager manager(ProviderManager::DisablePlugins);
        manager.addProviderFromXml(providerFile(u"Zeta"_s, u"http://127.0.0.1:1/z/"_s));
        manager.addProviderFromXml(providerFile(u"Alpha"_s, u"http://127.0.0.1:1/a/"_s));
        // Made after two providers were added, so the model has to read those from the manager
        // itself.
        ProviderModel model(&manager);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(0).data().toString(), u"Alpha"_s); // known ones sorted by name

        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        manager.addProviderFromXml(providerFile(u"Beta"_s, u"http://127.0.0.1:1/b/"_s));
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(model.rowCount(), 3);
        // Beta stays behind Zeta: sorting covers only the first fill, so earlier rows keep their
        // numbers.
        QCOMPARE(model.index(2).data(ProviderModel::NameRole).toString(), u"Beta"_s); // new ones appended

        // Read again under the same base URL: the row is replaced, not repeated.
        manager.addProviderFromXml(providerFile(u"Beta renamed"_s, u"http://127.0.0.1:1/b/"_s));
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(changed.size(), 1);
        const QModelIndex beta = model.index(2);
        QCOMPARE(beta.data().toString(), u"Beta renamed"_s);
        QCOMPARE(beta.data(ProviderModel::BaseUrlRole).toUrl(), QUrl(u"http://127.0.0.1:1/b/"_s));
        QCOMPARE(beta.data(ProviderModel::ProviderRole).value<Provider>().name(), u"Beta renamed"_s);
        QVERIFY(model.providerAt(2).hasContentService());
        // Row 3 is one past the end.
        QVERIFY(!model.providerAt(3).isValid());

        model.setManager(nullptr);
        QCOMPARE(model.rowCount(), 0);
        // The manager lives on, so a connection left over from before would bring Gamma in as a
        // row.
        manager.addProviderFromXml(providerFile(u"Gamma"_s, u"http://127.0.0.1:1/g/"_s));
        QCOMPARE(model.rowCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestProviderModel)
#include "tst_providermodel.moc"
