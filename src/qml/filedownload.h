// Internal header, not part of the public API.
#ifndef CALVIX_FILEDOWNLOAD_H
#define CALVIX_FILEDOWNLOAD_H

#include <QCryptographicHash>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;

namespace Calvix
{
/**
 * Saves one file from a URL into a folder, with progress, and checks its MD5 sum when one is
 * known. The file is written under a temporary name and appears only when complete; an
 * existing file is never overwritten: "name (1).ext" and so on are tried instead.
 *
 * @code
 * FileDownload { id: download; url: file.link; fileName: file.name; expectedMd5: file.md5 }
 * Button { text: "Download"; onClicked: download.start() }
 * ProgressBar { value: download.progress }
 * @endcode
 */
class FileDownload : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    /// The name to save under; only its base name is used, and a leading dot is dropped.
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName NOTIFY fileNameChanged)
    /// The folder to save into; the user's download folder unless set.
    Q_PROPERTY(QUrl folder READ folder WRITE setFolder NOTIFY folderChanged)
    /// The MD5 sum the server gives, in hex; empty skips the check.
    Q_PROPERTY(QString expectedMd5 READ expectedMd5 WRITE setExpectedMd5 NOTIFY expectedMd5Changed)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    /// 0 to 1; 0 while the size is unknown.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(qint64 bytesReceived READ bytesReceived NOTIFY progressChanged)
    /// -1 while unknown.
    Q_PROPERTY(qint64 bytesTotal READ bytesTotal NOTIFY progressChanged)
    Q_PROPERTY(Checksum checksum READ checksum NOTIFY stateChanged)
    /// The saved file, once Finished.
    Q_PROPERTY(QUrl savedFile READ savedFile NOTIFY stateChanged)
    Q_PROPERTY(QString errorString READ errorString NOTIFY stateChanged)

public:
    enum State {
        Idle, ///< not started
        Running, ///< receiving
        Finished, ///< saved (and, with an expected sum, verified)
        Failed, ///< network, file or checksum failure; see errorString
    };
    Q_ENUM(State)
    enum Checksum {
        NotChecked, ///< no expected sum, or not finished
        Matched, ///< the file has the expected MD5 sum
        Mismatched, ///< it does not; the file is not kept
    };
    Q_ENUM(Checksum)

    explicit FileDownload(QObject *parent = nullptr);
    ~FileDownload() override;

    QUrl url() const;
    void setUrl(const QUrl &url);
    QString fileName() const;
    void setFileName(const QString &name);
    QUrl folder() const;
    void setFolder(const QUrl &folder);
    QString expectedMd5() const;
    void setExpectedMd5(const QString &md5);
    State state() const;
    double progress() const;
    qint64 bytesReceived() const;
    qint64 bytesTotal() const;
    Checksum checksum() const;
    QUrl savedFile() const;
    QString errorString() const;

    /// Starts (or restarts) the download; does nothing while one runs.
    Q_INVOKABLE void start();
    /// Stops a running download and keeps nothing.
    Q_INVOKABLE void abort();

    /// A safe local name for a name a server gave: its base name without leading dots.
    static QString safeFileName(const QString &name, const QUrl &url);
    /// The first of "name.ext", "name (1).ext", ... that does not exist in folder.
    static QString freePath(const QString &folder, const QString &name);

Q_SIGNALS:
    void urlChanged();
    void fileNameChanged();
    void folderChanged();
    void expectedMd5Changed();
    void stateChanged();
    void progressChanged();

private:
    void fail(const QString &error);
    void replyFinished();

    QUrl m_url;
    QString m_fileName;
    QUrl m_folder;
    QString m_expectedMd5;
    State m_state = Idle;
    Checksum m_checksum = NotChecked;
    qint64 m_received = 0;
    qint64 m_total = -1;
    QUrl m_savedFile;
    QString m_error;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QSaveFile> m_file;
    QCryptographicHash m_hash {QCryptographicHash::Md5};
};

} // namespace Calvix

#endif
