// The journal of audit events kept for a busy store: what a kill can leave in the file, and the
// entries read back from it.
#include "auditjournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "filebytes.h"

namespace {

QVariantMap event(const QString& english)
{
    return {{QStringLiteral("module"), QVariantList{QStringLiteral("采集/凝胶成像"), QStringLiteral("Capture/Gel")}},
            {QStringLiteral("chinese"), QStringLiteral("实验无法记录。\n") + english},
            {QStringLiteral("english"), QStringLiteral("The experiment could not be recorded.\n") + english},
            {QStringLiteral("handler"), QStringLiteral("admin")},
            {QStringLiteral("time"), QStringLiteral("2030-01-02 03:04:05")}};
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList englishOf(const QVariantList& entries)
{
    QStringList texts;
    for (const QVariant& entry : entries)
        texts << entry.toMap().value(QStringLiteral("english")).toString().section(QLatin1Char('\n'), 1);
    return texts;
}

// What a file left by an earlier run holds before the next append, and the entries read after it.
struct LeftBehind {
    const char* name;
    QByteArray content;
    QStringList expected;
};

class AuditJournalLeftBehind : public testing::TestWithParam<LeftBehind> {};

TEST_P(AuditJournalLeftBehind, NextEntryIsReadWhole)
{
    QTemporaryDir dir;
    AuditJournal journal(dir.filePath(QStringLiteral("Databases")), QStringLiteral("AuditTrailDB"));
    if (!GetParam().content.isNull()) {
        ASSERT_TRUE(writeFile(journal.path(), GetParam().content));
    }
    const QString id = journal.append(event(QStringLiteral("next")));
    ASSERT_FALSE(id.isEmpty()) << journal.lastError().toStdString();
    const QVariantList entries = journal.entries();
    EXPECT_EQ(englishOf(entries), GetParam().expected);
    EXPECT_EQ(entries.last().toMap().value(QStringLiteral("entry")).toString(), id);
}

const QByteArray kWhole = R"({"entry":"e1","module":["系统","System"],"chinese":"x\nearlier","english":"x\nearlier","handler":"admin","time":"t"})"
                          "\n";

INSTANTIATE_TEST_SUITE_P(
    Files, AuditJournalLeftBehind,
    testing::Values(LeftBehind{"none", QByteArray(), {QStringLiteral("next")}},
                    LeftBehind{"emptied", QByteArray(""), {QStringLiteral("next")}},
                    LeftBehind{"whole", kWhole, {QStringLiteral("earlier"), QStringLiteral("next")}},
                    // A kill in the middle of an append: that event was never told as kept.
                    LeftBehind{"cut short", kWhole + R"({"entry":"e2","module":["系统","Sys)",
                               {QStringLiteral("earlier"), QStringLiteral("next")}},
                    LeftBehind{"cut short alone", R"({"entry":"e2","mod)", {QStringLiteral("next")}}),
    [](const testing::TestParamInfo<LeftBehind>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (c == ' ')
                c = '_';
        return name;
    });

TEST(AuditJournal, EntriesKeepTheirTextsAndIdsUntilCleared)
{
    QTemporaryDir dir;
    AuditJournal journal(dir.path(), QStringLiteral("AuditTrailDB"));
    EXPECT_TRUE(journal.path().endsWith(QStringLiteral("/8f294e10cf88194bb1db195bb7c68490.journal")))
        << journal.path().toStdString();
    const QString first = journal.append(event(QStringLiteral("one")));
    const QString second = journal.append(event(QStringLiteral("two")));
    EXPECT_NE(first, second);
    const QVariantList entries = journal.entries();
    ASSERT_EQ(entries.size(), 2);
    const QVariantMap read = entries.first().toMap();
    QVariantMap expected = event(QStringLiteral("one"));
    expected.insert(QStringLiteral("entry"), first);
    EXPECT_EQ(read, expected);

    EXPECT_TRUE(journal.clear());
    EXPECT_TRUE(journal.entries().isEmpty());
    EXPECT_FALSE(journal.append(event(QStringLiteral("three"))).isEmpty());
    EXPECT_EQ(englishOf(journal.entries()), QStringList{QStringLiteral("three")});
}

TEST(AuditJournal, AppendThatCannotBeWrittenKeepsNothingAndSaysWhy)
{
    QTemporaryDir dir;
    AuditJournal journal(dir.path(), QStringLiteral("AuditTrailDB"));
    ASSERT_TRUE(QDir().mkpath(journal.path()));
    EXPECT_TRUE(journal.append(event(QStringLiteral("one"))).isEmpty());
    EXPECT_FALSE(journal.lastError().isEmpty());
    EXPECT_TRUE(journal.entries().isEmpty());
}

// A line that parses but cannot give the rows of an event, between two whole ones (edited by
// hand, written by another build, or no JSON at all): it goes to the rejected file byte for byte,
// the journal keeps only the whole ones, and a second read sets nothing aside again.
struct BadLine {
    const char* name;
    QByteArray line;
};

class AuditJournalBadLine : public testing::TestWithParam<BadLine> {};

QByteArray wholeLine(const char* entry, const char* english)
{
    return QByteArray(R"({"entry":")") + entry + R"(","module":["系统","System"],"chinese":"中","english":")" + english
           + R"(","handler":"admin","time":"2030-01-02 03:04:05"})";
}

