// The WMS runtime as the raster layer reaches it (wms_tables.h). Until the web-service layer
// fills the record, a WMS table neither opens nor draws, and says so.
#include "foundation/error_stack.h"
#include "tables/open_tables.h"
#include "rasters/raster_drawing.h"
#include "webservices/wms/wms_tables.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Holds one record of callbacks that starts out filled with fallbacks. SetWmsTableHooks replaces
// entries in it and GetWmsTableHooks hands out the same record, so callers can invoke an entry
// without a null check. Connecting, drawing and previewing post an error and return 0, while the
// other fallbacks answer quietly.
int ConnectNotAvailable(const char *, WmsRuntime **) {
  PostError(4, kMsgSourceKindNotAvailable, "WMS", nullptr);
  return 0;
}

// Only clears the pointer: ConnectNotAvailable hands out no runtime, so there is nothing to free.
void CloseNothing(WmsRuntime **field) {
  if (field) *field = nullptr;
}

void WholeWorld(WmsRuntime *, DblRect *out, const CoordSys *cs) {
  if (out && cs) GetCoordSysBoundsInUnits(cs, out, CoordSysUnits(cs));
}

int NoBackground(WmsRuntime *, std::uint32_t *colour) {
  if (colour) *colour = 0xFFFFFF;
  return 0;
}

int DrawNotAvailable(FwObject, const CoordSys *, const IntRect *, FwObject, LayerRecord *) {
  PostError(4, kMsgWmsDrawingNotAvailable, nullptr, nullptr);
  return 0;
}

void ReleaseNothing(LayerRecord *) {}

int NotQueryable(LayerRecord *) { return 0; }

int PreviewNotAvailable(LayerRecord *, int, int, char *, int) {
  PostError(4, kMsgWmsDrawingNotAvailable, nullptr, nullptr);
  return 0;
}

// Built on the first call, so hooks set during static initialisation still find the fallbacks in
// place.
WmsTableHooks &Hooks() {
  static WmsTableHooks hooks{ConnectNotAvailable, CloseNothing, WholeWorld, NoBackground, DrawNotAvailable,
                             ReleaseNothing, NotQueryable, PreviewNotAvailable};
  return hooks;
}

}  // namespace

void SetWmsTableHooks(const WmsTableHooks &hooks) {
  WmsTableHooks &h = Hooks();
  // A null entry keeps the current callback, so hooks may be set a few at a time and none becomes
  // null.
  if (hooks.connect) h.connect = hooks.connect;
  if (hooks.close) h.close = hooks.close;
  if (hooks.bounds) h.bounds = hooks.bounds;
  if (hooks.background) h.background = hooks.background;
  if (hooks.draw) h.draw = hooks.draw;
  if (hooks.releaseLayer) h.releaseLayer = hooks.releaseLayer;
  if (hooks.layerState) h.layerState = hooks.layerState;
  if (hooks.preview) h.preview = hooks.preview;
}

const WmsTableHooks &GetWmsTableHooks() { return Hooks(); }

}  // namespace cv
