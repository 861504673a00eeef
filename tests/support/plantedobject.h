#pragma once
// What a test puts in a file's place instead of the file: a named pipe, a folder, or a link to
// another file. A pipe blocks whoever opens it for reading until a writer comes.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

enum class Planted { Pipe, Folder, Link };
Q_DECLARE_METATYPE(Planted)

// Plants kind at path (its folders made first); a link points at path + ".target", a file
// holding target. False when any of it failed.
inline bool plant(const QString& path, Planted kind, const QByteArray& target = QByteArray())
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case Planted::Pipe:
        return ::mkfifo(name.constData(), 0600) == 0;
    case Planted::Folder:
        return QDir().mkdir(path);
    case Planted::Link: {
        QFile file(path + QStringLiteral(".target"));
        return file.open(QIODevice::WriteOnly) && file.write(target) == target.size() && (file.close(), true)
            && ::symlink(QFile::encodeName(file.fileName()).constData(), name.constData()) == 0;
    }
    }
    return false;
}

// Still what was planted there (not replaced, not followed).
inline bool stillPlanted(const QString& path, Planted kind)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    switch (kind) {
    case Planted::Pipe: return S_ISFIFO(st.st_mode);
    case Planted::Folder: return S_ISDIR(st.st_mode);
    case Planted::Link: return S_ISLNK(st.st_mode);
    }
    return false;
}

// Lets a reader blocked in the pipe's open go on (it then reads nothing): a writer comes and goes.
inline void releasePipe(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
}
