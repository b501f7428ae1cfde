#include "download.h"

#include "commands.h"
#include "output.h"
#include "settings.h"
#include "terminal.h"

#include "checks.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSaveFile>

#include <memory>

#include <unistd.h>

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

bool isHtml(const QString &mimeType)
{
    const QString type = mimeType.section(u';', 0, 0).trimmed().toLower();
    return type == u"text/html" || type == u"application/xhtml+xml";
}

// Where the bytes go: a regular file through a temporary file that is renamed when complete;
// standard output, a FIFO or a device directly, as nothing can be taken back there.
class Output
{
public:
    // "-" is standard output; returns an error text or an empty string.
    QString open(const QString &path, bool special)
    {
        m_path = path;
        if (path == u"-") {
            auto file = std::make_unique<QFile>();
            if (!file->open(STDOUT_FILENO, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
                return file->errorString();
            m_device = std::move(file);
        } else if (special) {
            auto file = std::make_unique<QFile>(path);
            if (!file->open(QIODevice::WriteOnly))
                return file->errorString();
            m_device = std::move(file);
        } else {
            auto file = std::make_unique<QSaveFile>(path);
            if (!file->open(QIODevice::WriteOnly))
                return file->errorString();
            m_device = std::move(file);
        }
        return {};
    }

    bool isOpen() const { return m_device != nullptr; }
    // Whether cancel() takes everything back.
    bool isAtomic() const { return !m_device || qobject_cast<QSaveFile *>(m_device.get()); }
    QString path() const { return m_path; }
    QString errorString() const { return m_device ? m_device->errorString() : QString(); }

    bool write(const QByteArray &chunk) { return m_device->write(chunk) == chunk.size(); }

    // Without commit() a temporary file is removed with its QSaveFile.
    void cancel()
    {
        if (auto *save = qobject_cast<QSaveFile *>(m_device.get()))
            save->cancelWriting();
        m_device.reset();
    }

    bool commit()
    {
        if (auto *save = qobject_cast<QSaveFile *>(m_device.get()))
            return save->commit();
        auto *file = static_cast<QFile *>(m_device.get());
        const bool flushed = file->flush();
        file->close();
        return flushed;
    }

private:
    QString m_path;
    std::unique_ptr<QFileDevice> m_device;
};

// What -o asks for: a path known before anything is sent, or a folder for the server's name.
struct Target
{
    QString path; // "-" for standard output; empty: the server's name in `folder`
    QString folder; // empty: the current one
    bool special = false; // a FIFO, device or socket, written directly

    explicit Target(const QString &output)
    {
        const QFileInfo info(output);
        if (output.isEmpty() || output == u"-") {
            path = output;
        } else if (info.isDir()) {
            folder = output;
        } else {
            path = output;
            special = info.exists() && !info.isFile();
        }
    }

    QString named(const QString &name) const { return folder.isEmpty() ? name : QDir(folder).filePath(name); }
};

// Why target must not be written; empty when it may. A dangling link counts as a file.
QString refusalToReplace(const QString &target, bool force)
{
    const QFileInfo info(target);
    if (force || (!info.exists() && !info.isSymLink()))
        return {};
    return u"%1 exists; use --force to replace it"_s.arg(QDir::toNativeSeparators(target));
}

// The server's MD5 sum in lower case; empty, with a note, when it is not one.
QString expectedMd5(const QString &given)
{
    static const QRegularExpression md5Text(u"^[0-9a-f]{32}$"_s);
    const QString md5 = given.trimmed().toLower();
    if (md5.isEmpty() || md5Text.match(md5).hasMatch())
        return md5;
    printError(u"not checking the file: the server's MD5 sum '%1' is not 32 hexadecimal digits"_s.arg(md5));
    return {};
}

} // namespace

int downloadFile(const DownloadRequest &request, Downloaded *result)
{
    if (!isWebUrl(request.url)) {
        printError(u"refusing to download from a %1: link"_s.arg(request.url.scheme()));
        return ExitNetwork;
    }

    const Target output(request.output);
    if (!output.path.isEmpty() && output.path != u"-" && !output.special) {
        if (const QString refusal = refusalToReplace(output.path, request.force); !refusal.isEmpty()) {
            printError(refusal);
            return ExitNetwork;
        }
    }
    const QString expected = expectedMd5(request.md5Sum);

    QNetworkAccessManager network;
    network.setTransferTimeout(int(std::chrono::milliseconds(transferTimeout()).count()));
    QNetworkRequest get(request.url);
    // Every hop is checked, so that no redirect leads off the web or from https to http.
    get.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    get.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("calvix/" CALVIX_CLI_VERSION));
    QNetworkReply *reply = network.get(get);

    QEventLoop loop;
    ProgressBar progress(request.showProgress);
    Output file;
    QCryptographicHash md5(QCryptographicHash::Md5);
    bool interrupted = false;
    QString failure; // why this side ended the transfer, already worded for the user
    qint64 written = 0;

