// Calvix Store: browse and download the content of OCS servers.
//   calvix-store --provider-file URL [--provider-file URL ...] [--open TEXT] [--downloads]
//                [--updates] [--screenshot FILE]
// With --screenshot the store waits until the catalog and its pictures are shown, saves the
// window to FILE and quits (exit status 1 if nothing settled within the time limit).
#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <cstdio>

// Turns the command line into initial properties of the QML root object, loads the main QML file
// and runs the event loop; browsing itself is left to the QML side. The style, import path and
// properties have to be in place before the load. For a screenshot, a timer polls the window's
// "settled" property and ends the program with the result.
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("calvix-store"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Calvix Store"));

    // A style named in the environment wins; a variable that is set but empty counts as unset. The
    // style must be chosen before any QML using the controls is loaded.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE")) {
        QQuickStyle::setStyle(QStringLiteral("Fusion"));
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Browse and download the content of OCS servers."));
    parser.addHelpOption();
    const QCommandLineOption providerFile(QStringLiteral("provider-file"),
        QStringLiteral("Provider file to read (URL or path); may be repeated."), QStringLiteral("URL"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
        QStringLiteral("Save the window to FILE once the catalog is shown, then quit."), QStringLiteral("FILE"));
    const QCommandLineOption open(QStringLiteral("open"),
        QStringLiteral("Search for TEXT and open the first item found."), QStringLiteral("TEXT"));
    const QCommandLineOption downloads(QStringLiteral("downloads"),
        QStringLiteral("With --open: download the item's first files into a temporary folder and show the "
                       "Downloads panel (for screenshots)."));
    const QCommandLineOption updates(QStringLiteral("updates"),
        QStringLiteral("Open the Updates page once the installed items are checked (for screenshots)."));
    parser.addOptions({providerFile, screenshot, open, downloads, updates});
    // Ends the process itself for --help or an unknown option, so the code below sees only valid
    // options.
    parser.process(app);

    QList<QUrl> files;
    const QStringList values = parser.values(providerFile);
    for (const QString &value : values) {
        files.append(QUrl::fromUserInput(value, QDir::currentPath(), QUrl::AssumeLocalFile));
    }

    QQmlApplicationEngine engine;
#ifdef CALVIX_QML_BUILD_DIR
    engine.addImportPath(QStringLiteral(CALVIX_QML_BUILD_DIR));
#endif
    QVariantMap properties {{QStringLiteral("providerFiles"), QVariant::fromValue(files)},
        {QStringLiteral("openSearch"), parser.value(open)}};
    // Declared outside the if so that the folder outlives the event loop; its destructor deletes
    // it with the downloaded files.
    QTemporaryDir downloadFolder;
    if (parser.isSet(downloads)) {
        properties.insert(QStringLiteral("showDownloads"), true);
        properties.insert(QStringLiteral("downloadFolder"), QUrl::fromLocalFile(downloadFolder.path()));
    }
    properties.insert(QStringLiteral("showUpdates"), parser.isSet(updates));
    engine.setInitialProperties(properties);
    engine.load(QUrl(QStringLiteral("qrc:/Main.qml")));
    // load() returns nothing, so a QML error shows only as a missing root object.
    if (engine.rootObjects().isEmpty()) {
        return 1;
    }

    if (parser.isSet(screenshot)) {
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        const QString path = parser.value(screenshot);
        auto *poll = new QTimer(&app);
        int waited = 0;
        int settledFor = 0;
        // The counters are captured by copy, and mutable lets the lambda's own copies keep their
        // values from one tick to the next.
        QObject::connect(poll, &QTimer::timeout, &app, [=]() mutable {
            waited += 100;
            // One unsettled tick starts the count again, so saving takes six settled ticks in a
            // row.
            settledFor = window->property("settled").toBool() ? settledFor + 100 : 0;
            if (settledFor >= 600) { // a moment for the pictures to be drawn
                const bool saved = window->grabWindow().save(path);
                std::fprintf(stderr, saved ? "saved %s\n" : "could not save %s\n", qPrintable(path));
                QCoreApplication::exit(saved ? 0 : 1);
            } else if (waited > 20000) {
                std::fprintf(stderr, "timed out waiting for the catalog to be shown\n");
                QCoreApplication::exit(1);
            }
        });
        // The interval must match the 100 added per tick, as the elapsed time is counted and not
        // measured.
        poll->start(100);
    }
    return app.exec();
}
