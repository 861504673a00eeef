#include "copyjournal.h"

#include "atomicfile.h"
#include "experimentfolder.h"

#include <mutex>
#include <set>

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace {

const QLatin1String kFrom("from");
const QLatin1String kTo("to");

// A note holds the copies of one capture, a few hundred bytes each: a larger file in the notes'
// folder is none of the program's.
constexpr qint64 kNoteMaxBytes = qint64(1) << 20;

// The notes this process has written and not ended: its copies are under way.
std::mutex g_openLock;
std::set<QString> g_open;

bool isOpenNote(const QString& note)
{
    std::lock_guard<std::mutex> lock(g_openLock);
    return g_open.count(QDir::cleanPath(note)) > 0;
}

void forgetNote(const QString& note)
{
    std::lock_guard<std::mutex> lock(g_openLock);
    g_open.erase(QDir::cleanPath(note));
}

// The entries of a note; one that is not a pair of paths is left out, and readable says so.
HeldCopies entriesOf(const QByteArray& bytes, bool* readable)
{
    HeldCopies copies;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    *readable = error.error == QJsonParseError::NoError && document.isArray();
    for (const QJsonValue& entry : document.array()) {
        const QString from = entry.toObject().value(kFrom).toString();
        const QString to = entry.toObject().value(kTo).toString();
        if (from.isEmpty() || to.isEmpty())
            *readable = false;
        else
            copies.push_back({from, to});
    }
    return copies;
}

bool isFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// A picture's path in an experiment folder of root, exactly as the savers write it
// (<root>/<yyyy-MM-dd>/<name>/<file>: no "." or "..", no doubled "/"); invalid for any other text.
ExperimentPath pictureBelow(const QString& path, const QString& root)
{
    const ExperimentPath parts = parseExperimentPath(path);
    if (!parts.isValid() || !isFileName(parts.rest)
        || path != experimentFolder(root, parts.day, parts.name) + parts.rest)
        return ExperimentPath();
    return parts;
}

// True when resolved (a path with every link followed) lies in an experiment folder of root, root
// resolved too: a link on the way that leads out of root is refused.
bool resolvedBelow(const QString& resolved, const QString& root)
{
    const QString base = QFileInfo(root).canonicalFilePath();
    const ExperimentPath parts = parseExperimentPath(resolved);
    return !base.isEmpty() && !resolved.isEmpty() && parts.isValid() && isFileName(parts.rest) && parts.root == base;
}

// Makes one noted copy within the rules; false when it failed and is to be tried at the next start.
bool makeCopy(const QString& note, const HeldCopy& copy, const QString& images, const QString& imageFolder,
              QStringList* made)
{
    // The picture in the program's own experiment folder, its copy of the same folder and name
    // in the operator's image folder of the settings: what a note says beyond that is not done.
    const ExperimentPath source = pictureBelow(copy.from, images);
    const ExperimentPath place = imageFolder.trimmed().isEmpty() ? ExperimentPath() : pictureBelow(copy.to, imageFolder);
    if (!source.isValid() || !place.isValid() || source.day != place.day || source.name != place.name
        || source.rest != place.rest) {
        qWarning() << "copy note refused, not a picture of the program and its copy in the image folder:" << note
                   << copy.from << copy.to;
        return true;
    }
    if (!QFileInfo(copy.from).isFile()) {
        qWarning() << "interrupted image-folder copy not made again, the picture is gone:" << copy.from;
        return true;
    }
    if (!QFileInfo(QFileInfo(copy.to).absolutePath()).isDir()) {
        qWarning() << "interrupted image-folder copy not made again, its folder is gone:" << copy.to;
        return true;
    }
    const QString from = QFileInfo(copy.from).canonicalFilePath();
    const QString folder = QFileInfo(QFileInfo(copy.to).absolutePath()).canonicalFilePath();
    const QString to = folder.isEmpty() ? QString() : folder + QLatin1Char('/') + place.rest;
    if (!resolvedBelow(from, images) || !QFileInfo(from).isFile() || !resolvedBelow(to, imageFolder)) {
        qWarning() << "copy note refused, a link leads out of the image folders:" << note << copy.from << copy.to;
        return true;
    }
    switch (copyFileChecked(from, to, AtTarget::KeepTarget)) {
    case CopyEnd::Done:
        qWarning() << "interrupted image-folder copy made again:" << copy.to;
        made->append(copy.to);
        return true;
    case CopyEnd::Stood:
        // Ours is never there half written (the copy is renamed into place whole): what stands
        // there is a copy already made, or the operator's own file.
        qWarning() << "interrupted image-folder copy not made again, a file stands in its place and is kept:"
                   << copy.to;
        return true;
    case CopyEnd::Failed:
    case CopyEnd::NotSynced:
        break;
    }
    // Kept for the next start (a full or absent stick now).
    qWarning() << "interrupted image-folder copy failed again:" << copy.to;
    return false;
}

} // namespace

