// The virtual cabinet's scene as an autofocus search sees it: the search of each lens, from each
// default start of the pages, run over frames the scene renders (seeded noise, so each case is
// the same every time) with the program's own sharpness, decisions and steps. Lit, it ends
// within one step of the scene's focus; in the dark, whatever the gain and exposure, it keeps no
// focus.

#include <gtest/gtest.h>

#include "cabinetstate.h"
#include "focussearch.h"
#include "frameview.h"
#include "lenssweep.h"
#include "virtualscene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kSerialMin = 1000;
constexpr int kSerialMax = 3500;
// The SMBus lens's limits as the program keeps them: the stand-in's 100 and 9000, 200 inside.
constexpr int kSmbusMin = 300;
constexpr int kSmbusMax = 8800;
// The pages' default start positions (the stored last focus of each page, before the sweep's own
// offset; the SMBus lens from the stored autofocus position, 0 before any search).
constexpr int kLastFocusGel = 1500;
constexpr int kLastFocusUpWb = 1700;
constexpr int kLastFocusDownWb = 1500;
constexpr int kLastFocusFul = 1500;

struct Lens {
    const char* name;
    bool smbus;
    int sensorWidth, sensorHeight;
    int binning;     // the pages' default preview binning on this camera
    int blackLevel;  // as the program sets the camera up
};

const Lens kCam695 {"695 camera, board lens", false, 2720, 2220, 2, 12};
const Lens kFl9bw {"FL9BW camera, board lens", false, 3000, 3000, 2, 2};
const Lens kS20Mini {"S20Mini camera, SMBus lens", true, 4656, 3136, 1, 12};

struct Light {
    uint32_t lamps;
    double exposureMs;
    double gain;
};

// A centred window of the sensor, as a preview's region of the gel.
vcab::SceneRequest requestFor(const Lens& lens, const Light& light)
{
    vcab::SceneRequest r;
    r.sensorWidth = lens.sensorWidth;
    r.sensorHeight = lens.sensorHeight;
    r.binning = lens.binning;
    r.width = std::min(lens.sensorWidth / lens.binning, 1024);
    r.height = std::min(lens.sensorHeight / lens.binning, 1024);
    r.originX = (lens.sensorWidth - r.width * lens.binning) / 2;
    r.originY = (lens.sensorHeight - r.height * lens.binning) / 2;
    r.exposureMs = light.exposureMs;
    r.gain = light.gain;
    r.blackLevel = lens.blackLevel;
    r.focusStepsPerPixel = lens.smbus ? vcab::kSmbusLensStepsPerPixel : vcab::kBoardLensStepsPerPixel;
    return r;
}

struct Outcome {
    bool found = false;
    int final = 0;
    int frames = 0;
};

// One search as the lens side and the preview take turns: the lens goes to each step, the
// preview rates the frame there and decides, the lens side takes the next step or, once done,
// the final approach; a search that saw no contrast keeps nothing.
Outcome search(const Lens& lens, const Light& light, int start, uint64_t seed)
{
    const acq::LensSweep sweep = lens.smbus ? acq::LensSweep::smbusLens() : acq::LensSweep::serialLens();
    const int focusMin = lens.smbus ? kSmbusMin : kSerialMin;
    const int focusMax = lens.smbus ? kSmbusMax : kSerialMax;
    vcab::CabinetSnapshot cabinet;
    cabinet.lamps = light.lamps;
    cabinet.bestFocus = lens.smbus ? vcab::kSmbusLensBestFocus : vcab::kBoardLensBestFocus;
    vcab::SceneRequest request = requestFor(lens, light);
    std::vector<uint16_t> pixels(size_t(request.width) * size_t(request.height));
    const FrameView view {pixels.data(), request.width, request.height};

    acq::SearchFrames frames;
    std::vector<double> window;
    acq::SweepState state {lens.smbus ? start : start + sweep.startOffset, false, 0, false};
    Outcome outcome;
    for (bool done = false; !done;) {
        const int at = state.position;
        state = acq::nextStep(sweep, state, focusMin, focusMax);
        if (state.atUpperEnd)
            break;
        request.lensPosition = at;
        request.seed = seed++;
        EXPECT_TRUE(vcab::renderScene(request, cabinet, pixels.data()));
        ++outcome.frames;
        const double sharpness = acq::frameSharpness(view);
        if (!frames.add(sharpness, acq::frameBrightness(view), acq::frameSharpnessNoise(view)))
            return outcome;
        if (window.size() == 5)
            window.erase(window.begin());
        window.push_back(sharpness);
        switch (acq::focusDecision(window, state.reversals)) {
        case acq::FocusStep::Done:
            done = true;
            break;
        case acq::FocusStep::Reverse:
            state.direction = !state.direction;
            ++state.reversals;
            window.clear();
            break;
        case acq::FocusStep::Continue:
            break;
        }
        if (outcome.frames > 1000) {
            ADD_FAILURE() << "the search never ends";
            return outcome;
        }
    }
    if (!frames.sawContrast())
        return outcome;
    outcome.found = true;
    outcome.final = acq::finalPosition(sweep, state.position, state.direction, 0, focusMin, focusMax);
    return outcome;
}

} // namespace

