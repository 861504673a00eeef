/*
 * Judges whether a frame can be the bright reference of a flat-field calibration. It averages the
 * frame over a grid of cells and takes the mean of the middle cells, refusing frames that are too
 * dark or saturated. It then fits a smooth biquadratic surface to the cell means and measures two
 * things: the largest departure of a cell from that surface, and the gain the darkest cell would
 * need. Unevenness is judged before gain. middleLevel stands apart: it averages light minus dark
 * over the middle of two full frames.
 */
#include "flatfieldcheck.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/core.hpp>

namespace flatfield {

namespace {

constexpr int kCells = 32; // per side; a cell is some tens of pixels even at the highest binning

// The cell means of the frame, kCells x kCells (fewer when the frame is smaller).
std::vector<double> cellMeans(const FrameView& frame, int cellsX, int cellsY)
{
    std::vector<double> means(size_t(cellsX) * cellsY, 0.0);
    for (int cy = 0; cy < cellsY; ++cy) {
        // Bounds are taken in 64 bits so that cy * height cannot overflow. With at most height / 4
        // cells, no cell is ever empty: height 100 with 32 cells gives rows 0-3, 3-6, and so on.
        const int y0 = int(int64_t(cy) * frame.height / cellsY), y1 = int(int64_t(cy + 1) * frame.height / cellsY);
        for (int cx = 0; cx < cellsX; ++cx) {
            const int x0 = int(int64_t(cx) * frame.width / cellsX), x1 = int(int64_t(cx + 1) * frame.width / cellsX);
            double sum = 0;
            for (int y = y0; y < y1; ++y) {
                const uint16_t* row = frame.pixels + size_t(y) * frame.width;
                for (int x = x0; x < x1; ++x)
                    sum += row[x];
            }
            means[size_t(cy) * cellsX + cx] = sum / (double(y1 - y0) * (x1 - x0));
        }
    }
    return means;
}

// The biquadratic surface {1, u, u^2} x {1, v, v^2} nearest the cell means (least squares), at
// every cell: smooth enough for any lens's fall-off, far too smooth for lanes and bands.
std::vector<double> smoothFit(const std::vector<double>& means, int cellsX, int cellsY)
{
    const int n = cellsX * cellsY;
    cv::Mat a(n, 9, CV_64F), b(n, 1, CV_64F);
    for (int cy = 0; cy < cellsY; ++cy) {
        // Cell centres are mapped into (-1, 1). For example, cell 0 of 32 gives -0.96875, so the
        // fit stays well conditioned whatever the grid size.
        const double v = (cy + 0.5) / cellsY * 2 - 1;
        for (int cx = 0; cx < cellsX; ++cx) {
            const double u = (cx + 0.5) / cellsX * 2 - 1;
            const int i = cy * cellsX + cx;
            const double us[3] = {1, u, u * u}, vs[3] = {1, v, v * v};
            for (int p = 0; p < 3; ++p)
                for (int q = 0; q < 3; ++q)
                    a.at<double>(i, p * 3 + q) = us[p] * vs[q];
            b.at<double>(i) = means[size_t(i)];
        }
    }
    cv::Mat coef;
    // SVD gives the least-squares answer even when the system has fewer rows than its nine
    // unknowns, as with an 8x8 frame's 2x2 grid.
    cv::solve(a, b, coef, cv::DECOMP_SVD);
    cv::Mat fit = a * coef;
    return std::vector<double>(fit.begin<double>(), fit.end<double>());
}

double middleMean(const std::vector<double>& means, int cellsX, int cellsY)
{
    double sum = 0;
    int count = 0;
    // Skips the outer 3/8 of cells on each side. For 32 cells that leaves cells 12 to 19. For 2
    // cells the inset is 0, so both cells count and count is never zero here.
    for (int cy = cellsY * 3 / 8; cy < cellsY - cellsY * 3 / 8; ++cy)
        for (int cx = cellsX * 3 / 8; cx < cellsX - cellsX * 3 / 8; ++cx, ++count)
            sum += means[size_t(cy) * cellsX + cx];
    return count ? sum / count : 0;
}

} // namespace

Check checkFlatField(const FrameView& frame)
{
    Check check;
    if (frame.empty() || frame.width < 8 || frame.height < 8)
        return check;
    // Each cell spans at least 4 pixels per side. For example, a 100x60 frame gives a 25x15 grid.
    const int cellsX = std::min(kCells, frame.width / 4), cellsY = std::min(kCells, frame.height / 4);
    const std::vector<double> means = cellMeans(frame, cellsX, cellsY);
    check.middle = middleMean(means, cellsX, cellsY);
    if (check.middle < kMinMiddle) {
        check.verdict = Verdict::TooDark;
        return check;
    }
    if (check.middle > kMaxMiddle) {
        check.verdict = Verdict::Saturated;
        return check;
    }
    const std::vector<double> fit = smoothFit(means, cellsX, cellsY);
    // Starting from the middle keeps gain at 1 or more.
    double darkest = check.middle;
    for (size_t i = 0; i < means.size(); ++i) {
        check.unevenness = std::max(check.unevenness, std::fabs(means[i] - fit[i]) / check.middle);
        darkest = std::min(darkest, means[i]);
    }
    // A cell whose mean is 0 makes the gain infinite, which then reads as GainTooHigh.
    check.gain = darkest > 0 ? check.middle / darkest : HUGE_VAL;
    if (check.unevenness > kMaxUnevenness)
        check.verdict = Verdict::Uneven;
    else if (check.gain > kMaxGain)
        check.verdict = Verdict::GainTooHigh;
    else
        check.verdict = Verdict::Flat;
    return check;
}

const char* verdictName(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Flat: return "flat";
    case Verdict::NoFrame: return "no frame";
    case Verdict::TooDark: return "too dark";
    case Verdict::Saturated: return "saturated";
    case Verdict::Uneven: return "uneven";
    case Verdict::GainTooHigh: return "gain too high";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

uint16_t middleLevel(const uint16_t* light, const uint16_t* dark, int width, int height)
{
    if (!light || !dark || width <= 0 || height <= 0)
        return 65535;
    // The max keeps at least one column (and below, one row). For example, width 1 gives x0 0 and
    // x1 1.
    const int x0 = width * 3 / 8, x1 = std::max(x0 + 1, width - width * 3 / 8);
    const int y0 = height * 3 / 8, y1 = std::max(y0 + 1, height - height * 3 / 8);
    double sum = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const size_t i = size_t(y) * width + x;
            // A pixel where dark exceeds light adds nothing rather than a negative amount.
            sum += std::max(0, int(light[i]) - int(dark[i]));
        }
    }
    const double mean = sum / (double(y1 - y0) * (x1 - x0));
    // The lower bound of 1 holds even when light never rises above dark.
    return uint16_t(std::clamp(std::lround(mean), 1L, 65535L));
}

} // namespace flatfield
