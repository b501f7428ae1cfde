#pragma once

// Runs provider calls against the loopback test server and hands back what the server received.
#include "basejob.h"
#include "provider.h"
#include "qtplatformdependent_p.h"
#include "testserver.h"

#include <QPointer>
#include <QTest>

namespace CalvixTest
{
struct CallFixture {
    TestServer server;
    Calvix::QtPlatformDependent platform;
    Calvix::Provider provider{&platform, server.url(QStringLiteral("/ocs/v1/")), QStringLiteral("Test"), QUrl(),
                              QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                              QString(), QString(), QString()};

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
    QByteArray lastPath() const { return server.lastRequest().path.mid(int(qstrlen("/ocs/v1/"))); }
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
} // namespace CalvixTest
