/*
 * Runs one download at a time for QML on top of DownloadJob. The setters only store input, which
 * start() reads once, so a change made during a download counts for the next start. While the job
 * runs, its progress is copied into the members; jobFinished() then settles the state as Idle,
 * Finished or Failed. m_job names the current job, and cancel() and the destructor detach from it
 * before aborting. done() follows success and failure, but not a cancelled download.
 */
#include "filedownload.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Calvix
{
namespace
{
// Stores value and says whether that changed anything, for the setters that signal a change.
template<typename T>
bool assign(T &member, const T &value)
{
    // An equal value sends no signal, so a binding that writes back what it read does not trigger
    // another round.
    if (member == value) {
        return false;
    }
    member = value;
    return true;
}

// Whether the job left a part file a later start resumes from.
bool partKept(const QString &target)
{
    // Without the check for an empty target, this would look for a file named ".part" in the
    // working directory.
    return !target.isEmpty() && QFileInfo::exists(target + QStringLiteral(".part"));
}
} // namespace

FileDownload::FileDownload(QObject *parent)
    : QObject(parent)
    , m_folder(QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)))
{
}

FileDownload::~FileDownload()
{
    if (DownloadJob *job = m_job) {
        // Disconnecting first keeps the job from calling into an object that is being destroyed.
        job->disconnect(this);
        job->abort();
    }
}

Provider FileDownload::provider() const
{
    return m_provider;
}
void FileDownload::setProvider(const Provider &provider)
{
    // Providers with the same base URL and validity count as the same one: the stored provider
    // stays and nothing is signalled.
    if (m_provider.baseUrl() == provider.baseUrl() && m_provider.isValid() == provider.isValid()) {
        return;
    }
    m_provider = provider;
    Q_EMIT providerChanged();
}

QString FileDownload::contentId() const
{
    return m_contentId;
}
void FileDownload::setContentId(const QString &id)
{
    if (assign(m_contentId, id)) {
        Q_EMIT contentIdChanged();
    }
}

int FileDownload::number() const
{
    return m_number;
}
void FileDownload::setNumber(int number)
{
    if (assign(m_number, number)) {
        Q_EMIT numberChanged();
    }
}

QUrl FileDownload::url() const
{
    return m_url;
}
void FileDownload::setUrl(const QUrl &url)
{
    if (assign(m_url, url)) {
        Q_EMIT urlChanged();
    }
}

QString FileDownload::fileName() const
{
    return m_fileName;
}
void FileDownload::setFileName(const QString &name)
{
    if (assign(m_fileName, name)) {
        Q_EMIT fileNameChanged();
    }
}

QUrl FileDownload::folder() const
{
    return m_folder;
}
void FileDownload::setFolder(const QUrl &folder)
{
    if (assign(m_folder, folder)) {
        Q_EMIT folderChanged();
    }
}

bool FileDownload::overwrite() const
{
    return m_overwrite;
}
void FileDownload::setOverwrite(bool overwrite)
{
    if (assign(m_overwrite, overwrite)) {
        Q_EMIT overwriteChanged();
    }
}

QString FileDownload::expectedMd5() const
{
    return m_expectedMd5;
}
void FileDownload::setExpectedMd5(const QString &md5)
{
    if (assign(m_expectedMd5, md5)) {
        Q_EMIT expectedMd5Changed();
    }
}

FileDownload::State FileDownload::state() const
{
    return m_state;
}
bool FileDownload::isRunning() const
{
    return m_state == Running;
}
double FileDownload::progress() const
{
    // A finished download reports 1.0 even if its size was never known. Before that, 50 of 200
    // bytes give 0.25, and an unknown total of -1 gives 0.0.
    if (m_state == Finished) {
        return 1.0;
    }
    return m_total > 0 ? double(m_received) / double(m_total) : 0.0;
}
qint64 FileDownload::bytesReceived() const
{
    return m_received;
}
qint64 FileDownload::bytesTotal() const
{
    return m_total;
}
qint64 FileDownload::rate() const
{
    // m_rate keeps its last value after the job ends, so the state decides whether it still means
    // anything.
    return m_state == Running ? m_rate : 0;
}
qint64 FileDownload::resumedFrom() const
{
    return m_resumedFrom;
}
FileDownload::Checksum FileDownload::checksum() const
{
    return m_checksum;
}
QUrl FileDownload::savedFile() const
{
    return m_savedPath.isEmpty() ? QUrl() : QUrl::fromLocalFile(m_savedPath);
}
QString FileDownload::savedPath() const
{
    return m_savedPath;
}
QString FileDownload::targetPath() const
{
    return m_targetPath;
}
QString FileDownload::errorString() const
{
    return m_error;
}
FileDownload::Failure FileDownload::failure() const
{
    return m_failure;
}
bool FileDownload::isResumable() const
{
    return m_resumable;
}

