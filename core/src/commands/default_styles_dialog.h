// The default styles of a layer's table as Layer Control edits them (its Default Styles
// button): the line, region and symbol styles new objects of the table take. OK on an
// editable layer stores them in the table's metadata and its .TAB at once; on any other
// layer it changes nothing.
#pragma once

#include "windows/map/map_window.h"

namespace cv {

// 1 when the user accepted, 0 on Cancel or when the styles could not be stored (posted).
int RunDefaultStylesDialog(LayerRecord *layer);

}  // namespace cv
