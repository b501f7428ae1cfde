/*
 * Streams one URL to disk while hashing it. start() validates the settings, opens a QSaveFile and
 * connects the reply, whose chunks go to both m_hash and m_file; replyFinished() then takes the
 * remaining bytes, compares the MD5 sum and commits the file. Errors end in fail() and cancelling
 * in abort(), which both detach the reply before discarding the unsaved file. Fields are set
 * before stateChanged goes out, so its handlers see the new values.
 */
#include "filedownload.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QStandardPaths>

namespace Calvix
{
FileDownload::FileDownload(QObject *parent)
    : QObject(parent)
    , m_folder(QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)))
{ }

namespace
{
// Stores value and says whether that changed anything, for the setters that signal a change.
template<typename T>
bool assign(T &member, const T &value)
{
    if (member == value) {
        return false;
    }
    member = value;
    return true;
}
} // namespace

FileDownload::~FileDownload()
{
    abort();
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
double FileDownload::progress() const
{
    // A download of unknown size still ends at 1.0, although m_total is then -1.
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
FileDownload::Checksum FileDownload::checksum() const
{
    return m_checksum;
}
QUrl FileDownload::savedFile() const
{
    return m_savedFile;
}
QString FileDownload::errorString() const
{
    return m_error;
}

QString FileDownload::safeFileName(const QString &name, const QUrl &url)
{
    // Drops any directories: "../../a/.rc" gives ".rc", which the loop below turns into "rc". A
    // name ending in a slash gives nothing, so the URL's path is used, without its query.
    QString base = QFileInfo(name).fileName();
    if (base.isEmpty()) {
        base = QFileInfo(url.path()).fileName();
    }
    while (base.startsWith(u'.')) {
        base.remove(0, 1);
    }
    return base.isEmpty() ? QStringLiteral("download") : base;
}

QString FileDownload::freePath(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    QString candidate = dir.filePath(name);
    const QFileInfo info(name);
    // For "pack.tar.gz" the stem is "pack.tar" and the suffix ".gz", so ".tar" has to move across
    // below. "README" has no suffix and becomes "README (1)".
    QString stem = info.completeBaseName();
    QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    if (stem.endsWith(u".tar"_qs)) { // "pack.tar.gz" becomes "pack (1).tar.gz"
        stem.chop(4);
        suffix.prepend(u".tar"_qs);
    }
    for (int n = 1; QFileInfo::exists(candidate); ++n) {
        candidate = dir.filePath(stem + QStringLiteral(" (%1)").arg(n) + suffix);
    }
    return candidate;
}

void FileDownload::start()
{
    if (m_state == Running) {
        return;
    }
    if (!m_url.isValid() || m_url.isEmpty()) {
        fail(tr("No download address"));
        return;
    }
    const QString folder = m_folder.toLocalFile();
    // toLocalFile() is empty for a URL that is not a local file; mkpath() also succeeds when the
    // folder already exists.
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        fail(tr("Cannot write to the download folder"));
        return;
    }
    const QString path = freePath(folder, safeFileName(m_fileName, m_url));
    m_file = std::make_unique<QSaveFile>(path);
    if (!m_file->open(QIODevice::WriteOnly)) {
        fail(tr("Cannot write %1: %2").arg(path, m_file->errorString()));
        return;
    }
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
    }
    // Clears what an earlier run left, so a restart neither continues the old hash nor shows an
    // old error or saved file.
    m_hash.reset();
    m_received = 0;
    m_total = -1;
    m_checksum = NotChecked;
    m_savedFile.clear();
    m_error.clear();
    QNetworkRequest request(m_url);
    // Follows redirects from http to https, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        const QByteArray chunk = m_reply->readAll();
        m_hash.addData(chunk);
        // The message is built before fail() runs, because fail() destroys m_file.
        if (m_file->write(chunk) != chunk.size()) {
            fail(tr("Cannot write the file: %1").arg(m_file->errorString()));
        }
    });
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        m_received = received;
        m_total = total > 0 ? total : -1;
        Q_EMIT progressChanged();
    });
    connect(m_reply, &QNetworkReply::finished, this, &FileDownload::replyFinished);
    m_state = Running;
    Q_EMIT stateChanged();
    Q_EMIT progressChanged();
}

void FileDownload::replyFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply || m_state != Running) {
        return;
    }
    // Cleared first, so that a fail() below does not abort and delete this reply again.
    // deleteLater() keeps it usable for the rest of this slot, which runs inside the reply's own
    // signal.
    m_reply = nullptr;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        fail(reply->errorString());
        return;
    }
    const QByteArray rest = reply->readAll();
    m_hash.addData(rest);
    m_file->write(rest);
    // toHex() yields lower case, so an expected " 9AF0 " has to become "9af0" to compare equal.
    const QString expected = m_expectedMd5.trimmed().toLower();
    if (!expected.isEmpty()) {
        if (QString::fromLatin1(m_hash.result().toHex()) != expected) {
            // Set before fail(), whose stateChanged also announces the checksum property.
            m_checksum = Mismatched;
            fail(tr("The file is damaged: its MD5 sum does not match"));
            return;
        }
        m_checksum = Matched;
    }
    const QString path = m_file->fileName();
    // Only here does the file appear under its real name, so a failed check leaves nothing there.
    if (!m_file->commit()) {
        fail(tr("Cannot save %1: %2").arg(path, m_file->errorString()));
        return;
    }
    m_file.reset();
    m_savedFile = QUrl::fromLocalFile(path);
    m_state = Finished;
    Q_EMIT stateChanged();
    Q_EMIT progressChanged();
}

void FileDownload::abort()
{
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        // QNetworkReply::abort() emits finished(), which would run replyFinished() in the middle
        // of the cleanup if still connected.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();
    }
    // A finished or failed download keeps its state.
    if (m_state == Running) {
        m_state = Idle;
        Q_EMIT stateChanged();
    }
}

void FileDownload::fail(const QString &error)
{
    // start() can fail before there is a reply or a file, so either may be null here.
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();
    }
    m_error = error;
    m_state = Failed;
    Q_EMIT stateChanged();
}

} // namespace Calvix
