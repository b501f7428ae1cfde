// Internal header, not part of the public API.
#ifndef CALVIX_MEDIATYPE_P_H
#define CALVIX_MEDIATYPE_P_H

#include <QNetworkReply>
#include <QString>

namespace Calvix
{
/// The media type a reply names, without its parameters ("text/html" of "text/html; charset=UTF-8");
/// empty when it names none.
inline QString mediaType(const QNetworkReply *reply)
{
    return reply->header(QNetworkRequest::ContentTypeHeader).toString().section(u';', 0, 0).trimmed();
}
} // namespace Calvix

#endif
