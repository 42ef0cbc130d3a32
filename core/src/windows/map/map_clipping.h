// What the map's drawing needs of its clip while it paints (map_clipping.cpp): the clip
// object's outline as a device region of the target, and the object-by-object drawing
// through the clip in the three clip modes.
#pragma once

#include "coordsys/coordsys.h"
#include "windows/map/map_window.h"
#include "objects/object_record.h"
#include "platform/graphics/graphics.h"
#include "render/style_clause.h"

namespace cv {

struct MapClipPaint {
  bool on = false;
  int mode = kClipDisplayAll;
  FwRegion region = nullptr;          // the clip object's outline in target pixels
  ObjectHandle layerCopy = nullptr;   // the clip object in the system of the layer drawn
  const LayerRecord *copyLayer = nullptr;
};

// At the start of a paint: builds the device region when clipping is on; in Display All it
// clips everything drawn on the target from now on.
void BeginMapClipping(MapWindowRecord *map, FwObject target, const IntRect *rect,
                      const CoordSys *display, MapClipPaint *clip);
// The region of Display All also clips another target drawn for the same paint.
void SelectMapClip(FwObject target, const MapClipPaint *clip);
// At the end: the region is released and the target's clip is its rectangle again.
void EndMapClipping(FwObject target, const IntRect *rect, MapClipPaint *clip);
// Draws one object of a layer through the clip; 1 when it was drawn.
int DrawObjectClipped(FwObject target, const ObjectRecord *o, const LayerRecord *layer,
                      const DisplayContext *ctx, const StyleSet *styles, MapClipPaint *clip);

// Labels under Display PolyObj and Overlay, which clip object by object: the clip object
// in the system of the layer's table, for the caller to free; null when no clip takes
// labels away (clipping off, or Display All, which clips the labels with the whole paint).
ObjectHandle ClipObjectForLabels(const MapWindowRecord *map, const LayerRecord *layer);
// Whether the object gets no label under that clip: its centroid lies outside the clip
// object. A text is its own label, never taken away.
bool IsClippedAwayByCentroid(const ObjectRecord *o, const ObjectRecord *clipInLayer);

}  // namespace cv
