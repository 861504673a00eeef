#pragma once
// Whether a frame can serve as the bright reference of a flat-field calibration (the white plate
// alone, lit evenly but for the lens's smooth fall-off towards the corners), and the level of the
// middle of the field that corrected pixels keep.

#include <cstdint>

#include "frameview.h"

namespace flatfield {

enum class Verdict {
    Flat,
    NoFrame,     // empty, or too small to judge
    TooDark,     // the middle of the field barely above black: no usable gain anywhere
    Saturated,   // the middle of the field at full scale: the fall-off is cut off
    Uneven,      // bright and dark regions the fall-off does not explain: a sample in the cabinet
    GainTooHigh, // some part of the field so dark that correcting it would amplify noise
};

struct Check {
    Verdict verdict = Verdict::NoFrame;
    double middle = 0;     // mean grey level of the middle of the field
    double unevenness = 0; // largest departure of a cell from the smooth fall-off, as a share of the middle
    double gain = 0;       // largest correction gain the field asks for (middle over the darkest cell)
};

// A sample's bands darken their cells by a fifth or more; the noise of a cell of the plate stays
// far below a per cent.
constexpr double kMaxUnevenness = 0.08;
// The fall-off of the cabinets' lenses costs the corners under half their light.
constexpr double kMaxGain = 4.0;
constexpr double kMinMiddle = 1000;
constexpr double kMaxMiddle = 64000;

Check checkFlatField(const FrameView& frame);
const char* verdictName(Verdict verdict);

// Mean of light - dark over the middle of the field (the middle quarter of each side), between 1
// and 65535: the level a corrected pixel of the reference's own brightness keeps. light and dark
// hold width x height pixels.
uint16_t middleLevel(const uint16_t* light, const uint16_t* dark, int width, int height);

} // namespace flatfield
