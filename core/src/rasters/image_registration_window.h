// The image registration window (window type 21): the user places control points on an
// image, gives each its map coordinates, chooses the coordinate system and the units the
// coordinates are shown in, and confirms. One at a time. With no display it is worked by
// the run's answers for its template 6370 (controls: 4 OK, 5 Cancel, 6 and 7 zoom, 8 edit
// the selected point, 9 units, 10 projection, 11 delete the selected point, 12 show it,
// 13 the point list, 19 a new point, 20 help, 21 the control-point tool of map windows,
// whose clicks give points their map positions); the point dialog is 6360 (4 label, 5 and 6
// x and y, 7 and 8 pixel x and y) and the units dialog 6350 (list 4).
#pragma once

#include "rasters/image_view_window.h"
#include "windows/registry/window_registry.h"

namespace cv {

enum ImageRegistrationMessage : unsigned {
  kTextPointLabel = 3230,
  kTextPointTabStops = 3716,
  kTextHintNoPoint = 3718,
  kTextHintPoint = 3719,
  kTextEditPointCaption = 3720,
  kTextNewPointCaption = 3721,
  kTextOpenUnregistered = 5029,
  kTextRegister = 5030,
  kTextRegistrationTitle = 63741,
};

constexpr unsigned kRegistrationTemplate = 6370;
constexpr unsigned kControlPointDialog = 6360;
constexpr unsigned kUnitsDialog = 6350;

// 1 when the window opened (or, without a window, the completion was called); 0 after
// posting why not. The set-up stays the caller's; the window edits a copy of its points
// and hands them over when confirmed.
int OpenRegistrationWindow(RasterImageState *image, ControlPointSetup *setup, TableRecord *owner,
                           ImageWindowCompletion completion, void *context, int noWindow);
// Closing: confirmed asks for three points that give a transform (the window stays
// otherwise and 0 is answered).
int CloseRegistrationWindow(FwObject window, int confirmed);
int HandleRasterRegistrationEvent(FwObject window, WindowEvent *event, void **data);
// The control-point tool clicked in a map window: the clicked position (the map's
// coordinates) for a new point, or for the selected one, through the point dialog. 0 after
// posting 1231 without a registration window.
int AddPointFromMap(FwObject mapWindow, const DblPoint *mapPoint);
int IsRegistrationWindowOpen();
FwObject GetRegistrationWindow();
int GetRegistrationViewRect(IntRect *out);
// The working record of the open window (null when none).
ImageViewWindowRecord *GetRegistrationRecord();

// Every point's label becomes message 3230 with its number (1 the first).
void RenumberControlPoints(ControlPoint *points, int count);
// The points' transform (pixel to map coordinates) and each point's residual in pixels;
// 0 when the points give none.
int ControlPointResiduals(const ControlPoint *points, int count, double *residuals, double t[12]);

void InstallImageRegistrationWindow();

}  // namespace cv
