// The references of before a calibration run: set aside, put back, dropped. Only a whole copy
// ever carries the kept folder's name: it is filled under another name and renamed into place,
// it stays whole while its files are put back, and it is renamed away before it is removed. A
// kill at any step thus leaves either the whole calibration of before under that name or a
// leftover ("beforeCalibration.<what>-<tag>") that the next start removes. Its files and the
// folder itself are synced before the rename that names it whole: a power cut must not leave
// that name on files whose data never reached the disk.

#include "durablefile.h"
#include "flatfieldkeptfaults.h"
#include "flatfieldreferences.h"
#include "regularfile.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

std::atomic<bool> g_hooked{false};
std::mutex g_hookLock;
flatfieldkepttest::Hook g_hook;

bool hookAllows(flatfieldkepttest::Step step, const QString& path)
{
    if (!g_hooked.load(std::memory_order_acquire))
        return true;
    flatfieldkepttest::Hook hook;
    {
        std::lock_guard<std::mutex> lock(g_hookLock);
        hook = g_hook;
    }
    return !hook || hook(step, path);
}

QStringList referenceNames()
{
    QStringList names;
    for (int type = 0; type < FlatFieldReferences::TypeCount; ++type)
        names << FlatFieldReferences::recordFileName(type) << FlatFieldReferences::pixelFileName(type);
    return names;
}

QString leftoverPrefix(const QString& kept)
{
    return QFileInfo(kept).fileName() + QLatin1Char('.');
}

// A name beside the kept folder that no earlier leftover (one whose removal failed) holds.
QString leftoverName(const QString& kept, const char* what)
{
    return kept + QLatin1Char('.') + QLatin1String(what) + QLatin1Char('-')
           + QString::number(QRandomGenerator::global()->generate(), 16);
}

// A sync (durable::) of path behind the hook; the errno of a failure, else 0.
int syncStep(const QString& path, int (*sync)(const QString&))
{
    if (!hookAllows(flatfieldkepttest::Step::Sync, path))
        return EIO;
    const int error = sync(path);
    if (error != 0)
        qWarning() << "sync failed" << path << std::strerror(error);
    return error;
}

// rename(2): a folder takes its new name in one step, or keeps its old one.
bool renamePath(const QString& from, const QString& to)
{
    if (!hookAllows(flatfieldkepttest::Step::Rename, to))
        return false;
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        qWarning() << "rename failed" << from << to << std::strerror(errno);
        return false;
    }
    return true;
}

// A folder the program made. A link in its place is not followed: its removal would reach
// files the program never wrote.
bool removeTree(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir() || !hookAllows(flatfieldkepttest::Step::Remove, path))
        return false;
    return QDir(path).removeRecursively();
}

// Renamed away first: from then on the folder is never taken for a calibration of before, even
// when its removal fails.
bool retireKept(const QString& kept)
{
    const QString dropped = leftoverName(kept, "dropped");
    if (!renamePath(kept, dropped)) {
        qWarning() << "flat-field references of before cannot be dropped:" << kept;
        return false;
    }
    if (!removeTree(dropped))
        qWarning() << "flat-field references of before cannot be removed:" << dropped;
    return true;
}

bool sameBytes(const QString& a, const QString& b)
{
    QFile first, second;
    if (!openRegularFile(first, a) || !openRegularFile(second, b) || first.size() != second.size())
        return false;
    char x[1 << 16], y[1 << 16];
    for (;;) {
        const qint64 n = first.read(x, sizeof x);
        if (n < 0 || second.read(y, n) != n || std::memcmp(x, y, size_t(n)) != 0)
            return false;
        if (n == 0)
            return true;
    }
}

