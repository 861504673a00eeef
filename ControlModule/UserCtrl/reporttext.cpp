#include "reporttext.h"

#include <QPainter>
#include <QTextOption>

#include <algorithm>
#include <limits>

namespace reporttext {

namespace {

// How many of count ordered cases hold, when they hold up to some point and fail after it:
// holds(i) is asked next to guess first, then at steps doubling away from it, then halving. A
// right guess costs two questions.
template <typename Holds>
int countHolding(int count, int guess, Holds holds)
{
    int low = 0, high = count; // holds(i) for every i < low, fails for every i >= high
    guess = std::clamp(guess, 0, count);
    if (guess > 0) {
        if (holds(guess - 1))
            low = guess;
        else
            high = guess - 1;
    }
    if (low == guess && guess < count) {
        if (holds(guess))
            low = guess + 1;
        else
            high = guess;
    }
    const bool up = low > guess;
    for (int step = 2; low < high; step *= 2) {
        const int i = up ? std::min(low + step - 1, high - 1) : std::max(high - step, low);
        if (holds(i)) {
            low = i + 1;
            if (!up)
                break;
        } else {
            high = i;
            if (up)
                break;
        }
    }
    while (low < high) {
        const int i = low + (high - low) / 2;
        if (holds(i))
            low = i + 1;
        else
            high = i;
    }
    return low;
}

// Text that a one-line layout draws exactly as the painter draws it: no controls or format
// characters (tabs, soft hyphens, separators), nothing written right to left, no characters
// outside the basic plane.
bool drawsAlike(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0) || c.isSurrogate())
            return false;
        switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return false;
        default:
            break;
        }
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirPDF:
        case QChar::DirRLI:
        case QChar::DirLRI:
        case QChar::DirFSI:
        case QChar::DirPDI:
            return false;
        default:
            break;
        }
    }
    return true;
}

// Kept texts of one column: a handful of modules and users recur; times and ids mostly do not.
constexpr int kKeptCells = 512;

// Scripts whose letters keep their shapes whatever follows them (no joining, reordering or
// composing of syllables): in them a longer prefix is never narrower, which the shortcut of
// wrap relies on.
bool growsWithEveryCharacter(const QString& text)
{
    for (const QChar c : text) {
        switch (c.script()) {
        case QChar::Script_Common:
        case QChar::Script_Inherited:
        case QChar::Script_Latin:
        case QChar::Script_Greek:
        case QChar::Script_Cyrillic:
        case QChar::Script_Han:
        case QChar::Script_Hiragana:
        case QChar::Script_Katakana:
        case QChar::Script_Bopomofo:
            break;
        case QChar::Script_Hangul:
            // Syllables as written; loose jamo compose with their neighbours.
            if (c.unicode() >= 0xac00 && c.unicode() <= 0xd7a3)
                break;
            return false;
        default:
            return false;
        }
    }
    return true;
}

// The rule as first written: every line's end found by halving, each step measuring a prefix.
// It stands where widths may shrink as a prefix grows (joining or reordering scripts), so that
// those lines stay exactly as before.
void wrapByHalving(const QString& text, int maxWidth, const std::function<int(const QString& rest, int length)>& advance,
                   const std::function<void(const QString& rest, int length)>& line)
{
    QString rest = text;
    rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (rest.isEmpty()) {
        line(rest, 0);
        return;
    }
    while (!rest.isEmpty()) {
        if (advance(rest, rest.size()) <= maxWidth) {
            line(rest, rest.size());
            return;
        }
        int fit = 1;
        int low = 1, high = rest.size();
        while (low <= high) {
            const int mid = (low + high) / 2;
            if (advance(rest, mid) <= maxWidth) {
                fit = mid;
                low = mid + 1;
            } else {
                high = mid - 1;
            }
        }
        const int blank = rest.lastIndexOf(QLatin1Char(' '), fit);
        const int cut = blank > 0 ? blank : fit;
        line(rest, cut);
        rest = rest.mid(cut);
        if (rest.startsWith(QLatin1Char(' ')))
            rest.remove(0, 1);
    }
}

} // namespace

CharWidths::CharWidths(const QFontMetrics& metrics)
    : m_metrics(metrics)
{
    m_ascii.fill(-1);
}

