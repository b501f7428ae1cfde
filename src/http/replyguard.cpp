#include "calvixdebug_p.h"
#include "replyguard_p.h"

#include <QNetworkReply>

namespace Calvix
{
namespace
{
constexpr char FailureProperty[] = "_calvix_guard_failure";
constexpr char TooLargeProperty[] = "_calvix_guard_too_large";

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
    // A compressed body is counted as it is decompressed into the reply's buffer.
    const auto checkBody = [reply] {
        if (guardFailure(reply).isNull() && !reply->isFinished() && reply->bytesAvailable() > MaxReplySize) {
            fail(reply, QStringLiteral("reply larger than %1 MiB").arg(MaxReplySize / (1024 * 1024)), true);
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, context, checkHeaders);
    QObject::connect(reply, &QNetworkReply::readyRead, context, checkBody);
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
