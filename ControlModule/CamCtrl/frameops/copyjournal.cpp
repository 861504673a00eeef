#include "copyjournal.h"

#include "atomicfile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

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

// The notes this process has written and not ended: its copies are under way.
std::mutex g_openLock;
std::set<QString> g_open;

bool writeAll(int fd, const QByteArray& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The note's bytes reach the disk before its name does, and its name before the copy starts:
// a power cut during the copy still finds it.
bool writeDurably(const QString& path, const QByteArray& bytes)
{
    const bool written = writeFileAtomically(path, [&](const QString& temp) {
        const int fd = ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            qWarning() << "copy note not written" << temp << std::strerror(errno);
            return false;
        }
        const bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
        if (!ok)
            qWarning() << "copy note not written" << temp << std::strerror(errno);
        ::close(fd);
        return ok;
    });
    if (!written)
        return false;
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

bool isOpenNote(const QString& note)
{
    std::lock_guard<std::mutex> lock(g_openLock);
    return g_open.count(QDir::cleanPath(note)) > 0;
}

// Copies of a note that are safe to make: a picture of the program and its copy of the same name.
HeldCopies copiesOf(const QByteArray& bytes, bool* readable)
{
    HeldCopies copies;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    *readable = error.error == QJsonParseError::NoError && document.isArray();
    for (const QJsonValue& entry : document.array()) {
        const QString from = entry.toObject().value(kFrom).toString();
        const QString to = entry.toObject().value(kTo).toString();
        if (from.isEmpty() || to.isEmpty() || QFileInfo(from).fileName() != QFileInfo(to).fileName())
            *readable = false;
        else
            copies.push_back({from, to});
    }
    return copies;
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
    if (writeDurably(note, QJsonDocument(entries).toJson(QJsonDocument::Compact)))
        return note;
    endCopyNote(note);
    return QString();
}

void endCopyNote(const QString& note)
{
    if (note.isEmpty())
        return;
    if (QFileInfo::exists(note) && !QFile::remove(note))
        qWarning() << "copy note could not be removed" << note;
    std::lock_guard<std::mutex> lock(g_openLock);
    g_open.erase(QDir::cleanPath(note));
}

QStringList makeNotedCopies(const QString& appDir)
{
    QStringList made;
    const QString folder = copyNotesFolder(appDir);
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString note = entry.absoluteFilePath();
        // A note whose own write was cut short.
        if (isAtomicTempName(entry.fileName())) {
            removeAtomicTemp(note);
            continue;
        }
        if (entry.suffix() != QLatin1String("json") || entry.isSymLink() || isOpenNote(note))
            continue;
        QFile file(note);
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning() << "copy note could not be read" << note;
            continue;
        }
        bool readable = false;
        const HeldCopies copies = copiesOf(file.readAll(), &readable);
        file.close();
        if (!readable)
            qWarning() << "copy note not wholly readable, what it names is copied:" << note;
        bool again = false;
        for (const HeldCopy& copy : copies) {
            if (!QFileInfo(copy.from).isFile()) {
                qWarning() << "interrupted image-folder copy not made again, the picture is gone:" << copy.from;
                continue;
            }
            if (!QFileInfo(QFileInfo(copy.to).absolutePath()).isDir()) {
                qWarning() << "interrupted image-folder copy not made again, its folder is gone:" << copy.to;
                continue;
            }
            if (copyFileAtomically(copy.from, copy.to)) {
                qWarning() << "interrupted image-folder copy made again:" << copy.to;
                made << copy.to;
            } else {
                // Kept for the next start (a full or absent stick now).
                qWarning() << "interrupted image-folder copy failed again:" << copy.to;
                again = true;
            }
        }
        if (!again && !QFile::remove(note))
            qWarning() << "copy note could not be removed" << note;
    }
    return made;
}
