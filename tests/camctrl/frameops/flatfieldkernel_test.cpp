// The per-pixel flat-field correction on every vector path against its rule written out in
// double precision.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "flatfieldreferences.h"
#include "vectorpaths.h"

namespace {

// The rule in double precision for a pixel below full scale.
uint16_t doubleRule(uint16_t raw, uint16_t light, uint16_t dark, uint16_t scale)
{
    const double span = double(light) - dark;
    if (span <= 0)
        return 0;
    const double q = std::min(1.0, std::max(0.0, (double(raw) - dark) / span));
    return uint16_t(int(q * scale));
}

} // namespace

// At the white level 65535 the kernel skips the exact-quotient fallback: every dark-to-light
// span with every pixel whose quotient is exact, against the double rule.
TEST(FlatFieldKernel, ExactQuotientsAtFullScale)
{
    std::vector<uint16_t> r, l, k;
    for (int den = 1; den < 65536; ++den) {
        const int step = den / std::gcd(den, 65535);
        for (int num = step; num < den; num += step) {
            k.push_back(0);
            l.push_back(uint16_t(den));
            r.push_back(uint16_t(num));
        }
    }
    std::vector<uint16_t> want(r.size());
    for (size_t i = 0; i < r.size(); ++i)
        want[i] = uint16_t(int(double(r[i]) / double(l[i]) * 65535));
    for (lanes::Isa isa : vectorPaths()) {
        VectorPath path(isa);
        std::vector<uint16_t> px = r;
        correctFlatField({px.data(), int(px.size()), 1}, l.data(), k.data(), 65535);
        EXPECT_EQ(px, want);
    }
}

// Random pixels, and pixels whose quotient is exact (where the double product may fall just below
// it).
TEST(FlatFieldKernel, MatchesThePlainDoubleRule)
{
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> d(0, 65535);
    const int n = 40099;
    for (uint16_t scale : {uint16_t(65535), uint16_t(40000), uint16_t(1), uint16_t(0)}) {
        std::vector<uint16_t> r(n), l(n), k(n);
        for (int i = 0; i < n; ++i) {
            k[i] = uint16_t(d(rng) / 4);
            l[i] = uint16_t(std::min(65535, k[i] + 1 + d(rng) % 3000));
            r[i] = uint16_t(std::min(65535, k[i] + d(rng) % 3200));
            if (i % 5 == 0) { // an exact quotient: num / den = a / scale-divisor
                const int den = 3 * 5 * 17;
                l[i] = uint16_t(std::min(65535, k[i] + den));
                r[i] = uint16_t(std::min(65535, k[i] + d(rng) % den));
            }
            if (i % 97 == 0)
                l[i] = k[i]; // no usable span
        }
        std::vector<uint16_t> want(n);
        for (int i = 0; i < n; ++i) {
            const double span = double(l[i]) - k[i];
            double q = span > 0 ? (double(r[i]) - k[i]) / span : 0;
            q = std::min(1.0, std::max(0.0, q));
            want[i] = span > 0 ? uint16_t(int(q * scale)) : 0;
        }
        for (lanes::Isa isa : vectorPaths()) {
            VectorPath path(isa);
            std::vector<uint16_t> px = r;
            correctFlatField({px.data(), n, 1}, l.data(), k.data(), scale);
            EXPECT_EQ(px, want) << scale;
        }
    }
}

// Short frames (only tails), the full range of references including dark above light and
// saturated pixels, every path, against the rule in double precision (a saturated pixel stays at
// full scale).
TEST(FlatFieldKernel, EveryPathAgreesOnShortAndExtremeFrames)
{
    std::mt19937 rng(8);
    std::uniform_int_distribution<int> d(0, 65535);
    const int lengths[] = {1, 7, 31, 32, 33, 63, 64, 65, 127, 129, 1000};
    for (uint16_t scale : {uint16_t(65535), uint16_t(50000), uint16_t(255)}) {
        for (int n : lengths) {
            std::vector<uint16_t> r(n), l(n), k(n);
            for (int i = 0; i < n; ++i) {
                r[i] = uint16_t(i % 11 == 5 ? 65535 : d(rng));
                l[i] = uint16_t(i % 3 == 0 ? 65535 : d(rng));
                k[i] = uint16_t(i % 4 == 0 ? 0 : d(rng) / (1 + i % 5));
            }
            std::vector<uint16_t> want(n);
            for (int i = 0; i < n; ++i) {
                const double span = double(l[i]) - k[i];
                const double q = span > 0 ? std::min(1.0, std::max(0.0, (double(r[i]) - k[i]) / span)) : 0;
                want[i] = r[i] == 65535 ? 65535 : span > 0 ? uint16_t(int(q * scale)) : 0;
            }
            for (lanes::Isa isa : vectorPaths()) {
                VectorPath path(isa);
                std::vector<uint16_t> px = r;
                correctFlatField({px.data(), n, 1}, l.data(), k.data(), scale);
                EXPECT_EQ(px, want) << "scale " << scale << " n " << n;
            }
        }
    }
}

// A pixel saturated in the camera says only that it was at least that bright: it stays at full
// scale, not at the white level, whatever its references, in a block or in the tail, beside an
// exact quotient (whose block is redone pixel by pixel) and on every path. One level below full
// scale the rule stands.
TEST(FlatFieldKernel, SaturatedPixelsStayAtFullScale)
{
    struct Case {
        const char* what;
        uint16_t light, dark, scale;
        bool whole; // every pixel saturated
    };
    const Case cases[] = {
        {"past the plate, white level below full scale", 60000, 100, 64090, false},
        {"a saturated light reference", 65535, 2000, 63309, false},
        {"a whole saturated frame", 52000, 300, 63309, true},
        {"white level at full scale", 30000, 100, 65535, false},
        {"no usable span", 500, 500, 64090, false},
        {"dark above light", 400, 500, 64090, false},
    };
    const int n = 203; // three blocks of 64 and a tail
    const int saturated[] = {0, 37, 64, 65, 127, 200};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint16_t> r(n), l(n, c.light), k(n, c.dark);
        for (int i = 0; i < n; ++i)
            r[i] = c.whole ? 65535 : uint16_t(c.dark + i * 311 % 60000);
        for (int i : saturated)
            r[i] = 65535;
        r[1] = 65534;
        // A pixel whose quotient is exact, in a block with saturated ones.
        const int span = int(c.light) - int(c.dark);
        if (!c.whole && span > 1 && span / std::gcd(span, int(c.scale)) < span)
            r[66] = uint16_t(c.dark + span / std::gcd(span, int(c.scale)));
        std::vector<uint16_t> want(n);
        for (int i = 0; i < n; ++i)
            want[i] = r[i] == 65535 ? 65535 : doubleRule(r[i], l[i], k[i], c.scale);
        for (int i : saturated)
            ASSERT_EQ(want[i], 65535);
        for (lanes::Isa isa : vectorPaths()) {
            VectorPath path(isa);
            std::vector<uint16_t> px = r;
            correctFlatField({px.data(), n, 1}, l.data(), k.data(), c.scale);
            EXPECT_EQ(px, want);
        }
    }
}
