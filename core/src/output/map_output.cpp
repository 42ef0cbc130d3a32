// Map windows for output: the map's own drawing, fitted into the export's rectangle, is
// what Save Window and printing put on the image or the page.
#include "map_window.h"
#include "window_export.h"
#include "window_registry.h"

namespace cv {

namespace {

int DrawMapForOutput(FwObject window, FwObject target, const IntRect *exportRect, const IntRect *,
                     void *) {
  if (!exportRect) return 0;
  // The export rectangle's right and bottom are inside it; the map's are past it.
  const IntRect rect{exportRect->x1, exportRect->y1, exportRect->x2 + 1, exportRect->y2 + 1};
  return PaintMapToTarget(window, target, &rect);
}

}  // namespace

void InstallMapOutput() { SetWindowOutputDrawer(kWinMap, DrawMapForOutput); }

}  // namespace cv
