#include "atomicfile.h"
#include "atomicfilefaults.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

std::atomic<bool> g_hooked{false};
std::atomic<bool> g_syncHooked{false};
std::mutex g_hookLock;
atomicfiletest::Hook g_hook;
atomicfiletest::SyncHook g_syncHook;

// False when a test's hook stops the write here.
bool hookAllows(const QString& temp, const QString& target)
{
    if (!g_hooked.load(std::memory_order_acquire))
        return true;
    atomicfiletest::Hook hook;
    {
        std::lock_guard<std::mutex> lock(g_hookLock);
        hook = g_hook;
    }
    return !hook || hook(temp, target);
}

// False when a test's hook fails this sync (errno is then that of a disk error).
bool syncAllows(const QString& synced, const QString& target)
{
    if (!g_syncHooked.load(std::memory_order_acquire))
        return true;
    atomicfiletest::SyncHook hook;
    {
        std::lock_guard<std::mutex> lock(g_hookLock);
        hook = g_syncHook;
    }
    if (!hook || hook(synced, target))
        return true;
    errno = EIO;
    return false;
}

bool fsyncAllowed(int fd, const QString& synced, const QString& target)
{
    if (!syncAllows(synced, target))
        return false;
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// The batch whose syncs this thread's writes leave to it, if any.
thread_local DeferredSyncs* t_deferred = nullptr;

// The target's name reaches the disk: without this a power cut may take back a rename that
// readers already saw.
bool syncFolder(const QString& folder, const QString& target)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool ok = fd >= 0 && fsyncAllowed(fd, folder, target);
    // A file system that cannot sync a folder (EINVAL) keeps its names by its own means.
    if (!ok && fd >= 0 && errno == EINVAL)
        ok = true;
    if (!ok)
        qWarning() << "file sync failed" << folder << std::strerror(errno);
    if (fd >= 0)
        ::close(fd);
    return ok;
}

bool syncFolderOf(const QString& target)
{
    return syncFolder(QFileInfo(target).absolutePath(), target);
}

