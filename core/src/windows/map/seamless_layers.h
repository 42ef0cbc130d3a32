// A map layer of a seamless table stands for the member tables that meet the view: each is
// searched and drawn as a copy of the layer (same display mode and styles) over the
// member's own table and system.
#pragma once

#include <memory>
#include <vector>

#include "windows/map/map_window.h"

namespace cv {

bool IsSeamlessLayer(const LayerRecord *layer);
// Copies of the layer for each member whose catalogue extent meets the rectangle (in the
// catalogue's grid; null: every member), a later catalogue row first. The copies own
// nothing of the layer (no theme, labels, style list or HotLinks).
// The copy of the layer for one member table; null when it cannot be made.
std::shared_ptr<LayerRecord> SeamlessMemberLayer(const LayerRecord *layer, TableRecord *member);
std::vector<std::shared_ptr<LayerRecord>> SeamlessMemberLayers(const LayerRecord *layer,
                                                                const IntRect *catalogueRect);

}  // namespace cv
