// calvix-bench-pipeline: the same GET requests through ItemJob<Config> and through a bare
// QNetworkAccessManager, against one keep-alive loopback server running in its own thread.
//
// Three sides, each with a network access manager of its own set up like the platform's:
//  - bare: the request sent and the reply read into a byte array, nothing else;
//  - bare + read: the same, then the reply read with Config::Parser exactly as the job reads it;
//  - jobs: Provider::requestConfig(), start(), result() from the finished() handler.
// One at a time, the sides take turns request by request; 50 in flight, they take turns round by
// round. Each ratio is taken within one turn of the sides and the median over turns is reported,
// so load that changes while the benchmark runs touches all sides alike.
#include <Calvix/config.h>
#include <Calvix/itemjob.h>
#include <Calvix/provider.h>
#include <Calvix/providermanager.h>

#include "median.h"
#include "ocsreplies.h"
#include "serverthread.h"
#include "testserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using namespace Calvix;

using Done = std::function<void(bool)>;
using Sender = std::function<void(const Done &)>;

Sender bareSender(QNetworkAccessManager &manager, const QNetworkRequest &request)
{
    return [&manager, &request](const Done &done) {
        QNetworkReply *reply = manager.get(request);
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done] {
            const bool success = reply->error() == QNetworkReply::NoError && !reply->readAll().isEmpty();
            reply->deleteLater();
            done(success);
        });
    };
}

Sender bareReadSender(QNetworkAccessManager &manager, const QNetworkRequest &request)
{
    return [&manager, &request](const Done &done) {
        QNetworkReply *reply = manager.get(request);
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done] {
            const bool success = reply->error() == QNetworkReply::NoError;
            Config::Parser parser;
            const Config config = parser.parse(QString::fromUtf8(reply->readAll()));
            reply->deleteLater();
            done(success && config.version() == u"1.6");
        });
    };
}

Sender jobSender(Provider &provider)
{
    return [&provider](const Done &done) {
        ItemJob<Config> *job = provider.requestConfig();
        QObject::connect(job, &BaseJob::finished, job, [job, done] {
            done(job->metadata().error() == Metadata::NoError && job->result().version() == u"1.6");
        });
        job->start();
    };
}

// Runs a function once the events queued before it are done, the deferred deletes of a
// finished reply or job included: each side then pays for its own clean-up.
class Later : public QObject
{
public:
    void post(std::function<void()> function)
    {
        m_function = std::move(function);
        QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::LowEventPriority);
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::User) {
            return QObject::event(event);
        }
        const std::function<void()> function = std::move(m_function);
        function();
        return true;
    }

private:
    std::function<void()> m_function;
};

// One at a time, the sides taking turns request by request, starting with side `first`. Each
// request is timed from its start to the start of the next one; the times add up per side.
std::vector<qint64> runTakingTurns(const std::vector<Sender> &sides, int total, std::size_t first, bool &ok)
{
    std::vector<qint64> ns(sides.size(), 0);
    QEventLoop loop;
    Later later;
    QElapsedTimer timer;
    std::size_t issued = 0;
    std::size_t side = 0;
    std::function<void()> next;
    const Done done = [&](bool success) {
        ok = ok && success;
        later.post([&] {
            ns[side] += timer.nsecsElapsed();
            next();
        });
    };
    next = [&] {
        if (issued == sides.size() * std::size_t(total)) {
            loop.quit();
            return;
        }
        side = (first + issued) % sides.size();
        ++issued;
        timer.start();
        sides[side](done);
    };
    later.post(next);
    loop.exec();
    return ns;
}

// Keeps `inFlight` requests running until `total` have finished; returns the wall time in ns.
qint64 runConcurrent(const Sender &send, int total, int inFlight, bool &ok)
{
    QEventLoop loop;
    int sent = 0;
    int finished = 0;
    Done done;
    done = [&](bool success) {
        ok = ok && success;
        ++finished;
        if (sent < total) {
            ++sent;
            send(done);
        } else if (finished == total) {
            loop.quit();
        }
    };
    QElapsedTimer timer;
    timer.start();
    for (; sent < std::min(inFlight, total); ++sent) {
        send(done);
    }
    loop.exec();
    const qint64 elapsed = timer.nsecsElapsed();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return elapsed;
}

using CalvixBench::median;

template<typename V>
QJsonArray toJson(const std::vector<V> &values)
{
    QJsonArray array;
    for (V v : values) {
        array.append(double(v));
    }
    return array;
}

enum Side { Bare, BareRead, Jobs, SideCount };
const char *const SideNames[SideCount] = {"bare", "bare_read", "jobs"};

struct Mode {
    const char *name;
    int inFlight;
    std::vector<qint64> ns[SideCount];
    std::vector<double> jobsToBare;
    std::vector<double> jobsToBareRead;
    std::vector<double> bareReadToBare;

