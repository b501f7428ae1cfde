#include "calvixdebug_p.h"
#include "replyguard_p.h"

#include <QNetworkReply>

namespace Calvix
{
namespace
{
constexpr char FailureProperty[] = "_calvix_guard_failure";
constexpr char TooLargeProperty[] = "_calvix_guard_too_large";

// Room above the cap in the read buffer, so that a body just past the cap shows in its count.
constexpr qint64 ReadAhead = 1024 * 1024;

void fail(QNetworkReply *reply, const QString &why, bool tooLarge = false)
{
    qCDebug(CALVIX_LOG) << "aborting" << loggableUrl(reply->url()) << why;
    reply->setProperty(FailureProperty, why);
    reply->setProperty(TooLargeProperty, tooLarge);
    reply->abort();
}
} // namespace

void guardReply(QNetworkReply *reply, QObject *context)
{
    const auto checkHeaders = [reply] {
        const int httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!guardFailure(reply).isNull() || reply->isFinished()) {
            return;
        }
        if (httpStatus != 0 && reply->rawHeaderPairs().isEmpty()) {
            fail(reply,
                QStringLiteral("reply headers not readable (HTTP %1): too many fields or a field too long")
                    .arg(httpStatus));
        } else if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > MaxReplySize) {
            fail(reply, QStringLiteral("reply larger than %1 MiB").arg(MaxReplySize / (1024 * 1024)), true);
        }
    };
    // A compressed body is counted as it is decompressed.
    const auto checkBody = [reply](qint64 received) {
        if (guardFailure(reply).isNull() && !reply->isFinished() && received > MaxReplySize) {
            fail(reply, QStringLiteral("reply larger than %1 MiB").arg(MaxReplySize / (1024 * 1024)), true);
        }
    };
    // Qt sends neither signal while more data is queued for the reply, which a fast sender keeps
    // so; the bounded read buffer makes Qt stop reading the socket once that much is held, the
    // queue then drains and the signals show a body past the cap.
    reply->setReadBufferSize(MaxReplySize + ReadAhead);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, context, checkHeaders);
    QObject::connect(reply, &QNetworkReply::downloadProgress, context, checkBody);
    QObject::connect(
        reply, &QNetworkReply::readyRead, context, [reply, checkBody] { checkBody(reply->bytesAvailable()); });
}

QString guardFailure(const QNetworkReply *reply)
{
    return reply->property(FailureProperty).toString();
}

bool guardTooLarge(const QNetworkReply *reply)
{
    return reply->property(TooLargeProperty).toBool();
}
} // namespace Calvix
