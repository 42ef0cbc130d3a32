// The label tool of map windows (tool 14): a click places the label of the object under
// the pointer at the click, as an edited label of its row.
#pragma once

#include <cstdint>

#include "windows/map/map_tools.h"

namespace cv {

// Places the label of the layer's row with its anchor at the client pixel (the Set Map
// statement's Label Object clause, run as typed). 0 when the layer's labels are never
// shown or the statement failed.
int PlaceLabelAtPoint(FwObject window, LayerRecord *layer, std::int32_t row, IntPoint pixel,
                      const TableRecord *member = nullptr);
// A press places the label of the top object whose label can be placed; a beep when none.
int HandleLabelTool(FwObject window, WindowEvent *event);

}  // namespace cv
