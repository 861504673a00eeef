#pragma once
// Whole-file writes that readers never see half done: the bytes go to a temporary file made
// afresh in the target's folder, which is then renamed over the target; what stood at the target
// (a file with other links, a link) is replaced as a name, never written through. A write that
// succeeds is on the disk: the temporary file is synced before the rename and the folder after
// it, so a name in place after a power cut stands for the whole file.

#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <vector>

// A piece of a file's bytes that lies in memory somewhere else.
struct ByteSpan {
    const void* data;
    size_t size;
};

// Logs and returns false when any step fails; no temporary file is left behind. A folder sync
// that fails after the rename leaves the file in place (the write still fails).
bool writeFileAtomically(const QString& path, const char* data, qint64 size);
// The same for a file made of several pieces, written in order without joining them first.
bool writeFileAtomically(const QString& path, const std::vector<ByteSpan>& parts);
// The same for a writer that fills the temporary file by its name (which keeps the target's
// suffix); the writer logs its own failures.
bool writeFileAtomically(const QString& path, const std::function<bool(const QString& temp)>& write);
// Copies source to path the same way.
bool copyFileAtomically(const QString& source, const QString& path);
// The same from a file already open for reading (source, named sourceName in the log), read by
// position: the descriptor's own position is left as it was.
bool copyFileAtomically(int source, const QString& sourceName, const QString& path);

// How a copy ended, for callers that keep a record of it until it is on the disk.
enum class CopyEnd {
    Done,
    Failed,    // nothing is in place
    NotSynced, // a sync failed: the copy may not survive a power cut (it may stand in place)
    Stood,     // a file already stood at the target and was left as it is (KeepTarget)
};
enum class AtTarget { Replace, KeepTarget };
// copyFileAtomically with the way it ended; with KeepTarget a file or link standing at path is
// never replaced, not even one put there while the copy is made.
CopyEnd copyFileChecked(const QString& source, const QString& path, AtTarget atTarget);

// True for a name writeFileAtomically gives its temporary files (".<base>.tavrill-<8 hex>.<suffix>"):
// such a file still there when no write runs was left by an interrupted one (a kill, a power
// cut). An earlier build's untagged name is not known: it is an operator's hidden file as well.
bool isAtomicTempName(const QString& fileName);

enum class AtomicTempRemoval { Removed, NotTemporary, InUse, Gone, Failed };
// Removes path when it is a temporary file of the writer's name that no write of this process
// is using (a clean-up may run while a capture writes).
AtomicTempRemoval removeAtomicTemp(const QString& path);

// While one lives, the writes of its thread leave their syncs to it: a batch whose files count as
// done together (an export) puts them on the disk once, at its end, instead of file by file.
// Nothing stands for "complete" before sync() says so.
class DeferredSyncs {
public:
    DeferredSyncs();
    // Does not sync: what was not synced by then is not known to be on the disk.
    ~DeferredSyncs();
    DeferredSyncs(const DeferredSyncs&) = delete;
    DeferredSyncs& operator=(const DeferredSyncs&) = delete;

    // Syncs every file written since the last call, their folders and the folders above those
    // (where folders made for them are named); returns the files not known to be on the disk.
    QStringList sync();
    // A file written into place whose syncs are left to this batch.
    void note(const QString& path);

private:
    QStringList m_files;
    DeferredSyncs* m_outer;
};
