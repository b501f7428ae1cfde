// OCS reply envelope of the demo server: <ocs><meta>...</meta><data>...</data></ocs>.
#pragma once

#include <QHttpServerResponse>
#include <QString>

#include <functional>

class QXmlStreamWriter;

namespace Calvix::Demo
{

struct OcsMeta
{
    int statusCode = 100;
    QString message;
    int totalItems = 0;
    int itemsPerPage = 0;
};

// Writes the children of <data>; called with the writer inside the open data element.
using DataWriter = std::function<void(QXmlStreamWriter &)>;

QByteArray ocsDocument(const OcsMeta &meta, const DataWriter &data = {});

QHttpServerResponse ocsReply(const OcsMeta &meta, const DataWriter &data = {},
    QHttpServerResponse::StatusCode http = QHttpServerResponse::StatusCode::Ok);

// A refused request: status "failed", the given OCS code and message, empty data.
QHttpServerResponse ocsError(
    int statusCode, const QString &message, QHttpServerResponse::StatusCode http = QHttpServerResponse::StatusCode::Ok);

QHttpServerResponse xmlResponse(
    const QByteArray &document, QHttpServerResponse::StatusCode http = QHttpServerResponse::StatusCode::Ok);

// Drops the characters XML 1.0 cannot carry at all (most C0 controls, lone surrogates,
// U+FFFE/U+FFFF); QXmlStreamWriter escapes markup but would write those through and
// leave the client with a document it cannot read.
QString xmlSafe(const QString &text);

void writeText(QXmlStreamWriter &xml, const QString &name, const QString &text);

// Text that may hold HTML, in a CDATA section as stores send descriptions.
void writeCData(QXmlStreamWriter &xml, const QString &name, const QString &text);

} // namespace Calvix::Demo