// A copy beside the kept file renamed over the run's: the run's file is replaced in one step,
// and the kept one stays until the whole folder goes. A file the run left as it was needs no
// copy (the volume may have no room for one, or take no write at all).
bool putBackFile(const QString& before, const QString& path)
{
    if (!hookAllows(flatfieldkepttest::Step::Copy, path))
        return false;
    if (!QFileInfo(path).isSymLink() && sameBytes(before, path))
        return true;
    const QString copy = before + QStringLiteral(".back");
    QFile::remove(copy); // left by a put-back cut short
    int error = durable::copyFile(before, copy);
    if ((error == ENOSPC || error == EDQUOT) && QFileInfo::exists(path)
        && hookAllows(flatfieldkepttest::Step::Remove, path) && QFile::remove(path)) {
        // The run's file makes the room for the one it replaces: the kept one stays whole
        // until every file is back, so a kill here only leaves the put-back to be done again.
        qWarning() << "no room to put a flat-field reference back beside the run's, which goes first:" << path;
        error = durable::copyFile(before, copy);
    }
    if (error != 0) {
        qWarning() << "flat-field reference of before cannot be copied back:" << before << std::strerror(error);
        return false;
    }
    // On the disk before it replaces the run's file: the kept folder goes once all are back.
    if (syncStep(copy, durable::syncFile) != 0 || !renamePath(copy, path)) {
        QFile::remove(copy);
        return false;
    }
    return true;
}

bool readsWhole(QFile& file, qint64 size)
{
    char buffer[1 << 16];
    qint64 left = size;
    while (left > 0) {
        const qint64 n = file.read(buffer, std::min<qint64>(left, qint64(sizeof buffer)));
        if (n <= 0)
            return false;
        left -= n;
    }
    return file.read(buffer, 1) == 0;
}

} // namespace

namespace flatfieldkepttest {

void setHook(Hook hook)
{
    std::lock_guard<std::mutex> lock(g_hookLock);
    g_hook = std::move(hook);
    g_hooked.store(bool(g_hook), std::memory_order_release);
}

} // namespace flatfieldkepttest

QString FlatFieldReferences::keptFolder() const
{
    return m_folder + QStringLiteral("/beforeCalibration");
}

void FlatFieldReferences::removeKeptLeftoversLocked()
{
    const QString prefix = leftoverPrefix(keptFolder());
    const QFileInfoList folders = QDir(m_folder).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& folder : folders) {
        if (!folder.fileName().startsWith(prefix))
            continue;
        if (removeTree(folder.absoluteFilePath()))
            qWarning() << "removed what an interrupted setting-aside of the flat-field references left:"
                       << folder.absoluteFilePath();
        else
            qWarning() << "flat-field references of before cannot be removed:" << folder.absoluteFilePath();
    }
}

bool FlatFieldReferences::keepForRun()
{
    return setAsideForRun() == SetAside::Kept;
}

FlatFieldReferences::SetAside FlatFieldReferences::setAsideForRun()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Never written by the program: what it leads to would be taken for the calibration of
    // before (an empty folder for "none", whose put-back removes every reference).
    if (QFileInfo(keptFolder()).isSymLink()) {
        qWarning() << "flat-field references set aside refused: a link, not a folder of the program's:" << keptFolder();
        return SetAside::CannotWrite;
    }
    // Files of an earlier run still aside are the calibration of before: they stay. (A put-back
    // that failed leaves them whole.) Broken ones a start could not move away serve no run.
    if (QFileInfo(keptFolder()).isDir()) {
        QString refused;
        if (keptIsPlausibleLocked(refused))
            return SetAside::Kept;
        qWarning() << "flat-field references set aside are not whole:" << refused;
        return SetAside::CannotWrite;
    }
    removeKeptLeftoversLocked();
    QStringList present;
    for (const QString& name : referenceNames()) {
        if (QFileInfo::exists(m_folder + QLatin1Char('/') + name))
            present << name;
    }
    const QString kept = keptFolder();
    const QString filling = leftoverName(kept, "filling");
    int error = 0;
    errno = 0;
    if (!QDir().mkpath(filling)) {
        error = errno != 0 ? errno : EIO;
    } else {
        for (const QString& name : present) {
            const QString from = m_folder + QLatin1Char('/') + name;
            const QString to = filling + QLatin1Char('/') + name;
            error = hookAllows(flatfieldkepttest::Step::Copy, to) ? durable::copyFile(from, to) : EIO;
            if (error == 0)
                error = syncStep(to, durable::syncFile);
            if (error != 0) {
                qWarning() << "flat-field reference cannot be set aside:" << from << std::strerror(error);
                break;
            }
        }
        // The name that means "whole" only once every file and the folder's entries are on the
        // disk, and the name itself before the run replaces anything.
        if (error == 0)
            error = syncStep(filling, durable::syncFolder);
        if (error == 0 && !renamePath(filling, kept))
            error = EIO;
        if (error == 0) {
            error = syncStep(m_folder, durable::syncFolder);
            if (error != 0 && !retireKept(kept))
                return SetAside::CannotWrite; // whole, and kept for the next run
        }
    }
    if (error == 0)
        return SetAside::Kept;
    qWarning() << "flat-field references of before cannot be set aside:" << kept << std::strerror(error);
    if (QFileInfo(filling).isDir())
        removeTree(filling);
    if (present.isEmpty())
        return SetAside::NothingToKeep;
    return error == ENOSPC || error == EDQUOT ? SetAside::NoRoom : SetAside::CannotWrite;
}

