// Calvix Store loaded offscreen against calvix-demo-server (and, for failures the demo server does
// not make, the scripted test server): the grid, the item page, downloads, search, errors, keys.
#include "testserver.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QAbstractItemModel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <QXmlStreamReader>

#include <memory>

// Loads the store's Main.qml in this process and drives it with key presses, invoked signals and
// property reads, while a demo server runs as a child process. One shared server is started in
// initTestCase, which also reads its addresses and the catalog to compare with; init empties the
// download folder before each test. The tests build a fresh engine and window, mostly through
// start(), which returns the handles they work with. Tests that change the catalog or need failing
// replies run a server of their own. Objects are looked up by objectName, so the strings here must
// match the QML, and the results arrive through the event loop, so many checks poll.
class TestStore : public QObject
{
    Q_OBJECT

    QProcess m_server;
    // The first line the server prints; the paths of requests are resolved against it.
    QUrl m_base;
    // The second line the server prints, the provider file that start() uses when it is given
    // none.
    QUrl m_providers;
    QStringList m_catalogNames;

    /// Every item name the server lists, asked for directly so the store's own reading is not trusted.
    QStringList catalogNames()
    {
        QNetworkAccessManager network;
        // The path has no leading slash, so it is appended to the folder of m_base instead of
        // replacing the whole path.
        QUrl url = m_base.resolved(QUrl(QStringLiteral("content/data")));
        // Asks for everything as one page. A catalog of more than 1000 items would be cut short
        // here and no longer match the grid.
        url.setQuery(QStringLiteral("page=0&pagesize=1000"));
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        // A reply that is already finished does not emit the signal again, so waiting without the
        // first test could run into the timeout. A timeout gives an empty list, which initTestCase
        // reports as a failure.
        if (!reply->isFinished() && !finished.wait(10000)) {
            return {};
        }
        QStringList names;
        QXmlStreamReader xml(reply->readAll());
        while (!xml.atEnd()) {
            // Takes each element called name at whatever depth, so the listing must use that tag
            // for item names alone.
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"name") {
                names.append(xml.readElementText());
            }
        }
        return names;
    }

    // Shared by all tests and emptied in init, so a test can compare the complete list of files in
    // it.
    QTemporaryDir m_downloads;
    // Given to item 0 in pagingFailureRow, which expects it to be cut off after two lines. A
    // shorter text would fail there.
    const QString m_longName = QStringLiteral(
        "A Remarkably Long Name for a Wallpaper Pack That Goes On Well Past Two Lines of Any Card");

    // The handles of one running store. The raw pointers refer to objects that live and die with
    // the engine, so they must not be used once the Store is gone. All of them stay null when
    // Main.qml did not load.
    struct Store
    {
        std::unique_ptr<QQmlApplicationEngine> engine;
        QQuickWindow *window = nullptr;
        QQuickItem *grid = nullptr;
        QQuickItem *stack = nullptr;
        QAbstractItemModel *contents = nullptr;

        // Searches the QObject tree, which also reaches dialogs and popups that are not items
        // themselves. item() below follows the visual tree instead.
        QObject *find(const char *name) const { return window->findChild<QObject *>(QString::fromLatin1(name)); }
        /// The visible-tree item of that name, also inside delegates and popups.
        QQuickItem *item(const char *name) const { return itemIn(window->contentItem(), QString::fromLatin1(name)); }
        // Depth first: a child is compared, then everything beneath it, then its next sibling, and
        // the first match wins. The root itself is not compared. For names that repeat in each
        // delegate, pass the delegate as root. Hidden items are found too, so callers test
        // isVisible() where it matters.
        static QQuickItem *itemIn(QQuickItem *root, const QString &name)
        {
            const auto children = root->childItems();
            for (QQuickItem *child : children) {
                if (child->objectName() == name) {
                    return child;
                }
                if (QQuickItem *found = itemIn(child, name)) {
                    return found;
                }
            }
            return nullptr;
        }
        // 1 is the grid alone, 2 means a page lies on top of it.
        int depth() const { return stack->property("depth").toInt(); }
        QString search() const { return contents->property("search").toString(); }
    };

    /// The store as a person starts it, with providerFiles (the demo server's unless given).
    Store start(QList<QUrl> files = {}, bool waitSettled = true)
    {
        Store store;
        store.engine = std::make_unique<QQmlApplicationEngine>();
        store.engine->addImportPath(QStringLiteral(CALVIX_QML_IMPORT_DIR));
        // Initial properties have to be set before load(), so that the window is created with them
        // and does not first start on other providers.
        store.engine->setInitialProperties(
            {{QStringLiteral("providerFiles"), QVariant::fromValue(files.isEmpty() ? QList<QUrl> {m_providers} : files)},
                {QStringLiteral("downloadFolder"), QUrl::fromLocalFile(m_downloads.path())}});
        store.engine->load(QUrl::fromLocalFile(QStringLiteral(CALVIX_STORE_QML_DIR "/Main.qml")));
        // When Main.qml fails to load there is no root object, and the store comes back with a
        // null window, which a caller can check before using it.
        if (store.engine->rootObjects().size() != 1) {
            return store;
        }
        store.window = qobject_cast<QQuickWindow *>(store.engine->rootObjects().constFirst());
        store.grid = store.item("grid");
        store.stack = store.item("stack");
        store.contents = qvariant_cast<QAbstractItemModel *>(store.grid->property("model"));
        if (waitSettled) {
            // A store that does not settle within 15 seconds causes a warning and not a failure,
            // since a static return type other than void rules out QVERIFY here. The checks of the
            // calling test then decide.
            if (!QTest::qWaitFor([&] { return store.window->property("settled").toBool(); }, 15000)) {
                qWarning("the store did not settle");
            }
        }
        // Simulated keys reach the item with active focus, which needs an active window.
        store.window->requestActivate();
        if (!QTest::qWaitForWindowActive(store.window)) {
            qWarning("the window did not become active");
        }
        return store;
    }

    static void type(QWindow *window, const QString &text)
    {
        // The keys go to whatever has the focus at that moment, so the caller must have placed it.
        // The conversion limits the text to Latin-1 characters. "Northern Lights" makes 15 key
        // clicks.
        for (const QChar c : text) {
            QTest::keyClick(window, c.toLatin1());
        }
    }

    /// Opens the first item whose name is name, through the search field and the keyboard.
    static bool openByName(Store &store, const QString &name)
    {
        // Ctrl+F must put the focus in the search field, and the first Return must hand it back to
        // the grid, because the second Return is meant for the grid's current item.
        QTest::keyClick(store.window, Qt::Key_F, Qt::ControlModifier);
        type(store.window, name);
        QTest::keyClick(store.window, Qt::Key_Return);
        // Both conditions are needed: the new search text shows that the search was taken over,
        // and the end of loading shows that the rows belong to it. Otherwise the next Return could
        // open an item of the old list.
        if (!QTest::qWaitFor([&] { return store.search() == name && !store.contents->property("loading").toBool(); })) {
            return false;
        }
        QTest::keyClick(store.window, Qt::Key_Return);
        return QTest::qWaitFor([&] { return store.depth() == 2; });
    }

    static QString accessibleName(QQuickItem *item)
    {
        // An item without an accessible interface gives an empty name, which tabOrder counts as
        // unnamed.
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(item);
        return face ? face->text(QAccessible::Name) : QString();
    }

    /// A demo server of its own, for tests that change its catalog; replies are revalidated on each use.
    struct DemoServer
    {
        QProcess process;
        QUrl base;
        QUrl providers;
        bool start()
        {
            // Error output is thrown away, so it cannot fill a pipe that nobody reads here.
            process.setStandardErrorFile(QProcess::nullDevice());
            // Port 0 lets the system choose a free port, so several servers can run side by side.
            // The real address is then known only from what the process prints.
            process.start(QStringLiteral(CALVIX_DEMO_SERVER_BINARY),
                {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--max-age"), QStringLiteral("0")});
            if (!process.waitForStarted(10000)
                || !QTest::qWaitFor([&] { return process.peek(4096).count('\n') >= 2; }, 10000)) {
                return false;
            }
            // The order is fixed by the server's output: the base address first, the provider file
            // second.
            base = QUrl(QString::fromUtf8(process.readLine().trimmed()));
            providers = QUrl(QString::fromUtf8(process.readLine().trimmed()));
            return base.isValid();
        }
        /// A new version of item id, as when its author uploads one.
        bool publish(const QString &id)
        {
            QNetworkAccessManager network;
            // The leading slash replaces the whole path of base and keeps its host and port,
            // unlike the relative path in catalogNames().
            std::unique_ptr<QNetworkReply> reply(
                network.post(QNetworkRequest(base.resolved(QUrl(QStringLiteral("/admin/publish/") + id))), QByteArray()));
            QSignalSpy finished(reply.get(), &QNetworkReply::finished);
            // True only when the reply ended within 10 seconds and without a network error, so a
            // test can put the call straight into QVERIFY.
            return (reply->isFinished() || finished.wait(10000)) && reply->error() == QNetworkReply::NoError;
        }
        ~DemoServer()
        {
            // Runs also when a test returns early from a failed check, so no server process is
            // left behind.
            process.kill();
            process.waitForFinished(5000);
        }
    };

    // Null gives an empty text, so a polling check can start before the page with the item has
    // been built.
    static QString textOf(QQuickItem *item) { return item ? item->property("text").toString() : QString(); }
    // Emits the signal itself, with no mouse event. It works wherever the button lies, but also on
    // a hidden or disabled one, so tests check visibility or the enabled state separately.
    static void click(QQuickItem *button) { QMetaObject::invokeMethod(button, "clicked"); }

    // Null when the view has not created a delegate for that index, for instance because the row
    // lies far outside the visible part.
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
        // Same wait as in DemoServer::start(): both address lines must be complete before the
        // first is read.
        QTRY_VERIFY_WITH_TIMEOUT(
            m_server.canReadLine() && m_server.bytesAvailable() > 0 &&
                [this] { return QByteArray(m_server.peek(4096)).count('\n') >= 2; }(),
            10000);
        m_base = QUrl(QString::fromUtf8(m_server.readLine().trimmed()));
        m_providers = QUrl(QString::fromUtf8(m_server.readLine().trimmed()));
        QVERIFY(m_base.isValid());
        m_catalogNames = catalogNames();
        // A failure in initTestCase makes Qt Test skip the test functions, so they do not run
        // against an empty catalog.
        QVERIFY(m_catalogNames.size() > 0);
    }

    void cleanupTestCase()
    {
        m_server.kill();
        m_server.waitForFinished(5000);
    }

    void init()
    {
        // Runs before each data row as well. removeRecursively() deletes the folder itself too, so
        // it has to be made again for the store to save into.
        QDir(m_downloads.path()).removeRecursively();
        QDir().mkpath(m_downloads.path());
    }

    void gridShowsTheCatalog()
    {
        // Builds its own engine instead of calling start(), so this test runs without a
        // downloadFolder given from outside.
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral(CALVIX_QML_IMPORT_DIR));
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
        // roleNames() maps numbers to names; key() looks it up backwards, so the test does not
        // depend on the role's number.
        const int nameRole = model->roleNames().key("name");

        // The first page is on screen: its cards carry the names of the server's items.
        QVERIFY(model->rowCount() > 0);
        QQuickItem *first = delegateAt(grid, 0);
        QVERIFY(first);
        const auto cards = first->findChildren<QQuickItem *>();
        QString shownName;
        for (QQuickItem *child : cards) {
            // The card is recognised by having both a name and a rating property, whatever its
            // type. If nothing matches, shownName stays empty and the comparison below fails.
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
        // Both lists are sorted because the store may show another order than the server.
        // Comparing whole lists still catches a name that is missing or loaded twice.
        names.sort();
        QStringList expected = m_catalogNames;
        expected.sort();
        QCOMPARE(names, expected);

        // Keyboard: arrows move through the grid, Enter opens the item's page, Esc goes back.
        auto *stack = window->findChild<QQuickItem *>(QStringLiteral("stack"));
        QVERIFY(stack);
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // The loop above left the view at its end. Going back to index 0 gives the Right key a
        // known start, so that it must arrive at 1.
        QMetaObject::invokeMethod(grid, "positionViewAtBeginning");
        grid->setProperty("currentIndex", 0);
        grid->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Right);
        QCOMPARE(grid->property("currentIndex").toInt(), 1);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE(stack->property("depth").toInt(), 2);
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(stack->property("depth").toInt(), 1);
        // Without the focus back on the grid, the next key press after Escape would go nowhere
        // useful.
        QTRY_VERIFY(grid->hasActiveFocus());
    }

    // The window fits the screen it opens on, whatever the scale.
    void windowFitsTheScreen()
    {
        Store store = start();
        QVERIFY(store.window);
        // The available geometry leaves out panels and docks. Window and screen are both measured
        // in device-independent pixels, so the comparison holds at each scale factor.
        const QRect available = store.window->screen()->availableGeometry();
        QVERIFY2(store.window->width() <= available.width() && store.window->height() <= available.height(),
            qPrintable(QStringLiteral("%1x%2 on %3x%4")
                           .arg(store.window->width())
                           .arg(store.window->height())
                           .arg(available.width())
                           .arg(available.height())));
    }

    // Before anything arrived the store says it is loading, not that there is nothing.
    void loadingSaysLoading()
    {
        // Does not wait for the store to settle, because by then the loading text would have been
        // replaced.
        Store store = start({}, false);
        QVERIFY(store.window);
        const auto texts = store.window->findChildren<QQuickItem *>(QStringLiteral("statusText"));
        QVERIFY(!texts.isEmpty());
        for (QQuickItem *text : texts) {
            // Several items can carry this objectName; the hidden ones may hold another text, so
            // only the visible ones are compared.
            if (text->isVisible()) {
                QCOMPARE(text->property("text").toString(), QStringLiteral("Loading\u2026"));
            }
        }
        QCOMPARE(store.item("footerText")->property("text").toString(), QStringLiteral("Loading\u2026"));
    }

    // A download belongs to the window: Back does not stop it, the panel lists it, and asking for
    // the same file again says it is there instead of saving "name (1).jpg".
    void downloadsLiveInTheWindow()
    {
        Store store = start();
        QVERIFY(openByName(store, QStringLiteral("Northern Lights")));
        QQuickItem *button = nullptr;
        // Assigns and tests in one step: the page is still being built, so the lookup is repeated
        // until it gives an item. The extra parentheses mark the assignment as intended.
        QTRY_VERIFY((button = store.item("downloadButton")));
        QMetaObject::invokeMethod(button, "clicked");
        // Escape follows the click at once, so the page is left without waiting for the download.
        // The list read below belongs to the window and must still hold the job.
        QTest::keyClick(store.window, Qt::Key_Escape);
        QTRY_COMPARE(store.depth(), 1);

        const QVariantList downloads = store.window->property("downloads").toList();
        QCOMPARE(downloads.size(), 1);
        QObject *job = downloads.constFirst().value<QObject *>();
        QVERIFY(job);
        QTRY_COMPARE_WITH_TIMEOUT(job->property("state").toInt(), 2, 10000); // Finished
        // Kept until the end of the test, where the folder must hold the same single file after
        // the second download.
        const QStringList saved = QDir(m_downloads.path()).entryList(QDir::Files);
        QCOMPARE(saved, QStringList {QStringLiteral("northern-lights-1920x1080.jpg")});

        QObject *panel = store.find("downloadsPanel");
        QMetaObject::invokeMethod(panel, "open");
        QTRY_VERIFY(panel->property("opened").toBool());
        auto *list = store.item("downloadList");
        QTRY_COMPARE(list->property("count").toInt(), 1);
        QMetaObject::invokeMethod(panel, "close");
        QTRY_VERIFY(!panel->property("opened").toBool());
        QTRY_VERIFY(store.grid->hasActiveFocus()); // the keyboard is back where it was

        // Again: the store asks; Replace keeps one file.
        QTest::keyClick(store.window, Qt::Key_Return);
        QTRY_COMPARE(store.depth(), 2);
        QTRY_VERIFY((button = store.item("downloadButton")));
        QMetaObject::invokeMethod(button, "clicked");
        QObject *dialog = store.find("existsDialog");
        QTRY_VERIFY(dialog->property("opened").toBool());
        // While the dialog is open no second job may exist; it is added by accepting.
        QCOMPARE(store.window->property("downloads").toList().size(), 1);
        QMetaObject::invokeMethod(dialog, "accept");
        // The finished job stays in the list, so two jobs now stand for one file. The new one is
        // last.
        QTRY_COMPARE(store.window->property("downloads").toList().size(), 2);
        job = store.window->property("downloads").toList().constLast().value<QObject *>();
        QTRY_COMPARE_WITH_TIMEOUT(job->property("state").toInt(), 2, 10000);
        QCOMPARE(QDir(m_downloads.path()).entryList(QDir::Files), saved);
    }

    // Ctrl+F, words and Enter on an item page: back to the grid with the results, keys working.
    void searchFromAnItemPage()
    {
        Store store = start();
        QVERIFY(openByName(store, QStringLiteral("Northern Lights")));
        QTest::keyClick(store.window, Qt::Key_F, Qt::ControlModifier);
        // The earlier search left other words behind, so the comparison with exactly "cursor" also
        // shows that typing replaced them and did not add to them.
        type(store.window, QStringLiteral("cursor"));
        QTest::keyClick(store.window, Qt::Key_Return);
        QTRY_COMPARE(store.depth(), 1);
        QCOMPARE(store.search(), QStringLiteral("cursor"));
        QTRY_VERIFY(!store.contents->property("loading").toBool());
        QVERIFY(store.contents->rowCount() > 0);
        QTRY_VERIFY(store.grid->hasActiveFocus());
        // Return is sent without touching the grid first, which works only if the search gave it
        // both the focus and a current item.
        QTest::keyClick(store.window, Qt::Key_Return);
        QTRY_COMPARE(store.depth(), 2);
        QTest::keyClick(store.window, Qt::Key_Escape);
        QTRY_COMPARE(store.depth(), 1);
    }

    // The arrows in the category list apply the category at once; a search then covers all
    // categories unless the user narrows it, and the page says which.
    void searchScope()
    {
        Store store = start();
        auto *categories = store.item("categoryList");
        QVERIFY(categories);
        QVERIFY(store.contents->property("categoryIds").toStringList().isEmpty()); // "All categories" at start
        categories->forceActiveFocus();
        // Moves from "All categories" to the entry below it. No Return follows, so the filter must
        // react to the move alone.
        QTest::keyClick(store.window, Qt::Key_Down);
        QTRY_VERIFY(!store.contents->property("categoryIds").toStringList().isEmpty());
        QTRY_VERIFY(!store.contents->property("loading").toBool());
        // Counted now, because the search below replaces the rows of the same model. The number is
        // checked at the end of the test.
        const int inCategory = store.contents->rowCount();

        QTest::keyClick(store.window, Qt::Key_F, Qt::ControlModifier);
        type(store.window, QStringLiteral("cursor"));
        QTest::keyClick(store.window, Qt::Key_Return);
        QTRY_COMPARE(store.search(), QStringLiteral("cursor"));
        // Checked without waiting: once the new search text is set, the category filter must
        // already be cleared, or the request would cover the old category.
        QVERIFY(store.contents->property("categoryIds").toStringList().isEmpty());
        QTRY_VERIFY(!store.contents->property("loading").toBool());
        QVERIFY(store.contents->rowCount() > 0);
        QCOMPARE(store.item("searchScope")->property("text").toString(), QStringLiteral("Searching all categories"));

        QMetaObject::invokeMethod(store.item("searchScopeButton"), "clicked");
        QTRY_VERIFY(!store.contents->property("categoryIds").toStringList().isEmpty());
        // Just the start of the text is compared; the rest may name the category.
        QVERIFY(store.item("searchScope")->property("text").toString().startsWith(QStringLiteral("Searching only in")));
        QVERIFY(inCategory > 0);
    }

    // A provider file that cannot be read: the error page with the reason, the address on
    // demand, Try again; Ctrl+R reads the file again.
    void providerErrorAndReload()
    {
        // init has emptied this folder, so the file does not exist yet and the first read must
        // fail.
        const QString path = m_downloads.filePath(QStringLiteral("providers.xml"));
        Store store = start({QUrl::fromLocalFile(path)}, false);
        QTRY_VERIFY(store.window->property("width").toInt() > 0);
        auto *status = store.item("gridStatus");
        QTRY_VERIFY(!status->property("errorString").toString().isEmpty());
        QVERIFY(status->isVisible());
        QVERIFY(status->property("errorDetails").toString().endsWith(QStringLiteral("providers.xml")));
        // The short reason must not show the folder path; the address is in the details, which the
        // check above covers.
        QVERIFY(!status->property("errorString").toString().contains(m_downloads.path()));
        // Looked up inside the status item, so that a button of the same name elsewhere in the
        // window is not taken for it.
        QVERIFY(Store::itemIn(status, QStringLiteral("retryButton"))->isVisible());

        // The file appears; Ctrl+R reads it and the catalog comes.
        QNetworkAccessManager network;
        // The demo server's own provider file is fetched and saved under the path the store
        // already knows.
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(m_providers)));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(reply->isFinished() || finished.wait(10000));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(reply->readAll());
        // Closing writes out the buffered data, so the reload below reads a complete file.
        file.close();
        QTest::keyClick(store.window, Qt::Key_R, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(store.window->property("settled").toBool(), 15000);
        QVERIFY(status->property("errorString").toString().isEmpty());
    }

    // A page after the first fails: a row under the cards with its own Try again, which loads the
    // page without going back to the top.
    void pagingFailureRow()
    {
        CalvixTest::TestServer server;
        const QByteArray base = server.url(QStringLiteral("/ocs/v1/")).toString().toUtf8();
        // The handler holds this by reference, so changing it here changes the server's answer to
        // the next request.
        bool failing = true;
        server.setHandler([&](const CalvixTest::Request &request) {
            if (request.path == "/ocs/providers.xml") {
                return CalvixTest::Response::ok("<providers><provider><id>t</id><location>" + base
                    + "</location><name>Paging Store</name><services><content ocsversion=\"1.6\"/></services>"
                      "</provider></providers>");
            }
            if (request.path == "/ocs/v1/content/categories") {
                return CalvixTest::Response::ocs(100, "ok", "<category><id>1</id><name>Things</name></category>");
            }
            const int page = request.queryItems().queryItemValue(QStringLiteral("page")).toInt();
            const int size = request.queryItems().queryItemValue(QStringLiteral("pagesize")).toInt();
            // Pages count from 0, so this is the second one. The first must succeed for there to
            // be cards that the error row can stand under.
            if (page == 1 && failing) {
                return CalvixTest::Response::withStatus(503);
            }
            QByteArray data;
            // With a page size of 25, page 1 would give items 25 to 49 and page 2 the last ten, 50
            // to 59, because of the limit of 60.
            for (int n = page * size; n < qMin(60, (page + 1) * size); ++n) {
                const QByteArray name = n == 0 ? m_longName.toUtf8() : "Thing " + QByteArray::number(n);
                data += "<content details=\"summary\"><id>" + QByteArray::number(n) + "</id><name><![CDATA[" + name
                    + "]]></name><score>50</score><downloads>1</downloads></content>";
            }
            // The total of 60 is sent with each page, so the store knows after the first that more
            // can be asked for.
            return CalvixTest::Response::ocs(100, "ok", data, {}, "<totalitems>60</totalitems>");
        });
        Store store = start({server.url(QStringLiteral("/ocs/providers.xml"))});
        QVERIFY(store.contents->rowCount() > 0);

        // On the way: a long name takes two lines, and its card shows it whole as a tooltip.
        QQuickItem *card = delegateAt(store.grid, 0);
        QVERIFY(card);
        QQuickItem *name = Store::itemIn(card, QStringLiteral("cardName"));
        QVERIFY(name);
        QCOMPARE(name->property("lineCount").toInt(), 2);
        QVERIFY(name->property("truncated").toBool());
        // The card is expected exactly two levels above its name label. Another wrapper item in
        // the QML would make the tooltip checks read the wrong item.
        QQuickItem *itemCard = name->parentItem()->parentItem();
        // ToolTip.text is an attached property, which property() cannot look up. QQmlProperty
        // needs the context of the item to resolve the ToolTip name through its imports.
        QCOMPARE(QQmlProperty(itemCard, QStringLiteral("ToolTip.text"), qmlContext(itemCard)).read().toString(),
            m_longName);
        // The tooltip must also appear for keyboard users, so the focus is given to the grid and
        // no mouse is moved.
        store.grid->forceActiveFocus();
        QTRY_VERIFY(QQmlProperty(itemCard, QStringLiteral("ToolTip.visible"), qmlContext(itemCard)).read().toBool());
        // Scrolls until the failed page has put up its row, for at most 20 rounds of 100 ms. The
        // check after the loop tells a shown row from a loop that ran out.
        for (int i = 0; i < 20 && store.item("pagingError") && !store.item("pagingError")->isVisible(); ++i) {
            QMetaObject::invokeMethod(store.grid, "positionViewAtEnd");
            QTest::qWait(100);
        }
        auto *row = store.item("pagingError");
        QVERIFY(row && row->isVisible());
        QVERIFY(!store.item("gridStatus")->isVisible()); // not drawn over the cards
        const int before = store.contents->rowCount();
        // A position above 0 shows that the view really was scrolled. Otherwise the later
        // comparison would also hold for a grid that had jumped to the top.
        const qreal y = store.grid->property("contentY").toReal();
        QVERIFY(y > 0);
        // Has to change before the retry is sent, or page 1 would fail again.
        failing = false;
        QMetaObject::invokeMethod(store.item("pagingRetry"), "clicked");
        QTRY_VERIFY(store.contents->rowCount() > before);
        // The new rows must be appended: a model reset would move the view and change contentY.
        QCOMPARE(store.grid->property("contentY").toReal(), y);
        QTRY_VERIFY(!row->isVisible());
    }

    // The keyboard alone: Tab goes through the main path, each stop with an accessible name.
    void tabOrder()
    {
        // Switched on before the window is created, so that its items take part in accessibility
        // from the start.
        QAccessible::setActive(true);
        Store store = start();
        store.item("searchField")->forceActiveFocus();
        QStringList stops;
        QStringList unnamed;
        for (int i = 0; i < 10; ++i) {
            QQuickItem *focused = store.window->activeFocusItem();
            QVERIFY(focused);
            QQuickItem *named = focused;
            // The focus often lies on an inner part of a control that has no objectName, so the
            // parents are searched for one. The accessible name is still taken from the focused
            // item itself.
            while (named && named->objectName().isEmpty()) {
                named = named->parentItem();
            }
            stops.append(named ? named->objectName() : QString());
            if (accessibleName(focused).isEmpty()) {
                // Reports the nearest named parent and the class, such as sortBox/ClassName, so
                // the item can be found from the failure message.
                unnamed.append(stops.constLast() + u'/' + QString::fromLatin1(focused->metaObject()->className()));
            }
            QTest::keyClick(store.window, Qt::Key_Tab);
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u',')));
        // Ten stops are recorded for eight expected names. Their presence is checked here, not
        // their order.
        for (const char *name : {"searchField", "sortBox", "installedButton", "updatesButton", "downloadsButton", "categoryList",
                 "grid", "providerBox"}) {
            QVERIFY2(stops.contains(QString::fromLatin1(name)), qPrintable(stops.join(u',')));
        }
        QAccessible::setActive(false);
    }

    // Install from the item page, see it installed on the card and the Installed page; a new
    // version shows as an update with its reason and the badge; Update all; Remove. Into a
    // temporary XDG_DATA_HOME, the folders and registry the command-line client uses too.
    void installUpdateRemove_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("reason");
        // The rows cover an archive that is unpacked into a folder and a single file that is
        // stored as it is. They also cover two kinds of reason, a changed file name and a changed
        // version.
        QTest::newRow("icon theme archive") << QStringLiteral("Candy Round") << QStringLiteral("1008")
                                            << QStringLiteral("icons/candy-round/index.theme")
                                            << QStringLiteral("new file name candy-round-2.1.tar.gz");
        QTest::newRow("wallpaper file") << QStringLiteral("Slate Minimal") << QStringLiteral("1006")
                                        << QStringLiteral("wallpapers/slate-minimal-1920x1080.png")
                                        << QStringLiteral("version 0.9 \u2192 0.10");
    }

    void installUpdateRemove()
    {
        QFETCH(QString, name);
        QFETCH(QString, id);
        QFETCH(QString, installed);
        QFETCH(QString, reason);
        QTemporaryDir data;
        const QByteArray oldData = qgetenv("XDG_DATA_HOME");
        const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
        // Both variables must be set before the store is created, so that the registry and the
        // files of this test start out empty.
        qputenv("XDG_DATA_HOME", data.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CACHE_HOME", data.filePath(QStringLiteral("cache")).toUtf8());
        // QVERIFY and QCOMPARE leave the function on failure. The guard puts the old values back
        // on that way too, so later tests are not affected.
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_DATA_HOME", oldData);
            qputenv("XDG_CACHE_HOME", oldCache);
        });
        const QString file = data.filePath(QStringLiteral("data/") + installed);
        // Publishing changes the catalog, which would disturb the other tests on the shared
        // server. Declared before the store, so it is still running while the store is torn down.
        DemoServer server;
        QVERIFY(server.start());
        Store store = start({server.providers});
        QVERIFY(store.window);

        QVERIFY(openByName(store, name));
        QTRY_VERIFY(store.item("installButton") && store.item("installButton")->isVisible());
        QCOMPARE(textOf(store.item("installStateText")), QStringLiteral("Not installed"));
        QVERIFY(!accessibleName(store.item("installButton")).isEmpty());
        click(store.item("installButton"));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(store.item("installStateText")), QStringLiteral("Installed"), 15000);
        QVERIFY(QFile::exists(file));
        QVERIFY(store.item("openFolderButton")->isVisible());
        QVERIFY(store.item("removeButton")->isVisible());
        QVERIFY(!store.item("installError")->isVisible());

        // Back on the grid the card says so; the Installed page lists it with its version.
        QTest::keyClick(store.window, Qt::Key_Escape);
        QTRY_COMPARE(store.depth(), 1);
        // The search from openByName is still in effect, so the item is expected at index 0.
        QTRY_COMPARE(textOf(Store::itemIn(delegateAt(store.grid, 0), QStringLiteral("cardInstallState"))),
            QStringLiteral("Installed"));
        click(store.item("installedButton"));
        QTRY_COMPARE(store.depth(), 2);
        QTRY_VERIFY(store.item("installedList"));
        // Exactly one, because the data folder is new for each row.
        QCOMPARE(store.item("installedList")->property("count").toInt(), 1);
        QTest::keyClick(store.window, Qt::Key_Escape);
        QTRY_COMPARE(store.depth(), 1);
        QVERIFY(!store.item("updateBadge")->isVisible());

        // A new version: the Updates page checks, the badge counts it, the row and the item page say why.
        QTest::qWait(1100); // the server's dates have whole seconds
        QVERIFY(server.publish(id));
        click(store.item("updatesButton"));
        QTRY_COMPARE(store.depth(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(textOf(store.item("updateBadgeText")), QStringLiteral("1"), 10000);
        QVERIFY(store.item("updateBadge")->isVisible());
        QCOMPARE(accessibleName(store.item("updatesButton")), QStringLiteral("Updates, 1 available"));
        QQuickItem *list = store.item("updateList");
        QVERIFY(list);
        QQuickItem *row = delegateAt(list, 0);
        QVERIFY(row && row->isVisible());
        // A screen reader gets the item and the reason in one phrase, for example "Slate Minimal:
        // version 0.9 → 0.10".
        QCOMPARE(accessibleName(row), name + QStringLiteral(": ") + reason);
        QTest::keyClick(store.window, Qt::Key_Escape);
        QTRY_COMPARE(store.depth(), 1);
        QTRY_COMPARE(textOf(Store::itemIn(delegateAt(store.grid, 0), QStringLiteral("cardInstallState"))),
            QStringLiteral("Update available"));
        QTest::keyClick(store.window, Qt::Key_Return);
        QTRY_COMPARE(store.depth(), 2);
        QTRY_COMPARE(textOf(store.item("installStateText")), QStringLiteral("Update available: ") + reason);
        QVERIFY(store.item("updateButton")->isVisible());

        // Update all from the Updates page: the badge goes, the row is gone, the new version is installed.
        QTest::keyClick(store.window, Qt::Key_Escape);
        QTRY_COMPARE(store.depth(), 1);
        click(store.item("updatesButton"));
        // click() would go through on a disabled button too, so the test first waits until the
        // page has something to update and enables it.
        QTRY_VERIFY(store.item("updateAllButton") && store.item("updateAllButton")->isEnabled());
        click(store.item("updateAllButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!store.item("updateBadge")->isVisible(), 15000);
        QTRY_VERIFY(store.item("emptyText")->isVisible());
        // Both versions install to the same path, so this shows that the update left the file in
        // place, not which version it is.
        QVERIFY(QFile::exists(file));
        QTest::keyClick(store.window, Qt::Key_Escape);
        QTRY_COMPARE(store.depth(), 1);

        // Remove from the item page: the files go, the item can be installed again.
        QTest::keyClick(store.window, Qt::Key_Return);
        QTRY_COMPARE(store.depth(), 2);
        QTRY_COMPARE(textOf(store.item("installStateText")), QStringLiteral("Installed"));
        click(store.item("removeButton"));
        QTRY_COMPARE(textOf(store.item("installStateText")), QStringLiteral("Not installed"));
        // Not polled: by the time the text says "Not installed" the file must already be gone.
        QVERIFY(!QFile::exists(file));
        QVERIFY(store.item("installButton")->isVisible());
    }

    // Sign in through the dialog, rate an item (the user's own rating shown), write a comment
    // and a reply: the thread shows both.
    void signInRateAndComment()
    {
        Store store = start();
        QVERIFY(openByName(store, QStringLiteral("Northern Lights")));
        QObject *dialog = store.find("signInDialog");
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(dialog->property("opened").toBool());
        // type() sends keys to the focused item, so the dialog must have moved the focus into the
        // field before the first letter.
        QTRY_VERIFY(store.item("signInUser")->hasActiveFocus());
        type(store.window, QStringLiteral("demo"));
        // Return in the user field moves on to the password; there it sends the form.
        QTest::keyClick(store.window, Qt::Key_Return);
        QTRY_VERIFY(store.item("signInPassword")->hasActiveFocus());
        type(store.window, QStringLiteral("demo"));
        QTest::keyClick(store.window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->property("opened").toBool(), 10000);
        QCOMPARE(store.item("accountButton")->property("text").toString(), QStringLiteral("demo"));

        // Rating with the keyboard: to the stars, four to the right, Enter.
        auto *stars = store.item("ownRating");
        QVERIFY(stars && stars->property("interactive").toBool());
        stars->forceActiveFocus();
        // Four steps to the right select four stars, and each star counts 20, so the rating
        // becomes 4 × 20 = 80. It is Return that submits it.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(store.window, Qt::Key_Right);
        }
        QTest::keyClick(store.window, Qt::Key_Return);
        QTRY_COMPARE(stars->property("rating").toInt(), 80);
        QCOMPARE(store.item("ownRatingText")->property("text").toString(), QStringLiteral("4 of 5, thank you"));

        // A comment, then the thread has it.
        auto *page = qvariant_cast<QQuickItem *>(store.stack->property("currentItem"));
        QVERIFY(page);
        // Takes the first item model below the current page, so the comment model has to be the
        // first one found there.
        auto *comments = page->findChild<QAbstractItemModel *>();
        QVERIFY(comments);
        // A count taken while the thread is still loading would be too low, and before + 1 would
        // then be reached without the new comment.
        QTRY_VERIFY(!comments->property("loading").toBool());
        const int before = comments->rowCount();
        store.item("commentText")->forceActiveFocus();
        type(store.window, QStringLiteral("Lovely colours"));
        QMetaObject::invokeMethod(store.item("sendComment"), "clicked");
        QTRY_COMPARE_WITH_TIMEOUT(comments->rowCount(), before + 1, 10000);
        // The field must be cleared after sending, so that a second click does not send the same
        // text again.
        QCOMPARE(store.item("commentText")->property("text").toString(), QString());
    }
};

// Creates the application object and runs the slots. The class is declared in a .cpp file, so the
// moc file is included after it.
QTEST_MAIN(TestStore)
#include "tst_store.moc"
