/*
 * Unpacks an archive below a root folder, refuses members that would land or point outside it, and
 * records each path made with its size and MD5 sum. extractArchive() runs one Extraction, whose
 * run() takes the members in archive order: folders, files and hard links are made at once, while
 * symbolic links wait until checkLinks() has judged them against the full set of paths. File
 * content goes to disk and, as a copy, to Hasher's thread, whose sums come back by index into the
 * caller's list. A failure ends the run and leaves on disk what was made so far.
 */
#include "archiveextractor_p.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace Calvix::Install
{
namespace
{
constexpr qint64 progressStep = qint64(1) << 20;

// Compares with memcmp() and an explicit size because some of the magics hold zero bytes. With
// size 5 at 257, head needs at least 262 bytes; a shorter head is no match.
bool startsWith(const QByteArray &head, const char *magic, qsizetype size, qsizetype at = 0)
{
    return head.size() >= at + size && std::memcmp(head.constData() + at, magic, size_t(size)) == 0;
}

struct ArchiveDeleter
{
    // archive_read_free() also closes the archive file, so the early returns of run() need no
    // cleanup of their own.
    void operator()(archive *a) const { archive_read_free(a); }
};
using Reader = std::unique_ptr<archive, ArchiveDeleter>;

// Closes the descriptor on each way out of writeFile(); the negative one of a failed open() is
// left alone. A copy would close the same descriptor twice.
struct FileCloser
{
    int fd = -1;
    ~FileCloser()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// A member name as text: UTF-8 when it is, else the DOS code page old zip tools wrote.
QString memberName(archive_entry *entry)
{
    const char *raw = archive_entry_pathname(entry);
    if (!raw) {
        raw = archive_entry_pathname_utf8(entry);
    }
    if (!raw) {
        return QString();
    }
    const QByteArray bytes(raw);
    if (QUtf8StringView(bytes).isValidUtf8()) {
        return QString::fromUtf8(bytes);
    }
    // UTF-8 is tested first because this decoder would turn valid UTF-8 into wrong characters. A
    // lone byte 0x81 fails that test, so "gr\x81n.png" becomes "grün.png" here. Where Qt has no
    // such converter, Latin-1 is the fallback, as it has a character for each byte.
    QStringDecoder legacy("IBM437");
    if (legacy.isValid()) {
        const QString decoded = legacy.decode(bytes);
        if (!legacy.hasError()) {
            return decoded;
        }
    }
    return QString::fromLatin1(bytes);
}

// The clean relative form of a member path; false for an absolute one or one with "..".
bool cleanPath(const QString &name, QString *clean)
{
    if (name.startsWith(u'/')) {
        return false;
    }
    QStringList parts;
    // The sets in Extraction compare paths as text, so each path needs one spelling: "./a//b/"
    // becomes "a/b", and "./" becomes empty. A ".." is refused even where it would stay inside, as
    // in "a/../b".
    for (QStringView part : QStringView(name).split(u'/', Qt::SkipEmptyParts)) {
        if (part == u"..") {
            return false;
        }
        if (part != u".") {
            parts.append(part.toString());
        }
    }
    *clean = parts.join(u'/');
    return true;
}

// Empty for a path without a slash, which means the root; climbs through the parents end there.
QString parentOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash);
}

// Reads errno, so it has to run right after the failed call, before another one can change it.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Sums the files on a thread of its own while the next ones are written. Pieces come in file
// order; the queue is bounded, so a slow sum holds the writer back instead of filling memory.
class Hasher
{
public:
    Hasher()
        : m_thread([this] { loop(); })
    { }
    ~Hasher() { finish(); }

    void add(qsizetype index, const char *data, qsizetype size, bool last)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Waits only while the queue is full and then takes the whole piece, so the queue stays
        // below 8 MiB plus one piece. The bytes are copied because writeFile() reuses its buffer
        // for the next read.
        m_room.wait(lock, [this] { return m_queued < maxQueued; });
        m_queue.push_back({index, QByteArray(data, size), last});
        m_queued += size;
        m_ready.notify_one();
    }

    // Waits for the sums, by index into the paths.
    const QHash<qsizetype, QString> &finish()
    {
        {
            // Set under the mutex; otherwise the thread could test its condition, miss the
            // notification and then sleep for good.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_ready.notify_one();
        // The destructor calls finish() again after run() did, when the thread is already joined.
        // No piece may be added after the first call, since no thread is left to take it.
        if (m_thread.joinable()) {
            m_thread.join();
        }
        return m_sums;
    }

private:
    struct Piece
    {
        qsizetype index;
        QByteArray data;
        bool last;
    };
    static constexpr qsizetype maxQueued = qsizetype(8) << 20;

    void loop()
    {
        // One digest serves all files in turn, which works only because a file's pieces are queued
        // up to its last one before the next file begins.
        QCryptographicHash md5(QCryptographicHash::Md5);
        for (;;) {
            Piece piece;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                // Pieces still queued when m_done is set are summed first; the thread ends only
                // once the queue is empty.
                m_ready.wait(lock, [this] { return !m_queue.empty() || m_done; });
                if (m_queue.empty()) {
                    return;
                }
                piece = std::move(m_queue.front());
                m_queue.pop_front();
                m_queued -= piece.data.size();
                m_room.notify_one();
            }
            md5.addData(piece.data);
            if (piece.last) {
                m_sums.insert(piece.index, QString::fromLatin1(md5.result().toHex()));
                md5.reset();
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_room;
    std::deque<Piece> m_queue;
    qsizetype m_queued = 0;
    bool m_done = false;
    QHash<qsizetype, QString> m_sums; // written by the thread, read after it ended
    // Has to stay the last member: the thread starts during construction and uses the members
    // above, which must exist by then.
    std::thread m_thread;
};

// Holds the state of a single run(): the sets are not cleared and the hasher's thread ends with
// it. The root folder must exist already, as only folders below it are made. The cancel flag and
// the path list belong to the caller and must outlive the object.
class Extraction
{
public:
    Extraction(const QString &root, const ArchiveLimits &limits, const std::atomic_bool &cancel,
        QList<InstalledRecord::Path> *paths)
        : m_root(root)
        , m_limits(limits)
        , m_cancel(cancel)
        , m_paths(paths)
    { }

    Outcome run(const QString &archiveFile, const Progress &progress);

private:
    struct Link
    {
        QString path;
        QString target;
    };

    QByteArray local(const QString &relative) const { return QFile::encodeName(m_root + u'/' + relative); }
    Outcome makeParents(const QString &path);
    Outcome makeFolder(const QString &path);
    Outcome writeFile(archive *a, archive_entry *entry, const QString &path);
    Outcome checkLinks() const;
    Outcome makeLinks();

    QString m_root;
    ArchiveLimits m_limits;
    const std::atomic_bool &m_cancel;
    QList<InstalledRecord::Path> *m_paths;
    qint64 m_byteLimit = 0;
    qint64 m_written = 0;
    QSet<QString> m_folders;
    QSet<QString> m_files; // regular files and hard links
    QList<Link> m_links;
    // Filled before the links exist on disk, so that makeFolder() can refuse a member that would
    // lie below one.
    QSet<QString> m_linkPaths;
    QByteArray m_buffer = QByteArray(1 << 16, Qt::Uninitialized);
    Hasher m_hasher;
    QList<QPair<qsizetype, qsizetype>> m_sameSums; // a hard link's path and its file's, by index
};

// Calls makeParents(), which calls back here, so "a/b/c" makes "a", then "a/b", then "a/b/c", and
// a folder stands before its content in m_paths. A folder already made by this run counts as
// success, since archives may list it after its content.
Outcome Extraction::makeFolder(const QString &path)
{
    if (m_folders.contains(path)) {
        return {};
    }
    if (m_linkPaths.contains(path)) {
        return Outcome::refused(QStringLiteral("a member lies under the link \"%1\"").arg(path));
    }
    if (m_files.contains(path)) {
        return Outcome::refused(QStringLiteral("\"%1\" is both a file and a folder").arg(path));
    }
    if (Outcome parents = makeParents(path); !parents.ok()) {
        return parents;
    }
    // Fails when the folder exists but was not made by this run, so a leftover folder is an error
    // and is not reused.
    if (::mkdir(local(path).constData(), 0755) != 0) {
        return Outcome::fileError(QStringLiteral("cannot make the folder %1: %2").arg(path, systemError()));
    }
    m_folders.insert(path);
    m_paths->append({path, -1, QString()});
    return {};
}

Outcome Extraction::makeParents(const QString &path)
{
    const QString parent = parentOf(path);
    return parent.isEmpty() ? Outcome() : makeFolder(parent);
}

// Writes one regular file block by block. The path is recorded with size 0 as soon as the file
// exists, so the caller's list names it even if a later step fails; the real size is set at the
// end.
Outcome Extraction::writeFile(archive *a, archive_entry *entry, const QString &path)
{
    if (Outcome parents = makeParents(path); !parents.ok()) {
        return parents;
    }
    const bool executable = (archive_entry_perm(entry) & 0111) != 0;
    // O_EXCL makes an existing name, even a link, an error, so nothing is written over or through
    // it. Of the archive's permissions only the executable bit has an effect.
    FileCloser file {::open(local(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
        executable ? 0755 : 0644)};
    if (file.fd < 0) {
        return Outcome::fileError(QStringLiteral("cannot write %1: %2").arg(path, systemError()));
    }
    m_files.insert(path);
    // The sum arrives after m_paths may have grown, so the hasher gets an index, which stays right
    // when the list reallocates.
    const qsizetype index = m_paths->size();
    m_paths->append({path, 0, QString()});
    qint64 size = 0;
    for (;;) {
        if (m_cancel.load(std::memory_order_relaxed)) {
            return Outcome::aborted();
        }
        const la_ssize_t read = archive_read_data(a, m_buffer.data(), size_t(m_buffer.size()));
        if (read < 0) {
            return Outcome::refused(QStringLiteral("the archive is damaged at %1: %2")
                                        .arg(path, QString::fromLocal8Bit(archive_error_string(a))));
        }
        if (read == 0) {
            // An empty last piece closes the sum. An empty file sends only this one and so still
            // gets its MD5.
            m_hasher.add(index, nullptr, 0, true);
            break;
        }
        // A header may give no size or a wrong one, so the bytes really unpacked are counted, over
        // all files together, before they are written.
        m_written += read;
        if (m_written > m_byteLimit) {
            return Outcome::refused(m_byteLimit == m_limits.bytes
                    ? QStringLiteral("it unpacks to more than %1 bytes").arg(m_limits.bytes)
                    : QStringLiteral("it unpacks to more than %1 times its size").arg(m_limits.ratio));
        }
        const char *data = m_buffer.constData();
        // write() may take fewer bytes than asked or be interrupted by a signal; the loop goes on
        // where it stopped.
        for (la_ssize_t left = read; left > 0;) {
            const ssize_t done = ::write(file.fd, data, size_t(left));
            if (done < 0 && errno == EINTR) {
                continue;
            }
            if (done <= 0) {
                return Outcome::fileError(QStringLiteral("cannot write %1: %2").arg(path, systemError()));
            }
            data += done;
            left -= done;
        }
        m_hasher.add(index, m_buffer.constData(), read, false);
        size += read;
    }
    (*m_paths)[index].size = size;
    return {};
}

// A link may not lie in a folder that is a link, nor pass through one: then its place on disk is
// the one its path names, and a target that stays inside the root by its path stays inside on disk.
Outcome Extraction::checkLinks() const
{
    // Tests the parents of path but not path itself: for "a/b/c" it asks about "a/b", then "a".
    const auto underLink = [this](const QString &path) -> QString {
        for (QString parent = parentOf(path); !parent.isEmpty(); parent = parentOf(parent)) {
            if (m_linkPaths.contains(parent)) {
                return parent;
            }
        }
        return QString();
    };
    for (const QSet<QString> *set : {&m_files, &m_folders, &m_linkPaths}) {
        for (const QString &path : *set) {
            if (const QString link = underLink(path); !link.isEmpty()) {
                return Outcome::refused(QStringLiteral("\"%1\" lies under the link \"%2\"").arg(path, link));
            }
        }
    }
    for (const Link &link : m_links) {
        if (link.target.startsWith(u'/')) {
            return Outcome::refused(
                QStringLiteral("the link \"%1\" points outside the item's folder, to %2").arg(link.path, link.target));
        }
        // Walks the target as text from the link's folder; it need not exist. From "a/b/l", the
        // target "../c/x" leads over "a" and "a/c" to "a/c/x", while "../../../x" meets its third
        // ".." at the root and is refused.
        QStringList walked = parentOf(link.path).split(u'/', Qt::SkipEmptyParts);
        const QStringList parts = link.target.split(u'/', Qt::SkipEmptyParts);
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const QString &part = parts.at(i);
            if (part == u".") {
                continue;
            }
            if (part == u"..") {
                if (walked.isEmpty()) {
                    return Outcome::refused(QStringLiteral("the link \"%1\" points outside the item's folder, to %2")
                                                .arg(link.path, link.target));
                }
                walked.removeLast();
                continue;
            }
            walked.append(part);
            // The last part may be a link, as that one is checked by itself. An earlier one may
            // not: on disk a following ".." would start from that link's target, not from the path
            // walked here.
            if (i + 1 < parts.size() && m_linkPaths.contains(walked.join(u'/'))) {
                return Outcome::refused(QStringLiteral("the link \"%1\" passes through the link \"%2\"")
                                            .arg(link.path, walked.join(u'/')));
            }
        }
    }
    return {};
}

// Runs after the files are written, so that no write can pass through a link, and after
// checkLinks(). Links are recorded like folders, with size -1 and no sum.
Outcome Extraction::makeLinks()
{
    for (const Link &link : std::as_const(m_links)) {
        if (Outcome parents = makeParents(link.path); !parents.ok()) {
            return parents;
        }
        if (::symlink(QFile::encodeName(link.target).constData(), local(link.path).constData()) != 0) {
            return Outcome::fileError(QStringLiteral("cannot make the link %1: %2").arg(link.path, systemError()));
        }
        m_paths->append({link.path, -1, QString()});
    }
    return {};
}

Outcome Extraction::run(const QString &archiveFile, const Progress &progress)
{
    const qint64 archiveSize = QFile(archiveFile).size();
    // The lower cap holds. If the ratio were 100, an archive of 2,000 bytes could unpack to
    // 200,000 bytes unless the fixed limit is lower. A size of 0 counts as 1.
    m_byteLimit = std::min(m_limits.bytes, std::max<qint64>(archiveSize, 1) * m_limits.ratio);

    Reader reader(archive_read_new());
    archive *a = reader.get();
    archive_read_support_filter_gzip(a);
    archive_read_support_filter_bzip2(a);
    archive_read_support_filter_xz(a);
    archive_read_support_filter_lzma(a);
    archive_read_support_filter_zstd(a);
    archive_read_support_format_tar(a);
    archive_read_support_format_gnutar(a);
    archive_read_support_format_zip(a);
    archive_read_support_format_7zip(a);
    if (archive_read_open_filename(a, QFile::encodeName(archiveFile).constData(), 1 << 16) != ARCHIVE_OK) {
        return Outcome::refused(
            QStringLiteral("not an archive that can be read: %1").arg(QString::fromLocal8Bit(archive_error_string(a))));
    }

    qint64 members = 0;
    qint64 reported = 0;
    archive_entry *entry = nullptr;
    for (;;) {
        if (m_cancel.load(std::memory_order_relaxed)) {
            return Outcome::aborted();
        }
        const int status = archive_read_next_header(a, &entry);
        if (status == ARCHIVE_EOF) {
            break;
        }
        // A warning still leaves a usable header, so only worse results end the run.
        if (status < ARCHIVE_WARN) {
            return Outcome::refused(
                QStringLiteral("the archive is damaged: %1").arg(QString::fromLocal8Bit(archive_error_string(a))));
        }
        if (++members > m_limits.members) {
            return Outcome::refused(QStringLiteral("it holds more than %1 members").arg(m_limits.members));
        }
        const QString name = memberName(entry);
        if (name.isEmpty()) {
            return Outcome::refused(QStringLiteral("a member has no name that can be read"));
        }
        QString path;
        if (!cleanPath(name, &path)) {
            return Outcome::refused(name.startsWith(u'/')
                    ? QStringLiteral("the member \"%1\" has an absolute path").arg(name)
                    : QStringLiteral("the member \"%1\" leads out of its folder with \"..\"").arg(name));
        }
        if (path.isEmpty()) {
            continue; // the archive's own root, "./"
        }
        // Turns an oversized member down before it is created, where the header tells its size;
        // writeFile() counts the real bytes as well.
        if (archive_entry_size_is_set(entry) && m_written + archive_entry_size(entry) > m_byteLimit) {
            return Outcome::refused(m_byteLimit == m_limits.bytes
                    ? QStringLiteral("it unpacks to more than %1 bytes").arg(m_limits.bytes)
                    : QStringLiteral("it unpacks to more than %1 times its size").arg(m_limits.ratio));
        }
        const bool isFolder = archive_entry_filetype(entry) == AE_IFDIR;
        // A folder may be listed again, which makeFolder() accepts. Other members may not reuse a
        // path, not even one made only as a parent folder.
        if (!isFolder && (m_files.contains(path) || m_linkPaths.contains(path) || m_folders.contains(path))) {
            return Outcome::refused(QStringLiteral("the member \"%1\" appears twice").arg(path));
        }

        Outcome written;
        // Asked before the file type, because a hard link may carry the type of a regular file.
        // Its target is a path from the archive's root, not from the link's folder.
        if (const char *hardlink = archive_entry_hardlink(entry)) {
            const QString targetName = QString::fromUtf8(hardlink);
            QString target;
            if (!cleanPath(targetName, &target) || target.isEmpty()) {
                return Outcome::refused(QStringLiteral("the hard link \"%1\" points outside the item's folder, to %2")
                                            .arg(path, targetName));
            }
            // m_files holds only paths this run has made, which keeps link() from reaching a file
            // outside the root.
            if (!m_files.contains(target)) {
                return Outcome::refused(
                    QStringLiteral("the hard link \"%1\" points to %2, which is not a file before it in the archive")
                        .arg(path, targetName));
            }
            written = makeParents(path);
            if (written.ok() && ::link(local(target).constData(), local(path).constData()) != 0) {
                written = Outcome::fileError(QStringLiteral("cannot make the link %1: %2").arg(path, systemError()));
            }
            if (written.ok()) {
                m_files.insert(path);
                // Found for certain, since a path enters m_files and m_paths together. The index
                // is noted instead of the sum, which the hasher may not have finished yet.
                const auto original = std::find_if(m_paths->cbegin(), m_paths->cend(),
                    [&](const InstalledRecord::Path &p) { return p.path == target; });
                m_sameSums.append({m_paths->size(), original - m_paths->cbegin()});
                m_paths->append({path, original->size, QString()});
            }
        } else {
            switch (archive_entry_filetype(entry)) {
            case AE_IFDIR:
                written = makeFolder(path);
                break;
            case AE_IFREG:
                written = writeFile(a, entry, path);
                break;
            case AE_IFLNK: {
                const char *target = archive_entry_symlink_utf8(entry);
                if (!target) {
                    target = archive_entry_symlink(entry);
                }
                m_links.append({path, target ? QString::fromUtf8(target) : QString()});
                m_linkPaths.insert(path);
                break;
            }
            default:
                return Outcome::refused(
                    QStringLiteral("the member \"%1\" is a device, FIFO or socket, not a file").arg(path));
            }
        }
        if (!written.ok()) {
            return written;
        }
        // With -1, archive_filter_bytes() counts bytes taken from the archive file, the same
        // measure as archiveSize. Reports come between members, so one large file shows as a
        // single jump.
        if (progress) {
            const qint64 done = archive_filter_bytes(a, -1);
            if (done - reported >= progressStep) {
                reported = done;
                progress(done, archiveSize);
            }
        }
    }
    // Must come before the sums are read, as it waits for the thread that fills them.
    const QHash<qsizetype, QString> &sums = m_hasher.finish();
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
        (*m_paths)[it.key()].md5 = it.value();
    }
    // The pairs are in archive order, so a hard link to an earlier hard link finds that one's sum
    // already filled in.
    for (const auto &[link, file] : std::as_const(m_sameSums)) {
        (*m_paths)[link].md5 = m_paths->at(file).md5;
    }
    // Waits for the last member, since a link named in another's target may come later in the
    // archive.
    if (Outcome links = checkLinks(); !links.ok()) {
        return links;
    }
    if (Outcome links = makeLinks(); !links.ok()) {
        return links;
    }
    if (progress) {
        progress(archiveSize, archiveSize);
    }
    return {};
}
} // namespace

// Judges by the leading bytes and not by the file name; a file that cannot be opened is no
// archive. Only the outermost layer is looked at, so a single compressed file passes too.
bool isArchive(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray head = in.read(512);
    // The xz literal is in two parts because the 7 would otherwise be read as part of the hex
    // escape before it.
    return startsWith(head, "\x1f\x8b", 2) // gzip
        || startsWith(head, "BZh", 3) // bzip2
        || startsWith(head, "\xfd" "7zXZ\0", 6) // xz
        || startsWith(head, "\x5d\0\0", 3) // lzma
        || startsWith(head, "\x28\xb5\x2f\xfd", 4) // zstd
        || startsWith(head, "PK\x03\x04", 4) || startsWith(head, "PK\x05\x06", 4) // zip, empty zip
        || startsWith(head, "7z\xbc\xaf\x27\x1c", 6) // 7z
        || startsWith(head, "ustar", 5, 257); // tar
}

// Blocks until the work ends. New entries are appended to paths, which is not cleared and keeps
// them on failure, so the caller can tell what was made.
Outcome extractArchive(const QString &archive, const QString &root, const ArchiveLimits &limits,
    const Progress &progress, const std::atomic_bool &cancel, QList<InstalledRecord::Path> *paths)
{
    return Extraction(root, limits, cancel, paths).run(archive, progress);
}

// Gives a null string when the file cannot be opened or read, else lowercase hex as in the sums of
// extractArchive(), so the two compare as text.
QString fileMd5(const QString &file)
{
    QFile in(file);
    QCryptographicHash md5(QCryptographicHash::Md5);
    if (!in.open(QIODevice::ReadOnly) || !md5.addData(&in)) {
        return QString();
    }
    return QString::fromLatin1(md5.result().toHex());
}

} // namespace Calvix::Install
