// The audit report's texts: the content column breaks where the plain rule says, measured in
// the report's own font on its PDF device, and a recurring cell drawn from its kept shaping puts
// the same bytes into the PDF as drawing it anew.
#include "reporttext.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Builds the font every test measures and draws with: Helvetica first, then the family registered
// from the bundled font file, or the name "WenQuanYi Micro Hei" when registration returned no
// family.
QFont reportFont()
{
    // Static, so the font file is registered once per process however many pages ask; a negative
    // id leaves the family list empty.
    static const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/wqy-microhei.ttc"));
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    QFont font(QStringLiteral("Helvetica"), 10);
    font.setFamilies({QStringLiteral("Helvetica"), families.value(0, QStringLiteral("WenQuanYi Micro Hei"))});
    return font;
}

// A page of the report's size and resolution.
struct Page {
    explicit Page(const QString& path)
        : writer(path)
    {
        // At 1200 dots per inch, every width in these tests is counted in these device units, so
        // 1200 is one inch.
        writer.setResolution(1200);
        // A fixed creator keeps the two PDFs of the byte comparison alike in that field.
        writer.setCreator(QStringLiteral("test"));
        painter.begin(&writer);
        painter.setFont(reportFont());
        painter.setPen(QPen(Qt::black, 30));
    }
    // Declared before the painter, so the painter is destroyed first and painting ends while the
    // writer still exists.
    QPdfWriter writer;
    QPainter painter;
};

// The rule written out: the longest prefix that fits (trying every length), cut at its last
// blank after the first character.
QStringList plainRule(const QString& text, const QFontMetrics& metrics, int maxWidth)
{
    QStringList lines;
    QString rest = text;
    // Newlines count as blanks, so "first line\nsecond" breaks as if a space stood there.
    rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
    while (!rest.isEmpty()) {
        if (metrics.horizontalAdvance(rest) <= maxWidth) {
            lines << rest;
            break;
        }
        // fit starts at 1 so each line takes at least one character even when none fits, as at
        // width 1. Every shorter prefix is measured and the longest that fits is kept, with no
        // assumption that widths grow with length.
        int fit = 1;
        for (int k = 1; k < rest.size(); ++k)
            if (metrics.horizontalAdvance(rest.left(k)) <= maxWidth)
                fit = k;
        // Searching back from index fit also finds a blank just after the fitting prefix: in "ab
        // cd" with "ab" fitting, the cut is at 2.
        const int blank = rest.lastIndexOf(QLatin1Char(' '), fit);
        // A blank at index 0 is no cut point, since it would give an empty line; the cut then
        // falls at fit, mid-word.
        const int cut = blank > 0 ? blank : fit;
        lines << rest.left(cut);
        rest = rest.mid(cut);
        // Only one blank is dropped after a cut, so double blanks leave a leading blank on the
        // next line.
        if (rest.startsWith(QLatin1Char(' ')))
            rest.remove(0, 1);
    }
    // Empty text yields one empty line rather than none.
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

// Runs the code under test with the same metrics, collecting the lines it emits and, when measured
// is given, counting each width it asks for.
QStringList wrapped(const QString& text, const QFontMetrics& metrics, int maxWidth, int* measured = nullptr)
{
    QStringList lines;
    // wrap takes two callbacks: one returns the advance of the first length characters of rest,
    // the other receives a finished line as a prefix of rest.
    reporttext::CharWidths charWidths(metrics);
    reporttext::wrap(
        text, maxWidth, charWidths,
        [&](const QString& rest, int length) {
            if (measured)
                ++*measured;
            return metrics.horizontalAdvance(rest.left(length));
        },
        [&](const QString& rest, int length) { lines << rest.left(length); });
    return lines;
}

// The PDF without its creation time.
QByteArray pdfBytes(const QString& path)
{
    QFile file(path);
    // An unreadable file yields empty bytes, which the non-empty check below catches.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray bytes = file.readAll();
    const int at = bytes.indexOf("/CreationDate");
    // Removes from the key up to the line's newline, leaving the newline, so runs at different
    // times compare equal.
    if (at >= 0)
        bytes.remove(at, bytes.indexOf('\n', at) - at);
    return bytes;
}

} // namespace

