// Internal header, not part of the public API.
#ifndef CALVIX_FILEDOWNLOAD_H
#define CALVIX_FILEDOWNLOAD_H

#include <Calvix/downloadjob.h>
#include <Calvix/provider.h>

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace Calvix
{
/**
 * One file of a content item, saved into a folder with the rules of DownloadJob: a fresh link
 * from the server just before the transfer, FILE.part renamed when complete and verified, an
 * existing file kept unless overwrite is set, a transfer that breaks off resumed by the next
 * start(). It sends through the provider's network access and has none of its own.
 *
 * @code
 * FileDownload {
 *     id: download
 *     provider: page.provider
 *     contentId: details.id
 *     number: file.number
 *     fileName: file.name
 * }
 * Button { text: download.running ? "Cancel" : "Download"; onClicked: download.running ? download.cancel() : download.start() }
 * ProgressBar { value: download.progress; indeterminate: download.running && download.bytesTotal < 0 }
 * Label { text: download.state === FileDownload.Failed ? download.errorString : download.savedPath }
 * @endcode
 *
 * An object lives as long as its QML parent: a downloads panel that must outlive the page a
 * download was started from creates its FileDownload objects itself (one per row of its own
 * model) rather than inside that page, since destroying a running FileDownload stops it (its
 * part file stays for a later start()).
 */
class FileDownload : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    /// The server to ask, e.g. a ProviderManager's providerAt(row). Required.
    Q_PROPERTY(Calvix::Provider provider READ provider WRITE setProvider NOTIFY providerChanged)
    /// The content item whose file this is; with number, the file's link is asked for just
    /// before the transfer ("content/download/ID/N"), so that it has not expired.
    Q_PROPERTY(QString contentId READ contentId WRITE setContentId NOTIFY contentIdChanged)
    /// Which file of the item, counting from 1 (the "number" of a ContentDetails file). Default 1.
    Q_PROPERTY(int number READ number WRITE setNumber NOTIFY numberChanged)
    /// A link to fetch as it is, used only when contentId is empty; links in content replies
    /// expire on real stores, so prefer contentId and number.
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    /// The name to save under, made safe (DownloadJob::safeFileName()); empty: the link's name.
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName NOTIFY fileNameChanged)
    /// The folder to save into; the user's download folder unless set.
    Q_PROPERTY(QUrl folder READ folder WRITE setFolder NOTIFY folderChanged)
    /// Replace a file of the same name; otherwise start() fails with "... exists". Default false.
    Q_PROPERTY(bool overwrite READ overwrite WRITE setOverwrite NOTIFY overwriteChanged)
    /// Kept for compatibility and not used: the file is checked against the MD5 sum the server
    /// gives with the link or the item; see checksum.
    Q_PROPERTY(QString expectedMd5 READ expectedMd5 WRITE setExpectedMd5 NOTIFY expectedMd5Changed)

    /// Idle, Running, Finished or Failed.
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    /// Whether a transfer is under way (state is Running).
    Q_PROPERTY(bool running READ isRunning NOTIFY stateChanged)
    /// 0 to 1; 0 while the size is unknown, 1 once Finished.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    /// Bytes of the file there are, those resumed from a part file included.
    Q_PROPERTY(qint64 bytesReceived READ bytesReceived NOTIFY progressChanged)
    /// The file's size; -1 while unknown.
    Q_PROPERTY(qint64 bytesTotal READ bytesTotal NOTIFY progressChanged)
    /// The average transfer rate of the running transfer in bytes per second; 0 when idle.
    Q_PROPERTY(qint64 rate READ rate NOTIFY progressChanged)
    /// Bytes taken over from a part file by the last start(); 0 when it began from the start.
    Q_PROPERTY(qint64 resumedFrom READ resumedFrom NOTIFY stateChanged)
    /// Matched when the server gave an MD5 sum and the file has it; Mismatched when it had another.
    Q_PROPERTY(Checksum checksum READ checksum NOTIFY stateChanged)
    /// The saved file as a URL, once Finished (for Qt.openUrlExternally()).
    Q_PROPERTY(QUrl savedFile READ savedFile NOTIFY stateChanged)
    /// The saved file as a local path, once Finished; the folder to show is its folder.
    Q_PROPERTY(QString savedPath READ savedPath NOTIFY stateChanged)
    /// The file being written, once its name is known (the part file is this plus ".part").
    Q_PROPERTY(QString targetPath READ targetPath NOTIFY stateChanged)
    /// Why it Failed, in words; empty otherwise.
    Q_PROPERTY(QString errorString READ errorString NOTIFY stateChanged)
    /// Why it Failed, as a kind; None otherwise.
    Q_PROPERTY(Failure failure READ failure NOTIFY stateChanged)
    /// Whether a part file was kept that the next start() resumes: after a transfer broke off
    /// or was cancelled, when the server gave an ETag or Last-Modified.
    Q_PROPERTY(bool resumable READ isResumable NOTIFY stateChanged)

