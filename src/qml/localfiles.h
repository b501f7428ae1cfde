// Internal header, not part of the public API.
#ifndef CALVIX_LOCALFILES_H
#define CALVIX_LOCALFILES_H

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace Calvix
{
/**
 * What a store asks of the local disk around downloads: whether a file is already there, to say
 * so instead of saving a second copy, and removing it when the user chooses to replace it.
 *
 * @code
 * const existing = LocalFiles.existingFile(folder, file.name, contentId, file.number)
 * if (existing.toString() !== "") askToReplace(existing)
 * @endcode
 */
class LocalFiles : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// The folder FileDownload saves into unless told otherwise: the user's download folder.
    Q_PROPERTY(QUrl downloadFolder READ downloadFolder CONSTANT)

public:
    explicit LocalFiles(QObject *parent = nullptr);

    static QUrl downloadFolder();
    /// The file a download of file number of item contentId under name would meet in folder, or
    /// an empty URL when there is none.
    Q_INVOKABLE static QUrl existingFile(const QUrl &folder, const QString &name, const QString &contentId, int number);
    /// Removes a local file; false when it could not be removed (it stays as it was).
    Q_INVOKABLE static bool remove(const QUrl &file);
    /// The folder holding a local file, for "Show in folder".
    Q_INVOKABLE static QUrl folderOf(const QUrl &file);
};

} // namespace Calvix

#endif
