// Internal header, not part of the public API.
#ifndef CALVIX_DOWNLOADJOB_P_H
#define CALVIX_DOWNLOADJOB_P_H

#include "content.h"
#include "downloaditem.h"
#include "downloadjob.h"
#include "itemjob.h"

#include <QNetworkRequest>
#include <QPointer>

#include <functional>

class QIODevice;

namespace Calvix
{
class PlatformDependent;

/// What a provider gives a download job: where to send, how to ask for a link, where to write.
struct DownloadOrder
{
    PlatformDependent *internals = nullptr;
    /// A fresh "content/download/ID/N" request, never answered from the cache; empty with a link.
    std::function<ItemJob<DownloadItem> *()> resolve;
    /// The content item, for the MD5 sum when the link reply has none; may be empty.
    std::function<ItemJob<Content> *()> describe;
    /// What every file request starts from: user agent and transfer timeout.
    QNetworkRequest fileRequest;
    QUrl link; ///< a link given by the application, fetched as it is
    QString contentId;
    int number = 1;
    QString target; ///< a folder or a file path; empty with a device
    QPointer<QIODevice> device;
    DownloadJob::Options options;
};

} // namespace Calvix

#endif