    const auto fail = [&](const QString &message) {
        if (failure.isEmpty())
            failure = message;
        reply->abort();
    };
    const auto status = [&] { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); };
    // Decides the target once the final answer's headers are in; false while there is nothing to write.
    const auto begin = [&] {
        if (file.isOpen() || !failure.isEmpty())
            return file.isOpen();
        if (status() < 200 || status() > 299)
            return false;
        QString target = output.path;
        const bool named = target.isEmpty();
        if (named) {
            const QString suggested = contentDispositionName(reply->rawHeader("Content-Disposition"));
            target = output.named(plainFileName(
                {suggested, reply->url().fileName(), request.url.fileName()}, request.fallbackName));
        }
        const QString shown = target == u"-" ? u"standard output"_s : QDir::toNativeSeparators(target);
        const QString sent = reply->header(QNetworkRequest::ContentTypeHeader).toString();
        if (isHtml(sent) && !request.mimeType.isEmpty() && !isHtml(request.mimeType)) {
            fail(u"the server sent an HTML page instead of %1"_s.arg(shown));
            return false;
        }
        if (const QString refusal = named ? refusalToReplace(target, request.force) : QString(); !refusal.isEmpty()) {
            fail(refusal);
            return false;
        }
        if (const QString error = file.open(target, output.special); !error.isEmpty()) {
            fail(u"cannot write %1: %2"_s.arg(shown, error));
            return false;
        }
        return true;
    };
    const auto store = [&] {
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty() || !begin())
            return;
        if (!file.write(chunk)) {
            fail(u"cannot write %1: %2"_s.arg(QDir::toNativeSeparators(file.path()), file.errorString()));
            return;
        }
        md5.addData(chunk);
        written += chunk.size();
    };
    // Why a redirect to `next` is not followed; empty when it may be.
    const auto refusedRedirect = [&](const QUrl &next) {
        if (!isWebUrl(next))
            return u"refusing to download from a %1: link (redirected from %2)"_s.arg(
                next.scheme(), reply->url().toDisplayString());
        return QString();
    };
    QObject::connect(reply, &QNetworkReply::redirected, &loop, [&](const QUrl &next) {
        if (const QString refusal = refusedRedirect(next); !refusal.isEmpty())
            fail(refusal);
        else if (reply->url().scheme() == u"https" && next.scheme() == u"http")
            fail(u"refusing a redirect from https to http (%1)"_s.arg(next.toDisplayString()));
        else
            Q_EMIT reply->redirectAllowed();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, store);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop,
        [&](qint64 received, qint64 total) { progress.update(received, total); });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    setInterruptHandler([&] {
        interrupted = true;
        reply->abort();
    });
    if (!reply->isFinished())
        loop.exec();
    setInterruptHandler({});
    progress.clear();

    const auto cutOff = [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        return length.isValid() ? u"connection closed after %1 of %2 bytes"_s.arg(written).arg(length.toLongLong())
                                : u"connection closed after %1 bytes"_s.arg(written);
    };
    const auto stop = [&](const QString &message, int code) {
        file.cancel();
        if (!message.isEmpty())
            printError(message);
        return code;
    };
    if (interrupted) {
        return stop(file.isAtomic() ? u"download interrupted; nothing was written"_s : u"download interrupted"_s,
            ExitInterrupted);
    }
    if (!failure.isEmpty())
        return stop(failure, ExitNetwork);
    if (reply->error() != QNetworkReply::NoError) {
        // Qt itself stops at a redirect to a scheme it cannot fetch.
        const QUrl next = reply->url().resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
        if (status() >= 300 && status() <= 399 && !refusedRedirect(next).isEmpty())
            return stop(refusedRedirect(next), ExitNetwork);
        if (status() >= 200 && status() <= 299 && reply->error() == QNetworkReply::RemoteHostClosedError)
            return stop(cutOff(), ExitNetwork);
        // Only the transfer timeout cancels a reply that was not interrupted.
        if (reply->error() == QNetworkReply::OperationCanceledError)
            return stop(u"download of %1 timed out after %2 s without data"_s.arg(
                            request.url.toDisplayString(QUrl::RemoveUserInfo), QString::number(transferTimeout().count())),
                ExitNetwork);
        if (status() > 0)
            return stop(u"download failed with HTTP status %1: %2"_s.arg(status()).arg(reply->errorString()),
                ExitNetwork);
        return stop(u"download failed: %1"_s.arg(reply->errorString()), ExitNetwork);
    }
    store();
    // An empty file is still a file.
    if (!failure.isEmpty() || !begin())
        return stop(failure.isEmpty() ? u"the server sent no file"_s : failure, ExitNetwork);
    // Fewer bytes than announced are a cut-off file even when the reply does not say so; a
    // compressed body is announced in its compressed size.
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (reply->rawHeader("Content-Encoding").isEmpty() && length.isValid() && written < length.toLongLong())
        return stop(cutOff(), ExitNetwork);

    const QString actual = QString::fromLatin1(md5.result().toHex());
    if (!expected.isEmpty() && expected != actual) {
        return stop(u"checksum mismatch for %1: expected MD5 %2, got %3"_s.arg(
                        QDir::toNativeSeparators(file.path()), expected, actual),
            ExitNetwork);
    }
    if (!file.commit())
        return stop(u"cannot write %1: %2"_s.arg(QDir::toNativeSeparators(file.path()), file.errorString()),
            ExitNetwork);
    result->file = file.path();
    result->bytes = written;
    result->verified = !expected.isEmpty();
    return ExitSuccess;
}

} // namespace Calvix::Cli
