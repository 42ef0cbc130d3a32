// The Objects menu's commands that change the selected objects in their own rows, in the
// map or layout window in front: Smooth (1602) and Unsmooth (1603) set and clear the
// smoothing of the selected polylines; Convert to Regions (1604) and Convert to Polylines
// (1607) turn the selected objects into regions or polylines. Each change is one table
// operation, undone as one, and the windows redraw the rows it stored.
#pragma once

#include "platform/framework/framework.h"

namespace cv {

enum SelectionObjectCommand : long {
  kCmdSmooth = 1602,
  kCmdUnsmooth = 1603,
  kCmdConvertToRegions = 1604,
  kCmdConvertToPolylines = 1607,
};

// Sets (on) or clears the smoothing of the selected polylines of the window's editable
// layer. 0 with message 583 when no polyline is selected, 0 when a store fails; 1 otherwise
// (also when every polyline already had the wanted smoothing).
int SetSelectedPolylinesSmooth(FwObject window, int on);
// Turns each selected object that can become one (lines, arcs, polylines, regions,
// rectangles, rounded rectangles, ellipses) into a region (toRegion 1) or a polyline (0),
// keeping its styles; other objects and objects of that type already are left.
int ConvertSelectionObjects(FwObject window, int toRegion);

// Takes the four commands above (chained on Run Menu Command).
void InstallSelectionObjectCommands();

}  // namespace cv
