// Fetching a file through the library's DownloadJob; what stays here is what only a terminal
// program has: standard output, FIFOs and devices, the progress line and Ctrl-C.
#pragma once

#include <Calvix/Calvix>

#include <QString>
#include <QUrl>

namespace Calvix::Cli
{

struct DownloadRequest
{
    QString contentId;
    int number = 1;
    QString output; // -o: a file, a folder, a special file or "-" for standard output; empty: here
    bool force = false; // replace an existing regular file
    bool showProgress = false;
};

struct Downloaded
{
    QString file; // the path written, or "-" for standard output
    qint64 bytes = 0;
    qint64 resumedFrom = 0; // bytes taken over from a part file
    bool verified = false; // the MD5 sum was given and matched
    QString md5; // the sum the file was checked against, empty when the server gave none
    DownloadItem link; // the server's answer to the link request
};

// Returns an exit code, its error already printed. Into a regular file, a refused download
// (an HTML page, a checksum mismatch) leaves nothing; one that breaks off or is interrupted
// keeps FILE.part, which the next download of the same file to the same target resumes.
int downloadFile(Provider &provider, const DownloadRequest &request, Downloaded *result);

} // namespace Calvix::Cli
