// Fetching a file: written to a temporary file beside the target and renamed only when complete.
#pragma once

#include <QString>
#include <QUrl>

namespace Calvix::Cli
{

struct DownloadRequest
{
    QUrl url;
    QString output; // -o: a file, a folder, a special file or "-" for standard output; empty: here
    QString fallbackName; // when neither the server nor the link gives a usable name
    QString mimeType; // what the download reply announced, may be empty
    QString md5Sum; // hexadecimal, empty when the server gave none
    bool force = false; // replace an existing regular file
    bool showProgress = false;
};

struct Downloaded
{
    QString file; // the path written, or "-" for standard output
    qint64 bytes = 0;
    bool verified = false; // the MD5 sum was given and matched
};

// Returns an exit code. Into a regular file, a failed, refused or interrupted transfer leaves
// neither the target nor a temporary file behind.
int downloadFile(const DownloadRequest &request, Downloaded *result);

} // namespace Calvix::Cli