    void add(const std::vector<qint64> &turn)
    {
        for (int s = 0; s < SideCount; ++s) {
            ns[s].push_back(turn[s]);
        }
        jobsToBare.push_back(double(turn[Jobs]) / turn[Bare]);
        jobsToBareRead.push_back(double(turn[Jobs]) / turn[BareRead]);
        bareReadToBare.push_back(double(turn[BareRead]) / turn[Bare]);
    }
};
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("calvix-bench-pipeline"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));

    QCommandLineParser options;
    options.addHelpOption();
    options.addOption({QStringLiteral("requests"), QStringLiteral("Requests per side and round."), QStringLiteral("n"),
                       QStringLiteral("2000")});
    options.addOption({QStringLiteral("rounds"), QStringLiteral("Measured rounds per mode."), QStringLiteral("n"),
                       QStringLiteral("9")});
    options.addOption({QStringLiteral("in-flight"), QStringLiteral("Concurrent requests of the concurrent mode."),
                       QStringLiteral("n"), QStringLiteral("50")});
    options.addOption({QStringLiteral("out"), QStringLiteral("Write the results as JSON to file."),
                       QStringLiteral("file")});
    options.process(app);
    const int total = std::max(1, options.value(QStringLiteral("requests")).toInt());
    const int rounds = std::max(1, options.value(QStringLiteral("rounds")).toInt());
    const int concurrency = std::max(1, options.value(QStringLiteral("in-flight")).toInt());

    CalvixBench::ServerThread server([](CalvixTest::TestServer &s) {
        s.route("/ocs/v1/config", CalvixTest::Response::ok(CalvixBench::configReply()));
    });
    const QString base = QStringLiteral("http://127.0.0.1:%1/ocs/v1/").arg(server.port());
    ProviderManager providerManager(ProviderManager::DisablePlugins);
    providerManager.addProviderFromXml(QStringLiteral("<providers><provider><id>bench</id><location>%1</location>"
                                                      "<name>Bench</name></provider></providers>")
                                           .arg(base));
    Provider provider = providerManager.providerByUrl(QUrl(base));
    if (!provider.isValid()) {
        std::fprintf(stderr, "calvix-bench-pipeline: the provider was not read\n");
        return 1;
    }
    // The bare sides send the very request the job sends.
    const QNetworkRequest request = provider.createRequest(provider.createUrl(QStringLiteral("config")));
    QNetworkAccessManager bareManager;
    QNetworkAccessManager bareReadManager;
    for (QNetworkAccessManager *manager : {&bareManager, &bareReadManager}) {
        manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    const std::vector<Sender> sides = {bareSender(bareManager, request), bareReadSender(bareReadManager, request),
                                       jobSender(provider)};

    Mode sequential{"sequential", 1, {}, {}, {}, {}};
    Mode concurrent{"concurrent", concurrency, {}, {}, {}, {}};
    bool ok = true;
    // Warm-up: open the keep-alive connections of every manager and fault in the code paths.
    runTakingTurns(sides, std::min(total, 300), 0, ok);
    for (const Sender &side : sides) {
        runConcurrent(side, std::min(total, 300), concurrency, ok);
    }
    const int warmConnections = server.connections();
    for (int round = 0; round < rounds; ++round) {
        // Rotate which side goes first, so none always sees a machine the others warmed.
        const std::size_t first = std::size_t(round) % sides.size();
        sequential.add(runTakingTurns(sides, total, first, ok));
        server.forgetRequests();
        std::vector<qint64> turn(sides.size());
        for (std::size_t i = 0; i < sides.size(); ++i) {
            const std::size_t side = (first + i) % sides.size();
            turn[side] = runConcurrent(sides[side], total, concurrency, ok);
        }
        concurrent.add(turn);
        server.forgetRequests();
    }
    const int connections = server.connections();
    if (!ok) {
        std::fprintf(stderr, "calvix-bench-pipeline: a request failed\n");
        return 1;
    }

    QJsonObject out;
    out[QStringLiteral("requests")] = total;
    out[QStringLiteral("rounds")] = rounds;
    out[QStringLiteral("in_flight")] = concurrency;
    out[QStringLiteral("connections_after_warmup")] = warmConnections;
    out[QStringLiteral("connections")] = connections;
    QJsonArray results;
    std::printf("%-11s %9s %12s %12s %12s %11s %11s %11s\n", "mode", "in flight", "bare us/req", "+read us/req",
                "jobs us/req", "jobs/bare", "jobs/+read", "+read/bare");
    for (const Mode *mode : {&sequential, &concurrent}) {
        QJsonObject m;
        m[QStringLiteral("mode")] = QString::fromLatin1(mode->name);
        m[QStringLiteral("in_flight")] = mode->inFlight;
        double perRequest[SideCount];
        for (int s = 0; s < SideCount; ++s) {
            const QString name = QString::fromLatin1(SideNames[s]);
            m[name + u"_ns"] = toJson(mode->ns[s]);
            m[name + u"_median_ns"] = median(mode->ns[s]);
            perRequest[s] = median(mode->ns[s]) / 1e3 / total;
        }
        m[QStringLiteral("ratios")] = toJson(mode->jobsToBare);
        m[QStringLiteral("ratio")] = median(mode->jobsToBare);
        m[QStringLiteral("ratio_to_bare_read")] = median(mode->jobsToBareRead);
        m[QStringLiteral("bare_read_to_bare")] = median(mode->bareReadToBare);
        results.append(m);
        std::printf("%-11s %9d %12.1f %12.1f %12.1f %11.3f %11.3f %11.3f\n", mode->name, mode->inFlight,
                    perRequest[Bare], perRequest[BareRead], perRequest[Jobs], median(mode->jobsToBare),
                    median(mode->jobsToBareRead), median(mode->bareReadToBare));
    }
    std::printf("TCP connections: %d after warm-up, %d at the end (keep-alive holds them)\n", warmConnections,
                connections);
    out[QStringLiteral("modes")] = results;
    if (options.isSet(QStringLiteral("out"))) {
        QFile file(options.value(QStringLiteral("out")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "calvix-bench-pipeline: cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
        file.write(QJsonDocument(out).toJson());
    }
    return 0;
}
