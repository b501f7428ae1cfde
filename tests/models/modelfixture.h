#pragma once

// A loopback catalog for the model tests: a test server that answers list calls page by page
// from fixture templates, and a provider pointing at it.
#include "provider.h"
#include "qtplatformdependent_p.h"
#include "testserver.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <memory>

namespace CalvixTest
{
inline QByteArray modelFixture(const char *name)
{
    QFile file(QStringLiteral(CALVIX_TEST_DATA_DIR "/models/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("missing fixture %s", name);
    }
    return file.readAll();
}

/// The template with {id}, {name}, {downloads} and {score} filled in for item number n.
inline QByteArray fillItem(QByteArray itemTemplate, int n, const QByteArray &namePrefix = "Item ")
{
    const QByteArray number = QByteArray::number(n);
    return itemTemplate.replace("{id}", number)
        .replace("{name}", QByteArray(namePrefix + number))
        .replace("{downloads}", QByteArray::number(n * 10))
        .replace("{score}", QByteArray::number(n % 101));
}

/// How the catalog answers a list call.
struct Catalog
{
    int items = 0; ///< items that exist
    bool sendTotal = true; ///< whether the meta carries totalitems
    int reportedTotal = -1; ///< totalitems to send instead of the real count, when not -1
    QByteArray itemTemplate;
    QByteArray namePrefix = "Item ";
    int delayMs = 0;

    /// The page of the request's "page" and "pagesize" query items.
    Response answer(const Request &request) const
    {
        const QUrlQuery query = request.queryItems();
        const int page = query.queryItemValue(QStringLiteral("page")).toInt();
        const int pageSize = query.queryItemValue(QStringLiteral("pagesize")).toInt();
        QByteArray data;
        for (int n = page * pageSize; n < qMin(items, (page + 1) * pageSize); ++n) {
            data += fillItem(itemTemplate, n + 1, namePrefix);
        }
        const QByteArray meta = sendTotal
            ? "<totalitems>" + QByteArray::number(reportedTotal >= 0 ? reportedTotal : items)
                + "</totalitems><itemsperpage>" + QByteArray::number(pageSize) + "</itemsperpage>"
            : QByteArray();
        Response response = Response::ocs(100, "ok", data, {}, meta);
        response.delayMs = delayMs;
        return response;
    }
};

struct ModelFixture
{
    TestServer server;
    Calvix::QtPlatformDependent platform;
    Calvix::Provider provider = provider_at("/ocs/v1/", QStringLiteral("Test"));

    Calvix::Provider provider_at(const char *path, const QString &name)
    {
        return Calvix::Provider(&platform, server.url(QString::fromLatin1(path)), name, QUrl(), QString(), QString(),
            QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString());
    }

    void serve(const Catalog &catalog)
    {
        server.setHandler([catalog](const Request &request) { return catalog.answer(request); });
    }

    /// The "page" items of the requests so far, in order.
    QList<int> pagesRequested() const
    {
        QList<int> pages;
        const QList<Request> requests = server.requests();
        for (const Request &request : requests) {
            pages.append(request.queryItems().queryItemValue(QStringLiteral("page")).toInt());
        }
        return pages;
    }
};

/// Waits until the model is idle: no request scheduled or running.
template <typename Model> bool waitIdle(Model &model, int timeoutMs = 10000)
{
    return QTest::qWaitFor([&model] { return !model.isLoading(); }, timeoutMs);
}

/// Asks for pages until the model has no more, checking that a second fetchMore() while one
/// page is on its way sends nothing. Returns false on a timeout.
template <typename Model> bool fetchAll(Model &model, const TestServer &server)
{
    for (int guard = 0; guard < 100; ++guard) {
        if (!waitIdle(model)) {
            return false;
        }
        if (!model.canFetchMore({})) {
            return true;
        }
        model.fetchMore({});
        const int sent = server.requestCount();
        model.fetchMore({});
        if (model.canFetchMore({})) {
            qWarning("canFetchMore() while a page is on its way");
            return false;
        }
        QTest::qWait(0);
        if (server.requestCount() > sent + 1) {
            qWarning("two requests at once");
            return false;
        }
    }
    return false;
}
} // namespace CalvixTest
