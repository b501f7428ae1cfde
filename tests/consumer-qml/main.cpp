// A QML application outside the Calvix tree: it imports the installed module "Calvix" and prints
// the items of the provider file given as its argument, one "ID<TAB>NAME" line each, after a
// line "SHOWN of TOTAL".
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QTimer>
#include <QUrl>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: calvix-qml-consumer PROVIDER-FILE-URL\n", stderr);
        return 2;
    }
    QQmlApplicationEngine engine;
    engine.setInitialProperties({{QStringLiteral("providerFile"), QUrl(QString::fromLocal8Bit(argv[1]))}});
    engine.load(QUrl(QStringLiteral("qrc:/main.qml")));
    if (engine.rootObjects().isEmpty())
        return 3;
    // A server that never answers must not hang the test that runs this.
    QTimer::singleShot(30000, &app, [] { QCoreApplication::exit(4); });
    const int status = app.exec();
    QObject *root = engine.rootObjects().constFirst();
    if (status != 0) {
        std::fprintf(stderr, "%s\n", qPrintable(root->property("failure").toString()));
        return status;
    }
    const QStringList lines = root->property("lines").toStringList();
    for (const QString &line : lines)
        std::printf("%s\n", qPrintable(line));
    return 0;
}
