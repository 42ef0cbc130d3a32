// The runtime record of an open WMS table and its per-layer image entries (the web-service
// layer's own; others see only wms_tables.h).
#pragma once

#include <list>

#include "foundation/paths.h"
#include "foundation/vfile.h"
#include "coordsys/coordsys.h"
#include "rect.h"
#include "webservices/wms/wms_tables.h"

namespace cv {

struct WmsImageEntry {
  const void *key = nullptr;     // the layer the image belongs to: compared, never used
  char path[kMaxPath] = {};      // its temporary file, made with the entry
  int width = 0, height = 0;     // the size the last fetch returned
  DblRect extent{0, 0, 0, 0};    // the extent it was fetched for
};

struct WmsRuntime {
  std::list<WmsImageEntry> entries;
  void *request = nullptr;       // the library's request, owned
};

// What a layer's image is fetched for in a map (wms_image_frame.cpp): the extent of the
// table's system the painted rectangle shows within the layer's bounds (in a map of another
// system the bounds of the rectangle's outline there, a pole inside it included; the layer's
// whole bounds when the outline reaches past either system), the device pixels it covers
// within that rectangle, and whether the image is warped into the map's system.
struct WmsImageFrame {
  DblRect extent{0, 0, 0, 0};
  IntRect destination{0, 0, 0, 0};
  bool warped = false;
};
// False when the painted rectangle shows nothing of the layer.
bool PlanWmsImageFrame(const CoordSys *display, const CoordSys *cs, WmsRuntime *runtime, const IntRect *device,
                       WmsImageFrame *out);
// The table's system whose internal coordinates are the pixels of an image of width x height
// fetched for the extent: pixel edge (0, 0) at its top left corner.
CoordSys FetchedImageSystem(const CoordSys &cs, const DblRect &extent, int width, int height);

WmsRuntime *LayerWmsRuntime(const LayerRecord *layer);
WmsImageEntry *FindWmsImageEntry(WmsRuntime *runtime, const void *key);
void CountWmsServerCall();

}  // namespace cv
