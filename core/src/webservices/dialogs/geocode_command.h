// Menu command 424, Geocode Using Server.
#pragma once

namespace cv {

constexpr long kCmdGeocodeUsingServer = 424;

// 0 when a statement of the job failed; 1 otherwise (also when the user cancelled).
int RunGeocodeUsingServerCommand();

}  // namespace cv
