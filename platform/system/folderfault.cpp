/*
 * Works out why a folder cannot take a write (missing, read-only, or on a disk with too little
 * room) and turns that cause into a two-language message carrying the native path. folderFault
 * checks its causes in a fixed order and returns the first one found. copyFaultText builds on it:
 * for a folder that does not exist, it checks the nearest existing folder above it, so the message
 * can name the place where the folder could not be created.
 */
#include "folderfault.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <unistd.h>

namespace {

// Below this a disk counts as full even for a small write: the file system's own blocks.
constexpr qint64 kMinimumRoom = 64 * 1024;

// The nearest folder above path that exists (the disk a missing folder would go on).
QString nearestExisting(QString path)
{
    QFileInfo info(path);
    // Climbs one parent at a time until it reaches a path that exists or the root; the result may
    // still not exist if nothing above it does.
    while (!info.exists() && !info.isRoot()) {
        const QString parent = info.absolutePath();
        // A path whose parent is itself cannot be climbed further, so the loop stops there instead
        // of running forever.
        if (parent == info.absoluteFilePath())
            break;
        info = QFileInfo(parent);
    }
    return info.absoluteFilePath();
}

} // namespace

FolderFault folderFault(const QString& folder, qint64 needBytes)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        return FolderFault::Missing;
    // The folder exists by now, so the storage looked up is the one that holds the folder itself.
    const QStorageInfo storage(nearestExisting(folder));
    // The permission bits as well as access(2): root passes access(2) on any folder.
    const bool noWriteBits = !(info.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
    // Read-only is checked before free room, so a full read-only disk is reported as read-only.
    if ((storage.isValid() && storage.isReadOnly()) || noWriteBits
        || ::access(QFile::encodeName(info.absoluteFilePath()).constData(), W_OK) != 0)
        return FolderFault::ReadOnly;
    // With needBytes 0 the disk must still have at least 64 KiB free. When QStorageInfo is
    // invalid, the room check is skipped and so is the read-only file system check above it.
    if (storage.isValid() && storage.bytesAvailable() < qMax(needBytes, kMinimumRoom))
        return FolderFault::Full;
    return FolderFault::None;
}

QString folderFaultText(const QString& folder, FolderFault fault)
{
    const QString path = QDir::toNativeSeparators(folder);
    switch (fault) {
    case FolderFault::Missing:
        return QStringLiteral("文件夹不存在且无法创建：%1 / The folder is missing and cannot be created: %1").arg(path);
    case FolderFault::ReadOnly:
        return QStringLiteral("文件夹只读，无法写入：%1 / The folder is read-only: %1").arg(path);
    case FolderFault::Full:
        return QStringLiteral("磁盘已满，无法写入：%1 / The disk is full: %1").arg(path);
    case FolderFault::None:
        break;
    }
    // None, and any value the switch does not cover, gives the general write-failure text.
    return QStringLiteral("无法写入文件夹：%1 / Files cannot be written into the folder: %1").arg(path);
}

QString copyFaultText(const QString& folder, qint64 needBytes)
{
    QString path = folder;
    // A lone "/" is kept as it is, because chopping it would leave an empty path.
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const FolderFault fault = folderFault(path, needBytes);
    if (fault == FolderFault::Missing) {
        // The search starts from the missing folder's parent, so the missing folder itself can
        // never be chosen.
        const QFileInfo above(nearestExisting(QFileInfo(path).absolutePath()));
        // When no existing directory is found above, the fault stays Missing and the message names
        // the original path.
        const FolderFault aboveFault = above.isDir() ? folderFault(above.absoluteFilePath(), needBytes) : fault;
        if (aboveFault == FolderFault::ReadOnly || aboveFault == FolderFault::Full)
            return folderFaultText(above.absoluteFilePath(), aboveFault);
    }
    return folderFaultText(path, fault);
}
