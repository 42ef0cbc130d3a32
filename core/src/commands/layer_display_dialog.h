// The display options of one layer as Layer Control edits it (its Display button): the
// dialog works on a copy, and OK puts the chosen settings into the layer given (Layer
// Control's working copy; nothing reaches the map until Layer Control applies).
#pragma once

#include "windows/map/map_window.h"

namespace cv {

// 1 when the user accepted (the layer then holds the new settings), 0 on Cancel.
int RunLayerDisplayDialog(MapWindowRecord *map, LayerRecord *layer);

}  // namespace cv
