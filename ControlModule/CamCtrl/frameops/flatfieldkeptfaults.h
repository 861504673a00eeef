#pragma once
// Test control of setting the flat-field references aside (flatfieldkept.cpp); not used by the
// program.

#include <QString>

#include <functional>

namespace flatfieldkepttest {

enum class Step { Copy, Rename, Remove, Sync };

// Called just before each step on disk of setting aside, putting back or dropping: a file copied
// (path: where it goes), a folder renamed (path: its new name), a file or folder removed, or a
// file or folder synced to the disk (path: what is synced). False
// makes that step fail as a broken disk would; a hook may also end the process there.
using Hook = std::function<bool(Step step, const QString& path)>;
// An empty hook removes it.
void setHook(Hook hook);

} // namespace flatfieldkepttest