// Every PDF is written into one temporary directory that lives as long as the test object.
class ReportTextTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void contentBreaksByThePlainRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("the benchmark's row") << QStringLiteral("修改图片路径: /data/images/3417/a long folder name that needs cutting");
        QTest::newRow("kerning pairs") << QStringLiteral("AVAT To Wa T. Yo LT Av fi ffl VA AWAY Typography Wave Tyre Yacht");
        QTest::newRow("double and leading blanks") << QStringLiteral("  two  blanks   between  words  and trailing  ");
        QTest::newRow("newlines") << QStringLiteral("first line\nsecond line\n\nafter an empty one");
        // The only blank lies past the long word, so narrow widths force a mid-word cut at fit.
        QTest::newRow("one long word") << QStringLiteral("w").repeated(120) + QStringLiteral(" end");
        QTest::newRow("long word after a short one") << QStringLiteral("a ") + QStringLiteral("Mm").repeated(60);
        QTest::newRow("Chinese without blanks") << QStringLiteral("设置修改：曝光时间由1.5秒改为3秒，增益由2改为4，合并由2x2改为4x4，光源由紫外改为白光");
        QTest::newRow("mixed scripts") << QStringLiteral("用户 admin 登录 Ωmega ελληνικά кириллица é ñ ü 完成 done");
        QTest::newRow("punctuation") << QStringLiteral("path: D:/images/2026-03-04/exp_1/sample.tif, exposure=1.5s; gain=4 (x4) [ok] {end}");
    }
    void contentBreaksByThePlainRule()
    {
        QFETCH(QString, text);
        Page page(dir.filePath(QStringLiteral("measure.pdf")));
        // Metrics taken on the writer measure in its 1200 dpi units, the ones the page draws in.
        const QFontMetrics metrics(page.painter.font(), &page.writer);
        // From one character's width up to wider than the whole text.
        for (const int width : {1, 150, 700, 1500, 2400, 3100, 4000, 20000}) {
            int measured = 0;
            QCOMPARE(wrapped(text, metrics, width, &measured), plainRule(text, metrics, width));
            // Two measurements a line where the guess is right, never the halving's many.
            const int lines = plainRule(text, metrics, width).size();
            QVERIFY2(measured <= 4 * lines + 4, qPrintable(QStringLiteral("%1 measurements for %2 lines at %3").arg(measured).arg(lines).arg(width)));
        }
    }

    // Joining and right-to-left scripts keep the lines of the halving search; every line fits
    // or is a single character, and nothing is lost.
    void joiningScriptsStillWrap_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("Arabic") << QStringLiteral("مرحبا بكم في سجل التدقيق الخاص بالمختبر والتصوير");
        QTest::newRow("Hebrew and Latin") << QStringLiteral("שלום admin שינה את הנתיב D:/images");
        QTest::newRow("Devanagari") << QStringLiteral("प्रयोगशाला छवि निर्यात सफल रहा");
    }
    void joiningScriptsStillWrap()
    {
        QFETCH(QString, text);
        Page page(dir.filePath(QStringLiteral("joining.pdf")));
        const QFontMetrics metrics(page.painter.font(), &page.writer);
        for (const int width : {300, 1200, 2400}) {
            const QStringList lines = wrapped(text, metrics, width);
            QString joined;
            for (const QString& line : lines) {
                // A single character may overflow, as nothing narrower can be cut; any longer line
                // must fit.
                QVERIFY2(metrics.horizontalAdvance(line) <= width || line.size() == 1, qPrintable(line));
                joined += line;
            }
            QString letters = text;
            // Blanks at breaks are dropped, so both sides lose every blank and the comparison
            // checks that no other character is lost or doubled.
            QCOMPARE(joined.remove(QLatin1Char(' ')), letters.remove(QLatin1Char(' ')));
        }
    }

    // Drawn from a kept shaping or anew, the file is the same, ellipsis, fallbacks and all.
    void recurringCellsWriteWhatDrawingAnewWrites()
    {
        const QStringList texts = {QStringLiteral("设置"), QStringLiteral("System"), QStringLiteral("user7"),
                                   QStringLiteral("2030-01-01 10:00:00"), QStringLiteral("AV To Wa ffi"),
                                   QStringLiteral("a handler name far too long for its narrow column of the table"),
                                   QStringLiteral("مدير"), QStringLiteral("tab\there"), QStringLiteral("co\u00adop"),
                                   QStringLiteral("😀 ok"), QString()};
        const int width = 900;
        // The kept file draws through CellTexts, the anew file through elidedText and drawText, at
        // the same positions.
        const QString kept = dir.filePath(QStringLiteral("kept.pdf")), anew = dir.filePath(QStringLiteral("anew.pdf"));
        {
            // Each page sits in its own block so its PDF is written out before pdfBytes reads it.
            Page page(kept);
            const QFontMetrics metrics(page.painter.font(), &page.writer);
            reporttext::CellTexts cells(page.painter, metrics, width);
            // y grows by 150 before every draw, so the first cell sits at 1150; each of the three
            // rounds of eleven texts lies 1300 further right.
            int y = 1000;
            for (int round = 0; round < 3; ++round)
                for (const QString& text : texts)
                    cells.draw(text, 250 + round * 1300, y += 150);
        }
        {
            Page page(anew);
            const QFontMetrics metrics(page.painter.font(), &page.writer);
            int y = 1000;
            for (int round = 0; round < 3; ++round)
                for (const QString& text : texts)
                    page.painter.drawText(250 + round * 1300, y += 150, metrics.elidedText(text, Qt::ElideRight, width));
        }
        const QByteArray a = pdfBytes(kept), b = pdfBytes(anew);
        QVERIFY(!a.isEmpty());
        QVERIFY2(a == b, "the kept shapings wrote another file");
    }
};

int main(int argc, char** argv)
{
    // Registering and measuring fonts and painting the PDF need a QGuiApplication.
    QGuiApplication app(argc, argv);
    ReportTextTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "reporttext_test.moc"
