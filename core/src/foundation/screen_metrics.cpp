// The screen's metrics read from the framework's application attributes.
#include "foundation/screen_metrics.h"

#include <cstdint>

#include "platform/framework/framework.h"
#include "platform/framework/framework_app.h"

namespace cv {

namespace {

// Holds two separate process-wide records: the framework's screen attributes, which
// ReadScreenMetrics copies into one struct that callers see by reference, and an optional
// calibrated resolution. Reading the screen again refreshes the first in place and leaves a
// calibration untouched.
ScreenMetrics g_screen{};
std::int32_t g_calibratedX = 0, g_calibratedY = 0;

}  // namespace

const ScreenMetrics &GetScreenMetrics() { return g_screen; }

void SetCalibratedPixelsPerInch(std::int32_t x, std::int32_t y) {
  // A calibration is a full pair or nothing: (110, 0) stores two zeros, which the getter reports
  // as no calibration.
  const bool both = x > 0 && y > 0;
  g_calibratedX = both ? x : 0;
  g_calibratedY = both ? y : 0;
}

int GetCalibratedPixelsPerInch(std::int32_t *x, std::int32_t *y) {
  if (g_calibratedX <= 0 || g_calibratedY <= 0) return 0;
  if (x) *x = g_calibratedX;
  if (y) *y = g_calibratedY;
  return 1;
}

void ReadScreenMetrics() {
  // The low word is taken as signed, so 0xFFFF becomes -1, not 65535.
  auto low16 = [](std::intptr_t v) { return static_cast<std::int32_t>(static_cast<std::int16_t>(v & 0xffff)); };
  // No virtual-screen metrics without a display: the framework's screen is the screen.
  g_screen.width = low16(GetWinAttr(kFwApplication, kFwAttrScreenWidth));
  g_screen.height = low16(GetWinAttr(kFwApplication, kFwAttrScreenHeight));
  g_screen.pixelsPerInchX = low16(GetWinAttr(kFwApplication, kFwAttrPixelsPerInchX));
  g_screen.pixelsPerInchY = low16(GetWinAttr(kFwApplication, kFwAttrPixelsPerInchY));
  g_screen.cascadeX = low16(GetWinAttr(kFwApplication, kFwAttrCascadeX));
  g_screen.cascadeY = low16(GetWinAttr(kFwApplication, kFwAttrCascadeY));
}

}  // namespace cv