bool stands(const QString& path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// The writer's own tag: an operator's hidden file (".notes.1.txt") never carries it.
const QLatin1String kTempTag("tavrill-");

// The tag and eight hex digits; the suffix is the target's.
QString tempName(const QFileInfo& target, quint32 random)
{
    return QStringLiteral(".") + target.completeBaseName() + QLatin1Char('.') + kTempTag
           + QStringLiteral("%1").arg(random, 8, 16, QLatin1Char('0')) + QLatin1Char('.') + target.suffix();
}

// The temporary files this process's writes are using: the start-up's clean-up, which may run
// beside a capture, leaves them alone.
std::mutex g_liveLock;
std::set<QString> g_live;

// A new file in the target's folder under a name no one else uses. It is created with 0666 and
// the kernel applies the process's umask, so the renamed file gets the mode any new file of the
// program gets (a temporary file's private 0600 would stay on the picture).
class TempFile {
public:
    explicit TempFile(const QString& target)
    {
        const QFileInfo info(target);
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            m_path = info.absolutePath() + QLatin1Char('/') + tempName(info, QRandomGenerator::global()->generate());
            // Known as in use before it exists, until it is renamed or removed.
            {
                std::lock_guard<std::mutex> lock(g_liveLock);
                g_live.insert(QDir::cleanPath(m_path));
            }
            m_fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            const int error = errno;
            if (m_fd < 0)
                release();
            errno = error;
            if (m_fd < 0 && errno != EEXIST)
                break;
        }
        m_created = m_fd >= 0 && ::fstat(m_fd, &m_made) == 0;
        if (m_fd >= 0 && !m_created) {
            const int error = errno;
            ::close(m_fd);
            m_fd = -1;
            ::unlink(QFile::encodeName(m_path).constData());
            release();
            errno = error;
        }
        if (!m_created)
            m_error = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~TempFile()
    {
        close();
        if (m_created && !m_kept)
            ::unlink(QFile::encodeName(m_path).constData());
        if (m_created)
            release();
    }
    bool isOpen() const { return m_fd >= 0; }
    // Left where it is, as a killed write leaves it.
    void abandon()
    {
        close();
        m_kept = true;
    }
    QString path() const { return m_path; }
    QString error() const { return m_error; }
    int fd() const { return m_fd; }

    // The name still stands for the file made here, of one link: a writer that filled it by its
    // name wrote nowhere else, and nothing put in its place meanwhile is renamed over the target.
    bool stillMade()
    {
        struct stat now;
        if (::lstat(QFile::encodeName(m_path).constData(), &now) != 0 || !S_ISREG(now.st_mode) || now.st_dev != m_made.st_dev
            || now.st_ino != m_made.st_ino || now.st_nlink != 1) {
            m_error = QStringLiteral("the temporary file was replaced or linked elsewhere");
            return false;
        }
        return true;
    }

    // The bytes reach the disk before the name does. A writer that filled the file by its name
    // closed it: it is opened again for the sync.
    bool sync(const QString& target)
    {
        const int fd = m_fd >= 0 ? m_fd : ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        const bool ok = fd >= 0 && fsyncAllowed(fd, m_path, target);
        if (!ok)
            m_error = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0 && fd != m_fd)
            ::close(fd);
        return ok;
    }

    // All pieces in order, as few calls as the kernel allows; a short write goes on where it
    // stopped.
    bool write(std::vector<ByteSpan> parts)
    {
        size_t first = 0;
        while (first < parts.size()) {
            if (parts[first].size == 0) {
                ++first;
                continue;
            }
            iovec io[16];
            const size_t count = std::min<size_t>(parts.size() - first, 16);
            for (size_t i = 0; i < count; ++i)
                io[i] = {const_cast<void*>(parts[first + i].data), parts[first + i].size};
            ssize_t n = ::writev(m_fd, io, int(count));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_error = QString::fromLocal8Bit(n == 0 ? "nothing written" : std::strerror(errno));
                return false;
            }
            for (; n > 0; ++first) {
                ByteSpan& p = parts[first];
                if (size_t(n) < p.size) {
                    p.data = static_cast<const char*>(p.data) + n;
                    p.size -= size_t(n);
                    break;
                }
                n -= ssize_t(p.size);
                p.size = 0;
            }
        }
        return true;
    }
    bool close()
    {
        if (m_fd < 0)
            return true;
        const bool ok = ::close(m_fd) == 0;
        if (!ok)
            m_error = QString::fromLocal8Bit(std::strerror(errno));
        m_fd = -1;
        return ok;
    }
    // rename(2) replaces an existing target in one step, which QFile::rename does not. With
    // KeepTarget a target that stands is left as it is (stood); a file system without the
    // kernel's no-replace rename is asked first.
    bool renameTo(const QString& target, AtTarget atTarget = AtTarget::Replace, bool* stood = nullptr)
    {
        const QByteArray from = QFile::encodeName(m_path);
        const QByteArray to = QFile::encodeName(target);
        int result = -1;
        if (atTarget == AtTarget::KeepTarget) {
            result = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
            if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
                if (stands(target))
                    errno = EEXIST;
                else
                    result = std::rename(from.constData(), to.constData());
            }
            if (result != 0 && errno == EEXIST) {
                if (stood)
                    *stood = true;
                return false;
            }
        } else {
            result = std::rename(from.constData(), to.constData());
        }
        if (result != 0) {
            qWarning() << "file rename failed" << m_path << target << std::strerror(errno);
            return false;
        }
        m_kept = true;
        return true;
    }

private:
    void release()
    {
        std::lock_guard<std::mutex> lock(g_liveLock);
        g_live.erase(QDir::cleanPath(m_path));
    }

    QString m_path;
    QString m_error;
    int m_fd = -1;
    struct stat m_made {};
    bool m_created = false;
    bool m_kept = false;
};

