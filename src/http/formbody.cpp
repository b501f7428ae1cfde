/*
 * Joins a map into a form body; escaping keeps a literal & or = inside a value from splitting
 * pairs, and an empty map gives an empty body.
 */
#include "formbody_p.h"

#include <QUrl>

namespace Calvix
{
QByteArray encodeForm(const QMap<QString, QString> &parameters)
{
    QByteArray body;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        if (it != parameters.cbegin()) {
            body += '&';
        }
        body += QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value());
    }
    return body;
}
} // namespace Calvix
