// Downloading files.
#include <Calvix/Calvix>

#include <QBuffer>
#include <QDebug>
#include <QDir>

namespace Snippets
{

void showProgress(qint64 received, qint64 total, qint64 bytesPerSecond);

void downloadFirstFile(Calvix::Provider provider, const QString &contentId, QObject *context)
{
    //! [folder]
    // Into the user's folder: the name comes from the link, made safe.
    Calvix::DownloadJob *job = provider.downloadFile(contentId, 1, QDir::homePath() + QStringLiteral("/Downloads"));
    if (!job)
        return; // the provider is not valid
    QObject::connect(job, &Calvix::DownloadJob::progress, context,
        [](Calvix::DownloadJob *running, qint64 received, qint64 total) {
            showProgress(received, total, running->bytesPerSecond());
        });
    QObject::connect(job, &Calvix::DownloadJob::finished, context, [](Calvix::DownloadJob *done) {
        using Failure = Calvix::Metadata::Failure;
        const Calvix::Metadata outcome = done->metadata();
        switch (outcome.failure()) {
        case Failure::None:
            qInfo() << "saved" << done->savedPath() << (done->isChecksumVerified() ? "(MD5 verified)" : "");
            break;
        case Failure::TargetExists:
            qInfo() << "kept the file there:" << outcome.statusString(); // or download with Overwrite
            break;
        case Failure::Aborted:
        case Failure::Transport:
        case Failure::Timeout:
            // TARGET.part stays when the server gave an ETag or Last-Modified: the same call resumes it.
            qInfo() << "broke off after" << done->bytesReceived() << "bytes:" << outcome.statusString();
            break;
        default:
            qInfo() << "failed:" << outcome.statusString();
            break;
        }
    });
    job->start();
    //! [folder]
}

void replaceFile(Calvix::Provider provider, const QString &contentId, const QString &path)
{
    //! [overwrite]
    // A file path as target, replaced when it exists; file 2 of the item.
    if (Calvix::DownloadJob *job = provider.downloadFile(contentId, 2, path, Calvix::DownloadJob::Overwrite))
        job->start();
    //! [overwrite]
}

void intoMemory(Calvix::Provider provider, const QString &contentId, QBuffer *buffer)
{
    //! [device]
    // Into an open device, e.g. a small file kept in memory: no part file, no resumption.
    buffer->open(QIODevice::WriteOnly);
    if (Calvix::DownloadJob *job = provider.downloadFile(contentId, 1, buffer))
        job->start();
    //! [device]
}

} // namespace Snippets
