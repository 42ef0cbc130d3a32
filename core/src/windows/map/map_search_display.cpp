// What a search made for a map window's layer is widened by: half the width of a line of
// the "MBRExtraPoints" setting, in device pixels, and the map distances those pixels cover
// through the layer's display context at the moment of the search. The row layer asks for
// these through its search display hooks; it sees no window.
#include "coordsys/display_transform.h"
#include "render/drawing.h"
#include "windows/map/map_window.h"
#include "objects/object_record.h"
#include "tables/rows/object_session.h"

namespace cv {

namespace {

std::int32_t HalfLinePixels(long, int points) {
  return PenWidthToPixels(static_cast<std::int16_t>(PointsToPenWidth(points))) / 2;
}

int PixelsToWorld(long, const CoordTransform *display, std::int32_t pixels, std::int32_t *worldX,
                  std::int32_t *worldY) {
  if (!display || pixels <= 0) return 0;
  *worldX = DisplayDistanceToWorldX(pixels, display);
  *worldY = DisplayDistanceToWorldY(pixels, display);
  return 1;
}

}  // namespace

void InstallMapSearchDisplay() {
  SearchDisplayHooks hooks;
  hooks.pixelsToWorld = PixelsToWorld;
  hooks.halfLinePixels = HalfLinePixels;
  SetSearchDisplayHooks(hooks);
}

}  // namespace cv
