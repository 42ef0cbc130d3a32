// Object tips of map windows: a tooltip with the tip text of the object under a resting
// pointer, while the select, label, Info or HotLink tool is current and the object-tips
// preference (section 4, item 52) is on.
#pragma once

#include "windows/map/map_tools.h"

namespace cv {

// The dispatch's pointer moves; 1 when a tip was armed.
int UpdateObjectTip(FwObject window, int tool, const WindowEvent *event);
// Arms a tip at the client point (nothing when the last tip was armed there); 1 armed.
int ShowObjectTip(FwObject window, IntPoint pointer);
// The tip's text: the label text of the object at the armed point, blanks trimmed; its
// length, 0 when there is no object (or its window is gone).
int GetObjectTipText(char *text, int size);
// How many tips were armed so far.
int ObjectTipsArmed();

}  // namespace cv