TEST_P(AuditJournalBadLine, IsSetAsideAndTheOthersKept)
{
    QTemporaryDir dir;
    AuditJournal journal(dir.path(), QStringLiteral("AuditTrailDB"));
    const QByteArray before = wholeLine("e1", "before");
    const QByteArray after = wholeLine("e3", "after");
    ASSERT_TRUE(writeFile(journal.path(), before + '\n' + GetParam().line + '\n' + after + '\n'));

    const QVariantList entries = journal.entries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(0).toMap().value(QStringLiteral("english")).toString(), QStringLiteral("before"));
    EXPECT_EQ(entries.at(1).toMap().value(QStringLiteral("english")).toString(), QStringLiteral("after"));
    EXPECT_EQ(readFile(journal.rejectedPath()), GetParam().line + '\n');
    EXPECT_EQ(readFile(journal.path()), before + '\n' + after + '\n');

    EXPECT_EQ(journal.entries().size(), 2);
    EXPECT_EQ(readFile(journal.rejectedPath()), GetParam().line + '\n');
}

const BadLine kBadLines[] = {
    {"no module", R"({"entry":"e2","chinese":"中","english":"x","handler":"admin","time":"2030-01-02 03:04:05"})"},
    {"module a text", R"({"entry":"e2","module":"System","chinese":"中","english":"x","handler":"admin","time":"2030-01-02 03:04:05"})"},
    {"module of one name", R"({"entry":"e2","module":["系统"],"chinese":"中","english":"x","handler":"admin","time":"2030-01-02 03:04:05"})"},
    {"module of numbers", R"({"entry":"e2","module":[1,2],"chinese":"中","english":"x","handler":"admin","time":"2030-01-02 03:04:05"})"},
    {"no handler", R"({"entry":"e2","module":["系统","System"],"chinese":"中","english":"x","time":"2030-01-02 03:04:05"})"},
    {"handler a number", R"({"entry":"e2","module":["系统","System"],"chinese":"中","english":"x","handler":7,"time":"2030-01-02 03:04:05"})"},
    {"no english", R"({"entry":"e2","module":["系统","System"],"chinese":"中","handler":"admin","time":"2030-01-02 03:04:05"})"},
    {"chinese an object", R"({"entry":"e2","module":["系统","System"],"chinese":{},"english":"x","handler":"admin","time":"2030-01-02 03:04:05"})"},
    {"time a number", R"({"entry":"e2","module":["系统","System"],"chinese":"中","english":"x","handler":"admin","time":1893456245})"},
    {"no entry id", R"({"module":["系统","System"],"chinese":"中","english":"x","handler":"admin","time":"2030-01-02 03:04:05"})"},
    {"an array", R"([1,2,3])"},
    {"cut short", R"({"entry":"e2","module":["系统","Sys)"},
    {"invalid UTF-8", QByteArray(R"({"entry":"e2","module":["系统","System"],"chinese":")") + "\xff\xfe\xc3"
                          + R"(","english":"x","handler":"admin","time":"2030-01-02 03:04:05"})"},
    {"binary", QByteArray("\x00\x01\x02{\x7f\x80\x00", 7)},
    {"longer than any event", R"({"entry":"e2","module":["系统","System"],"chinese":")" + QByteArray(5 * 1024 * 1024, 'a')
                                  + R"(","english":"x","handler":"admin","time":"2030-01-02 03:04:05"})"},
};

