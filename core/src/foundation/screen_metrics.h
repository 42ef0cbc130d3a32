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

}  // namespace cv
