// The dialogs on the desktop: every dialog that no script or answer works is shown on the
// display with its controls as real widgets, and what the user does to them reaches the
// dialog's procedure as the headless toolkit's steps do (platform/framework/fw_dialogs.h).
#pragma once

#include "platform/desktop/desktop_abi.h"

namespace cv {

// The display shows the dialogs from now on (the desktop session opened) or no longer.
void StartDesktopDialogs();
void StopDesktopDialogs();
// The folder browser and the colour dialog ask the display's own choosers from now on, or no
// longer.
void StartDesktopChoosers();
void StopDesktopChoosers();
// The host's operations: the shown dialogs as text, and the user's input to one of them.
const char *DescribeDesktopDialogs();
void DeliverDesktopDialogInput(CvdWindow dialog, const CvdDialogInput *input);
int PaintDesktopDialogControl(CvdWindow dialog, int control, CvdPixels *out);
// The tooltip a window armed (the map's object tips), once the pointer rested at x, y.
const char *DesktopTooltip(CvdWindow window, int x, int y, int rect[4]);
// The tip of a shown dialog's control at a point of it, for the display (UTF-8, line feeds).
const char *DesktopControlTip(CvdWindow dialog, int control, int x, int y, int rect[4]);

}  // namespace cv
