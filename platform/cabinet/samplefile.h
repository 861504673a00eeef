#pragma once
// The operator's switch for the sample of the virtual cabinet: nobody can reach into it to take
// the gel out and lay the white plate alone, as a flat-field calibration asks. A small settings
// file does it instead: the line "sample=out" empties the cabinet (the plate stays), "sample=in"
// puts the sample back. The cameras look at the file before each frame and apply it when it has
// changed since their last look; a file that is missing or says neither changes nothing. The
// same file gives the cameras' frame delays (framedelays.h).

#include <functional>
#include <string>

namespace vcab {

// Where the file is; asked again until it answers a path (the application folder may be known
// only once the program runs). An empty locator stops the watch.
void setSampleFileLocator(std::function<std::string()> locator);
// Applies the file to the cabinet when it changed since the last call.
void applySampleFile();
// "out" -> false, "in" -> true; anything else leaves inPlace as it is and returns false.
bool parseSampleSwitch(const std::string& text, bool& inPlace);

} // namespace vcab