INSTANTIATE_TEST_SUITE_P(Lines, AuditJournalBadLine, testing::ValuesIn(kBadLines),
                         [](const testing::TestParamInfo<BadLine>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ' || c == '-')
                                     c = '_';
                             return name;
                         });

// Where the rejected file cannot be written, a bad line stays in the journal (it is moved only
// once it is kept elsewhere) and the whole entries are still read.
TEST(AuditJournal, BadLineStaysWhenItCannotBeSetAside)
{
    QTemporaryDir dir;
    AuditJournal journal(dir.path(), QStringLiteral("AuditTrailDB"));
    const QByteArray content = wholeLine("e1", "before") + '\n' + kBadLines[0].line + '\n' + wholeLine("e3", "after") + '\n';
    ASSERT_TRUE(writeFile(journal.path(), content));
    ASSERT_TRUE(QDir().mkpath(journal.rejectedPath()));
    EXPECT_EQ(englishOf(journal.entries()).size(), 2);
    EXPECT_EQ(readFile(journal.path()), content);
    // Once the whole entries are in the store the journal would be emptied: the bad line is in
    // no other place, so the journal stays as it is.
    EXPECT_FALSE(journal.clear());
    EXPECT_EQ(readFile(journal.path()), content);
    // It is set aside at a read that can do it, and only then leaves the journal.
    ASSERT_TRUE(QDir().rmdir(journal.rejectedPath()));
    EXPECT_EQ(englishOf(journal.entries()).size(), 2);
    EXPECT_EQ(readFile(journal.rejectedPath()), kBadLines[0].line + '\n');
    EXPECT_TRUE(journal.clear());
    EXPECT_EQ(readFile(journal.path()), QByteArray());
}

// A hard link planted at one of the journal's files, to a file elsewhere: that file is never
// written, truncated or appended to, whatever the journal does (read and set aside, take a new
// event, be emptied).
struct PlantedLink {
    const char* name;
    QString (*at)(const AuditJournal& journal);
    // The journal's own file still holds the bad line afterwards (it could not be set aside).
    bool badLineStays;
};

class AuditJournalPlantedLink : public testing::TestWithParam<PlantedLink> {};

TEST_P(AuditJournalPlantedLink, LeavesTheFileElsewhereAsItWas)
{
    QTemporaryDir dir;
    AuditJournal journal(dir.filePath(QStringLiteral("Databases")), QStringLiteral("AuditTrailDB"));
    const QString outside = dir.filePath(QStringLiteral("operator/notes.txt"));
    const QByteArray bad = kBadLines[0].line + '\n';
    const QByteArray content = wholeLine("e1", "before") + '\n' + bad;
    const QString at = GetParam().at(journal);
    // The file elsewhere is the journal itself when the journal is the link.
    const QByteArray outsideBytes = at == journal.path() ? content : QByteArray("the operator's own lines\n");
    ASSERT_TRUE(writeFile(outside, outsideBytes));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(journal.path()).absolutePath()));
    if (at != journal.path()) {
        ASSERT_TRUE(writeFile(journal.path(), content));
    }
    ASSERT_EQ(::link(QFile::encodeName(outside).constData(), QFile::encodeName(at).constData()), 0);

    journal.entries();
    journal.append(event(QStringLiteral("later")));
    journal.clear();

    EXPECT_EQ(readFile(outside), outsideBytes);
    EXPECT_EQ(readFile(at), outsideBytes);
    if (GetParam().badLineStays) {
        EXPECT_TRUE(readFile(journal.path()).contains(bad)) << readFile(journal.path()).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, AuditJournalPlantedLink,
    testing::Values(PlantedLink{"journal", [](const AuditJournal& j) { return j.path(); }, false},
                    PlantedLink{"rewrite", [](const AuditJournal& j) { return j.path() + QStringLiteral(".new"); }, false},
                    PlantedLink{"rejected", [](const AuditJournal& j) { return j.rejectedPath(); }, true}),
    [](const testing::TestParamInfo<PlantedLink>& info) { return std::string(info.param.name); });