void FileDownload::start()
{
    if (m_state == Running) {
        return;
    }
    const QString folder = m_folder.toLocalFile();
    // Either a content id or a valid link will do; when both are set, the content id is used
    // below.
    if (!m_provider.isValid() || (m_contentId.isEmpty() && !m_url.isValid())) {
        fail(NoProvider, tr("A download needs a provider and a content id (or a link)"));
        return;
    }
    // toLocalFile() is empty for a URL that is not a local file, so such a folder is refused here.
    // mkpath() creates missing parent folders and also succeeds when the folder exists.
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        fail(WriteFailed, tr("Cannot write to the download folder %1").arg(folder));
        return;
    }
    // A name of the application's is made safe like a server's; without one the link names it.
    const QString target = m_fileName.isEmpty()
        ? folder
        : QDir(folder).filePath(DownloadJob::safeFileName(m_fileName, m_contentId, m_number));
    const DownloadJob::Options options = m_overwrite ? DownloadJob::Overwrite : DownloadJob::NoOptions;
    DownloadJob *job = m_contentId.isEmpty() ? m_provider.downloadFile(m_url, target, options)
                                             : m_provider.downloadFile(m_contentId, m_number, target, options);
    // Results of an earlier run are cleared before the new job can report anything; -1 marks the
    // total as unknown.
    m_job = job;
    m_received = 0;
    m_total = -1;
    m_rate = 0;
    m_resumedFrom = 0;
    m_checksum = NotChecked;
    m_failure = None;
    m_savedPath.clear();
    // Without a file name the final path is not known yet; the progress handler below fills it in
    // from the job.
    m_targetPath = m_fileName.isEmpty() ? QString() : QFileInfo(target).absoluteFilePath();
    m_error.clear();
    m_resumable = false;
    connect(job, &DownloadJob::progress, this, [this](DownloadJob *running, qint64 received, qint64 total) {
        m_received = received;
        m_total = total;
        m_rate = running->bytesPerSecond();
        // The path and the resume offset are announced through stateChanged, and only when one of
        // them differs, so that it does not fire with every progress report.
        if (m_targetPath != running->targetPath() || m_resumedFrom != running->resumedFrom()) {
            m_targetPath = running->targetPath();
            m_resumedFrom = running->resumedFrom();
            Q_EMIT stateChanged();
        }
        Q_EMIT progressChanged();
    });
    connect(job, &DownloadJob::finished, this, &FileDownload::jobFinished);
    // Set before start(), so that an outcome reported during that call is not overwritten with
    // Running.
    m_state = Running;
    job->start();
    Q_EMIT stateChanged();
    Q_EMIT progressChanged();
}

void FileDownload::jobFinished(DownloadJob *job)
{
    // Only the current job may change the state; a late report from one already given up is
    // dropped.
    if (job != m_job) {
        return;
    }
    m_job = nullptr;
    const Metadata outcome = job->metadata();
    m_targetPath = job->targetPath();
    m_received = job->bytesReceived();
    m_total = job->bytesTotal();
    m_resumedFrom = job->resumedFrom();
    // Checked before the outcome is sorted out, so a failed or aborted download also tells whether
    // a later start can resume.
    m_resumable = partKept(m_targetPath);
    m_checksum = job->isChecksumVerified() ? Matched
        : outcome.failure() == Metadata::Failure::ChecksumMismatch ? Mismatched
                                                                     : NotChecked;
    // cancel() disconnects first, so this branch serves a job aborted some other way. It ends as
    // Idle, without an error and without done().
    if (outcome.failure() == Metadata::Failure::Aborted) {
        m_state = Idle;
        Q_EMIT stateChanged();
        Q_EMIT progressChanged();
        return;
    }
    if (outcome.failure() != Metadata::Failure::None) {
        // The cast goes by number, so the values of Metadata::Failure must keep the same numbers
        // in FileDownload::Failure.
        fail(Failure(outcome.failure()), outcome.statusString());
        return;
    }
    // The saved path is set on success alone, and before the signals, so that a handler of done()
    // can read it.
    m_savedPath = job->savedPath();
    m_state = Finished;
    Q_EMIT stateChanged();
    Q_EMIT progressChanged();
    Q_EMIT done();
}

void FileDownload::cancel()
{
    if (DownloadJob *job = m_job) {
        // The job reports Aborted at the next pass; the state changes now.
        job->disconnect(this);
        job->abort();
        m_job = nullptr;
        // The job can no longer report here, so the part file is looked up directly; a target path
        // still unknown gives false.
        m_resumable = partKept(m_targetPath);
    }
    if (m_state == Running) {
        m_state = Idle;
        Q_EMIT stateChanged();
        Q_EMIT progressChanged();
    }
}

void FileDownload::abort()
{
    cancel();
}

// Serves both refusals in start(), before a job exists, and failed jobs. It leaves m_resumable as
// jobFinished() set it, and since done() is sent here too, its handlers must check the state.
void FileDownload::fail(Failure failure, const QString &error)
{
    m_failure = failure;
    m_error = error;
    m_state = Failed;
    Q_EMIT stateChanged();
    Q_EMIT progressChanged();
    Q_EMIT done();
}

} // namespace Calvix
