// The digitizer: a tablet related to map coordinates by control points. Each point pairs a
// spot digitized on the tablet (counts) with its map position; three or more give, by a
// least-squares affine fit, the map-to-tablet transform and its inverse, and each point's
// residual (how far its digitized spot lies from where the transform puts it). The tablet's
// buttons become mouse events of the map window: the primary button presses and releases,
// the secondary one double-clicks (or, when one button plays both parts, a second press
// within the double-click time does).
//
// The setup (control points, the coordinate system they are typed in, the tablet's button
// roles and the tablet it was made with) is kept in the run's DigitizerState and changed only
// through the setup dialog (menu command 803 of a map window).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "rect.h"
#include "windows/registry/window_registry.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_dialogs.h"

namespace cv {

struct ControlPointRecord {
  double residual = 0;
  double mapX = 0, mapY = 0;
  double longitude = 0, latitude = 0;
  std::int32_t tabletX = 0, tabletY = 0;
  char name[32] = {};
};

// t0..t5 tablet to map (X = t0 u + t1 v + t2, Y = t3 u + t4 v + t5), t6..t11 map to tablet
// (u = t6 X + t7 Y + t8, v = t9 X + t10 Y + t11).
struct DigitizerTransform {
  double t[12] = {};
};

// 1 on success; 0 for fewer than 3 points or points in a line (no fit).
int ComputeDigitizerTransform(const ControlPointRecord *points, int count, DigitizerTransform *out);
// Fills t0..t5 from t6..t11; 0 when the forward transform cannot be inverted.
int InvertAffineTransform(DigitizerTransform *t);
// The residual of a point: the distance between its digitized tablet spot and the one the
// transform predicts, in tablet counts, or in the paper unit with inPaperUnits.
void ComputeControlPointResidual(ControlPointRecord *point, const DigitizerTransform &t,
                                 int inPaperUnits = 0);

// Mouse event kinds the tablet's buttons make.
enum TabletEventKind : int { kTabletDown = 6, kTabletUp = 7, kTabletMove = 8, kTabletDoubleClick = 9 };

struct TabletButtons {
  int primaryButton = 1;    // 1-based
  int secondaryButton = 2;
  bool primaryWas = false, secondaryWas = false;
  std::uint32_t lastButtons = 0;
  std::uint32_t pressTime = 0;  // hundredths of a second
};
// The event kind of a new button state (bits, button n is bit n - 1) at a time, given the
// double-click time; the state follows.
int UpdateTabletButtons(TabletButtons *state, std::uint32_t buttons, std::uint32_t now,
                        std::uint32_t doubleClickTime);
// The mouse events the map window gets for an event kind (a click before a double click of
// a secondary button of its own): their count, into out.
int TabletEventSequence(int kind, const TabletButtons &state, int out[3]);

// ---- The run's setup and the tablet -----------------------------------------------------------
enum DigitizerFlag : std::uint32_t {
  kDigitizerPrimaryHeld = 1u << 0,
  kDigitizerSecondaryHeld = 1u << 1,
  kDigitizerTransformValid = 1u << 2,
  kDigitizerGeographic = 1u << 3,   // points are entered as longitude and latitude
  kDigitizerGeoPointValid = 1u << 4,
};

struct DigitizerState {
  DblPoint geoPoint{0, 0};                   // the puck's position, geographic (flag bit 4)
  DatumBlock geoDatum{};                     // the datum that goes with it
  int eventKind = kTabletMove;               // the kind of the tablet event being delivered
  std::int32_t tabletPos[2] = {0, 0};
  std::int32_t setupSize[2] = {0, 0};        // the tablet's counts when stored (0: not stored)
  std::int32_t setupResolution[2] = {0, 0};  // its counts per inch, truncated
  TabletButtons buttons;
  std::uint32_t flags = 0;
  int buttonCount = 0;
  std::vector<ControlPointRecord> points;
  IntRect pointBounds{0, 0, 0, 0};
  CoordSys coordSys{};                       // with the tablet-to-map transform as its affine part
  CoordSys setupCoordSys{};                  // the system the points were given in, as given
  DigitizerTransform transform;
};

enum DigitizerMessage : unsigned {
  kTextDigitizing = 3713,
};

// The state of the run; the tablet's library is bound on first use.
DigitizerState *GetDigitizerState();
// The run's state when something made it already, else null: for those that only read a
// setup (a workspace being written), which a run that never used the digitizer has not.
const DigitizerState *DigitizerStateIfMade();
void ShutdownDigitizer();
int IsTabletAvailable();
int IsDigitizingOn();
// Switches digitizing on (1 when it is on after the call) or off. Switching on checks the
// setup against the tablet (514), the points (515) and the transform (516), each posted.
int SetDigitizerActive(int on);
// TabletEnable through the run's state; 1 on success. Enabling starts the tablet timer,
// disabling stops it first.
int EnableTablet(int on);

// ---- Digitizer mode: the tablet driving the front map window -------------------------------
// The timer of the hidden application window that polls the tablet while a map window is
// bound; the shell starts and stops it through these hooks and calls ProcessTabletInput
// when it fires (nothing polls while no shell installed them).
constexpr unsigned kTabletTimerId = 347;
constexpr unsigned kTabletTimerInterval = 10;  // milliseconds
struct DigitizerTimerHooks {
  void (*start)() = nullptr;
  void (*stop)() = nullptr;
};
void SetDigitizerTimerHooks(const DigitizerTimerHooks &hooks);
// The map window the tablet drives (0 none).
FwObject GetDigitizerWindow();
// Binds the tablet to a map window, or releases it (a window of another kind, 0, or any
// window while a modal dialog runs); only while digitizing is on. 1 when the window is
// bound after the call.
int BindDigitizerToWindow(FwObject window);
// One poll of the tablet (the timer's tick): the puck's position through the setup's
// transform, the crosshair, and the tablet event delivered to the bound window.
void ProcessTabletInput(int shiftDown, int ctrlDown);
// A tablet event from the input (an "@tablet" line of a batch run, a tablet event of the
// desktop): the puck at (x, y) in tablet counts holding the button bits. The first one
// attaches the event-fed tablet when no tablet library is bound; while digitizing is on,
// the bound map window gets the event as a poll delivers it. 1 when a window was bound and
// got it.
int DeliverTabletEvent(std::int32_t x, std::int32_t y, std::uint32_t buttons, int shiftDown, int ctrlDown);
// The map window says where the event it hands its tool came from (1 the tablet).
void SetDigitizingMode(int fromTablet);
// The window is the bound one and its current event came from the tablet.
int IsDigitizingWindow(FwObject window);
// A window is bound and the puck holds a button (the map window then ignores the mouse).
int IsTabletButtonHeld();
// Writes the kind of the tablet event (6 press, 7 release, 8 move, 9 double-click) into
// the event's code; 0 when no window is bound.
int GetDigitizerMode(WindowEvent *event);
// The puck's position for the bound window. Each answers 0 when the window is not the
// bound one, when force is 0 and the current event did not come from the tablet, or when
// no position has been read yet.
int GetDigitizerMapPoint(FwObject window, DblPoint *out, int force);   // device pixels, doubles
int GetDigitizerPoint(FwObject window, IntPoint *out, int force);      // the same rounded
int GetDigitizerDevicePoint(FwObject window, IntPoint *out, int force);
int GetDigitizerIntPoint(FwObject window, const CoordSys *cs, IntPoint *out, int force);
int GetDigitizerGeoPoint(FwObject window, DblPoint *point, DatumBlock *datum, int force);
int GetTabletPosition(FwObject window, IntPoint *out, int force);      // tablet counts
// Removes the crosshair from the bound window (before it redraws).
void EraseDigitizerCrosshair(FwObject window);
// The map window's part and the windows' activation and close (menu layer's installer).
void InstallDigitizerMode();

// The tablet's facts as the setup dialogs read them when they open.
struct TabletFacts {
  int buttons = 0;
  std::int32_t width = 0, height = 0;
  double resolutionX = 0, resolutionY = 0;
  int paperUnit = 2;   // the unit tablet positions are shown in
  int decimals = 0;    // places that show one count in that unit
};
// Reads them from the tablet and keeps them as the last read (the residuals in paper units
// use the last read).
TabletFacts ReadTabletFacts();
const TabletFacts &LastTabletFacts();
// A tablet position in the paper unit.
void TabletToPaperUnits(const TabletFacts &facts, std::int32_t x, std::int32_t y, double out[2]);
void TabletToPaperUnitsF(const TabletFacts &facts, double x, double y, double out[2]);

// One item of the control-point list: name, x, y and residual (or "-----" without a
// transform), separated by tabs; x and y are the longitude and latitude (6 places) when
// geographic, else the map coordinates in unit (2 places). Index -1 appends.
void FormatControlPointItem(FwObject list, const ControlPointRecord &point, int index, bool geographic,
                            int unit, bool residualValid, const TabletFacts &facts);

// The setup dialog of a map window (template 3740). 1 when it was confirmed.
int RunDigitizerSetupDialog(FwObject mapWindow);

// A setup as the dialog or the Set Digitizer statement makes it: the control points (map
// positions in the system's units, with their longitude and latitude), the system they
// are in, whether they were entered in degrees, the button roles and the tablet it was
// made on (0: not stored).
struct DigitizerSetup {
  std::vector<ControlPointRecord> points;
  CoordSys cs{};
  bool geographic = false;
  int primaryButton = 1, secondaryButton = 2;
  std::int32_t size[2] = {0, 0};
  std::int32_t resolution[2] = {0, 0};
};
// Replaces the run's setup, fitting the transform from the points; then mode 1 switches
// digitizing on (the answer is SetDigitizerActive's), 0 off, -1 leaves it as it is.
int StoreDigitizerSetup(const DigitizerSetup &setup, int mode);
constexpr int kDigitizerSetupCommand = 803;
// The run's setup as the Set Digitizer statement that makes it again, for the end of a
// workspace: the control points with their labels, the coordinate system, the units the
// points are written in, the tablet's size and resolution, the buttons and the mode. ""
// when the setup has no control points.
std::string DigitizerWorkspaceText();

// The dialogs that read the tablet while they are open (capture 3750, buttons 3780).
// The capture dialog takes the position of the first press into (*x, *y): 1 when it did.
int RunCapturePointDialog(const TabletFacts &facts, std::int32_t *x, std::int32_t *y);
// The buttons dialog: the first and second presses become the primary and secondary
// buttons; 1 when both were given.
int RunTabletButtonsDialog(int *primary, int *secondary);
// A device step of a dialog script (the answers file's tablet lines) for the stand-in
// tablet; 0 when no stand-in is in use.
int TakeTabletStep(FwObject dialog, const FwScriptStep &step);
// Menu command 803 with the front window: the setup of a map window.
int RunDigitizerSetupCommand(long id);
// Menu command 816, Digitizer Mode: switches digitizing on or off as Set Digitizer Mode
// does; the command is checked while digitizing is on.
constexpr int kDigitizerModeCommand = 816;
int RunDigitizerModeCommand(long id);

}  // namespace cv
