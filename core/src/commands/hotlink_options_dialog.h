// The HotLink options of one layer as Layer Control edits it (its HotLinks button): the
// list of what a click with the HotLink tool opens on the layer's objects or labels, each
// an expression of the layer's table with the parts it opens on, whether a file name is
// taken from the table's folder, and whether it is in use. The dialog works on a copy;
// OK puts the list into the layer given (Layer Control's working copy: nothing reaches the
// map until Layer Control applies), and with "save as the table's defaults" also writes it
// into the table's metadata at once.
#pragma once

#include "windows/map/map_window.h"

namespace cv {

// 1 when the user accepted (the layer then holds the new list), 0 on Cancel.
int RunHotlinkOptions(LayerRecord *layer);

}  // namespace cv
