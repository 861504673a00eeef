#pragma once
// Test control of the whole-file writer (atomicfile.h); not used by the program.

#include <QString>

#include <functional>

namespace atomicfiletest {

// Called right after a write has made its temporary file, with that file and the target; false
// stops the write there as a kill would: the temporary file stays as it is and the write fails.
using Hook = std::function<bool(const QString& temp, const QString& target)>;
// An empty hook removes it. Taken by every thread's writes.
void setHook(Hook hook);

// Called before each sync of a write: of the temporary file's bytes (synced is that file, before
// the rename) and of the target's folder (synced is the folder, after the rename). false fails
// that sync as a disk error would. A batch's syncs (DeferredSyncs) pass each file and folder as
// both.
using SyncHook = std::function<bool(const QString& synced, const QString& target)>;
void setSyncHook(SyncHook hook);

} // namespace atomicfiletest
