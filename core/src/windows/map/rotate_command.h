// The Rotate command of the Objects menu (1625): the selected objects turn by an angle
// around a point. The dialog (template 6230) asks the angle and the point; the point
// starts at the centre of the selection, can be typed in the map's coordinates or picked
// on the map with a one-shot tool (46), after which the dialog comes back with the angle
// typed before. What runs is an Update statement with RotateAtPoint, composed as a user
// would type it, in the map's coordinate system.
#pragma once

#include <cstdint>

#include "coordsys/coordsys.h"
#include "platform/framework/framework_app.h"
#include "windows/registry/window_registry.h"

namespace cv {

constexpr unsigned kCmdRotateObjects = 1625;
constexpr int kMapToolRotatePoint = 46;

// The remembered state (until the program ends).
struct RotateState {
  std::int16_t state = 0;     // 0 cancelled or fresh, 1 confirmed, 2 waiting for a point on the map
  double angle = 0;           // degrees
  std::int16_t recomputePoint = 1;
  FwObject window = 0;
  DblPoint point{};           // geographic
  CoordSys cs{};              // the window's
  std::int32_t previousTool = 0;
};

// 1 when the rotation ran, or the dialog was cancelled or is waiting for a point on the
// map; 0 when the statement failed. Without a window nothing happens.
std::int16_t RunRotateObjectsCommand(FwObject window);
// The rotation-point tool's events: a click takes the point and reopens the dialog, Esc
// reopens it unchanged, a cancelled tool only puts the previous tool back. 1 when taken.
int HandleRotatePointTool(FwObject window, WindowEvent *event);
// The centre of the selection's objects (the anchor point of a single object), geographic.
int ComputeRotationCentre(RotateState *state);
const RotateState &GetRotateState();
void ForgetRotateState();
// Chains the rotation-point tool in front of the map tools' dispatcher.
void InstallRotatePointTool();

}  // namespace cv
