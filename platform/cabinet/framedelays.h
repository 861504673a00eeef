#pragma once
// How late the virtual cameras hand their frames over. A real camera reads a frame out of the
// sensor and sends it down the cable after the exposure ends; the stand-ins answer at once
// unless told otherwise, by virtualCabinet.ini in the application folder (see samplefile.h)
// or by their test control:
//   cameraReadoutMs=300     read-out time of every frame
//   cameraTransferMs=300    transfer time of every frame
//   cameraJitterMs=100      up to this much more per frame, drawn from the seed
//   cameraJitterSeed=7      the same seed gives the same delays frame by frame
// Milliseconds of the cabinet: the time scale applies to them like to the exposures.

#include <cstdint>
#include <string>

namespace vcab {

struct FrameDelays {
    double readoutMs = 0;
    double transferMs = 0;
    double jitterMs = 0;
    uint64_t seed = 1;

    // Milliseconds from the end of frame `frame`'s exposure to its hand-over (unscaled): read-out
    // and transfer, plus a share of the jitter that depends only on the seed and the frame.
    double afterExposureMs(uint64_t frame) const;
    bool any() const { return readoutMs > 0 || transferMs > 0 || jitterMs > 0; }
};

// Reads the keys above from the text of the file; keys missing or unusable stay as they are.
// True when any key was read.
bool parseFrameDelays(const std::string& text, FrameDelays& delays);

// The delays virtualCabinet.ini gives now (none when the file is missing or has no key).
FrameDelays fileFrameDelays();

} // namespace vcab
