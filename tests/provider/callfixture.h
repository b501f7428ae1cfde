#pragma once

// Runs provider calls against the loopback test server and hands back what the server received.
#include "basejob.h"
#include "provider.h"
#include "qtplatformdependent_p.h"
#include "testserver.h"

#include <QPointer>
#include <QTest>

#include <functional>
#include <initializer_list>

namespace CalvixTest
{
/// One provider call of a table: builds its job on the provider it is given.
using Call = std::function<Calvix::BaseJob *(Calvix::Provider &)>;
} // namespace CalvixTest

Q_DECLARE_METATYPE(CalvixTest::Call)

namespace CalvixTest
{
/// Where the providers of these tests have their base URL on the test server.
inline constexpr char OcsBasePath[] = "/ocs/v1/";

/// A provider of the given name at baseUrl, with no service paths, icon or agent information.
inline Calvix::Provider makeProvider(Calvix::PlatformDependent *platform, const QUrl &baseUrl,
                                     const QString &name = QString())
{
    return Calvix::Provider(platform, baseUrl, name, QUrl(), QString(), QString(), QString(), QString(), QString(),
                            QString(), QString(), QString(), QString(), QString(), QString());
}

/// The provider "Test" at the server's OCS base path.
inline Calvix::Provider providerFor(Calvix::PlatformDependent *platform, const TestServer &server)
{
    return makeProvider(platform, server.url(QString::fromLatin1(OcsBasePath)), QStringLiteral("Test"));
}

struct CallFixture {
    TestServer server;
    Calvix::QtPlatformDependent platform;
    Calvix::Provider provider = providerFor(&platform, server);

    CallFixture()
    {
        server.setHandler([](const Request &) {
            return Response::ocs(100, "ok");
        });
    }

    /// Starts the job and waits until it has finished and been deleted; false on a timeout.
    bool run(Calvix::BaseJob *job)
    {
        if (!job) {
            return false;
        }
        QPointer<Calvix::BaseJob> guard(job);
        job->start();
        return QTest::qWaitFor([&guard] { return guard.isNull(); }, 10000);
    }

    /// The path below the provider's base URL that the last request went to.
    QByteArray lastPath() const { return server.lastRequest().path.mid(qstrlen(OcsBasePath)); }

    /// Compares the last request with the current row of a table made by addCallColumns() and
    /// addFormColumns(). A form goes through the provider's request builder, hence its agent; a
    /// multipart body is built apart. The caller checks QTest::currentTestFailed() afterwards.
    void compareWithRow(const QByteArray &agent,
                        const QByteArray &multipartType = QByteArrayLiteral("multipart/form-data; boundary=")) const;
};

/// Query items as "key=value" in the order sent.
inline QStringList queryPairs(const Request &request)
{
    QStringList pairs;
    const auto items = request.queryItems().queryItems(QUrl::FullyDecoded);
    for (const auto &item : items) {
        pairs.append(item.first + QLatin1Char('=') + item.second);
    }
    return pairs;
}

/// The plain fields of a multipart body as "name=value", in order.
inline QStringList multipartFields(const Request &request)
{
    const QByteArray type = request.header("Content-Type");
    const QByteArray boundary = "--" + type.mid(type.indexOf("boundary=") + 9);
    QStringList fields;
    const QList<QByteArray> parts = request.body.split('\n');
    QByteArray name;
    bool inValue = false;
    for (QByteArray line : parts) {
        line = line.endsWith('\r') ? line.chopped(1) : line;
        if (line.startsWith(boundary)) {
            inValue = false;
            name.clear();
        } else if (line.startsWith("Content-Disposition:")) {
            const int start = line.indexOf("name=\"") + 6;
            name = line.mid(start, line.indexOf('"', start) - start);
            if (line.contains("filename=")) {
                name = "file:" + name;
            }
        } else if (line.isEmpty() && !name.isEmpty() && !inValue) {
            inValue = true;
        } else if (inValue) {
            fields.append(QString::fromUtf8(name + '=' + line));
            inValue = false;
            name.clear();
        }
    }
    return fields;
}

/// Texts as a list, for expected queries and forms.
inline QStringList strings(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts) {
        list.append(QString::fromUtf8(text));
    }
    return list;
}

/// A value of type T that has nothing but its id.
template<typename T, typename Id>
T withId(const Id &id)
{
    T value;
    value.setId(id);
    return value;
}

/// The columns every call table starts with: the call, and the method, path below the base URL
/// and query items ("key=value", in order) that it sends.
inline void addCallColumns()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QStringList>("query");
}

/// The body columns read by CallFixture::compareWithRow().
inline void addFormColumns()
{
    QTest::addColumn<QByteArray>("form"); // form body, or the multipart fields joined by "&"
    QTest::addColumn<bool>("multipart");
}

/// One row of a table made by addCallColumns() and addFormColumns().
inline void addCallRow(const char *name, const Call &call, const QByteArray &method, const char *path,
                       const QStringList &query, const QByteArray &form = QByteArray(), bool multipart = false)
{
    QTest::newRow(name) << call << method << QByteArray(path) << query << form << multipart;
}

inline void CallFixture::compareWithRow(const QByteArray &agent, const QByteArray &multipartType) const
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QStringList, query);
    QFETCH(QByteArray, form);
    QFETCH(bool, multipart);
    const Request request = server.lastRequest();
    QCOMPARE(request.method, method);
    QCOMPARE(lastPath(), path);
    QCOMPARE(queryPairs(request), query);
    if (multipart) {
        QVERIFY(request.header("Content-Type").startsWith(multipartType));
        QCOMPARE(multipartFields(request).join(QLatin1Char('&')).toUtf8(), form);
    } else {
        QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(request.header("User-Agent"), agent);
        QCOMPARE(request.body, form);
    }
}
} // namespace CalvixTest
