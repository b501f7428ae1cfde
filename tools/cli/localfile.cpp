#include "localfile.h"

#include "output.h"
#include "terminal.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Calvix::Cli
{

namespace
{

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return u"a FIFO"_s;
    if (S_ISCHR(mode))
        return u"a character device"_s;
    if (S_ISBLK(mode))
        return u"a block device"_s;
    if (S_ISSOCK(mode))
        return u"a socket"_s;
    return u"not a file"_s;
}

// Opens path for reading; returns the descriptor, or -1 with *error set.
int openChecked(const QString &path, qint64 limit, QString *error)
{
    // O_NONBLOCK: opening a FIFO that nobody writes would wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *error = systemError(errno);
        return -1;
    }
    struct stat status = {};
    if (fstat(fd, &status) != 0) {
        *error = systemError(errno);
    } else if (S_ISDIR(status.st_mode)) {
        *error = u"it is a folder"_s;
    } else if (!S_ISREG(status.st_mode)) {
        *error = u"not a regular file (%1)"_s.arg(kindOf(status.st_mode));
    } else if (status.st_size > limit) {
        *error = u"larger than %1"_s.arg(formatSize(limit));
    } else {
        return fd;
    }
    ::close(fd);
    return -1;
}

// Reads from fd until the end, a line break when stopAtLineBreak, or past limit.
QString readBounded(int fd, qint64 limit, bool stopAtLineBreak, QByteArray *contents)
{
    contents->clear();
    char buffer[16384];
    for (;;) {
        // A signal ends the program from its handler while this waits.
        BlockingSection waiting;
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return systemError(errno);
        if (count == 0)
            return {};
        contents->append(buffer, count);
        if (stopAtLineBreak) {
            if (const qsizetype end = contents->indexOf('\n'); end >= 0) {
                contents->truncate(end);
                return {};
            }
        }
        if (contents->size() > limit) {
            contents->clear();
            return u"larger than %1"_s.arg(formatSize(limit));
        }
    }
}

} // namespace

QString checkLocalFile(const QString &path, qint64 limit)
{
    QString error;
    const int fd = openChecked(path, limit, &error);
    if (fd >= 0)
        ::close(fd);
    return error;
}

QString readLocalFile(const QString &path, qint64 limit, QByteArray *contents)
{
    QString error;
    const int fd = openChecked(path, limit, &error);
    if (fd < 0)
        return error;
    // A file that grows while it is read is still cut at the limit.
    error = readBounded(fd, limit, false, contents);
    ::close(fd);
    return error;
}

QString readStandardInputLine(qint64 limit, QByteArray *line)
{
    const QString error = readBounded(STDIN_FILENO, limit, true, line);
    while (line->endsWith('\r'))
        line->chop(1);
    return error;
}

} // namespace Calvix::Cli
