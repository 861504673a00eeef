// The references of before a calibration run: set aside, put back, dropped. Only a whole copy
// ever carries the kept folder's name: it is filled under another name and renamed into place,
// it stays whole while its files are put back, and it is renamed away before it is removed. A
// kill at any step thus leaves either the whole calibration of before under that name or a
// leftover ("beforeCalibration.<what>-<tag>") that the next start removes.

#include "flatfieldkeptfaults.h"
#include "flatfieldreferences.h"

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

// A copy beside the kept file renamed over the run's: the run's file is replaced in one step,
// and the kept one stays until the whole folder goes.
bool putBackFile(const QString& before, const QString& path)
{
    const QString copy = before + QStringLiteral(".back");
    QFile::remove(copy); // left by a put-back cut short
    if (!hookAllows(flatfieldkepttest::Step::Copy, path) || !QFile::copy(before, copy))
        return false;
    if (!renamePath(copy, path)) {
        QFile::remove(copy);
        return false;
    }
    return true;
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
    std::lock_guard<std::mutex> lock(m_mutex);
    // Files of an earlier run still aside are the calibration of before: they stay. (A put-back
    // that failed leaves them whole.)
    if (QFileInfo(keptFolder()).isDir())
        return true;
    removeKeptLeftoversLocked();
    const QString kept = keptFolder();
    const QString filling = leftoverName(kept, "filling");
    if (!QDir().mkpath(filling)) {
        qWarning() << "flat-field references of before cannot be set aside:" << kept;
        return false;
    }
    bool ok = true;
    for (const QString& name : referenceNames()) {
        const QString from = m_folder + QLatin1Char('/') + name;
        const QString to = filling + QLatin1Char('/') + name;
        if (QFileInfo::exists(from) && (!hookAllows(flatfieldkepttest::Step::Copy, to) || !QFile::copy(from, to))) {
            qWarning() << "flat-field reference cannot be set aside:" << from;
            ok = false;
        }
    }
    if (ok && !renamePath(filling, kept)) {
        qWarning() << "flat-field references of before cannot be set aside:" << kept;
        ok = false;
    }
    if (!ok)
        removeTree(filling);
    return ok;
}

bool FlatFieldReferences::restoreKept()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QDir kept(keptFolder());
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
    // Kept until every file is back: a later start tries again.
    if (ok)
        ok = retireKept(kept.path());
    reloadStoredLocked();
    qDebug() << "flat-field references of before put back" << ok;
    return ok;
}

void FlatFieldReferences::dropKept()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (QFileInfo(keptFolder()).isDir())
        retireKept(keptFolder());
}
