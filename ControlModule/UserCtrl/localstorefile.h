#pragma once
// The file in which QML's local storage keeps a database: <storage folder>/Databases/<md5 of the
// database's name, in hex>.sqlite, the storage folder being the engine's offline storage path.

#include <QString>

namespace LocalStoreFile {

QString path(const QString& storageDir, const QString& name);
// Whether the database's file may be written now: false for a missing, read-only or immutable
// file. A change is not tried on a file that refuses writes: its refused commit would leave a
// journal behind that keeps every later read failing until the file can be written again.
bool writable(const QString& storageDir, const QString& name);

} // namespace LocalStoreFile
