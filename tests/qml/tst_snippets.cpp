// The QML snippets of the guides load against the module without an error or a warning.
#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopedPointer>
#include <QTest>

class TestSnippets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One row per QML file directly in the folder, named after the file; subfolders are not
    // searched.
    void snippetsLoad_data()
    {
        QTest::addColumn<QString>("file");
        const QDir snippets(QStringLiteral(CALVIX_SNIPPETS_DIR));
        for (const QString &name : snippets.entryList({QStringLiteral("*.qml")})) {
            QTest::newRow(qPrintable(name)) << snippets.filePath(name);
        }
    }
    void snippetsLoad()
    {
        QFETCH(QString, file);
        // The pattern matches every message, so a single warning fails the row. It is set before
        // the engine exists so that warnings from loading count too.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral(CALVIX_QML_IMPORT_DIR));
        QQmlComponent component(&engine, QUrl::fromLocalFile(file));
        // create() returns null when the document has errors, and the component then holds the
        // reason. The object is declared after the engine and so is destroyed before it.
        QScopedPointer<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
    }
};

QTEST_MAIN(TestSnippets)
#include "tst_snippets.moc"
