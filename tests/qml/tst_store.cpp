// Calvix Store loaded offscreen against calvix-demo-server: its grid shows the catalog's names.
#include <QAbstractItemModel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <QXmlStreamReader>

#include <memory>

class TestStore : public QObject
{
    Q_OBJECT

    QProcess m_server;
    QUrl m_base;
    QUrl m_providers;
    // What the grid is compared with; filled once in initTestCase().
    QStringList m_catalogNames;

    /// Every item name the server lists, asked for directly so the store's own reading is not trusted.
    QStringList catalogNames()
    {
        QNetworkAccessManager network;
        // A relative URL replaces whatever follows the last slash of the base, so the base has to
        // end in a slash for content/data to be added to it.
        QUrl url = m_base.resolved(QUrl(QStringLiteral("content/data")));
        // One request stands in for paging, which covers catalogs of up to 1000 items.
        url.setQuery(QStringLiteral("page=0&pagesize=1000"));
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        // Waiting runs the event loop for at most ten seconds. A timeout gives an empty list,
        // which the size check in initTestCase() turns into a failure.
        if (!reply->isFinished() && !finished.wait(10000)) {
            return {};
        }
        QStringList names;
        QXmlStreamReader xml(reply->readAll());
        while (!xml.atEnd()) {
            // Elements called name count at any depth. A parse error also makes atEnd() true, so
            // broken XML ends the loop with the names read so far.
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"name") {
                names.append(xml.readElementText());
            }
        }
        return names;
    }

    // Calls the grid's method by name, since the grid is known here just as a QQuickItem. The
    // result stays null if the call fails or the grid has no delegate instantiated for that index.
    static QQuickItem *delegateAt(QQuickItem *grid, int index)
    {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
        return item;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server.setStandardErrorFile(QProcess::nullDevice());
        m_server.start(QStringLiteral(CALVIX_DEMO_SERVER_BINARY), {QStringLiteral("--port"), QStringLiteral("0")});
        QVERIFY(m_server.waitForStarted(10000));
        // Waits until two whole lines have arrived. peek() leaves them in the buffer, so the two
        // readLine() calls below each get a complete line: the base URL first, then the provider
        // file's URL.
        QTRY_VERIFY_WITH_TIMEOUT(
            m_server.canReadLine() && m_server.bytesAvailable() > 0 &&
                [this] { return QByteArray(m_server.peek(4096)).count('\n') >= 2; }(),
            10000);
        m_base = QUrl(QString::fromUtf8(m_server.readLine().trimmed()));
        m_providers = QUrl(QString::fromUtf8(m_server.readLine().trimmed()));
        QVERIFY(m_base.isValid());
        m_catalogNames = catalogNames();
        QVERIFY(m_catalogNames.size() > 0);
    }

    void cleanupTestCase()
    {
        // Waiting after the kill lets the process end before its QProcess is destroyed.
        m_server.kill();
        m_server.waitForFinished(5000);
    }

    void gridShowsTheCatalog()
    {
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral(CALVIX_QML_IMPORT_DIR));
        // Initial properties reach the root object while it is being created, so they have to be
        // set before load().
        engine.setInitialProperties(
            {{QStringLiteral("providerFiles"), QVariant::fromValue(QList<QUrl> {m_providers})}});
        engine.load(QUrl::fromLocalFile(QStringLiteral(CALVIX_STORE_QML_DIR "/Main.qml")));
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(window->property("settled").toBool(), 15000);

        auto *grid = window->findChild<QQuickItem *>(QStringLiteral("grid"));
        QVERIFY(grid);
        auto *model = qvariant_cast<QAbstractItemModel *>(grid->property("model"));
        QVERIFY(model);
        // Looks the role number up by its name, so the test does not depend on the model's role
        // enum.
        const int nameRole = model->roleNames().key("name");

        // The first page is on screen: its cards carry the names of the server's items.
        QVERIFY(model->rowCount() > 0);
        QQuickItem *first = delegateAt(grid, 0);
        QVERIFY(first);
        const auto cards = first->findChildren<QQuickItem *>();
        QString shownName;
        // The card is recognised by having both a name and a rating property. If no child has
        // both, shownName stays empty and the comparison below fails for a named item.
        for (QQuickItem *child : cards) {
            if (child->property("name").isValid() && child->property("rating").isValid()) {
                shownName = child->property("name").toString();
            }
        }
        QCOMPARE(shownName, model->index(0, 0).data(nameRole).toString());

        // Scrolling to the end loads the rest: the grid ends up with exactly the catalog.
        for (int i = 0; i < 20 && model->rowCount() < m_catalogNames.size(); ++i) {
            QMetaObject::invokeMethod(grid, "positionViewAtEnd");
            QTest::qWait(100);
        }
        QStringList names;
        for (int row = 0; row < model->rowCount(); ++row) {
            names.append(model->index(row, 0).data(nameRole).toString());
        }
        // Both lists are sorted because only the contents matter here. They remain lists, so an
        // item loaded twice still makes them differ.
        names.sort();
        QStringList expected = m_catalogNames;
        expected.sort();
        QCOMPARE(names, expected);

        // Keyboard: arrows move through the grid, Enter opens the item's page, Esc goes back.
        auto *stack = window->findChild<QQuickItem *>(QStringLiteral("stack"));
        QVERIFY(stack);
        // The window needs to be active and the grid focused before the keys are sent, or they
        // would not reach the grid. Starting at index 0 makes the Right key lead to index 1.
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QMetaObject::invokeMethod(grid, "positionViewAtBeginning");
        grid->setProperty("currentIndex", 0);
        grid->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Right);
        QCOMPARE(grid->property("currentIndex").toInt(), 1);
        QTest::keyClick(window, Qt::Key_Return);
        // The stack is polled because the page may not open at once. Depth 2 is the item's page
        // over the grid; Escape has to bring back depth 1 and the grid's focus.
        QTRY_COMPARE(stack->property("depth").toInt(), 2);
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(stack->property("depth").toInt(), 1);
        QTRY_VERIFY(grid->hasActiveFocus());
    }
};

QTEST_MAIN(TestStore)
#include "tst_store.moc"