int CharWidths::operator()(QChar c)
{
    if (c.unicode() < m_ascii.size()) {
        int& w = m_ascii[c.unicode()];
        if (w < 0)
            w = m_metrics.horizontalAdvance(c);
        return w;
    }
    const auto known = m_other.constFind(c.unicode());
    if (known != m_other.constEnd())
        return known.value();
    const int w = m_metrics.horizontalAdvance(c);
    m_other.insert(c.unicode(), w);
    return w;
}

// Where widths grow with the prefix, the rule needs two measurements when the guess is right:
// the last blank that fits and the next one, which does not (or the whole rest; or, in a word
// longer than the line, the characters around its end).
void wrap(const QString& text, int maxWidth, CharWidths& charWidth,
          const std::function<int(const QString& rest, int length)>& advance,
          const std::function<void(const QString& rest, int length)>& line)
{
    if (!growsWithEveryCharacter(text)) {
        wrapByHalving(text, maxWidth, advance, line);
        return;
    }
    QString rest = text;
    rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (rest.isEmpty()) {
        line(rest, 0);
        return;
    }
    std::vector<int> guessed; // guessed[k]: the summed widths of the first k characters
    std::vector<int> blanks;  // positions of the blanks after the first character
    while (!rest.isEmpty()) {
        const int n = rest.size();
        auto fits = [&](int length) { return advance(rest, length) <= maxWidth; };
        guessed.assign(1, 0);
        blanks.clear();
        for (int k = 0; k < n; ++k) {
            guessed.push_back(guessed.back() + charWidth(rest.at(k)));
            if (k > 0 && rest.at(k) == QLatin1Char(' '))
                blanks.push_back(k);
        }
        const int blankCount = int(blanks.size());
        const bool wholeGuessedToFit = guessed[n] <= maxWidth;
        if (wholeGuessedToFit && fits(n)) {
            line(rest, n);
            return;
        }
        int guess = 0;
        while (guess < blankCount && guessed[blanks[guess]] <= maxWidth)
            ++guess;
        const int fittingBlanks = countHolding(blankCount, guess, [&](int i) { return fits(blanks[i]); });
        // Every blank fits: the whole rest, measured, says whether this is the last line. (A
        // blank that does not fit says the rest does not either.)
        if (fittingBlanks == blankCount && !wholeGuessedToFit && fits(n)) {
            line(rest, n);
            return;
        }
        int cut = 0;
        if (fittingBlanks > 0) {
            cut = blanks[fittingBlanks - 1];
        } else {
            // No blank fits: the longest prefix that does, shorter than the first blank (or
            // than the rest).
            const int limit = blankCount > 0 ? blanks[0] - 1 : n - 1;
            int lengths = 0;
            while (lengths < limit && guessed[lengths + 1] <= maxWidth)
                ++lengths;
            cut = std::max(countHolding(limit, lengths, [&](int i) { return fits(i + 1); }), 1);
        }
        line(rest, cut);
        rest = rest.mid(cut);
        if (rest.startsWith(QLatin1Char(' ')))
            rest.remove(0, 1);
    }
}

CellTexts::CellTexts(QPainter& painter, const QFontMetrics& metrics, int maxWidth)
    : m_painter(painter)
    , m_metrics(metrics)
    , m_maxWidth(maxWidth)
{
}

CellTexts::~CellTexts() = default;

void CellTexts::draw(const QString& text, int x, int y)
{
    std::shared_ptr<Cell>& cell = m_cells[text];
    if (!cell) {
        if (m_cells.size() > kKeptCells) {
            m_cells.clear();
            draw(text, x, y);
            return;
        }
        cell = std::make_shared<Cell>();
        cell->shown = m_metrics.elidedText(text, Qt::ElideRight, m_maxWidth);
    } else if (!cell->seen) {
        cell->seen = true;
        if (drawsAlike(cell->shown)) {
            auto layout = std::make_unique<QTextLayout>(cell->shown, m_painter.font(), m_painter.device());
            QTextOption option;
            option.setWrapMode(QTextOption::NoWrap);
            option.setTextDirection(m_painter.layoutDirection());
            layout->setTextOption(option);
            layout->setCacheEnabled(true);
            layout->beginLayout();
            QTextLine line = layout->createLine();
            line.setLineWidth(std::numeric_limits<int>::max() / 256);
            // A layout draws from the top of its line, the painter from the baseline.
            line.setPosition(QPointF(0, -line.ascent()));
            layout->endLayout();
            cell->shaped = std::move(layout);
        }
    }
    if (cell->shaped)
        cell->shaped->draw(&m_painter, QPointF(x, y));
    else
        m_painter.drawText(x, y, cell->shown);
}

} // namespace reporttext
