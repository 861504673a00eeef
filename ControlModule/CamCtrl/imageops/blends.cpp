#include "blends.h"

#include <cstring>
#include <vector>

#include <QDebug>

#include <immintrin.h>

#include "histograminfo.h"
#include "simdlanes.h"

namespace {

// The screen blend of the frame operations, row a against every b.
std::vector<uint8_t> makeScreenTable()
{
    std::vector<uint8_t> table(65536);
    std::vector<uint8_t> others(256);
    for (int b = 0; b < 256; ++b)
        others[size_t(b)] = uint8_t(b);
    for (int a = 0; a < 256; ++a) {
        uint8_t* row = table.data() + a * 256;
        std::fill(row, row + 256, uint8_t(a));
        mergeImages(256, 1, row, others.data());
    }
    return table;
}

std::vector<uint8_t> makeMultiplyTable()
{
    std::vector<uint8_t> table(65536);
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            table[size_t(a * 256 + b)] = uint8_t((a / 255.0) * (b / 255.0) * 255.0);
    return table;
}

bool sameBytes(const cv::Mat& x, const cv::Mat& y, const char* what)
{
    if (x.empty() || y.empty() || x.depth() != CV_8U || x.type() != y.type() || x.size() != y.size()) {
        qWarning() << what << "needs two 8-bit pictures of one size and type:" << x.cols << x.rows << x.type()
                   << y.cols << y.rows << y.type();
        return false;
    }
    return true;
}

void tableRow(uint8_t* d, const uint8_t* s, size_t n, const uint8_t* table)
{
    for (size_t x = 0; x < n; ++x)
        d[x] = table[d[x] * 256 + s[x]];
}

// The exact screen of sixteen 16-bit lanes, 255 - ceil(p / 255), from u = 255 - a and
// v = 255 - b: p = u v and q = floor(p / 255) ((p + 1 + (p >> 8)) >> 8 is exact up to 255 x 255).
// whole marks the lanes where p / 255 has no fraction.
LANES_AVX2 LANES_INLINE __m256i screenHalf(__m256i u, __m256i v, __m256i& whole)
{
    const __m256i p = _mm256_mullo_epi16(u, v);
    const __m256i q = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(p, _mm256_set1_epi16(1)), _mm256_srli_epi16(p, 8)), 8);
    whole = _mm256_cmpeq_epi16(_mm256_sub_epi16(_mm256_slli_epi16(q, 8), q), p);
    // 254 - q where a fraction is left, 255 - q where none (whole lanes are -1).
    return _mm256_sub_epi16(_mm256_sub_epi16(_mm256_set1_epi16(254), q), whole);
}

// The table's screen is the exact one except where p / 255 is whole: there the doubles of its
// formula may land just below and truncate one lower. Those lanes (a handful in a hundred, none
// where a or b is 0 or 255) are read from the table.
LANES_AVX2 void screenRowAvx2(uint8_t* d, const uint8_t* s, size_t n, const uint8_t* table)
{
    const __m256i zero = _mm256_setzero_si256(), ones = _mm256_set1_epi8(-1);
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i u = _mm256_xor_si256(a, ones), v = _mm256_xor_si256(b, ones);
        __m256i wholeLo, wholeHi;
        const __m256i lo = screenHalf(_mm256_unpacklo_epi8(u, zero), _mm256_unpacklo_epi8(v, zero), wholeLo);
        const __m256i hi = screenHalf(_mm256_unpackhi_epi8(u, zero), _mm256_unpackhi_epi8(v, zero), wholeHi);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_packus_epi16(lo, hi));
        const __m256i ends = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(a, zero), _mm256_cmpeq_epi8(a, ones)),
                                             _mm256_or_si256(_mm256_cmpeq_epi8(b, zero), _mm256_cmpeq_epi8(b, ones)));
        uint32_t doubtful = uint32_t(_mm256_movemask_epi8(_mm256_andnot_si256(ends, _mm256_packs_epi16(wholeLo, wholeHi))));
        if (doubtful) {
            // The inputs as loaded: d may be s.
            alignas(32) uint8_t first[32], second[32];
            _mm256_store_si256(reinterpret_cast<__m256i*>(first), a);
            _mm256_store_si256(reinterpret_cast<__m256i*>(second), b);
            for (; doubtful; doubtful &= doubtful - 1) {
                const int k = __builtin_ctz(doubtful);
                d[i + size_t(k)] = table[first[k] * 256 + second[k]];
            }
        }
    }
    tableRow(d + i, s + i, n - i, table);
}

void screenRow(uint8_t* d, const uint8_t* s, size_t n, const uint8_t* table)
{
    if (lanes::activeIsa() == lanes::Isa::Plain)
        tableRow(d, s, n, table);
    else
        screenRowAvx2(d, s, n, table);
}

template <class Row>
void applyRows(cv::Mat& dst, const cv::Mat& src, const uint8_t* table, Row row)
{
    size_t bytes = size_t(dst.cols) * size_t(dst.channels());
    int rows = dst.rows;
    if (dst.isContinuous() && src.isContinuous()) {
        bytes *= size_t(rows);
        rows = 1;
    }
    for (int y = 0; y < rows; ++y)
        row(dst.ptr<uint8_t>(y), src.ptr<uint8_t>(y), bytes, table);
}

} // namespace

const uint8_t* screenTable()
{
    static const std::vector<uint8_t> table = makeScreenTable();
    return table.data();
}

const uint8_t* multiplyTable()
{
    static const std::vector<uint8_t> table = makeMultiplyTable();
    return table.data();
}

bool screenBlend(cv::Mat& acc, const cv::Mat& add)
{
    if (!sameBytes(acc, add, "screen blend"))
        return false;
    applyRows(acc, add, screenTable(), screenRow);
    return true;
}

bool multiplyBytes(cv::Mat& b, const cv::Mat& a)
{
    if (!sameBytes(b, a, "multiply"))
        return false;
    applyRows(b, a, multiplyTable(), tableRow);
    return true;
}
