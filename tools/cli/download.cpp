/*
 * Runs one download from request to exit code. downloadFile opens a special output itself or hands
 * the library a target path, then waits in a local event loop until the job finishes. The finished
 * handler clears the progress line, lets report print the failure and choose the code, and fills
 * the result. An interrupt only sets a flag and aborts the job, so an interrupted download ends
 * through the same handler.
 */
#include "download.h"

#include "commands.h"
#include "output.h"
#include "terminal.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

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
        // The first call draws because m_lastDraw is still -1. After a draw at 250 ms, a call at
        // 320 ms is dropped and one at 350 ms draws, but received equal to total passes at once,
        // so the finished state is shown.
        if (!m_enabled || (m_lastDraw >= 0 && m_clock.elapsed() - m_lastDraw < 100 && received != total))
            return;
        m_lastDraw = m_clock.elapsed();
        err() << '\r' << progressLine(received, total, m_clock.elapsed()) << "\x1b[K" << Qt::flush;
    }

    void clear()
    {
        // Without a draw there is nothing to erase, so a disabled bar writes no escape codes.
        if (m_lastDraw >= 0)
            err() << "\r\x1b[K" << Qt::flush;
    }

private:
    bool m_enabled;
    QElapsedTimer m_clock;
    qint64 m_lastDraw = -1;
};

// Standard output, a FIFO or a device: written directly, as nothing can be taken back there.
std::unique_ptr<QFile> openSpecial(const QString &output, QString *error)
{
    auto file = std::make_unique<QFile>();
    // DontCloseHandle keeps descriptor 1 open for the rest of the program when the QFile goes. For
    // a path, the comma expression sets the name before open() uses it.
    const bool opened = output == u"-" ? file->open(STDOUT_FILENO, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)
                                       : (file->setFileName(output), file->open(QIODevice::WriteOnly));
    if (!opened) {
        *error = file->errorString();
        return nullptr;
    }
    return file;
}

// The library's words start in upper case; the client's messages do not.
QString sentence(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

int report(const DownloadJob &job, const Metadata &metadata, bool interrupted)
{
    using Failure = Metadata::Failure;
    Metadata outcome = metadata;
    const QString part = QDir::toNativeSeparators(job.targetPath() + u".part"_s);
    // Looking on disk keeps the message true: a part file is promised only when it is there. The
    // empty check stops a job without a target path from matching a stray .part in the current
    // folder.
    const bool kept = !job.targetPath().isEmpty() && QFileInfo::exists(job.targetPath() + u".part"_s);
    switch (outcome.failure()) {
    case Failure::None:
        return ExitSuccess;
    case Failure::Aborted:
        printError(kept ? u"download interrupted; %1 is kept to resume from"_s.arg(part)
                        : u"download interrupted; nothing was written"_s);
        return interrupted ? ExitInterrupted : ExitNetwork;
    case Failure::Ocs:
        printError(u"server error %1: %2"_s.arg(outcome.statusCode())
                       .arg(outcome.message().isEmpty() ? outcome.statusString() : outcome.message()));
        return ExitServerError;
    case Failure::RateLimited: {
        const int wait = outcome.retryAfter();
        printError(u"rate limited; try again %1"_s.arg(wait > 0 ? u"in %1 s"_s.arg(wait) : u"later"_s));
        return ExitServerError;
    }
    case Failure::TargetExists:
        // Only a status text ending in " exists" earns the --force hint; another text of this kind
        // goes on to the general message below.
        if (outcome.statusString().endsWith(u" exists")) {
            printError(u"%1; use --force to replace it"_s.arg(outcome.statusString()));
            return ExitNetwork;
        }
        break;
    case Failure::Timeout:
        printError(u"download of %1"_s.arg(outcome.statusString()));
        return ExitNetwork;
    default:
        break;
    }
    QString text = sentence(outcome.statusString());
    if (kept)
        text += u"; %1 is kept, and the next download resumes it"_s.arg(part);
    printError(text);
    return ExitNetwork;
}

} // namespace

int downloadFile(Provider &provider, const DownloadRequest &request, Downloaded *result)
{
    const QFileInfo info(request.output);
    // A path that does not exist yet is not special; it goes to the library as a regular target.
    const bool special = request.output == u"-" || (info.exists() && !info.isFile() && !info.isDir());
    std::unique_ptr<QFile> device;
    if (special) {
        QString error;
        device = openSpecial(request.output, &error);
        if (!device) {
            printError(u"cannot write %1: %2"_s.arg(QDir::toNativeSeparators(request.output), error));
            return ExitNetwork;
        }
    }
    const QString target = request.output.isEmpty() ? u"."_s : request.output;
    DownloadJob *job = device ? provider.downloadFile(request.contentId, request.number, device.get())
                              : provider.downloadFile(request.contentId, request.number, target,
                                  request.force ? DownloadJob::Overwrite : DownloadJob::NoOptions);
    if (!job) {
        printError(u"the provider %1 is not valid"_s.arg(provider.baseUrl().toDisplayString()));
        return ExitNetwork;
    }

    QEventLoop loop;
    ProgressBar progress(request.showProgress);
    bool interrupted = false;
    int code = ExitSuccess;
    // The loop is the context of both connections, so they end with it and cannot reach locals
    // that are gone.
    QObject::connect(job, &DownloadJob::progress, &loop,
        [&](DownloadJob *, qint64 received, qint64 total) { progress.update(received, total); });
    QObject::connect(job, &DownloadJob::finished, &loop, [&](DownloadJob *done) {
        progress.clear();
        code = report(*done, done->metadata(), interrupted);
        result->file = device ? u"-"_s : done->savedPath();
        result->bytes = done->bytesReceived();
        result->resumedFrom = done->resumedFrom();
        result->verified = done->isChecksumVerified();
        result->md5 = done->md5Sum();
        result->link = done->linkDetails();
        loop.quit();
    });
    setInterruptHandler([&] {
        interrupted = true;
        job->abort();
    });
    job->start();
    loop.exec();
    // The handler holds references to job and interrupted, so it is removed before this function
    // returns.
    setInterruptHandler({});
    // Buffered bytes may fail to reach the device only now, which turns a success into exit 3.
    // After a failed download the first error stands alone.
    if (device && !device->flush() && code == ExitSuccess) {
        printError(u"cannot write %1: %2"_s.arg(QDir::toNativeSeparators(request.output), device->errorString()));
        return ExitNetwork;
    }
    return code;
}

} // namespace Calvix::Cli
