/*
 * Low-level helpers that put files on the disk through POSIX calls, each returning 0 or the errno
 * of the first failed step. syncFile and syncFolder open a path and fsync it. copyFile copies into
 * a name that must not exist yet. writeFile writes a hidden temporary file, syncs it, renames it
 * over the target and syncs the folder. removeFile unlinks and syncs the folder.
 */
#include "durablefile.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// Keeps the earlier error when there is one; a failed close is reported only when nothing failed
// before it.
int closeKeeping(int fd, int error)
{
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

int writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        // A write may take fewer bytes than asked, so the loop advances by n until all are
        // written, retrying after EINTR.
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += n;
        size -= size_t(n);
    }
    return 0;
}

} // namespace

namespace durable {

int syncFile(const QString& path)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    return closeKeeping(fd, ::fsync(fd) == 0 ? 0 : errno);
}

int syncFolder(const QString& path)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    return closeKeeping(fd, ::fsync(fd) == 0 ? 0 : errno);
}

int copyFile(const QString& from, const QString& to)
{
    const int in = ::open(native(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    // O_EXCL makes the open fail when anything, a link included, already stands at `to`, so
    // nothing existing is written through.
    const int out = ::open(native(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0)
        return closeKeeping(in, errno);
    int error = 0;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error = errno;
        // A read of 0 is the end of the file and ends the loop with error still 0.
        if (n <= 0)
            break;
        error = writeAll(out, buffer, size_t(n));
        if (error != 0)
            break;
    }
    error = closeKeeping(out, error);
    error = closeKeeping(in, error);
    // Only a copy this call created is removed; a failed open of `to` returned before this point.
    if (error != 0)
        ::unlink(native(to).constData());
    return error;
}

int writeFile(const QString& path, const QByteArray& bytes)
{
    const QFileInfo info(path);
    // For /a/pic.png this gives e.g. /a/.pic.png.1f3a9c: hex of a random number, not zero-padded.
    const QString temp = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.')
                         + QString::number(QRandomGenerator::global()->generate(), 16);
    const int fd = ::open(native(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
    int error = writeAll(fd, bytes.constData(), size_t(bytes.size()));
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    error = closeKeeping(fd, error);
    // The rename comes only after fsync and close succeed, so the target name never stands for
    // bytes that are not yet synced.
    if (error == 0 && std::rename(native(temp).constData(), native(path).constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(native(temp).constData());
        return error;
    }
    // Makes the rename itself durable; when this fails, the file stays in place but the error is
    // returned.
    return syncFolder(info.absolutePath());
}

int removeFile(const QString& path)
{
    // A file already gone counts as removed, and the folder is still synced.
    if (::unlink(native(path).constData()) != 0 && errno != ENOENT)
        return errno;
    return syncFolder(QFileInfo(path).absolutePath());
}

} // namespace durable
