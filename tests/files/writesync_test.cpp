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

#include <chrono>
#include <functional>
#include <future>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A file put in place of a write's temporary file while it is written (a hard link to a file
// elsewhere) is neither written through nor renamed over the target: the write fails and the file
// elsewhere keeps its bytes. (A writer that fills the file by its name opens that name itself.)
TEST(WriteSync, ATemporaryFileReplacedByALinkIsNotWrittenThroughNorPutInPlace)
{
    for (const Way& way : kWays) {
        if (QByteArray(way.what) == "by name")
            continue;
        SCOPED_TRACE(way.what);
        QTemporaryDir dir;
        const QString source = dir.filePath("source.tif");
        const QString outside = dir.filePath("outside.txt");
        const QString target = dir.filePath("folder/12-30-05-123_UV302.tif");
        write(source, QByteArray(300000, 'p'));
        write(outside, "the operator's own bytes");
        ASSERT_TRUE(QDir().mkpath(dir.filePath("folder")));
        atomicfiletest::setHook([&](const QString& temp, const QString& to) {
            if (to == target) {
                QFile::remove(temp);
                EXPECT_EQ(::link(QFile::encodeName(outside).constData(), QFile::encodeName(temp).constData()), 0);
            }
            return true;
        });
        EXPECT_FALSE(way.write(target, source, QByteArray(300000, 'p')));
        atomicfiletest::setHook({});
        EXPECT_EQ(contents(outside), "the operator's own bytes");
        EXPECT_FALSE(QFileInfo::exists(target));
    }
}

// A name that comes to stand for a link (to a file elsewhere, or to a named pipe) by the time its
// bytes are synced: the sync opens no link, so nothing is synced through it, a pipe blocks nothing,
// and what the link points at keeps its bytes. A writer filling its temporary file by its name
// leaves a link there (the file is then reopened for its sync); in a batch, a written file is
// replaced by one before the batch syncs.
TEST(WriteSync, ASyncFollowsNoLink)
{
    struct Case {
        const char* what;
        bool batch;
        bool pipe;
    };
    const Case cases[] = {
        {"temporary file, link to a file", false, false},
        {"temporary file, link to a pipe", false, true},
        {"batch, link to a file", true, false},
        {"batch, link to a pipe", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString outside = dir.filePath("outside.txt");
        const QString target = dir.filePath("folder/12-30-05-123_UV302.tif");
        ASSERT_TRUE(QDir().mkpath(dir.filePath("folder")));
        if (c.pipe)
            ASSERT_EQ(::mkfifo(QFile::encodeName(outside).constData(), 0600), 0);
        else
            write(outside, "the operator's own bytes");
        const auto linkInPlaceOf = [&](const QString& path) {
            QFile::remove(path);
            return ::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(path).constData()) == 0;
        };
        QStringList syncs;
        atomicfiletest::setSyncHook([&](const QString& synced, const QString&) {
            syncs << synced;
            return true;
        });
        QString linked;
        std::optional<DeferredSyncs> batch;
        std::function<bool()> last;
        if (c.batch) {
            batch.emplace();
            ASSERT_TRUE(writeFileAtomically(target, "bytes", 5));
            ASSERT_TRUE(linkInPlaceOf(target));
            linked = target;
            last = [&] { return batch->sync() == QStringList {target}; };
        } else {
            last = [&] {
                return writeFileAtomically(target, [&](const QString& temp) {
                    linked = temp;
                    return linkInPlaceOf(temp);
                });
            };
        }
        // A sync that follows the link into the pipe would wait there for a writer.
        auto done = std::async(std::launch::async, last);
        bool blocked = false;
        while (done.wait_for(std::chrono::milliseconds(blocked ? 50 : 10000)) != std::future_status::ready) {
            blocked = true;
            // A writer that comes and goes lets a reader blocked in the pipe's open go on.
            const int fd = ::open(QFile::encodeName(outside).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        }
        const bool outcome = done.get();
        atomicfiletest::setSyncHook({});
        EXPECT_FALSE(blocked) << "the sync blocked in the pipe";
        EXPECT_EQ(outcome, c.batch) << (c.batch ? "the batch names the linked file unsure" : "the write fails");
        EXPECT_FALSE(syncs.contains(linked)) << syncs.join(", ").toStdString();
        if (!c.pipe) {
            EXPECT_EQ(contents(outside), "the operator's own bytes");
        }
        EXPECT_EQ(QFileInfo(target).isSymLink(), c.batch);
    }
}

// The writes of a batch are synced once, at its end: each file and each folder once, after the
// last write, and none of the temporary files; a sync that fails names the files it leaves unsure.
TEST(WriteSync, ABatchIsSyncedOnceAtItsEnd)
{
    struct Case {
        const char* what;
        const char* failing; // the sync that fails, relative to the batch's folder ("" for none)
        QStringList unsure;  // the files sync() names
    };
    const Case cases[] = {
        {"all synced", "", {}},
        {"a file's sync fails", "a/1.tif", {"a/1.tif"}},
        {"a folder's sync fails", "b", {"b/0.tif", "b/1.tif"}},
        {"the folder above fails", ".", {"a/0.tif", "a/1.tif", "b/0.tif", "b/1.tif"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString root = dir.filePath("export");
        const QString source = dir.filePath("source.tif");
        write(source, QByteArray(70000, 's'));
        QStringList written;
        for (const char* sub : {"a", "b"})
            for (int i = 0; i < 2; ++i)
                written << QStringLiteral("%1/%2/%3.tif").arg(root, QLatin1String(sub)).arg(i);
        const QString failing = *c.failing ? QDir::cleanPath(root + "/" + c.failing) : QString();
        QStringList syncs;
        atomicfiletest::setSyncHook([&](const QString& synced, const QString&) {
            syncs << synced;
            return synced != failing;
        });
        QStringList unsure;
        {
            DeferredSyncs batch;
            for (int w = 0; w < written.size(); ++w) {
                ASSERT_TRUE(QDir().mkpath(QFileInfo(written[w]).absolutePath()));
                const QByteArray bytes(1000 + w, 'b');
                EXPECT_TRUE(w % 2 ? copyFileAtomically(source, written[w])
                                  : writeFileAtomically(written[w], bytes.constData(), bytes.size()));
            }
            EXPECT_TRUE(syncs.isEmpty()) << syncs.join(", ").toStdString();
            unsure = batch.sync();
        }
        // Outside a batch the writes sync as before.
        EXPECT_TRUE(writeFileAtomically(dir.filePath("single.txt"), "x", 1));
        atomicfiletest::setSyncHook({});
        QStringList expectedSyncs = written;
        expectedSyncs << root + "/a" << root + "/b" << root;
        EXPECT_EQ(syncs.mid(0, expectedSyncs.size()), expectedSyncs);
        EXPECT_EQ(syncs.size(), expectedSyncs.size() + 2);
        QStringList expectedUnsure;
        for (const QString& file : c.unsure)
            expectedUnsure << root + "/" + file;
        unsure.sort();
        EXPECT_EQ(unsure, expectedUnsure);
    }
}