// A filled temporary file into place: its bytes synced, renamed, the folder synced. In a batch
// the syncs are the batch's, once at its end.
CopyEnd finish(TempFile& temp, const QString& path, AtTarget atTarget)
{
    DeferredSyncs* const batch = t_deferred;
    if (!batch && !temp.sync(path)) {
        qWarning() << "file sync failed" << path << temp.error();
        return CopyEnd::NotSynced;
    }
    if (!temp.close()) {
        qWarning() << "file write failed" << path << temp.error();
        return CopyEnd::Failed;
    }
    if (!temp.stillMade()) {
        qWarning() << "file write failed" << path << temp.error();
        // What stands at the temporary name is not this write's file: it is left alone.
        temp.abandon();
        return CopyEnd::Failed;
    }
    bool stood = false;
    if (!temp.renameTo(path, atTarget, &stood))
        return stood ? CopyEnd::Stood : CopyEnd::Failed;
    if (batch) {
        batch->note(path);
        return CopyEnd::Done;
    }
    return syncFolderOf(path) ? CopyEnd::Done : CopyEnd::NotSynced;
}

CopyEnd writeWhole(const QString& path, const std::function<bool(const QString& temp)>& write, AtTarget atTarget)
{
    TempFile temp(path);
    if (!temp.isOpen() || !temp.close()) {
        qWarning() << "file write failed" << path << temp.error();
        return CopyEnd::Failed;
    }
    if (!hookAllows(temp.path(), path)) {
        temp.abandon();
        return CopyEnd::Failed;
    }
    if (!write(temp.path()))
        return CopyEnd::Failed;
    return finish(temp, path, atTarget);
}

// The kernel copies the bytes (copy_file_range, else sendfile on older kernels and other file
// systems): a picture never passes through this process's memory.
CopyEnd copyWhole(int source, const QString& sourceName, const QString& path, AtTarget atTarget)
{
    struct stat info;
    if (::fstat(source, &info) != 0) {
        qWarning() << "file copy failed" << sourceName << std::strerror(errno);
        return CopyEnd::Failed;
    }
    TempFile temp(path);
    if (!temp.isOpen()) {
        qWarning() << "file write failed" << path << temp.error();
        return CopyEnd::Failed;
    }
    if (!hookAllows(temp.path(), path)) {
        temp.abandon();
        return CopyEnd::Failed;
    }
    // Into the file made for it, never reopened by its name.
    const auto copied = [&] {
        const int out = temp.fd();
        off_t done = 0;
        bool ranged = true;
        while (done < info.st_size) {
            const size_t want = size_t(info.st_size - done);
            const ssize_t n = ranged ? ::copy_file_range(source, &done, out, nullptr, want, 0)
                                     : ::sendfile(out, source, &done, want);
            if (n < 0 && ranged && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                ranged = false;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // A source that shrank while it was copied is a failed copy, as a failed read is.
                qWarning() << "file copy failed" << sourceName << (n == 0 ? "ended early" : std::strerror(errno));
                return false;
            }
        }
        return true;
    };
    return copied() ? finish(temp, path, atTarget) : CopyEnd::Failed;
}

} // namespace

bool writeFileAtomically(const QString& path, const char* data, qint64 size)
{
    return writeFileAtomically(path, std::vector<ByteSpan>{{data, size_t(std::max<qint64>(size, 0))}});
}

bool writeFileAtomically(const QString& path, const std::vector<ByteSpan>& parts)
{
    TempFile temp(path);
    if (temp.isOpen() && !hookAllows(temp.path(), path)) {
        temp.abandon();
        return false;
    }
    if (!temp.isOpen() || !temp.write(parts)) {
        qWarning() << "file write failed" << path << temp.error();
        return false;
    }
    return finish(temp, path, AtTarget::Replace) == CopyEnd::Done;
}

bool writeFileAtomically(const QString& path, const std::function<bool(const QString& temp)>& write)
{
    return writeWhole(path, write, AtTarget::Replace) == CopyEnd::Done;
}

