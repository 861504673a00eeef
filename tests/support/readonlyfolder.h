#pragma once
// A folder nothing can be written into while the object lives, as a read-only share: its write
// bits go, and under root (whom the bits do not stop) it is made immutable as well. ok() is
// false when neither holds here; the test then cannot make the fault and says so.

#include <QFile>
#include <QObject>
#include <QString>

#include <memory>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

// Sets or clears the immutable flag of folder (root only); false when it cannot.
inline bool setFolderImmutable(const QString& folder, bool on)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& path)
        : m_path(path)
        , m_permissions(QFile::permissions(path))
    {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
        if (::geteuid() != 0) {
            m_ok = true;
            return;
        }
        m_immutable = setImmutable(true);
        m_ok = m_immutable;
    }
    ~ReadOnlyFolder() { release(); }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool ok() const { return m_ok; }
    // Writable again before the object goes.
    void release()
    {
        if (m_immutable)
            setImmutable(false);
        m_immutable = false;
        QFile::setPermissions(m_path, m_permissions);
    }

private:
    bool setImmutable(bool on) const { return setFolderImmutable(m_path, on); }

    QString m_path;
    QFile::Permissions m_permissions;
    bool m_ok = false;
    bool m_immutable = false;
};

// Turns folder read-only the first time the capture thread puts its light out (between the
// marker and the sample), after the optional pull() (a stick removed half-way).
template <class Thread, class Pull>
void readOnlyWhenTheLightGoesOut(Thread& thread, std::unique_ptr<ReadOnlyFolder>& readOnly, const QString& folder,
                                 Pull pull)
{
    QObject::connect(&thread, &Thread::lightStatusChange, &thread, [&readOnly, folder, pull](bool on) {
        if (!on && !readOnly) {
            pull();
            readOnly = std::make_unique<ReadOnlyFolder>(folder);
        }
    }, Qt::DirectConnection);
}

template <class Thread>
void readOnlyWhenTheLightGoesOut(Thread& thread, std::unique_ptr<ReadOnlyFolder>& readOnly, const QString& folder)
{
    readOnlyWhenTheLightGoesOut(thread, readOnly, folder, [] {});
}
