// Menu command 424, Geocode Using Server.
#pragma once

namespace cv {

constexpr long kCmdGeocodeUsingServer = 424;

// 1 when the statements ran; 0 when the command was cancelled or a statement failed.
int RunGeocodeUsingServerCommand();

}  // namespace cv
