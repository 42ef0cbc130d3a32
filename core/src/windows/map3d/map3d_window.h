// 3D windows (type 28): a 3D map, whose grid layers become surfaces lifted by their cell
// values, or a prism map, whose region objects are extruded by an expression. Both are
// draped with a picture of the map they come from (or an image file) and drawn off screen
// by the 3D scene module (bin/cv3d.so over VTK) into the window's bitmap; printing and
// saved images draw them again at the output's size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/memory_handle.h"
#include "platform/framework/framework.h"

namespace cv {

struct TableRecord;

enum Map3DKind : int { kMap3DGrid = 1, kMap3DPrism = 2 };

// The camera and lights a creation asks for; what is not given keeps the defaults.
struct Map3DCameraRequest {
  double pitch = 0, roll = -45, yaw = 0, elevation = -55;
  // View up x, y, z, view-plane normal x, y, z, near and far clipping distances.
  double orientation[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  bool hasPosition = false, hasFocal = false;
  double position[3] = {0, 0, 0};
  double focal[3] = {0, 0, 0};
};

// The grid resolution of a 3D map made without one: every cell of its grids is sampled.
constexpr std::int32_t kMap3DEveryCell = 0x7FFFFFFF;

struct Map3DRequest {
  FwObject source = 0;           // the source map window (0 with map statements)
  std::string mapStatements;     // the MapString clause, or empty
  Map3DCameraRequest camera;
  bool hasLightPosition = false;
  double lightPosition[3] = {0, 0, 0};
  std::uint32_t lightColour = 0xFFFFFF;
  std::uint32_t background = 0xFFFFFF;
  bool hasResolution = false;
  std::int32_t resolution[2] = {kMap3DEveryCell, kMap3DEveryCell};
  double zScale = 1.0;
  std::string drapeImage;
  std::int16_t units = -1;       // the distance unit of grid values; -1 none
  // Prism maps: the layer (0-based in the source map) and the height expression's code
  // (not yet bound; the window takes it over).
  int layer = -1;
  MemHandle height = nullptr;
};

// Makes the window; 1 when it exists (0: errors posted, the request's code freed).
int CreateMap3DWindow(Map3DRequest *request, FwObject *made = nullptr);
int CreatePrismMapWindow(Map3DRequest *request, FwObject *made = nullptr);

// The changes Set Map3D makes, all checked before any is applied.
struct Map3DChange {
  bool refresh = false;
  std::vector<std::pair<int, double>> turns;   // Cv3dTurn codes and their angles/factors
  bool hasPosition = false, hasFocal = false, hasOrientation = false;
  double position[3] = {0, 0, 0}, focal[3] = {0, 0, 0}, orientation[8] = {};
  bool hasLightPosition = false, hasLightColour = false, hasBackground = false;
  double lightPosition[3] = {0, 0, 0};
  std::uint32_t lightColour = 0, background = 0;
  bool hasScale = false;
  double zScale = 1;
  bool hasResolution = false;
  std::int32_t resolution[2] = {2, 2};
  MemHandle label = nullptr;                  // taken over
};
// 1 when window is a 3D window with its scene.
int IsMap3DWindow(FwObject window);
// Applies the change (posting 1422 for a window that is not a 3D window); frees its code.
int ChangeMap3DWindow(FwObject window, Map3DChange *change);
// The table a prism window extrudes (null for a 3D map or another window).
TableRecord *Map3DPrismTable(FwObject window);

// The statements that recreate the window (workspace form); copies leave the placement out.
int Map3DWindowStatementsText(FwObject window, bool copy, std::string *out);

// A notch of the mouse wheel over the window: away from the user (delta above 0) zooms in
// by 1.1, towards the user out by 0.91; zooming in stops a tenth of the scene's larger side
// from the focal point. 1 when the window is a 3D window.
int ZoomMap3DByWheel(FwObject window, int delta);

// One tick of middle-button scrolling: the view moves by an offset of the pointer from
// the scroll's anchor taken the other way (dx, dy: 0 in the dead zone), a quarter of it
// in whole pixels and half as far as a drag of the pan tool by those pixels; the view is
// drawn again. 1 when the window is a 3D window.
int Move3DViewBy(FwObject window, int dx, int dy);

// Picking: the scene point under the window pixel and the row of the prism there (0 none).
int PickMap3D(FwObject window, int x, int y, double world[3], std::int32_t *row);

// What the properties dialog shows of a window.
struct Map3DSettings {
  int kind = kMap3DGrid;
  double lightPosition[3] = {0, 0, 0};
  std::uint32_t lightColour = 0xFFFFFF, background = 0xFFFFFF;
  double zScale = 1;
  std::int32_t resolution[2] = {0, 0};
  std::string expression;   // a prism map's height expression as text
  TableRecord *table = nullptr;
};
int GetMap3DSettings(FwObject window, Map3DSettings *out);

// A camera of the view dialog (position, focal point, view up), turned as the window's
// would be (codes of the 3D module: azimuth 1, elevation 2, dolly 6) or panned by pixels of
// the window; the window's own camera is left as it was.
struct Map3DViewCamera {
  double position[3], focal[3], viewUp[3];
};
int GetMap3DViewCamera(FwObject window, Map3DViewCamera *out);
int TurnMap3DViewCamera(FwObject window, Map3DViewCamera *camera, int turn, double value);
int PanMap3DViewCamera(FwObject window, Map3DViewCamera *camera, int dx, int dy);
// The view dialog's preview: the window's scene as the camera sees it, drawn over the whole
// target (an image target of the preview's size); the window's camera is left as it was.
int DrawMap3DViewPreview(FwObject window, const Map3DViewCamera &camera, FwObject target);
// The properties (2102) and view (2107) dialogs of a 3D window.
int RunMap3DPropertiesDialog(FwObject window);
int RunMap3DViewDialog(FwObject window);

// What the scene of a window holds now, for Map3DInfo and the window's statements: the
// camera, the window's light (colours packed 0xRRGGBB, each component times 255
// truncated), the background, with the record's scale, resolution, units and (prism maps)
// height expression.
struct Map3DState {
  int kind = kMap3DGrid;
  double zScale = 1;
  std::int32_t resolution[2] = {0, 0};
  std::int16_t units = -1;
  std::uint32_t background = 0, lightColour = 0;
  double lightPosition[3] = {0, 0, 0};
  double position[3] = {0, 0, 0}, focal[3] = {0, 0, 0}, viewUp[3] = {0, 0, 0};
  double viewPlaneNormal[3] = {0, 0, 0}, clipping[2] = {0, 0};
  std::string expression;
  bool stereo = false;
};
int GetMap3DState(FwObject window, Map3DState *out);
// Map3DInfo and its second name (installed with the window).
void InstallMap3DInfoFunction();

// Camera state of a window (position, focal point, view up), for the statement text and tests.
int GetMap3DCamera(FwObject window, double position[3], double focal[3], double viewUp[3]);
double GetMap3DZScale(FwObject window);

// A command of the window (203 copy, 2101 reset camera, 2103 refresh, 2104 wireframe,
// 2105 clone, 2106 previous view): 1 done, 0 failed, -1 not a 3D command.
int RunMap3DCommand(FwObject window, int command);

// The Create 3D map and Create prism map dialogs of a map window (commands 817, 818): the
// statement composed runs when the dialog is accepted; 1 done or cancelled.
int RunCreateMap3DDialog(FwObject map);
int RunCreatePrismMapDialog(FwObject map);

void InstallMap3DWindow();
// Its menu commands, on the menu layer's chain (installed by the shell).
void InstallMap3DCommands();

}  // namespace cv
