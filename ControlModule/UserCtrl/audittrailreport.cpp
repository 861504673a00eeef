/*
 * Renders audit rows into an A4 PDF at 1200 dots per inch and writes it through a QSaveFile, so
 * the file appears under its name only after a successful commit. write() opens the file, sets up
 * the writer and painter, and draws the first page's header, summary and heading band. It then
 * lays out each row: reporttext::wrap wraps the content, cached CellTexts draw the recurring short
 * columns, and newPage closes the current frame and starts a page with a fresh header. Every
 * failure cancels the save and becomes a readable cause through failureCause.
 */
#include "audittrailreport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>
#include <array>

#include "reporttext.h"
#include "folderfault.h"

namespace {

// Left edge and top of the page header, from which drawPageHeader counts: the header ends 800
// below it, at 1000.
constexpr int kMargin = 200;
// Height of a one-line row, from its top to the next row's top; the row's baseline sits 300 below
// its top.
constexpr int kRowHeight = 300;
// 1200 dots per inch, the printer's high resolution: all geometry below is in these units.
constexpr int kResolution = 1200;

// The report's texts belong to the controller's translation context, which exports it.
QString translated(const char* text)
{
    return QCoreApplication::translate("IC_MainControl", text);
}

// The interface's CJK font from the resources stands behind the requested families, so Chinese
// rows print (and the font is embedded) on systems without a CJK font of their own.
QString cjkFamily()
{
    // Loaded once per process: the static keeps the font from being registered again on every
    // report. When the resource cannot be loaded, the family is still named, so the fallback only
    // works if such a font is installed.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/wqy-microhei.ttc"));
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        return families.isEmpty() ? QStringLiteral("WenQuanYi Micro Hei") : families.first();
    }();
    return family;
}

QFont reportFont(const QString& family, int pointSize, bool bold)
{
    QFont font(family, pointSize, bold ? QFont::Bold : QFont::Normal);
    // The requested family comes first; characters it lacks are taken from the CJK family.
    font.setFamilies({family, cjkFamily()});
    return font;
}

struct Geometry {
    int contentWidth = 0;
    int contentHeight = 0;
    std::array<int, 5> columns{};
};

Geometry geometryOf(const QRect& page)
{
    Geometry g;
    // contentWidth is the table's right edge, and contentHeight is the bottom that no row is drawn
    // past.
    g.contentWidth = page.width() - 400;
    g.contentHeight = page.height() - 200;
    // Five equal cells over the table width less 200, shared as a third, two thirds, two and a
    // half, a half and a whole. With a contentWidth of 8600, cell is 1680 and the columns are 560,
    // 1120, 4200, 840 and 1680, 8400 in all.
    const int cell = (g.contentWidth - 200) / 5;
    g.columns = {cell / 3, 2 * (cell / 3), int(2.5 * cell), cell / 2, cell};
    return g;
}

// Returns the y where the table may begin under the header. It leaves the painter on the
// page-number font, so callers must set their own font afterwards.
int drawPageHeader(QPainter& painter, int page, int contentWidth, int margin, const QString& applicant,
                   const QString& exportTime)
{
    painter.setFont(reportFont(QStringLiteral("Helvetica-Bold"), 14, true));
    // Scaled once: the same image on every page is embedded in the file once.
    static const QImage logo = QImage(QStringLiteral(":/Image/logo2.png")).scaled(1200, 800, Qt::KeepAspectRatio,
                                                                                Qt::FastTransformation);
    if (!logo.isNull())
        painter.drawImage(margin, margin, logo);
    const QString title = translated(QT_TRANSLATE_NOOP("IC_MainControl", "Audit Trail Records"));
    // Centred over contentWidth by the text's advance measured in the font just set.
    painter.drawText(margin + (contentWidth - painter.fontMetrics().horizontalAdvance(title)) / 2, margin + 200, title);

    painter.setFont(reportFont(QStringLiteral("Helvetica-Bold"), 12, true));
    const QString line = translated(QT_TRANSLATE_NOOP("IC_MainControl", "Applicant: ")) + applicant
        + translated(QT_TRANSLATE_NOOP("IC_MainControl", "  Export Time: ")) + exportTime;
    painter.drawText(margin + (contentWidth - painter.fontMetrics().horizontalAdvance(line)) / 2, margin + 500, line);

    painter.setFont(reportFont(QStringLiteral("Helvetica"), 10, false));
    const QString number = QStringLiteral("Page") + QString::number(page);
    painter.drawText(margin + contentWidth - painter.fontMetrics().horizontalAdvance(number) - 10, margin + 100, number);
    return margin + 800;
}

} // namespace

