// Fields of a POST body, as OCS clients send them.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace Calvix::Demo
{

// Reads multipart/form-data (plain fields only; file parts are skipped) or, for any
// other content type, application/x-www-form-urlencoded. Malformed input yields the
// fields that could be read before the damage, never more.
QMap<QString, QString> parseFormBody(const QByteArray &contentType, const QByteArray &body);

} // namespace Calvix::Demo