bool FlatFieldReferences::keptIsPlausibleLocked(QString& refused) const
{
    const QDir kept(keptFolder());
    for (int type = 0; type < TypeCount; ++type) {
        const QString recordPath = kept.filePath(recordFileName(type));
        const QString pixelPath = kept.filePath(pixelFileName(type));
        const bool hasRecord = QFileInfo::exists(recordPath);
        const bool hasPixels = QFileInfo::exists(pixelPath);
        if (!hasRecord && !hasPixels)
            continue; // no such reference before the run
        refused = hasRecord ? pixelPath : recordPath;
        if (!hasRecord || !hasPixels)
            return false;
        refused = QFileInfo(recordPath).isSymLink() ? recordPath : pixelPath;
        if (QFileInfo(recordPath).isSymLink() || QFileInfo(pixelPath).isSymLink())
            return false; // a file the program never wrote
        refused = recordPath;
        QFile record;
        std::array<uint8_t, framerecord::kSize> bytes{};
        if (!openRegularFile(record, recordPath) || record.size() != qint64(bytes.size())
            || record.read(reinterpret_cast<char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size()))
            return false;
        const uint16_t width = framerecord::u16(bytes.data(), framerecord::kWidthAt);
        const uint16_t height = framerecord::u16(bytes.data(), framerecord::kHeightAt);
        const uint32_t imageSize = framerecord::u32(bytes.data(), framerecord::kImageSizeAt);
        if (width == 0 || height == 0 || width > kMaxWidth || height > kMaxHeight
            || uint64_t(width) * height * 2 != imageSize)
            return false;
        refused = pixelPath;
        QFile pixels;
        const qint64 expected = qint64(framerecord::u16(bytes.data(), framerecord::kHeaderSizeAt)) + imageSize;
        if (!openRegularFile(pixels, pixelPath) || pixels.size() != expected || !readsWhole(pixels, expected))
            return false;
    }
    refused.clear();
    return true;
}

bool FlatFieldReferences::restoreKept()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QDir kept(keptFolder());
    if (QFileInfo(kept.path()).isSymLink()) {
        qWarning() << "flat-field references set aside refused: a link, not a folder of the program's:" << kept.path();
        return false;
    }
    if (!kept.exists())
        return false;
    bool ok = true;
    for (const QString& name : referenceNames()) {
        const QString path = m_folder + QLatin1Char('/') + name;
        const QString before = kept.filePath(name);
        if (QFileInfo::exists(before)) {
            if (!putBackFile(before, path)) {
                qWarning() << "flat-field reference of before cannot be put back:" << path;
                ok = false;
            }
        } else if (QFileInfo::exists(path)
                   && (!hookAllows(flatfieldkepttest::Step::Remove, path) || !QFile::remove(path))) {
            // No such reference before: the run's goes.
            qWarning() << "flat-field reference of the run cannot be removed:" << path;
            ok = false;
        }
    }
    // The names put back on the disk before the kept folder goes. Kept until every file is
    // back: a later start tries again. Every file back, a folder that cannot be renamed away
    // (a volume that takes no write) stays whole beside them, and a start drops it.
    if (ok)
        ok = syncStep(m_folder, durable::syncFolder) == 0;
    if (ok)
        retireKept(kept.path());
    // Not all back (a volume that takes no write): the calibration of before is used from where
    // it stays whole, and the next start puts it back.
    QString refused;
    if (!ok && kept.exists() && keptIsPlausibleLocked(refused))
        reloadStoredLocked(kept.path());
    else
        reloadStoredLocked(m_folder);
    qDebug() << "flat-field references of before put back" << ok;
    return ok;
}

void FlatFieldReferences::dropKept()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const QFileInfo kept(keptFolder());
    if (kept.isDir() && !kept.isSymLink())
        retireKept(keptFolder());
}