CopyEnd copyFileChecked(const QString& source, const QString& path, AtTarget atTarget)
{
    // Nothing is read or written for a target that is to be kept.
    if (atTarget == AtTarget::KeepTarget && stands(path))
        return CopyEnd::Stood;
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        qWarning() << "file copy failed" << source << std::strerror(errno);
        return CopyEnd::Failed;
    }
    const CopyEnd end = copyWhole(in, source, path, atTarget);
    ::close(in);
    return end;
}

bool copyFileAtomically(const QString& source, const QString& path)
{
    return copyFileChecked(source, path, AtTarget::Replace) == CopyEnd::Done;
}

bool copyFileAtomically(int source, const QString& sourceName, const QString& path)
{
    return copyWhole(source, sourceName, path, AtTarget::Replace) == CopyEnd::Done;
}

bool isAtomicTempName(const QString& fileName)
{
    // Only the tag makes a name the writer's: an earlier build's untagged temporary file
    // (".<name>.<1-6 hex>.<suffix>") cannot be told from an operator's ".scan.1.tif", and a
    // leftover kept costs less than a picture lost.
    static const QRegularExpression tagged(QStringLiteral("^\\.[^/]+\\.tavrill-[0-9a-f]{8}\\.[^./]*$"));
    return tagged.match(fileName).hasMatch();
}

AtomicTempRemoval removeAtomicTemp(const QString& path)
{
    if (!isAtomicTempName(QFileInfo(path).fileName()))
        return AtomicTempRemoval::NotTemporary;
    // Held while the file goes, so that no write of this process can begin using it meanwhile.
    std::lock_guard<std::mutex> lock(g_liveLock);
    if (g_live.count(QDir::cleanPath(path)))
        return AtomicTempRemoval::InUse;
    if (::unlink(QFile::encodeName(path).constData()) == 0)
        return AtomicTempRemoval::Removed;
    // A write of this process that ended just now took its file away itself.
    return errno == ENOENT ? AtomicTempRemoval::Gone : AtomicTempRemoval::Failed;
}

DeferredSyncs::DeferredSyncs()
    : m_outer(t_deferred)
{
    t_deferred = this;
}

DeferredSyncs::~DeferredSyncs()
{
    t_deferred = m_outer;
}

void DeferredSyncs::note(const QString& path)
{
    m_files.append(path);
}

QStringList DeferredSyncs::sync()
{
    QStringList files;
    files.swap(m_files);
    // Every file's write-out is started first, so the disk takes them together; the syncs that
    // follow mostly wait for what is already under way.
    for (const QString& file : files) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            ::close(fd);
        }
    }
    QStringList failed;
    QStringList folders;
    for (const QString& file : files) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 || !fsyncAllowed(fd, file, file)) {
            qWarning() << "file sync failed" << file << std::strerror(errno);
            failed.append(file);
        }
        if (fd >= 0)
            ::close(fd);
        const QString folder = QFileInfo(file).absolutePath();
        if (!folders.contains(folder))
            folders.append(folder);
    }
    // The files' names, and the names of folders made for them in the folder above.
    QStringList above;
    for (const QString& folder : folders) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (!folders.contains(parent) && !above.contains(parent))
            above.append(parent);
    }
    for (const QString& folder : folders + above) {
        if (syncFolder(folder, folder))
            continue;
        const QString within = folder + QLatin1Char('/');
        for (const QString& file : files)
            if (file.startsWith(within) && !failed.contains(file))
                failed.append(file);
    }
    return failed;
}

void atomicfiletest::setHook(Hook hook)
{
    std::lock_guard<std::mutex> lock(g_hookLock);
    g_hook = std::move(hook);
    g_hooked.store(bool(g_hook), std::memory_order_release);
}

void atomicfiletest::setSyncHook(SyncHook hook)
{
    std::lock_guard<std::mutex> lock(g_hookLock);
    g_syncHook = std::move(hook);
    g_syncHooked.store(bool(g_syncHook), std::memory_order_release);
}