// What a search takes for the noise of one frame's sharpness, read from that frame alone, is
// the spread of the sharpness over frames taken alike (the same lens position, other noise):
// dark or lit, sharp or blurred, never under half of it, and no more than twice over but for a
// sharp frame, whose detail as fine as its pixels the two halves see apart (three times over:
// a search then asks for more contrast, never for less).
TEST(FocusScene, OneFramesNoiseIsTheSpreadOfItsSharpnessOverFrames)
{
    struct Case {
        const char* name;
        Light light;
        int defocus;
    };
    const Case cases[] = {
        {"dark", {0, 5, 1}, 300},
        {"dark, gain 4", {0, 20, 4}, 0},
        {"white, in focus", {vcab::LampWhiteLight, 20, 1}, 0},
        {"white, far off", {vcab::LampWhiteLight, 20, 1}, 600},
        {"UV, near focus", {vcab::LampUV302_1, 5, 1}, 30},
    };
    for (const Case& c : cases) {
        vcab::SceneRequest request = requestFor(kCam695, c.light);
        request.width = request.height = 384;
        vcab::CabinetSnapshot cabinet;
        cabinet.lamps = c.light.lamps;
        cabinet.bestFocus = vcab::kBoardLensBestFocus;
        request.lensPosition = cabinet.bestFocus + c.defocus;
        std::vector<uint16_t> pixels(size_t(request.width) * size_t(request.height));
        const FrameView view {pixels.data(), request.width, request.height};
        constexpr int kFrames = 40;
        double sum = 0, squares = 0, noiseSquares = 0;
        for (int k = 0; k < kFrames; ++k) {
            request.seed = uint64_t(100 + k);
            ASSERT_TRUE(vcab::renderScene(request, cabinet, pixels.data()));
            const double sharpness = acq::frameSharpness(view);
            const double noise = acq::frameSharpnessNoise(view);
            sum += sharpness;
            squares += sharpness * sharpness;
            noiseSquares += noise * noise;
        }
        const double mean = sum / kFrames;
        const double spread = std::sqrt(std::max(0.0, squares / kFrames - mean * mean) * kFrames / (kFrames - 1));
        const double noise = std::sqrt(noiseSquares / kFrames);
        EXPECT_GT(noise, spread / 2) << c.name << ": noise " << noise << ", spread " << spread;
        EXPECT_LT(noise, spread * (c.light.lamps != 0 && c.defocus == 0 ? 3 : 2))
            << c.name << ": noise " << noise << ", spread " << spread;
    }
}

// Lit, from every default start of every lens's pages (the gel, multi-fluorescence and lower
// Western-blot start at 1500, the upper Western-blot one at 1700; the SMBus lens from the middle
// of its travel), under the white light and the lights that make bands glow, on several noise
// seeds: the search finds the scene's focus within one step.
TEST(FocusScene, ALitSampleIsFoundFromEveryDefaultStart)
{
    struct Case {
        const Lens* lens;
        Light light;
        int start;
    };
    const int middle = acq::smbusStartPosition(0, kSmbusMin, kSmbusMax);
    const std::vector<Case> cases = {
        {&kCam695, {vcab::LampWhiteLight, 20, 1}, kLastFocusGel},
        {&kCam695, {vcab::LampWhiteLight, 20, 1}, kLastFocusUpWb},
        {&kCam695, {vcab::LampUV302_1, 5, 1}, kLastFocusFul},
        {&kCam695, {vcab::LampPower | vcab::LampSource, 20, 1}, kLastFocusDownWb},
        {&kFl9bw, {vcab::LampWhiteLight, 20, 1}, kLastFocusGel},
        {&kFl9bw, {vcab::LampUV302_1, 5, 2}, kLastFocusUpWb},
        {&kS20Mini, {vcab::LampMiniWhite, 20, 1}, middle},
        {&kS20Mini, {vcab::LampMiniUV, 5, 1}, middle},
        {&kS20Mini, {vcab::LampMiniWhite, 10, 1.7}, middle},
    };
    for (const Case& c : cases) {
        const int best = c.lens->smbus ? vcab::kSmbusLensBestFocus : vcab::kBoardLensBestFocus;
        const int step = c.lens->smbus ? acq::LensSweep::smbusLens().step : acq::LensSweep::serialLens().step;
        for (uint64_t seed = 1; seed <= 4; ++seed) {
            const Outcome o = search(*c.lens, c.light, c.start, seed * 1000);
            EXPECT_TRUE(o.found) << c.lens->name << ", lamps " << c.light.lamps << ", start " << c.start << ", seed "
                                 << seed;
            EXPECT_LE(std::abs(o.final - best), step)
                << c.lens->name << ", lamps " << c.light.lamps << ", start " << c.start << ", seed " << seed
                << ": ended at " << o.final;
        }
    }
}

// In the dark, whatever the gain and the exposure of the preview a light left (long enough
// exposures show the bands' own faint glow, which is detail), the search keeps no focus: its
// sharpness wanders, but no further than a few tens of times its noise.
TEST(FocusScene, NoDarkSearchKeepsAFocus)
{
    for (const Lens* lens : {&kCam695, &kFl9bw, &kS20Mini}) {
        const int start = lens->smbus ? acq::smbusStartPosition(0, kSmbusMin, kSmbusMax) : kLastFocusGel;
        for (double gain : {1.0, 1.7, 4.0})
            for (double exposure : {1.0, 5.0, 20.0}) {
                const Outcome o = search(*lens, {0, exposure, gain}, start, 7);
                EXPECT_FALSE(o.found) << lens->name << ", gain " << gain << ", " << exposure << " ms: kept "
                                      << o.final;
                EXPECT_GE(o.frames, 5) << lens->name << ", gain " << gain << ", " << exposure << " ms";
            }
    }
}
