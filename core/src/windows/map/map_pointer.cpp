// Where the pointer is on a map: a device point of a map window as a device point, as
// doubles, as a point of a layer's grid, in geographic coordinates or in chosen units. A
// snapped node comes first, then the digitizer tablet bound to the window, and only then
// the point given; snapping and the tablet are reached through MapPointerSources (both
// absent until their layers install them). Also the display aspect of the device drawn on.
#include "coordsys/display_transform.h"
#include "render/fonts.h"
#include "windows/map/map_window.h"
#include "foundation/units.h"

namespace cv {

namespace {

MapPointerSources g_sources;

// The horizontal over the vertical resolution of the device drawn on: the export target
// while a window is saved as an image, else the screen.
double DeviceAspect() {
  const double x = IsExportActive() ? ExportResolutionX() : ScreenResolutionX();
  const double y = IsExportActive() ? ExportResolutionY() : ScreenResolutionY();
  return x > 0 && y > 0 ? x / y : 1.0;
}

}  // namespace

void SetMapPointerSources(const MapPointerSources &sources) { g_sources = sources; }
const MapPointerSources &GetMapPointerSources() { return g_sources; }

namespace {
MapDigitizerHooks g_digitizer;
}  // namespace

void SetMapDigitizerHooks(const MapDigitizerHooks &hooks) { g_digitizer = hooks; }
const MapDigitizerHooks &GetMapDigitizerHooks() { return g_digitizer; }

int MapPointFromMouse(FwObject window, const IntPoint *in, IntPoint *out) {
  if (!in || !out) return 0;
  if (g_sources.snapDisplayPoint && g_sources.snapDisplayPoint(window, in, out)) return 1;
  if (g_sources.digitizerPoint && g_sources.digitizerPoint(window, out)) return 1;
  *out = *in;
  return 1;
}

int MouseToMapPointF(FwObject window, const IntPoint *in, DblPoint *out) {
  if (!in || !out) return 0;
  if (g_sources.snapScreenPoint && g_sources.snapScreenPoint(window, in, out)) return 1;
  if (g_sources.digitizerPointF && g_sources.digitizerPointF(window, out)) return 1;
  *out = DblPoint{static_cast<double>(in->x), static_cast<double>(in->y)};
  return 1;
}

int MouseToGeographic(FwObject window, const IntPoint *mapPoint, DblPoint *out, const CoordSys *cs,
                      DatumBlock *datum) {
  if (!mapPoint || !out || !cs) return 0;
  DatumBlock unused{};
  DatumBlock *d = datum ? datum : &unused;
  if (g_sources.snapGeographic && g_sources.snapGeographic(window, out, d)) return 1;
  if (g_sources.digitizerGeographic && g_sources.digitizerGeographic(window, out, d)) return 1;
  IntPointsToGeographic(mapPoint, out, cs, 1, d);
  return 1;
}

int WindowToMapPoint(FwObject window, const IntPoint *device, IntPoint *out,
                     const DisplayContext *ctx) {
  if (!device || !out || !ctx) return 0;
  const CoordSys *world = &ctx->second;
  if (g_sources.snapPointIn && g_sources.snapPointIn(window, world, out)) return 1;
  if (g_sources.digitizerPointIn && g_sources.digitizerPointIn(window, world, out)) return 1;
  DisplayToWorldPointsCopy(device, out, ctx, 1);
  return 1;
}

int MouseToMapPointInUnits(FwObject window, const IntPoint *mapPoint, DblPoint *out, int units,
                           const CoordSys *cs) {
  if (!mapPoint || !out || !cs) return 0;
  DblPoint g{};
  DatumBlock datum{};
  const bool supplied = (g_sources.snapGeographic && g_sources.snapGeographic(window, &g, &datum)) ||
                        (g_sources.digitizerGeographic && g_sources.digitizerGeographic(window, &g, &datum));
  if (supplied) {
    // A geographic point from the snapping or the tablet, shifted into the system's datum.
    DblPoint shifted{};
    ShiftDatumToCoordSys(&g, &shifted, cs, 1, &datum);
    return ConvertPointBetweenUnits(out, units, &shifted, kUnitDegree, cs);
  }
  DblPoint p{};
  IntPointsToCoords(mapPoint, &p, cs, 1);
  ConvertPointUnits(&p, out, units, CoordSysUnits(cs));
  return 1;
}

void InstallMapPointer() { SetDeviceAspectProvider(DeviceAspect); }

}  // namespace cv
