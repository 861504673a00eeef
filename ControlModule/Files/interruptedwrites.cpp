/*
 * Walks two folder levels below each root, date folders and then their experiment folders, and
 * hands each regular file that has the writer's temporary name to removeAtomicTemp; only the files
 * it actually removed are collected for the caller.
 */
#include "interruptedwrites.h"

#include "atomicfile.h"
#include "experimentfolder.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

void removeIn(const QString& folder, QStringList* removed)
{
    // Hidden and system files are listed too, so temporary files that carry those attributes are
    // still found.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& file : files) {
        if (file.isSymLink() || !isAtomicTempName(file.fileName()))
            continue;
        // Outcomes other than Removed or Failed are skipped without logging.
        switch (removeAtomicTemp(file.absoluteFilePath())) {
        case AtomicTempRemoval::Removed:
            qWarning() << "removed the temporary file of an interrupted write:" << file.absoluteFilePath();
            removed->append(file.absoluteFilePath());
            break;
        case AtomicTempRemoval::Failed:
            qWarning() << "the temporary file of an interrupted write could not be removed:" << file.absoluteFilePath();
            break;
        default:
            break;
        }
    }
}

QFileInfoList foldersOf(const QString& folder)
{
    return QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

QStringList removeInterruptedWrites(const QStringList& roots)
{
    QStringList removed;
    for (const QString& root : roots) {
        // A blank root would make QDir list the current directory, so it is skipped.
        if (root.trimmed().isEmpty())
            continue;
        for (const QFileInfo& day : foldersOf(root)) {
            // Only folders whose names read as a day are entered.
            if (day.isSymLink() || !dayOfFolder(day.fileName()).isValid())
                continue;
            for (const QFileInfo& experiment : foldersOf(day.absoluteFilePath())) {
                if (!experiment.isSymLink())
                    removeIn(experiment.absoluteFilePath(), &removed);
            }
        }
    }
    return removed;
}
