// A whole-file write that succeeds is on the disk: the temporary file's bytes are synced before
// the rename, the folder after it, and a sync that fails fails the write. A copy that is told to
// keep what stands at its target never replaces it, not even a file put there meanwhile.
#include <gtest/gtest.h>

#include "atomicfile.h"
#include "atomicfilefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

QStringList temporaryFilesIn(const QString& folder)
{
    QStringList temps;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (isAtomicTempName(name))
            temps << name;
    return temps;
}

// Each way the program writes a whole file, writing bytes to target (source holds them for copies).
struct Way {
    const char* what;
    std::function<bool(const QString& target, const QString& source, const QByteArray& bytes)> write;
};

const Way kWays[] = {
    {"bytes", [](const QString& target, const QString&, const QByteArray& bytes) {
         return writeFileAtomically(target, bytes.constData(), bytes.size());
     }},
    {"pieces", [](const QString& target, const QString&, const QByteArray& bytes) {
         return writeFileAtomically(target, {{bytes.constData(), 10}, {bytes.constData() + 10, size_t(bytes.size() - 10)}});
     }},
    {"by name", [](const QString& target, const QString&, const QByteArray& bytes) {
         return writeFileAtomically(target, [&](const QString& temp) {
             QFile file(temp);
             return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
         });
     }},
    {"copy", [](const QString& target, const QString& source, const QByteArray&) {
         return copyFileAtomically(source, target);
     }},
    {"copy keeping the target", [](const QString& target, const QString& source, const QByteArray&) {
         return copyFileChecked(source, target, AtTarget::KeepTarget) == CopyEnd::Done;
     }},
};

struct Sync {
    QString synced;
    QByteArray syncedBytes; // a file's, as it is synced
    QByteArray atTarget;    // what the target held at that moment
};

} // namespace

TEST(WriteSync, TheBytesAreSyncedBeforeTheRenameAndTheFolderAfterIt)
{
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.what);
        QTemporaryDir dir;
        const QString source = dir.filePath("source.tif");
        const QString folder = dir.filePath("folder");
        const QString target = folder + "/12-30-05-123_UV302.tif";
        const QByteArray bytes(200000, 'w');
        write(source, bytes);
        ASSERT_TRUE(QDir().mkpath(folder));
        std::vector<Sync> syncs;
        atomicfiletest::setSyncHook([&](const QString& synced, const QString& to) {
            if (to == target)
                syncs.push_back({synced, QFileInfo(synced).isFile() ? contents(synced) : QByteArray(), contents(target)});
            return true;
        });
        EXPECT_TRUE(way.write(target, source, bytes));
        atomicfiletest::setSyncHook({});
        ASSERT_EQ(syncs.size(), 2u);
        EXPECT_EQ(QFileInfo(syncs[0].synced).absolutePath(), folder);
        EXPECT_TRUE(isAtomicTempName(QFileInfo(syncs[0].synced).fileName())) << syncs[0].synced.toStdString();
        EXPECT_EQ(syncs[0].syncedBytes, bytes);
        EXPECT_EQ(syncs[0].atTarget, "<none>");
        EXPECT_EQ(syncs[1].synced, folder);
        EXPECT_EQ(syncs[1].atTarget, bytes);
        EXPECT_EQ(contents(target), bytes);
        EXPECT_TRUE(temporaryFilesIn(folder).isEmpty());
    }
}

TEST(WriteSync, AFailedSyncFailsTheWrite)
{
    struct Case {
        const char* what;
        bool folder;      // the folder's sync fails, else the bytes'
        bool replacing;   // a file stood at the target before
        QByteArray after; // the target after the failed write
    };
    const QByteArray bytes(5000, 'n');
    const Case cases[] = {
        {"the bytes' sync, a new file", false, false, "<none>"},
        {"the bytes' sync, over an older file", false, true, "older"},
        // The name is in place and the bytes under it synced; only the folder is not.
        {"the folder's sync", true, false, bytes},
    };
    for (const Way& way : kWays) {
        for (const Case& c : cases) {
            if (c.replacing && QByteArray(way.what).contains("keeping"))
                continue;
            SCOPED_TRACE(std::string(way.what) + ", " + c.what);
            QTemporaryDir dir;
            const QString source = dir.filePath("source.tif");
            const QString folder = dir.filePath("folder");
            const QString target = folder + "/12-30-05-123_UV302.tif";
            write(source, bytes);
            ASSERT_TRUE(QDir().mkpath(folder));
            if (c.replacing)
                write(target, "older");
            atomicfiletest::setSyncHook([&](const QString& synced, const QString& to) {
                return to != target || (synced == folder) != c.folder;
            });
            EXPECT_FALSE(way.write(target, source, bytes));
            atomicfiletest::setSyncHook({});
            EXPECT_EQ(contents(target), c.after);
            EXPECT_TRUE(temporaryFilesIn(folder).isEmpty());
        }
    }
    // The copy tells which step failed.
    QTemporaryDir dir;
    write(dir.filePath("source.tif"), bytes);
    atomicfiletest::setSyncHook([](const QString&, const QString&) { return false; });
    EXPECT_EQ(copyFileChecked(dir.filePath("source.tif"), dir.filePath("copy.tif"), AtTarget::Replace), CopyEnd::NotSynced);
    atomicfiletest::setSyncHook({});
    EXPECT_EQ(copyFileChecked(dir.filePath("missing.tif"), dir.filePath("copy2.tif"), AtTarget::Replace), CopyEnd::Failed);
}

// What stands at the target is kept: before the copy starts, or put there while it is made.
TEST(WriteSync, ACopyKeepingTheTargetNeverReplacesIt)
{
    struct Case {
        const char* what;
        bool meanwhile;   // put there while the copy is made, else before it
        bool link;        // a link to a file that is not there, else a file
    };
    const Case cases[] = {
        {"a file before", false, false},
        {"a link before", false, true},
        {"a file meanwhile", true, false},
        {"a link meanwhile", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString source = dir.filePath("source.tif");
        const QString target = dir.filePath("copy.tif");
        const QString linked = dir.filePath("elsewhere.tif");
        write(source, "picture");
        const auto standThere = [&] {
            if (c.link)
                QFile::link(linked, target);
            else
                write(target, "operator's");
        };
        if (!c.meanwhile)
            standThere();
        atomicfiletest::setHook([&](const QString&, const QString& to) {
            if (to == target && c.meanwhile)
                standThere();
            return true;
        });
        EXPECT_EQ(copyFileChecked(source, target, AtTarget::KeepTarget), CopyEnd::Stood);
        atomicfiletest::setHook({});
        if (c.link) {
            EXPECT_TRUE(QFileInfo(target).isSymLink());
            EXPECT_FALSE(QFileInfo::exists(linked));
        } else {
            EXPECT_EQ(contents(target), "operator's");
        }
        EXPECT_TRUE(temporaryFilesIn(dir.path()).isEmpty());
    }
}
