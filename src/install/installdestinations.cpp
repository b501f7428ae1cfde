/*
 * Decides the folder that things of one kind are installed into. folder() looks first for a folder
 * set for that kind, then for the one set for all kinds, and last uses defaultFolder() below the
 * user's data folder.
 */
#include "installdestinations.h"
#include "valuetype_p.h"

#include <QDir>
#include <QHash>

namespace Calvix
{
class InstallDestinationsPrivate : public QSharedData
{
public:
    QHash<QString, QString> folders;
    QString folderForAll;
};

CALVIX_VALUE_TYPE_MEMBERS(InstallDestinations)

namespace
{
QString absolute(const QString &folder)
{
    // An empty text must stay empty, since it means "not set" and QDir would read it as the
    // current folder. A relative path is fixed against the current folder at the time of setting.
    return folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
}

// The kinds that share a folder the desktop reads; every other kind is kept apart.
struct KnownKind
{
    const char16_t *kind;
    const char16_t *folder;
};
const KnownKind knownKinds[] = {
    {u"icons", u"icons"},
    {u"cursors", u"icons"},
    {u"wallpapers", u"wallpapers"},
    {u"color_schemes", u"color-schemes"},
    {u"fonts", u"fonts"},
    {u"gtk2_themes", u"themes"},
    {u"gtk3_themes", u"themes"},
    {u"gtk4_themes", u"themes"},
    {u"gnome_shell_themes", u"themes"},
    {u"emoticons", u"emoticons"},
};

// Keeps a kind usable as one folder name: "../x" fails here and lands in "other" rather than
// outside the installed folder.
bool isPlainName(const QString &kind)
{
    return !kind.isEmpty() && kind != u"." && kind != u".." && !kind.contains(u'/') && !kind.contains(u'\\');
}
} // namespace

QString InstallDestinations::dataHome()
{
    const QString home = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored and the home folder's default is used.
    if (!home.isEmpty() && QDir::isAbsolutePath(home)) {
        return QDir::cleanPath(home);
    }
    return QDir::homePath() + u"/.local/share";
}

QString InstallDestinations::defaultFolder(const QString &kind)
{
    for (const KnownKind &known : knownKinds) {
        if (kind == QStringView(known.kind)) {
            return dataHome() + u'/' + QStringView(known.folder);
        }
    }
    return dataHome() + u"/calvix/installed/" + (isPlainName(kind) ? kind : QStringLiteral("other"));
}

QString InstallDestinations::folder(const QString &kind) const
{
    if (const auto it = d->folders.constFind(kind); it != d->folders.cend()) {
        return *it;
    }
    return d->folderForAll.isEmpty() ? defaultFolder(kind) : d->folderForAll;
}

void InstallDestinations::setFolder(const QString &kind, const QString &folder)
{
    // Setting an empty folder takes the kind's entry away, so folder() falls through to the next
    // choice.
    if (folder.isEmpty()) {
        d->folders.remove(kind);
    } else {
        d->folders.insert(kind, absolute(folder));
    }
}

void InstallDestinations::setFolderForAll(const QString &folder)
{
    d->folderForAll = absolute(folder);
}

} // namespace Calvix
