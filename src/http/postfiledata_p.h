// Internal header, not part of the public API.
#ifndef CALVIX_POSTFILEDATA_P_H
#define CALVIX_POSTFILEDATA_P_H

#include "calvix_export.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <memory>

namespace Calvix
{
class PostFileDataPrivate;

/**
 * Builds a multipart/form-data body and the request that sends it. The body is closed by the
 * first request() or data(); parts added later still land after the closing delimiter.
 */
class PostFileData
{
public:
    explicit PostFileData(const QUrl &url);
    ~PostFileData();
    PostFileData(const PostFileData &) = delete;
    PostFileData &operator=(const PostFileData &) = delete;

    void addArgument(const QString &key, const QString &value);
    void addFile(const QString &fileName, const QByteArray &file, const QString &mimeType, const QString &fieldName);
    /// A request with only the multipart Content-Type and the Content-Length of the body.
    QNetworkRequest request();
    QByteArray data();

private:
    void finish();
    std::unique_ptr<PostFileDataPrivate> const d;
};

} // namespace Calvix

#endif
