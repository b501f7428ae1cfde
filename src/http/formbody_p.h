// Internal header, not part of the public API.
#ifndef CALVIX_FORMBODY_P_H
#define CALVIX_FORMBODY_P_H

#include <QByteArray>
#include <QMap>
#include <QString>

namespace Calvix
{
/// key=value pairs in ascending key order joined by "&", both sides percent-encoded as UTF-8.
QByteArray encodeForm(const QMap<QString, QString> &parameters);
} // namespace Calvix

#endif
