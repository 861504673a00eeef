#pragma once
// The file of a database of QML's local storage, as the engine opened it: the engine keeps each
// database in a connection named by the md5 of the database's name (in hex), on the file
// <offline storage path>/Databases/<that name>.sqlite.

#include <QString>

namespace LocalStoreFile {

// Empty while the engine has not opened the database.
QString path(const QString& name);
// Whether the database's file may be written now: false for a database not opened, a missing,
// read-only or immutable file. A change is not tried on a file that refuses writes: its refused
// commit would leave a journal behind that keeps every later read failing until the file can be
// written again.
bool writable(const QString& name);

} // namespace LocalStoreFile
