// Which frames can be a flat-field calibration's bright reference, and the level its correction
// keeps.
#include <gtest/gtest.h>

#include "flatfieldcheck.h"

#include <cmath>
#include <random>
#include <vector>

namespace {

using flatfield::Verdict;

constexpr int kWidth = 320, kHeight = 240;

// The plate at level in the middle, darker towards the corners by falloff per axis, with shot
// noise; bands (a gel's lanes) take absorb of the light where they lie.
std::vector<uint16_t> plate(double level, double falloff, double absorb = 0.0, double noise = 1.0)
{
    std::vector<uint16_t> px(size_t(kWidth) * kHeight);
    std::mt19937 random(7);
    std::normal_distribution<double> normal(0.0, 1.0);
    for (int y = 0; y < kHeight; ++y) {
        const double v = 2.0 * (y + 0.5) / kHeight - 1;
        for (int x = 0; x < kWidth; ++x) {
            const double u = 2.0 * (x + 0.5) / kWidth - 1;
            double value = level * (1 - falloff * u * u) * (1 - falloff * v * v);
            // Eight lanes of six bands, as a gel shows them.
            const int lane = int((u + 1) / 2 * 10) - 1, band = int((v + 1) / 2 * 14) - 1;
            const bool inLane = lane >= 0 && lane < 8 && std::fmod((u + 1) / 2 * 10, 1.0) < 0.7;
            const bool inBand = band >= 0 && band < 12 && band % 2 == 0 && std::fmod((v + 1) / 2 * 14, 1.0) < 0.4;
            if (inLane && inBand)
                value *= 1 - absorb;
            value += noise * std::sqrt(std::max(value, 1.0)) * normal(random);
            px[size_t(y) * kWidth + x] = uint16_t(std::clamp(value, 0.0, 65535.0));
        }
    }
    return px;
}

TEST(FlatFieldCheck, TheWhitePlateAloneIsAFlatFieldAndASampleIsNot)
{
    struct Case {
        const char* what;
        std::vector<uint16_t> px;
        Verdict verdict;
    };
    const Case cases[] = {
        {"the plate, the lens's fall-off", plate(30000, 0.25), Verdict::Flat},
        {"the plate, no fall-off", plate(30000, 0.0), Verdict::Flat},
        {"the plate, dim but usable", plate(2500, 0.25), Verdict::Flat},
        {"the plate, a steep fall-off", plate(30000, 0.45), Verdict::Flat},
        {"a gel on the plate", plate(30000, 0.25, 0.75), Verdict::Uneven},
        {"a faint gel on the plate", plate(30000, 0.25, 0.4), Verdict::Uneven},
        {"the light off", plate(200, 0.25), Verdict::TooDark},
        {"overexposed", plate(200000, 0.1, 0.0, 0.0), Verdict::Saturated},
        {"corners nearly black", plate(30000, 0.7), Verdict::GainTooHigh},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> px = c.px;
        const flatfield::Check check = flatfield::checkFlatField({px.data(), kWidth, kHeight});
        EXPECT_EQ(check.verdict, c.verdict) << c.what << ": " << flatfield::verdictName(check.verdict) << " middle "
                                            << check.middle << " unevenness " << check.unevenness << " gain " << check.gain;
    }
}

TEST(FlatFieldCheck, NothingToJudge)
{
    std::vector<uint16_t> px(16, 30000);
    EXPECT_EQ(flatfield::checkFlatField({}).verdict, Verdict::NoFrame);
    EXPECT_EQ(flatfield::checkFlatField({px.data(), 4, 4}).verdict, Verdict::NoFrame);
}

// The middle quarter of each side, light less dark, never 0 and never past full scale.
TEST(FlatFieldCheck, MiddleLevel)
{
    struct Case {
        const char* what;
        uint16_t light, dark, edge;
        uint16_t level;
    };
    const Case cases[] = {
        {"plain", 30000, 1000, 30000, 29000},
        {"the edges do not count", 30000, 1000, 5000, 29000},
        {"dark above light", 100, 200, 100, 1},
        {"full scale", 65535, 0, 65535, 65535},
    };
    for (const Case& c : cases) {
        const int w = 16, h = 8;
        std::vector<uint16_t> light(size_t(w) * h, c.edge), dark(size_t(w) * h, c.dark);
        for (int y = 3; y < 5; ++y)
            for (int x = 6; x < 10; ++x)
                light[size_t(y) * w + x] = c.light;
        EXPECT_EQ(flatfield::middleLevel(light.data(), dark.data(), w, h), c.level) << c.what;
    }
}

} // namespace
