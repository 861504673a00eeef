#pragma once
// The audit report's texts: where the content column's lines break, and the short cells whose
// texts recur from row to row.

#include <QFontMetrics>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTextLayout>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace reporttext {

// The width of one character alone, kept: sums of them guess where a line ends; only measured
// widths of whole prefixes decide it.
class CharWidths {
public:
    explicit CharWidths(const QFontMetrics& metrics);
    int operator()(QChar c);

private:
    const QFontMetrics& m_metrics;
    std::array<int, 128> m_ascii;
    QHash<ushort, int> m_other;
};

// The lines of text (newlines taken as blanks) by the plain rule: the longest prefix whose
// measured width fits maxWidth (at least one character), ended at its last blank when it has one
// after the first character; the blank that ends a line is dropped. advance(rest, length) is
// the width of rest.left(length) measured alone; line(rest, length) receives each line in turn
// (one empty line for an empty text). Text in joining or reordering scripts is broken by
// halving, as the rule was first written, so that its lines stay as they were.
void wrap(const QString& text, int maxWidth, CharWidths& charWidth,
          const std::function<int(const QString& rest, int length)>& advance,
          const std::function<void(const QString& rest, int length)>& line);

// The texts of one column of short cells (module, handler, time): each cut to the column once,
// with an ellipsis where it is too wide, and a text seen again drawn from its first shaping.
// The PDF holds what drawing the text anew writes. The kept texts are bounded.
class CellTexts {
public:
    CellTexts(QPainter& painter, const QFontMetrics& metrics, int maxWidth);
    ~CellTexts();

    // Draws text cut to the column, its baseline starting at (x, y).
    void draw(const QString& text, int x, int y);

private:
    struct Cell {
        QString shown;
        bool seen = false;
        std::unique_ptr<QTextLayout> shaped;
    };

    QPainter& m_painter;
    const QFontMetrics& m_metrics;
    const int m_maxWidth;
    QHash<QString, std::shared_ptr<Cell>> m_cells;
};

} // namespace reporttext
