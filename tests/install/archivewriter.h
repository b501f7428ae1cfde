// Builds archives for the install tests with libarchive's writer, hostile ones included.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <archive.h>
#include <archive_entry.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

// Writes an archive for a test in one pass over a list. writeArchive() sets up the libarchive
// writer for the Format, then turns each Member, in list order, into a header and, for a regular
// file, its data. Names and link targets go to libarchive as given, so a test can ask for
// climbing, absolute or repeated paths. A failed member does not stop the loop; it shows in the
// returned bool.
struct Member
{
    QByteArray name;
    QByteArray data = {};
    int type = AE_IFREG;
    QByteArray link = {}; // the symbolic link's target
    QByteArray hardlink = {}; // the member this one is a hard link to
    qint64 zeros = 0; // as many zero bytes follow the data
};

enum class Format { TarGz, TarXz, Tar, Zip, ZipCp437, SevenZip };

inline bool writeArchive(const QString &file, Format format, const QList<Member> &members)
{
    archive *a = archive_write_new();
    switch (format) {
    case Format::TarGz:
        archive_write_set_format_pax_restricted(a);
        archive_write_add_filter_gzip(a);
        break;
    case Format::TarXz:
        archive_write_set_format_pax_restricted(a);
        archive_write_add_filter_xz(a);
        break;
    case Format::Tar:
        archive_write_set_format_pax_restricted(a);
        break;
    case Format::Zip:
        archive_write_set_format_zip(a);
        break;
    case Format::ZipCp437: // names in the DOS code page, without the UTF-8 flag, as old tools wrote them
        archive_write_set_format_zip(a);
        archive_write_set_format_option(a, "zip", "hdrcharset", "CP437");
        break;
    case Format::SevenZip:
        archive_write_set_format_7zip(a);
        break;
    }
    if (archive_write_open_filename(a, file.toLocal8Bit().constData()) != ARCHIVE_OK) {
        archive_write_free(a);
        return false;
    }
    const QByteArray zeros(1 << 16, '\0');
    bool ok = true;
    for (const Member &member : members) {
        archive_entry *entry = archive_entry_new();
        archive_entry_copy_pathname(entry, member.name.constData());
        archive_entry_set_mtime(entry, 1700000000, 0);
        // A hard link is a header only, with size 0, because its bytes belong to the member it
        // names; the Member's type and data are ignored.
        if (!member.hardlink.isEmpty()) {
            archive_entry_copy_hardlink(entry, member.hardlink.constData());
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            archive_entry_set_size(entry, 0);
        } else {
            archive_entry_set_filetype(entry, unsigned(member.type));
            archive_entry_set_perm(entry, member.type == AE_IFDIR ? 0755 : 0644);
            if (member.type == AE_IFLNK) {
                archive_entry_copy_symlink(entry, member.link.constData());
            }
            if (member.type == AE_IFCHR) {
                archive_entry_set_rdev(entry, makedev(1, 3));
            }
            // The header has to announce exactly the bytes that follow, so the zeros count too;
            // links, folders and devices have no body.
            archive_entry_set_size(entry, member.type == AE_IFREG ? member.data.size() + member.zeros : 0);
        }
        // A warning still counts as success. The call stands left of && so that it runs even when
        // ok is already false.
        ok = archive_write_header(a, entry) >= ARCHIVE_WARN && ok;
        if (member.type == AE_IFREG && member.hardlink.isEmpty()) {
            if (!member.data.isEmpty()) {
                ok = archive_write_data(a, member.data.constData(), size_t(member.data.size())) >= 0 && ok;
            }
            // With 70000 zeros the first write takes 65536 bytes and the second 4464; left is then
            // negative and the loop ends.
            for (qint64 left = member.zeros; left > 0; left -= zeros.size()) {
                ok = archive_write_data(a, zeros.constData(), size_t(std::min<qint64>(left, zeros.size()))) >= 0 && ok;
            }
        }
        archive_entry_free(entry);
    }
    // Closing writes out what the compressor still holds and the archive's end, so its result
    // counts too.
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}
