/*
 * Picks which of an item's files to install and says in words why. The candidates come from
 * Install::installableFiles(). A positive number takes that file directly; otherwise each
 * candidate is tested against the filter and the highest version among those that fit wins. The
 * result carries a file only when it is valid, but choose() sets a reason either way, so a refusal
 * can be explained too.
 */
#include "filechoice.h"
#include "filenames_p.h"
#include "valuetype_p.h"
#include "versioncompare.h"

#include <QMimeDatabase>

namespace Calvix
{
class FileChoicePrivate : public QSharedData
{
public:
    bool valid = false;
    DownloadDescription file;
    QString reason;
};

CALVIX_VALUE_TYPE_MEMBERS(FileChoice)

bool FileChoice::isValid() const
{
    return d->valid;
}

DownloadDescription FileChoice::file() const
{
    return d->file;
}

QString FileChoice::reason() const
{
    return d->reason;
}

namespace
{
// Brings the spellings of one architecture to a single name, so both sides of a comparison must go
// through it: "AMD64" and "x86-64" both become "x86_64". A name it does not know comes back
// trimmed, in lower case and with underscores for hyphens.
QString architecture(QString name)
{
    name = name.trimmed().toLower().replace(u'-', u'_');
    if (name == u"amd64" || name == u"x64") {
        return QStringLiteral("x86_64");
    }
    if (name == u"aarch64") {
        return QStringLiteral("arm64");
    }
    if (name == u"i386" || name == u"i686") {
        return QStringLiteral("x86");
    }
    return name;
}

QString mimeType(const DownloadDescription &file)
{
    const QString tagged = file.tagValues().value(QStringLiteral("mimetype"));
    // Without a tag the type is judged by the file name's extension alone, as nothing has been
    // downloaded to look into.
    return tagged.isEmpty() ? QMimeDatabase().mimeTypeForFile(file.name(), QMimeDatabase::MatchExtension).name()
                            : tagged.trimmed().toLower();
}

bool mimeFits(const QString &type, const QStringList &accepted)
{
    if (accepted.isEmpty()) {
        return true;
    }
    const QMimeType known = QMimeDatabase().mimeTypeForName(type);
    for (const QString &pattern : accepted) {
        if (pattern.endsWith(u"/*") ? type.startsWith(pattern.chopped(1)) : (type == pattern || known.inherits(pattern))) {
            return true;
        }
    }
    return false;
}

// Why file does not fit, or an empty text.
QString misfit(const DownloadDescription &file, const FileChoice::Filter &filter)
{
    const QMultiMap<QString, QString> tags = file.tagValues();
    if (!mimeFits(mimeType(file), filter.mimeTypes)) {
        return QStringLiteral("of another kind (%1)").arg(mimeType(file));
    }
    const QString arch = architecture(tags.value(QStringLiteral("architecture"), file.packageArch()));
    // A file that states no architecture passes; only a stated one can rule it out.
    if (!filter.architectures.isEmpty() && !arch.isEmpty()) {
        bool fits = false;
        for (const QString &wanted : filter.architectures) {
            fits = fits || architecture(wanted) == arch;
        }
        if (!fits) {
            return QStringLiteral("for another architecture (%1)").arg(arch);
        }
    }
    for (auto it = filter.requiredTags.cbegin(); it != filter.requiredTags.cend(); ++it) {
        // The key is looked up in lower case but the value must match exactly. Where a tag has
        // several values, one equal to the wanted value is enough.
        if (!tags.contains(it.key().toLower(), it.value())) {
            return QStringLiteral("without the tag %1=%2").arg(it.key(), it.value());
        }
    }
    return QString();
}

QString fileLabel(const DownloadDescription &file)
{
    return QStringLiteral("file %1, %2").arg(file.id()).arg(file.name());
}
} // namespace

FileChoice FileChoice::choose(const Content &item, const Filter &filter, int number)
{
    FileChoice choice;
    const QList<DownloadDescription> files = Install::installableFiles(item);
    // A number skips the filter altogether, yet the file must still be among the installable ones.
    // Zero or less means an automatic choice.
    if (number > 0) {
        for (const DownloadDescription &file : files) {
            if (file.id() == number) {
                choice.d->valid = true;
                choice.d->file = file;
                choice.d->reason = fileLabel(file) + QStringLiteral(": asked for by number");
                return choice;
            }
        }
        choice.d->reason = QStringLiteral("the item has no file %1 that can be installed").arg(number);
        return choice;
    }

    QList<DownloadDescription> fitting;
    QStringList misfits;
    for (const DownloadDescription &file : files) {
        const QString why = misfit(file, filter);
        if (why.isEmpty()) {
            fitting.append(file);
        } else {
            misfits.append(fileLabel(file) + u' ' + why);
        }
    }
    if (fitting.isEmpty()) {
        choice.d->reason = files.isEmpty() ? QStringLiteral("the item has no file that can be installed")
                                           : QStringLiteral("no file fits: ") + misfits.join(QStringLiteral("; "));
        return choice;
    }
    const DownloadDescription *best = &fitting.first();
    for (const DownloadDescription &file : fitting) {
        // Only a strictly newer version replaces the best so far, so the earlier file wins a tie.
        // The pointer leads into fitting, which must not change while best is in use.
        if (compareVersions(Install::fileVersion(file), Install::fileVersion(*best)) > 0) {
            best = &file;
        }
    }
    choice.d->valid = true;
    choice.d->file = *best;
    choice.d->reason = fileLabel(*best)
        + (fitting.size() == 1 ? (misfits.isEmpty() ? QStringLiteral(": the only file") : QStringLiteral(": the only file that fits"))
                               : QStringLiteral(": the newest of %1 files that fit").arg(fitting.size()));
    return choice;
}

} // namespace Calvix