// A rewrite cut short by a kill leaves its file: the next rewrite makes its own afresh.
TEST(AuditJournal, RewriteLeftByAKillIsMadeAfresh)
{
    QTemporaryDir dir;
    AuditJournal journal(dir.path(), QStringLiteral("AuditTrailDB"));
    const QByteArray good = wholeLine("e1", "before") + '\n';
    ASSERT_TRUE(writeFile(journal.path(), good + kBadLines[0].line + '\n'));
    ASSERT_TRUE(writeFile(journal.path() + QStringLiteral(".new"), QByteArray(100000, 'x')));
    EXPECT_EQ(journal.entries().size(), 1);
    EXPECT_EQ(readFile(journal.path()), good);
    EXPECT_FALSE(QFileInfo::exists(journal.path() + QStringLiteral(".new")));
}

// Something at the journal's path that is no regular file is neither read nor written, and no
// call waits on it: a named pipe without a writer would hold a read until one comes.
struct NotRegular {
    const char* name;
    // Makes it at path.
    bool (*make)(const QString& path);
    // Still what it was.
    bool (*same)(const QString& path);
};

class AuditJournalNotRegular : public testing::TestWithParam<NotRegular> {};

TEST_P(AuditJournalNotRegular, IsLeftAloneWithoutWaiting)
{
    QTemporaryDir dir;
    AuditJournal journal(dir.path(), QStringLiteral("AuditTrailDB"));
    ASSERT_TRUE(GetParam().make(journal.path()));
    const QByteArray name = QFile::encodeName(journal.path());
    auto calls = std::async(std::launch::async, [&] {
        const QVariantList entries = journal.entries();
        const QString id = journal.append(event(QStringLiteral("one")));
        const bool cleared = journal.clear();
        return entries.isEmpty() && id.isEmpty() && !cleared;
    });
    const bool answered = calls.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!answered) {
        // A writer's open and close end a read that waits on the pipe, so the test ends.
        const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    ASSERT_TRUE(answered) << "a call waited on " << GetParam().name;
    EXPECT_TRUE(calls.get());
    EXPECT_TRUE(journal.lastError().contains(QStringLiteral("not a regular file"))) << journal.lastError().toStdString();
    EXPECT_TRUE(GetParam().same(journal.path()));
    EXPECT_FALSE(QFileInfo::exists(journal.rejectedPath()));
}

bool isType(const QString& path, mode_t type)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & S_IFMT) == type;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, AuditJournalNotRegular,
    testing::Values(
        NotRegular{"named pipe", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
                   [](const QString& p) { return isType(p, S_IFIFO); }},
        NotRegular{"folder", [](const QString& p) { return QDir().mkpath(p); },
                   [](const QString& p) { return isType(p, S_IFDIR) && QDir(p).isEmpty(); }},
        NotRegular{"link to a device",
                   [](const QString& p) { return QFile::link(QStringLiteral("/dev/null"), p); },
                   [](const QString& p) { return isType(p, S_IFLNK); }}),
    [](const testing::TestParamInfo<NotRegular>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (c == ' ')
                c = '_';
        return name;
    });

} // namespace
