#pragma once

// Fixtures and reply frames shared by the reader tests.
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QTest>

namespace CalvixTest
{
/// The text of tests/data/types/<name>. A fixture that cannot be read fails the running test with
/// its name and gives a null QString, so that callers holding the text can stop on it.
inline QString fixture(const QString &name)
{
    QFile file(QStringLiteral(CALVIX_TEST_DATA_DIR "/types/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        QTest::qFail(qPrintable(QStringLiteral("cannot read fixture %1: %2").arg(name, file.errorString())),
                     __FILE__, __LINE__);
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

/// A successful OCS reply around the given data children.
inline QString ocsReply(const QString &dataXml)
{
    return u"<?xml version=\"1.0\"?><ocs><meta><status>ok</status><statuscode>100</statuscode></meta><data>"
        + dataXml + u"</data></ocs>";
}

/// The same reply without any whitespace between tags, as many servers send it.
inline QString compacted(const QString &xml)
{
    static const QRegularExpression betweenTags(QStringLiteral(">\\s+<"));
    return QString(xml).replace(betweenTags, QStringLiteral("><"));
}

/// Rows "indented" and "compact" of a bool column "compact", for readers fed both layouts.
inline void addLayoutRows()
{
    QTest::addColumn<bool>("compact");
    QTest::newRow("indented") << false;
    QTest::newRow("compact") << true;
}

/// The items T's parser reads from a fixture, compacted first when asked.
template<typename T>
QList<T> readList(const QString &name, bool compact = false)
{
    const QString xml = fixture(name);
    return typename T::Parser().parseList(compact ? compacted(xml) : xml);
}
} // namespace CalvixTest
