// Regions made of rectangles, for update areas and clipping: the runtime's small helpers over
// the drawing layer's regions.
#pragma once

#include "platform/graphics/graphics.h"
#include "rect.h"

namespace cv {

// A new rectangular region of the rectangle (null when it cannot be made).
FwRegion RectToRegion(const IntRect *rect);
// Deletes a region or other drawing object; nothing for null.
void DeleteGdiObjectIfAny(void *object);
// Adds the rectangle to the region: without a region, a new one of the rectangle. When the
// union cannot be made the region becomes its old bounding box united with the rectangle.
FwRegion AddRectToRegion(FwRegion region, const IntRect *rect);
// The region's bounding box as a framework rectangle; four zeros without a region.
void RegionBoundsToRect(FwRegion region, ShortRect *out);

}  // namespace cv
