// The runtime record of an open WMS table and its per-layer image entries (the web-service
// layer's own; others see only wms_tables.h).
#pragma once

#include <list>

#include "paths.h"
#include "vfile.h"
#include "rect.h"
#include "wms_tables.h"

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

WmsRuntime *LayerWmsRuntime(const LayerRecord *layer);
WmsImageEntry *FindWmsImageEntry(WmsRuntime *runtime, const void *key);
void CountWmsServerCall();

}  // namespace cv