QString AuditTrailReport::localPath(const QString& fileName)
{
    // The case-insensitive test also converts an upper-case scheme; a plain path is returned
    // untouched.
    if (fileName.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(fileName).toLocalFile();
    return fileName;
}

QString AuditTrailReport::elided(const QString& text, const QFontMetrics& metrics, int maxWidth)
{
    return metrics.elidedText(text, Qt::ElideRight, maxWidth);
}

QStringList AuditTrailReport::wrapped(const QString& text, const QFontMetrics& metrics, int maxWidth)
{
    // Each call gets a fresh CharWidths, so the cache of character widths lives only for this one
    // text.
    QStringList lines;
    reporttext::CharWidths charWidths(metrics);
    reporttext::wrap(
        text, maxWidth, charWidths, [&metrics](const QString& rest, int length) { return metrics.horizontalAdvance(rest.left(length)); },
        [&lines](const QString& rest, int length) { lines << rest.left(length); });
    return lines;
}

namespace {

// Why path could not be written: the folder (missing, read-only, full disk), else the file.
QString failureCause(const QString& path, qint64 needBytes, const QString& error)
{
    // The folder is asked first, with the bytes the file needs, so a missing or read-only folder
    // or a full disk is named before any fault of the file itself.
    const QString folder = QFileInfo(path).absolutePath();
    const FolderFault fault = folderFault(folder, needBytes);
    if (fault != FolderFault::None)
        return folderFaultText(folder, fault);
    const QString file = QDir::toNativeSeparators(path);
    if (QFileInfo(path).isDir() || (QFileInfo::exists(path) && !QFileInfo(path).isWritable()))
        return QStringLiteral("文件正被使用或无法替换：%1 / The file is in use or cannot be replaced: %1").arg(file);
    return QStringLiteral("无法写入文件：%1（%2） / The file cannot be written: %1 (%2)").arg(file, error);
}

} // namespace

bool AuditTrailReport::write(const QString& fileName, const QVariantList& rows, const QString& infoStr,
                             const QString& applicant, int* pages, QString* reason)
{
    const QString path = localPath(fileName);
    qDebug() << "生成pdf: " << path;
    QSaveFile file(path);
    // Builds the cause, logs it, hands it to reason when given and returns false, so each failure
    // path ends in one call; needBytes is the room the folder must still have.
    auto fail = [&](qint64 needBytes) {
        const QString cause = path.isEmpty() ? QStringLiteral("未给出文件名 / No file name was given")
                                             : failureCause(path, needBytes, file.errorString());
        qWarning() << "请关闭pdf文件" << path << file.errorString() << cause;
        if (reason)
            *reason = cause;
        return false;
    };
    // A folder standing at the path is refused before open; failureCause then names it through its
    // isDir check.
    if (path.isEmpty() || QFileInfo(path).isDir() || !file.open(QIODevice::WriteOnly))
        return fail(0);
    QPdfWriter writer(&file);
    writer.setResolution(kResolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                     QPageLayout::Millimeter));
    writer.setTitle(translated(QT_TRANSLATE_NOOP("IC_MainControl", "Audit Trail Records")));
    writer.setCreator(QStringLiteral("Tavrill"));

    QPainter painter;
    // Cancelling the save leaves any older file at path as it was.
    if (!painter.begin(&writer)) {
        file.cancelWriting();
        return fail(0);
    }
    // Geometry comes from the printable rect in device dots, so the columns follow the A4 page
    // less its 10 mm margins.
    const Geometry g = geometryOf(writer.pageLayout().paintRectPixels(writer.resolution()));
    // Taken once, so every page header shows the same export time.
    const QString exportTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QFont headerFont = reportFont(QStringLiteral("Helvetica-Bold"), 12, true);
    const QFont bodyFont = reportFont(QStringLiteral("Helvetica"), 10, false);
    const QFontMetrics bodyMetrics(bodyFont, &writer);
    painter.setPen(QPen(Qt::black, 30));

    // First page: the header reaches y=1000, the summary sits at 1200, and the frame starts at
    // 1420. The headings sit at 1600, with the rule under them at 1700, where the first row
    // begins.
    int page = 1;
    int y = drawPageHeader(painter, page, g.contentWidth, kMargin, applicant, exportTime);
    painter.setFont(headerFont);
    painter.drawText(200, y + 200, infoStr);
    int tableTop = y + 420;
    const std::array<QString, 5> headings = {translated(QT_TRANSLATE_NOOP("IC_MainControl", "id")),
                                             translated(QT_TRANSLATE_NOOP("IC_MainControl", "module")),
                                             translated(QT_TRANSLATE_NOOP("IC_MainControl", "content")),
                                             translated(QT_TRANSLATE_NOOP("IC_MainControl", "handler")),
                                             translated(QT_TRANSLATE_NOOP("IC_MainControl", "operateTime"))};
    int x = 250;
    for (size_t c = 0; c < headings.size(); ++c) {
        painter.drawText(x, y + 600, headings[c]);
        x += g.columns[c];
    }
    painter.drawLine(200, y + 700, g.contentWidth, y + 700);
    int current = y + 700;
    painter.setFont(bodyFont);

    static const std::array<QString, 5> keys = {QStringLiteral("m_id"), QStringLiteral("module"),
                                                QStringLiteral("content"), QStringLiteral("handler"),
                                                QStringLiteral("operatingTime")};
    // Further lines of a wrapped content cell, below the first.
    const int lineStep = bodyMetrics.lineSpacing();
    const int contentWidth = g.columns[2] - 60;
    // Closes the frame of the page being left down to the page bottom, then sets both tableTop and
    // current to 1000, right under the new header, because later pages have no heading band. The
    // body font is restored because drawPageHeader leaves its own.
    auto newPage = [&] {
        painter.drawRect(QRect(QPoint(200, tableTop), QPoint(g.contentWidth - 1, g.contentHeight - 1)));
        if (!writer.newPage())
            return false;
        ++page;
        current = tableTop = drawPageHeader(painter, page, g.contentWidth, kMargin, applicant, exportTime);
        painter.setFont(bodyFont);
        return true;
    };
    // The widths of single characters, kept for the whole report: they only guess where a
    // line ends.
    reporttext::CharWidths charWidths(bodyMetrics);
    // Modules, handlers and times recur from row to row (ids do not).
    reporttext::CellTexts module(painter, bodyMetrics, g.columns[1] - 60), handler(painter, bodyMetrics, g.columns[3] - 60),
        time(painter, bodyMetrics, g.columns[4] - 60);
    // Per column: a CellTexts where texts recur, and nullptr for the id (drawn elided) and for the
    // content (drawn wrapped below).
    reporttext::CellTexts* const cells[] = {nullptr, &module, nullptr, &handler, &time};
    int index = 0;
    bool pageFailed = false;
    for (const QVariant& value : rows) {
        const QVariantMap row = value.toMap();
        QStringList lines;
        reporttext::wrap(
            row.value(keys[2]).toString(), contentWidth, charWidths,
            [&bodyMetrics](const QString& rest, int length) { return bodyMetrics.horizontalAdvance(rest.left(length)); },
            [&lines](const QString& rest, int length) { lines << rest.left(length); });
        // Each wrapped line beyond the first adds one line spacing; for example, three lines with
        // a spacing of 250 give 300 + 500 = 800.
        const int rowHeight = kRowHeight + (lines.size() - 1) * lineStep;
        // A row moves to the next page whole when it fits on one.
        const int pageRoom = g.contentHeight - (kMargin + 800);
        // pageRoom is the room of an empty later page. For a row taller than that, min reduces the
        // test to whether current is past 1000, so such a row starts on a fresh page and then
        // flows over. For a one-line row at 12800 with contentHeight 13000, 12800 + 300 - 1
        // reaches 13000, so the row moves on.
        if (current + std::min(rowHeight, pageRoom) - 1 >= g.contentHeight && !newPage()) {
            pageFailed = true;
            break;
        }
        // Every second row is shaded from 75 below its top, and the shade stops at the page bottom
        // for a row that flows over.
        if (index % 2 == 1)
            painter.fillRect(QRect(QPoint(200, current + 75),
                                   QPoint(g.contentWidth - 1, std::min(current + 74 + rowHeight, g.contentHeight - 1))),
                             QColor(200, 200, 200));
        // Single-line cells share a baseline 300 below the row top; x also steps over the content
        // column, whose lines are drawn in the next loop.
        x = 250;
        for (size_t c = 0; c < keys.size(); ++c) {
            // A small gap keeps a full cell off the next column.
            if (cells[c])
                cells[c]->draw(row.value(keys[c]).toString(), x, current + 300);
            else if (c != 2)
                painter.drawText(x, current + 300, elided(row.value(keys[c]).toString(), bodyMetrics, g.columns[c] - 60));
            x += g.columns[c];
        }
        // The content's lines; a row taller than a page goes on over the page break.
        const int contentX = 250 + g.columns[0] + g.columns[1];
        int baseline = current + 300;
        for (int l = 0; l < lines.size(); ++l) {
            if (l > 0) {
                baseline += lineStep;
                // A line that would reach the page bottom goes to the new page, where newPage has
                // set current to 1000, so it lands at 1300 and the following lines continue from
                // there.
                if (baseline >= g.contentHeight) {
                    if (!newPage()) {
                        pageFailed = true;
                        break;
                    }
                    baseline = current + 300;
                }
            }
            painter.drawText(contentX, baseline, lines[l]);
        }
        if (pageFailed)
            break;
        // The next row starts where this one ends: 300 below its top for a one-line row, otherwise
        // at the last content baseline, which may be on a later page.
        current = baseline - 300 + kRowHeight;
        ++index;
    }
    // Without rows the frame is 380 units high, the height of the heading band.
    painter.drawRect(QRect(QPoint(200, tableTop), QPoint(g.contentWidth - 1, current + 99)));
    // Ending the painter finishes the PDF into the save file, which must happen before commit.
    painter.end();
    if (pageFailed) {
        file.cancelWriting();
        return fail(0);
    }
    // A failed commit is examined with the bytes written, so a disk too full for them is named as
    // the cause.
    if (!file.commit())
        return fail(file.size());
    // page counts every page started, the first included.
    if (pages)
        *pages = page;
    return true;
}
