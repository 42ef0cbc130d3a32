// The screen's size, resolution and cascade step as the framework reports them, read once
// when the frame starts (and again when the display changes) and kept for whoever sizes
// windows or converts between pixels and inches.
#pragma once

#include <cstdint>

namespace cv {

struct ScreenMetrics {
  std::int32_t width, height, pixelsPerInchX, pixelsPerInchY;
  std::int32_t cascadeX, cascadeY;
};
void ReadScreenMetrics();
// All zero until read.
const ScreenMetrics &GetScreenMetrics();

// The pixels per inch a calibrated screen size gives, in force over the system's for every
// window that converts between pixels and inches; 0 for either puts the system's back.
void SetCalibratedPixelsPerInch(std::int32_t x, std::int32_t y);
// 1 with the calibrated pixels per inch while a calibration is in force; 0, leaving the
// outputs as they are, while the system's are.
int GetCalibratedPixelsPerInch(std::int32_t *x, std::int32_t *y);

}  // namespace cv
