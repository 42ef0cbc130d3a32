// Dot density: a region gets one dot per dot value of its row's value, scattered at random
// inside it (over its polygons by their share of its area). The scatter is seeded from the
// row and the dot colour, so a row shows the same dots at every paint; the generator is
// private to each drawing and never touches the process-wide one.
#pragma once

#include <cstdint>

#include "platform/framework/framework_app.h"
#include "platform/graphics/graphics.h"
#include "rect.h"

namespace cv {

struct ThemeRecord;
struct ObjectRecord;
struct CoordTransform;
using DisplayContext = CoordTransform;
struct Value;

// A pseudo-random sequence of draws in 0..32767 that repeats for the same seed.
class DotRandom {
 public:
  explicit DotRandom(std::uint32_t seed) : state_(seed) {}
  int Next() {
    state_ = state_ * 1103515245u + 12345u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }

 private:
  std::uint32_t state_;
};

// The dots a row's value asks for: value / dot value truncated; 0 for an object without a
// brush, a value that is not a number or a dot value that is not positive.
int ComputeDotCount(const ThemeRecord *theme, const ObjectRecord *object, const Value *value);

// Draws count dots inside the object (world coordinates through ctx) for the row. A
// region of several polygons shares them out by area. clip: the map's clip outline in
// target pixels (null when clipping is off): dots outside it are not drawn. Answers the
// number of dots placed inside the object.
int DrawDotDensity(FwObject target, const ObjectRecord *object, const DisplayContext *ctx, const ThemeRecord *theme,
                   int count, std::int32_t rowId, FwRegion clip);

// The legend's sample of a dot density theme: the rectangle (target pixels) outlined in
// black on white with 26 dots of the theme inside it, always the same for a dot colour.
// Nothing is drawn for an empty rectangle.
void DrawDotSwatch(FwObject target, const IntRect *rect, const ThemeRecord *theme);

}  // namespace cv