public:
    enum State {
        Idle, ///< not started, or cancelled
        Running, ///< asking for the link or receiving
        Finished, ///< saved (and, when the server gave a sum, verified)
        Failed, ///< see errorString and failure; start() tries again
    };
    Q_ENUM(State)
    enum Checksum {
        NotChecked, ///< the server gave no sum, or not finished
        Matched, ///< the file has the server's MD5 sum
        Mismatched, ///< it does not; the file is not kept
    };
    Q_ENUM(Checksum)
    /// The kinds of Metadata::Failure that a download meets, for QML.
    enum Failure {
        None = int(Metadata::Failure::None),
        Ocs = int(Metadata::Failure::Ocs), ///< the server refused the link request
        Http = int(Metadata::Failure::Http), ///< an HTTP error, e.g. a link refused twice
        Transport = int(Metadata::Failure::Transport), ///< no connection, cut off, a link that is not http(s)
        Timeout = int(Metadata::Failure::Timeout),
        Tls = int(Metadata::Failure::Tls),
        LoginRefused = int(Metadata::Failure::LoginRefused),
        NotOcs = int(Metadata::Failure::NotOcs),
        BrokenReply = int(Metadata::Failure::BrokenReply),
        NotInCache = int(Metadata::Failure::NotInCache),
        RateLimited = int(Metadata::Failure::RateLimited),
        TooLarge = int(Metadata::Failure::TooLarge),
        Aborted = int(Metadata::Failure::Aborted),
        ChecksumMismatch = int(Metadata::Failure::ChecksumMismatch),
        NotAFile = int(Metadata::Failure::NotAFile), ///< an HTML page instead of the file
        TargetExists = int(Metadata::Failure::TargetExists), ///< the file exists, or another download writes it
        WriteFailed = int(Metadata::Failure::WriteFailed), ///< a full disk, a folder without write access
        NoProvider = -1, ///< start() without a valid provider, or without contentId and url
    };
    Q_ENUM(Failure)

    explicit FileDownload(QObject *parent = nullptr);
    /// Stops a running transfer; its part file stays.
    ~FileDownload() override;

    Provider provider() const;
    void setProvider(const Provider &provider);
    QString contentId() const;
    void setContentId(const QString &id);
    int number() const;
    void setNumber(int number);
    QUrl url() const;
    void setUrl(const QUrl &url);
    QString fileName() const;
    void setFileName(const QString &name);
    QUrl folder() const;
    void setFolder(const QUrl &folder);
    bool overwrite() const;
    void setOverwrite(bool overwrite);
    QString expectedMd5() const;
    void setExpectedMd5(const QString &md5);
    State state() const;
    bool isRunning() const;
    double progress() const;
    qint64 bytesReceived() const;
    qint64 bytesTotal() const;
    qint64 rate() const;
    qint64 resumedFrom() const;
    Checksum checksum() const;
    QUrl savedFile() const;
    QString savedPath() const;
    QString targetPath() const;
    QString errorString() const;
    Failure failure() const;
    bool isResumable() const;

    /// Starts (or, after Failed or a cancel, restarts and resumes) the download; does nothing
    /// while one runs.
    Q_INVOKABLE void start();
    /// Stops a running download; state goes back to Idle and the part file stays for start().
    Q_INVOKABLE void cancel();
    /// The same as cancel().
    Q_INVOKABLE void abort();

Q_SIGNALS:
    void providerChanged();
    void contentIdChanged();
    void numberChanged();
    void urlChanged();
    void fileNameChanged();
    void folderChanged();
    void overwriteChanged();
    void expectedMd5Changed();
    void stateChanged();
    void progressChanged();
    /// The download ended: Finished or Failed (not after cancel()).
    void done();

private:
    void fail(Failure failure, const QString &error);
    void jobFinished(DownloadJob *job);

    Provider m_provider;
    QString m_contentId;
    int m_number = 1;
    QUrl m_url;
    QString m_fileName;
    QUrl m_folder;
    bool m_overwrite = false;
    QString m_expectedMd5;
    State m_state = Idle;
    Checksum m_checksum = NotChecked;
    Failure m_failure = None;
    qint64 m_received = 0;
    qint64 m_total = -1;
    qint64 m_rate = 0;
    qint64 m_resumedFrom = 0;
    QString m_savedPath;
    QString m_targetPath;
    QString m_error;
    bool m_resumable = false;
    QPointer<DownloadJob> m_job;
};

} // namespace Calvix

#endif
