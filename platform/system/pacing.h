#pragma once
// How long the program's fixed pauses and frame waits last. With the cabinet's own hardware they
// last as written. The virtual cabinet runs its physical times at a scale of its own; chosen at
// start-up, it hands that scale in here so that the program keeps pace with it.

#include <cstdint>

namespace pacing {

// Hands the scale in (1 until then); a negative or non-finite scale counts as 1.
void setScale(double scale);
double scale();
// ms times scale(), rounded; at least 0, at most 2e9.
int scaledMs(double ms);

// How long a wait for one frame of an exposure of exposureMs (camera time) lasts before the camera
// counts as not answering: the exposure and the read-out of the largest frame on the camera's
// time, plus room for the driver's hand-over on a loaded machine. At most INT32_MAX.
int32_t frameWaitMs(double exposureMs, double timeScale);
int32_t frameWaitMs(double exposureMs);

} // namespace pacing
