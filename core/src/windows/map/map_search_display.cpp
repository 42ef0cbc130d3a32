// What a search made for a map window's layer is widened by: half the width of a line of
// the "MBRExtraPoints" setting, in device pixels, and the map distances those pixels cover
// through the layer's display context at the moment of the search. The row layer asks for
// these through its search display hooks; it sees no window.
#include "display_transform.h"
#include "drawing.h"
#include "map_window.h"
#include "object_record.h"
#include "object_session.h"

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
