#pragma once
// The largest pictures the program makes: a frame is at most a full frame of the largest sensor
// it drives, either way round; a picture file may be that frame enlarged for the 1200 dpi
// exports and the report. Anything read from disk that claims more is refused before it is
// decoded, so a damaged or hostile header cannot make the program allocate gigabytes.

#include <QtGlobal>

namespace picturelimits {

constexpr int kSensorWidth = 4656;
constexpr int kSensorHeight = 3136;
// Pictures are grey, BGR or BGRA.
constexpr int kMaxChannels = 4;
// The 1200 dpi exports (and the report's picture) are the frame enlarged this many times.
constexpr int kExportEnlargement = 2;

// width x height fits the largest sensor, landscape or portrait.
constexpr bool fitsSensor(qint64 width, qint64 height)
{
    return width > 0 && height > 0
           && ((width <= kSensorWidth && height <= kSensorHeight) || (width <= kSensorHeight && height <= kSensorWidth));
}

// width x height fits a frame of the largest sensor enlarged for export, either way round: what
// a picture file written by the program can hold.
constexpr bool fitsPictureFile(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && fitsSensor((width + kExportEnlargement - 1) / kExportEnlargement,
                                                 (height + kExportEnlargement - 1) / kExportEnlargement);
}

} // namespace picturelimits