QString copyNotesFolder(const QString& appDir)
{
    return appDir + QStringLiteral("/PendingCopies");
}

QString noteCopies(const QString& appDir, const HeldCopies& copies)
{
    const QString folder = copyNotesFolder(appDir);
    if (!QDir().mkpath(folder)) {
        qWarning() << "copy note not written, no folder" << folder;
        return QString();
    }
    QJsonArray entries;
    for (const HeldCopy& copy : copies)
        entries.append(QJsonObject{{kFrom, copy.from}, {kTo, copy.to}});
    const QString note = folder + QLatin1Char('/') + QString::number(QDateTime::currentMSecsSinceEpoch())
                         + QStringLiteral("-%1.json").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    {
        std::lock_guard<std::mutex> lock(g_openLock);
        g_open.insert(QDir::cleanPath(note));
    }
    // The writer puts the bytes and then the name on the disk before it returns: a power cut
    // during the copy still finds the note.
    const QByteArray bytes = QJsonDocument(entries).toJson(QJsonDocument::Compact);
    if (writeFileAtomically(note, bytes.constData(), bytes.size()))
        return note;
    qWarning() << "copy note not written" << note;
    endCopyNote(note);
    return QString();
}

void endCopyNote(const QString& note)
{
    if (note.isEmpty())
        return;
    if (QFileInfo::exists(note) && !QFile::remove(note))
        qWarning() << "copy note could not be removed" << note;
    forgetNote(note);
}

void keepCopyNote(const QString& note)
{
    if (note.isEmpty())
        return;
    qWarning() << "copy note kept for the next start:" << note;
    forgetNote(note);
}

QStringList makeNotedCopies(const QString& appDir, const QString& imageFolder)
{
    QStringList made;
    const QString images = imagesRoot(appDir);
    const QString folder = copyNotesFolder(appDir);
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString note = entry.absoluteFilePath();
        // A note whose own write was cut short.
        if (isAtomicTempName(entry.fileName())) {
            removeAtomicTemp(note);
            continue;
        }
        if (entry.suffix() != QLatin1String("json") || isOpenNote(note))
            continue;
        if (entry.isSymLink() || entry.size() > kNoteMaxBytes) {
            // Only the link goes, never what it names.
            qWarning() << "copy note refused, not a note of the program:" << note;
            if (!QFile::remove(note))
                qWarning() << "copy note could not be removed" << note;
            continue;
        }
        QFile file(note);
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning() << "copy note could not be read" << note;
            continue;
        }
        bool readable = false;
        const HeldCopies copies = entriesOf(file.read(kNoteMaxBytes), &readable);
        file.close();
        if (!readable)
            qWarning() << "copy note not wholly readable, what it names is copied:" << note;
        bool again = false;
        for (const HeldCopy& copy : copies)
            again = !makeCopy(note, copy, images, imageFolder, &made) || again;
        if (!again && !QFile::remove(note))
            qWarning() << "copy note could not be removed" << note;
    }
    return made;
}
