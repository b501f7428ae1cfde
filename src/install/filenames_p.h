// Internal header, not part of the public API.
#ifndef CALVIX_FILENAMES_P_H
#define CALVIX_FILENAMES_P_H

#include "content.h"
#include "downloaddescription.h"

#include <QString>

namespace Calvix::Install
{

// A store's file name taken apart: "deep-blue-2.5.tar.gz" is the stem "deep-blue" and the version "2.5".
struct NameParts
{
    QString stem;
    QString version; // empty when the name carries none
};
NameParts splitFileName(const QString &fileName);

// The files of an item that can be fetched and installed: with a name and a link, not a
// distribution package (download way 2) and not a link to a web page (a "link##" tag, as stores
// mark them, or the media type text/html).
QList<DownloadDescription> installableFiles(const Content &item);

// The version a file stands for: its own download version, else the one in its name.
QString fileVersion(const DownloadDescription &file);

} // namespace Calvix::Install

#endif
