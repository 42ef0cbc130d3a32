// The style dialog of one shown label of a map layer: its font, text, anchor position,
// angle, offset and call-out pen. The change becomes a "Label Object" clause of the Set
// Map statement, run as typed, so that it is kept as an edited label of the layer's row
// (the table is not touched) and written back with the map.
#pragma once

#include <cstdint>

#include "windows/map/map_window.h"
#include "objects/object_record.h"
#include "platform/framework/framework.h"
#include "rect.h"

namespace cv {

enum LabelStyleDialogText : unsigned {
  kLabelStyleDialog = 3475,
};

// Runs the dialog over label (a text object: what the window shows for layer's row).
// OK with a change runs the clause of the changed values; nothing changed, Cancel, or an OK
// that cannot be taken (an angle outside 0..360, an offset outside 0..200: the dialog stays
// open) leave the layer as it was. Emptying the text hides the label and keeps its text.
// 0 when the label cannot be read (no dialog then) or the clause failed (message 3288).
// member names the member table of a seamless layer's row.
int RunLabelStyleDialog(FwObject window, LayerRecord *layer, std::int32_t row,
                        const ObjectRecord *label, const char *member = nullptr);
// The dialog for the topmost label the window shows at a window pixel (the information
// tool's pick of a label): -1 when no label is shown there, else RunLabelStyleDialog's answer.
int RunLabelStyleDialogAt(FwObject window, MapWindowRecord *map, DblPoint pixel);

}  // namespace cv
