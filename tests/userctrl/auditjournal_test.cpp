// The journal of audit events kept for a busy store: what a kill can leave in the file, and the
// entries read back from it.
#include "auditjournal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QVariantMap event(const QString& english)
{
    return {{QStringLiteral("module"), QVariantList{QStringLiteral("采集/凝胶成像"), QStringLiteral("Capture/Gel")}},
            {QStringLiteral("chinese"), QStringLiteral("实验无法记录。\n") + english},
            {QStringLiteral("english"), QStringLiteral("The experiment could not be recorded.\n") + english},
            {QStringLiteral("handler"), QStringLiteral("admin")},
            {QStringLiteral("time"), QStringLiteral("2030-01-02 03:04:05")}};
}

QStringList englishOf(const QVariantList& entries)
{
    QStringList texts;
    for (const QVariant& entry : entries)
        texts << entry.toMap().value(QStringLiteral("english")).toString().section(QLatin1Char('\n'), 1);
    return texts;
}

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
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
    if (!GetParam().content.isNull())
        writeFile(journal.path(), GetParam().content);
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

} // namespace
