#include "download.h"

#include "commands.h"
#include "output.h"
#include "settings.h"
#include "terminal.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace Calvix::Cli
{

namespace
{

// One line on standard error, redrawn at most ten times a second.
class ProgressBar
{
public:
    explicit ProgressBar(bool enabled)
        : m_enabled(enabled)
    {
        m_clock.start();
    }

    void update(qint64 received, qint64 total)
    {
        if (!m_enabled || (m_lastDraw >= 0 && m_clock.elapsed() - m_lastDraw < 100 && received != total))
            return;
        m_lastDraw = m_clock.elapsed();
        err() << '\r' << progressLine(received, total, m_clock.elapsed()) << "\x1b[K" << Qt::flush;
    }

    void clear()
    {
        if (m_lastDraw >= 0)
            err() << "\r\x1b[K" << Qt::flush;
    }

private:
    bool m_enabled;
    QElapsedTimer m_clock;
    qint64 m_lastDraw = -1;
};

} // namespace

int downloadFile(const QUrl &url, const QString &target, bool showProgress, qint64 *bytes)
{
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        printError(u"cannot write %1: %2"_s.arg(target, file.errorString()));
        return ExitNetwork;
    }

    QNetworkAccessManager network;
    network.setTransferTimeout(int(std::chrono::milliseconds(transferTimeout()).count()));
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("calvix/" CALVIX_CLI_VERSION));
    QNetworkReply *reply = network.get(request);

    QEventLoop loop;
    ProgressBar progress(showProgress);
    bool interrupted = false;
    qint64 written = 0;
    QString writeError;
    const auto store = [&] {
        const QByteArray chunk = reply->readAll();
        if (!writeError.isEmpty())
            return;
        if (file.write(chunk) != chunk.size()) {
            writeError = file.errorString();
            reply->abort();
        }
        written += chunk.size();
    };
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, store);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop,
        [&](qint64 received, qint64 total) { progress.update(received, total); });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    setInterruptHandler([&] {
        interrupted = true;
        reply->abort();
    });
    loop.exec();
    setInterruptHandler({});
    progress.clear();

    // Returning without commit() lets QSaveFile remove its temporary file.
    if (interrupted) {
        file.cancelWriting();
        printError(u"download interrupted; nothing was written"_s);
        return ExitInterrupted;
    }
    if (!writeError.isEmpty()) {
        file.cancelWriting();
        printError(u"cannot write %1: %2"_s.arg(target, writeError));
        return ExitNetwork;
    }
    if (reply->error() != QNetworkReply::NoError) {
        file.cancelWriting();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Only the transfer timeout cancels a reply that was not interrupted.
        if (reply->error() == QNetworkReply::OperationCanceledError)
            printError(u"download of %1 timed out after %2 s without data"_s.arg(
                url.toDisplayString(QUrl::RemoveUserInfo), QString::number(transferTimeout().count())));
        else if (status > 0)
            printError(u"download failed with HTTP status %1: %2"_s.arg(status).arg(reply->errorString()));
        else
            printError(u"download failed: %1"_s.arg(reply->errorString()));
        return ExitNetwork;
    }
    store();
    if (!writeError.isEmpty() || !file.commit()) {
        printError(u"cannot write %1: %2"_s.arg(target, writeError.isEmpty() ? file.errorString() : writeError));
        return ExitNetwork;
    }
    *bytes = written;
    return ExitSuccess;
}

} // namespace Calvix::Cli
