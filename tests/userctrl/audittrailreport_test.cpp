// The audit-trail report read back as a reader of the PDF sees it: pdfinfo for the page count,
// pdftotext for the text.
#include "audittrailreport.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

namespace {

// Any failure (the program not starting, the 30 s timeout, a crash, or a nonzero exit) gives a
// text of the form "<program failed: stderr>" instead of output, so a missing tool shows up in a
// check's message rather than as an empty string.
QString run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pdfPages(const QString& path)
{
    // The output is searched for the number after "Pages:"; run's failure text has no such line,
    // so the result is -1, which no expected page count matches.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run(QStringLiteral("pdfinfo"), {path}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pdfText(const QString& path)
{
    // -layout keeps the cells of a row on one text line, which the first-row and wrapping checks
    // rely on; "-" sends the text to standard output.
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

QVariantList rows(int count)
{
    QVariantList list;
    for (int i = 0; i < count; ++i) {
        // Ids count from 1, the module alternates between the Chinese name (even index) and
        // "System" (odd), and only the first content carries Chinese; rows(3) gives ids 1, 2, 3
        // with modules 系统, System, 系统 and contents "审计追踪导出: first row", "row 2", "row 3".
        list << QVariantMap{{QStringLiteral("m_id"), i + 1},
                            {QStringLiteral("module"), i % 2 ? QStringLiteral("System") : QStringLiteral("系统")},
                            {QStringLiteral("content"), i == 0 ? QStringLiteral("审计追踪导出: first row") : QStringLiteral("row %1").arg(i + 1)},
                            {QStringLiteral("handler"), QStringLiteral("admin")},
                            {QStringLiteral("operatingTime"), QStringLiteral("2026-03-04 05:06:07")}};
    }
    return list;
}

} // namespace

// One temporary folder serves every slot of the run; each test writes its own file name, except
// long.pdf, which each data row of the wrapping test writes over.
class AuditTrailReportTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    // Rows go on until the next baseline would pass the content height: 37 rows fit below the
    // summary and headings of the first page, 39 on each later page.
    void pagesFollowTheRowCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("pages");
        // Zero rows still give one page, carrying the header and summary; 37/38 and 76/77 sit on
        // either side of a page break, since 37 rows fill the first page and 37 + 39 = 76 fill
        // two.
        QTest::newRow("no rows") << 0 << 1;
        QTest::newRow("first page full") << 37 << 1;
        QTest::newRow("one more") << 38 << 2;
        QTest::newRow("second page full") << 76 << 2;
        QTest::newRow("third page") << 77 << 3;
    }
    void pagesFollowTheRowCount()
    {
        QFETCH(int, count);
        QFETCH(int, pages);
        const QString path = dir.filePath(QStringLiteral("rows%1.pdf").arg(count));
        int written = 0;
        // written receives the page count the writer reports; it is compared with what pdfinfo
        // reads from the file, so the two must agree.
        QVERIFY(AuditTrailReport::write(path, rows(count), QStringLiteral("  Find total 1 pieces of data."),
                                        QStringLiteral("tester"), &written));
        QCOMPARE(written, pages);
        QCOMPARE(pdfPages(path), pages);
    }

    void headerSummaryAndFirstRowRead()
    {
        const QString path = dir.filePath(QStringLiteral("text.pdf"));
        // 80 rows take 37 + 39 + 4, so three pages, which is why both Page1 and Page3 must appear
        // in the text.
        QVERIFY(AuditTrailReport::write(path, rows(80), QStringLiteral("  Find handler is admin , total 80 pieces of data."),
                                        QStringLiteral("tester"), nullptr));
        const QString text = pdfText(path);
        QVERIFY2(text.contains(QStringLiteral("Audit Trail Records")), qPrintable(text.left(400)));
        QVERIFY(text.contains(QStringLiteral("Applicant: tester")));
        QVERIFY(text.contains(QStringLiteral("total 80 pieces of data.")));
        QVERIFY(text.contains(QStringLiteral("Page1")) && text.contains(QStringLiteral("Page3")));
        // The first row, Chinese included, comes right after the headings.
        const QStringList lines = text.split(QLatin1Char('\n'));
        // The headings line is found by its operateTime column; the first non-blank line after it
        // is the first row.
        int headings = -1;
        for (int i = 0; i < lines.size() && headings < 0; ++i)
            if (lines[i].contains(QStringLiteral("operateTime")))
                headings = i;
        QVERIFY(headings >= 0);
        QString firstRow;
        for (int i = headings + 1; i < lines.size() && firstRow.isEmpty(); ++i)
            firstRow = lines[i].trimmed();
        // The leading "1" is the m_id cell; the Chinese module and content check that those glyphs
        // come out as text, not lost in the PDF.
        QVERIFY2(firstRow.startsWith(QStringLiteral("1")) && firstRow.contains(QStringLiteral("系统"))
                     && firstRow.contains(QStringLiteral("审计追踪导出")) && firstRow.contains(QStringLiteral("2026-03-04 05:06:07")),
                 qPrintable(firstRow));
    }

