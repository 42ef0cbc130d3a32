// A layer's HotLink list made from HotLinks edited apart from any layer (the HotLink
// options dialog edits its rows in a list of its own).
#pragma once

#include <vector>

#include "windows/map/map_window.h"

namespace cv {

// A new list holding the HotLinks in order (null for none), freed with FreeLayerHotlinkList
// or taken over by SetLayerHotlinks.
LayerHotlinkList *NewLayerHotlinkList(const std::vector<MapHotlink> &items);

}  // namespace cv
