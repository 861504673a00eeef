#pragma once
// Files that must be on the disk, not only in the page cache, before a name says they are
// whole: each call returns 0 or the errno of the step that failed (ENOSPC: no room).

#include <QByteArray>
#include <QString>

namespace durable {

// The file's data (and size) to the disk.
int syncFile(const QString& path);
// The folder's entries (names made, renamed or removed in it) to the disk.
int syncFolder(const QString& path);
// from copied to a new file to (its data not yet synced); a partial copy is removed.
int copyFile(const QString& from, const QString& to);
// bytes as the whole of path: a synced temporary file renamed over it, then its folder synced.
int writeFile(const QString& path, const QByteArray& bytes);
// path removed and its folder synced; a missing file counts as removed.
int removeFile(const QString& path);

} // namespace durable