    // A record is never shortened: the content wraps onto further lines, the row grows, and the
    // rows after it move down (37 one-line rows fill the first page, so one wrapped row pushes
    // the last onto a second page).
    void contentWrapsInsteadOfBeingCut_data()
    {
        QTest::addColumn<QString>("content");
        QTest::newRow("words") << QStringLiteral("Setting changed: exposure 1.5 s to 3 s, gain 2 to 4, binning 2x2 to 4x4, "
                                                 "light UV302 to white, filter 1 to 3, path D:/images to E:/archive/gel TAILMARK");
        QTest::newRow("one long word") << QStringLiteral("w").repeated(400) + QStringLiteral("TAILMARK");
        QTest::newRow("Chinese") << QStringLiteral("设置修改：曝光时间由1.5秒改为3秒，增益由2改为4，合并由2x2改为4x4，光源由紫外改为白光，滤光片由1号改为3号，路径改为新的归档文件夹尾标");
    }
    void contentWrapsInsteadOfBeingCut()
    {
        QFETCH(QString, content);
        // 37 rows fill the first page exactly, so the wrapped first row must push row 37 onto a
        // second page.
        QVariantList list = rows(37);
        QVariantMap row = list[0].toMap();
        row[QStringLiteral("content")] = content;
        list[0] = row;
        const QString path = dir.filePath(QStringLiteral("long.pdf"));
        QVERIFY(AuditTrailReport::write(path, list, QString(), QStringLiteral("tester"), nullptr));
        const QString text = pdfText(path);
        // Neither the single ellipsis character U+2026 nor three dots may appear, so no cell was
        // cut short with an ellipsis.
        QVERIFY2(!text.contains(QChar(0x2026)) && !text.contains(QStringLiteral("...")), qPrintable(text.left(3000)));
        // Every character of the record is there, in order, whatever the line breaks.
        QString flat = text;
        // Whitespace is removed so that where the content breaks does not matter.
        flat.remove(QRegularExpression(QStringLiteral("\\s")));
        // The cells beside the content's first line.
        flat.remove(QStringLiteral("admin2026-03-0405:06:07"));
        QString wanted = content;
        wanted.remove(QRegularExpression(QStringLiteral("\\s")));
        QVERIFY2(flat.contains(wanted), qPrintable(text.left(3000)));
        QCOMPARE(pdfPages(path), 2);
        QVERIFY(text.contains(QStringLiteral("row 37")));
        // Kept to be looked at.
        QDir().mkpath(QStringLiteral(TAVRILL_SCREENS_DIR));
        // The data tag names the kept copy with spaces made underscores, e.g. "one long word"
        // becomes audit_report_wrapped_one_long_word.pdf; the old copy is removed first because
        // QFile::copy does not replace an existing file.
        const QString kept = QStringLiteral(TAVRILL_SCREENS_DIR "/audit_report_wrapped_%1.pdf").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
        QFile::remove(kept);
        QFile::copy(path, kept);

        const QFont font(QStringLiteral("Helvetica"), 10);
        const QFontMetrics metrics(font);
        const QStringList lines = AuditTrailReport::wrapped(content, metrics, 300);
        QVERIFY(lines.size() > 1);
        for (const QString& line : lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= 300 || line.size() == 1, qPrintable(line));
        // Empty text wraps to one empty line rather than to no lines.
        QCOMPARE(AuditTrailReport::wrapped(QString(), metrics, 300), QStringList{QString()});
        QCOMPARE(AuditTrailReport::elided(QStringLiteral("short"), metrics, 1000), QStringLiteral("short"));
    }

    void fileUrlAndPathNameTheSameFile()
    {
        const QString path = dir.filePath(QStringLiteral("url name.pdf"));
        // The name holds a space, which the file URL encodes as %20, so localPath must decode it;
        // a plain path must come back unchanged.
        QCOMPARE(AuditTrailReport::localPath(QUrl::fromLocalFile(path).toString()), path);
        QCOMPARE(AuditTrailReport::localPath(path), path);
        QVERIFY(AuditTrailReport::write(QUrl::fromLocalFile(path).toString(), rows(3), QString(), QStringLiteral("t"), nullptr));
        QVERIFY(QFile::exists(path));
        QCOMPARE(pdfPages(path), 1);
    }

    // A file that cannot be written is reported with its cause, and nothing is left behind.
    void failedWritesAreReported_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("cause");
        QTest::newRow("missing folder") << dir.filePath(QStringLiteral("missing/folder/r.pdf"))
                                        << QStringLiteral("The folder is missing and cannot be created: ") + dir.filePath(QStringLiteral("missing/folder"));
        // The target is the temporary folder itself, so a directory stands where the file would
        // go.
        QTest::newRow("a folder of that name") << dir.path()
                                               << QStringLiteral("The file is in use or cannot be replaced: ") + dir.path();
        QTest::newRow("no name") << QString() << QStringLiteral("No file name was given");
    }
    void failedWritesAreReported()
    {
        QFETCH(QString, target);
        QFETCH(QString, cause);
        QString reason;
        QVERIFY(!AuditTrailReport::write(target, rows(2), QString(), QStringLiteral("t"), nullptr, &reason));
        QVERIFY2(reason.contains(cause), qPrintable(reason));
        // A failed write into the missing folder must not leave the folders it tried to make.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("missing"))));
    }
};

int main(int argc, char** argv)
{
    // A QGuiApplication is made rather than a core one, since the report measures text with
    // QFontMetrics and needs fonts.
    QGuiApplication app(argc, argv);
    AuditTrailReportTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "audittrailreport_test.moc"
