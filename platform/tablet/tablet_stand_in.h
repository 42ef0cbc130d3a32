// A tablet of our own in the library's place: no device, a puck whose position and button
// bits are set from outside (tests, and the "tablet" lines of a batch run's answers file).
// It is bound through the library's entry points, so everything above it works as over a
// real tablet: states are read only while the tablet is enabled, and only by polling.
#pragma once

#include <cstdint>

namespace cv {

struct StandInTabletSetup {
  std::int32_t width = 24000, height = 18000;  // counts
  double resolutionX = 1000.0, resolutionY = 1000.0;  // counts per inch
  int buttons = 4;
};

// Binds the stand-in (replacing any library) with its setup, the puck at (0, 0) and no
// button held.
void UseStandInTablet(const StandInTabletSetup &setup = StandInTabletSetup{});
bool IsStandInTabletInUse();
// The puck's position in counts and its button bits (button n is bit n - 1).
void SetStandInTabletState(std::int32_t x, std::int32_t y, std::uint32_t buttons);
// Whether the tablet is enabled now, and how often it was enabled (tests).
bool IsStandInTabletEnabled();
int StandInTabletEnableCount();

}  // namespace cv
