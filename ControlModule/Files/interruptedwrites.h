#pragma once
// What writes cut short by a kill or a power cut leave in the experiment folders: the writer's
// hidden temporary files, which no later write reuses and nothing else removes.

#include <QString>
#include <QStringList>

// Removes the writer's temporary files (isAtomicTempName) from the experiment folders
// (<root>/<yyyy-MM-dd>/<name>/) below each root, logging each by name; other files, links and
// folders are left alone, and so are the files the writes of this process are using (a capture
// may run meanwhile). Returns the paths removed.
QStringList removeInterruptedWrites(const QStringList& roots);
