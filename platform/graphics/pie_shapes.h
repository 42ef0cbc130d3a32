// Many pies of one brush and pen drawn as one figure, for charts that put a pie on every
// row of a table.
#pragma once

#include <cstdint>

#include "platform/graphics/graphics.h"

namespace cv {

// Each filled and outlined as DrawPie and DrawEllipse would, in far fewer steps. Where two
// figures overlap the outlines of both lie over the fills of both, so callers pass figures
// that do not.
struct FwPieShape {
  IntRect rect;
  std::int32_t x1, y1, x2, y2;  // the rays of a pie, as DrawPie takes them
  std::int32_t ellipse;         // 1: the whole ellipse (the rays are not looked at)
};
void DrawPieShapes(FwObject target, const FwPieShape *shapes, int count);

}  // namespace cv
