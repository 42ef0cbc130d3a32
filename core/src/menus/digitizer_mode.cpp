// Digitizer mode: once the setup relates the tablet to the map, the tablet drives the map
// window in front. Switching it on checks the setup against the tablet; the binding follows
// the front window (a map window binds, anything else or a modal dialog lets go); the
// shell's timer polls the tablet while a window is bound, and each poll takes the puck's
// counts through the setup's transform (the affine part of its coordinate system) to a
// geographic point, moves the crosshair when the point moved on the screen, and hands the
// window a tablet event that its tools take as a mouse event. While the window handles
// such an event its tools ask here for the puck's exact position instead of the pixel's.
#include <algorithm>
#include <cstdint>

#include "dialogs/dialog_runner.h"
#include "menus/digitizer.h"
#include "foundation/error_stack.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "menus/menus_internal.h"
#include "language/interpreter/interpreter.h"
#include "foundation/numbers.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_menus.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "windows/tool_windows/status_bar.h"
#include "windows/registry/window_registry.h"
#include "platform/framework/framework_app.h"
#include "platform/graphics/graphics.h"
#include "platform/tablet/tablet_library.h"
#include "platform/tablet/tablet_stand_in.h"

namespace cv {

namespace {

constexpr int kDigitizingPane = 3;
constexpr std::uint32_t kCrosshairColour = 0x808080;

struct Mode {
  bool on = false;
  FwObject bound = 0;
  bool tabletInput = false;   // the event the bound window handles came from the tablet
  bool crosshairShown = false;
  FwObject crosshairWindow = 0;
  IntPoint crosshairAt{};
};

Mode &M() {
  static Mode m;
  return m;
}

// The state only once something made it: the queries must not bind the tablet's library.
DigitizerState *StateIfBound() { return M().bound ? GetDigitizerState() : nullptr; }

// A horizontal line across the client width and a vertical one across its height through
// the point, in XOR with the grey pen: drawn twice it is gone. The crossing pixel is drawn
// once so that it too comes back.
void DrawDigitizerCrosshair(FwObject window, IntPoint p) {
  FwObject target = window && IsWindowInList(window) ? GetOffscreenTarget(window) : 0;
  if (!target) return;
  int c[4] = {0, 0, 0, 0};
  GetWindowClientRect(window, c);
  const int width = c[2] - c[0], height = c[3] - c[1];
  FwDrawTools saved{};
  GetDrawTools(target, &saved);
  const int smoothing = SetSmoothingMode(target, 0);
  FwPen pen{1, 2, 0, kCrosshairColour};
  SetPen(target, &pen);
  SetRasterOp(target, kRopXorPen);
  DrawLine(target, p.x, 0, p.x, height);
  DrawLine(target, 0, p.y, p.x, p.y);
  DrawLine(target, p.x + 1, p.y, width, p.y);
  SetSmoothingMode(target, smoothing);
  SetDrawTools(target, &saved);
  InvalidateWindow(window, nullptr);
}

void ToggleCrosshairOn(FwObject window, IntPoint p) {
  Mode &m = M();
  DrawDigitizerCrosshair(window, p);
  m.crosshairShown = true;
  m.crosshairWindow = window;
  m.crosshairAt = p;
}

void ResetDigitizerState() {
  DigitizerState *st = GetDigitizerState();
  st->geoPoint = DblPoint{0, 0};
  st->tabletPos[0] = st->tabletPos[1] = 0;
  st->flags &= ~(kDigitizerPrimaryHeld | kDigitizerSecondaryHeld | kDigitizerGeoPointValid);
  TabletButtons &b = st->buttons;
  b.primaryWas = b.secondaryWas = false;
  b.lastButtons = 0;
  b.pressTime = 0;
  st->buttonCount = TabletGetNumButtons();
  // Roles the tablet has no button for fall back on its first two.
  if (b.primaryButton < 1 || b.primaryButton > st->buttonCount) b.primaryButton = 1;
  if (b.secondaryButton < 1 || b.secondaryButton > st->buttonCount)
    b.secondaryButton = std::max(1, std::min(st->buttonCount, 2));
  st->eventKind = kTabletMove;
}

void Unbind() {
  Mode &m = M();
  if (!m.bound) return;
  const FwObject window = m.bound;
  EnableTablet(0);
  EraseDigitizerCrosshair(window);
  m.bound = 0;
  m.tabletInput = false;
}

// Every way digitizing ends: no window keeps the tablet and the pane says nothing.
void EndDigitizing() {
  Unbind();
  M().on = false;
  SetStatusPaneText(kDigitizingPane, "");
  CheckFwMenuCommand(kDigitizerModeCommand, 0);
}

bool Ready(FwObject window, int force) {
  const Mode &m = M();
  if (!window || window != m.bound || (!force && !m.tabletInput)) return false;
  const DigitizerState *st = StateIfBound();
  return st && (st->flags & kDigitizerGeoPointValid);
}

// ---- What the other layers reach ----------------------------------------------------------

void BindFromDialogRunner(FwObject window) { BindDigitizerToWindow(window); }
void BindActivated(FwObject window) { BindDigitizerToWindow(window); }


void WindowClosing(FwObject window) {
  if (window && window == M().bound) BindDigitizerToWindow(0);
}

void ToggleFromKey() { SetDigitizerActive(IsDigitizingOn() ? 0 : 1); }

void RedrawDigitizerCrosshair(FwObject window) {
  // The window's picture was drawn anew without it: it goes back where it was.
  const Mode &m = M();
  if (m.crosshairShown && m.crosshairWindow == window) DrawDigitizerCrosshair(window, m.crosshairAt);
}

int PointSource(FwObject window, IntPoint *out) { return GetDigitizerPoint(window, out, 0); }
int PointSourceF(FwObject window, DblPoint *out) { return GetDigitizerMapPoint(window, out, 0); }
int GeographicSource(FwObject window, DblPoint *out, DatumBlock *datum) {
  return GetDigitizerGeoPoint(window, out, datum, 0);
}
int PointInSource(FwObject window, const CoordSys *cs, IntPoint *out) {
  return GetDigitizerIntPoint(window, cs, out, 0);
}

}  // namespace

void EndDigitizerMode() {
  Mode &m = M();
  if (m.on || m.bound) EndDigitizing();
  m = Mode{};
}

int IsDigitizingOn() { return M().on ? 1 : 0; }
FwObject GetDigitizerWindow() { return M().bound; }

int SetDigitizerActive(int on) {
  if (!on) {
    EndDigitizing();
    return 0;
  }
  // Asked for by a statement or the key, digitizing without a tablet would fail unseen.
  if (!IsTabletAvailable()) {
    EndDigitizing();
    PostError(4, kMsgDigitizerNoTablet, nullptr, nullptr);
    return 0;
  }
  DigitizerState *s = GetDigitizerState();
  // A setup made with another tablet does not fit this one.
  std::int32_t width = 0, height = 0;
  double rx = 0, ry = 0;
  TabletGetDimensions(&width, &height);
  TabletGetResolution(&rx, &ry);
  const std::int32_t now[4] = {width, height, static_cast<std::int32_t>(rx), static_cast<std::int32_t>(ry)};
  const std::int32_t stored[4] = {s->setupSize[0], s->setupSize[1], s->setupResolution[0], s->setupResolution[1]};
  unsigned refusal = 0;
  for (int i = 0; i < 4 && !refusal; ++i)
    if (stored[i] != 0 && stored[i] != now[i]) refusal = kMsgDigitizerOtherTablet;
  if (!refusal && s->points.size() < 3) refusal = kMsgDigitizerFewPoints;
  if (!refusal && !(s->flags & kDigitizerTransformValid)) refusal = kMsgDigitizerNoTransform;
  if (refusal) {
    EndDigitizing();
    PostError(4, refusal, nullptr, nullptr);
    return 0;
  }
  Unbind();
  M().on = true;
  if (!BindDigitizerToWindow(GetFrontWindow())) {
    EndDigitizing();
    PostError(4, kMsgDigitizerBindFailed, nullptr, nullptr);
    return 0;
  }
  SetStatusPaneText(kDigitizingPane, LoadResString(kTextDigitizing));
  CheckFwMenuCommand(kDigitizerModeCommand, 1);
  return 1;
}

int RunDigitizerModeCommand(long id) {
  if (id != kDigitizerModeCommand) return kMenuCommandNotMine;
  // The statement a user would type, echoed and recorded; its check of the setup and the
  // tablet says why digitizing cannot start.
  return RunStatementText(IsDigitizingOn() ? "Set Digitizer Mode Off" : "Set Digitizer Mode On", 1) ? 1 : 0;
}

int BindDigitizerToWindow(FwObject window) {
  Mode &m = M();
  if (!m.on) return 0;
  if (window && GetMapRecord(window) && GetModalDepth() == 0) {
    if (m.bound == window) return 1;
    if (!m.bound) {
      if (!EnableTablet(1)) return 0;
    } else {
      // The tablet stays enabled; only the window changes.
      EraseDigitizerCrosshair(m.bound);
      m.tabletInput = false;
    }
    m.bound = window;
    ResetDigitizerState();
    return 1;
  }
  Unbind();
  return 0;
}

void ProcessTabletInput(int shiftDown, int ctrlDown) {
  Mode &m = M();
  if (!m.bound || m.bound != GetFrontWindow()) return;
  std::int32_t x = 0, y = 0, bits = 0;
  if (!TabletGetState(&x, &y, &bits)) return;
  DigitizerState *st = GetDigitizerState();
  const FwObject window = m.bound;
  IntPoint before{};
  const bool hadPoint = GetDigitizerDevicePoint(window, &before, 1) != 0;
  st->flags |= kDigitizerGeoPointValid;
  st->tabletPos[0] = x;
  st->tabletPos[1] = y;
  // The counts as an internal point of the setup's system, whose affine part is the fit.
  const IntPoint counts{x, y};
  IntPointsToGeographic(&counts, &st->geoPoint, &st->coordSys, 1, &st->geoDatum);
  IntPoint now{};
  GetDigitizerDevicePoint(window, &now, 1);
  const bool moved = !hadPoint || before.x != now.x || before.y != now.y;
  if (moved) {
    EraseDigitizerCrosshair(window);
    ToggleCrosshairOn(window, now);
  }
  WindowEvent event{};
  event.code = kEvDigitizer;
  event.param1 = static_cast<std::uintptr_t>(static_cast<std::intptr_t>(now.x));
  event.param2 = static_cast<std::uintptr_t>(static_cast<std::intptr_t>(now.y));
  event.position = PackToolPoint(now.x, now.y);
  event.shift = shiftDown ? 1 : 0;
  event.control = ctrlDown ? 1 : 0;
  event.button = 0;
  const int kind = UpdateTabletButtons(&st->buttons, static_cast<std::uint32_t>(bits), GetFwTickHundredths(),
                                       GetDoubleClickHundredths());
  st->flags = (st->flags & ~(kDigitizerPrimaryHeld | kDigitizerSecondaryHeld)) |
              (st->buttons.primaryWas ? kDigitizerPrimaryHeld : 0u) |
              (st->buttons.secondaryWas ? kDigitizerSecondaryHeld : 0u);
  int kinds[3] = {kind, 0, 0};
  const int count = TabletEventSequence(kind, st->buttons, kinds);
  for (int i = 0; i < count; ++i) {
    // The window may let the tablet go while it handles an event (a dialog, a close).
    if (m.bound != window) break;
    st->eventKind = kinds[i];
    WindowEvent copy = event;
    DispatchWindowEvent(window, &copy);
  }
}

int DeliverTabletEvent(std::int32_t x, std::int32_t y, std::uint32_t buttons, int shiftDown, int ctrlDown) {
  AttachEventTablet();
  if (!IsStandInTabletInUse()) return 0;  // a library's tablet is polled, not fed
  SetStandInTabletState(x, y, buttons);
  const Mode &m = M();
  const bool bound = m.bound && m.bound == GetFrontWindow();
  ProcessTabletInput(shiftDown, ctrlDown);
  return bound ? 1 : 0;
}

void SetDigitizingMode(int fromTablet) { M().tabletInput = fromTablet != 0; }

int IsDigitizingWindow(FwObject window) {
  const Mode &m = M();
  return window && window == m.bound && m.tabletInput ? 1 : 0;
}

int IsTabletButtonHeld() {
  const DigitizerState *st = StateIfBound();
  return st && st->buttons.lastButtons != 0 ? 1 : 0;
}

int GetDigitizerMode(WindowEvent *event) {
  const DigitizerState *st = StateIfBound();
  if (!st || !event) return 0;
  event->code = static_cast<std::uint32_t>(st->eventKind);
  return 1;
}

int GetDigitizerGeoPoint(FwObject window, DblPoint *point, DatumBlock *datum, int force) {
  if (!Ready(window, force)) return 0;
  const DigitizerState *st = StateIfBound();
  if (point) *point = st->geoPoint;
  if (datum) *datum = st->geoDatum;
  return 1;
}

int GetDigitizerMapPoint(FwObject window, DblPoint *out, int force) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!out || !map || !Ready(window, force)) return 0;
  const DigitizerState *st = StateIfBound();
  GeographicToInternal(&st->geoPoint, out, &map->cs, 1, &st->geoDatum);
  return 1;
}

int GetDigitizerPoint(FwObject window, IntPoint *out, int force) {
  DblPoint p{};
  if (!out || !GetDigitizerMapPoint(window, &p, force)) return 0;
  DblPointsToInt(&p, out, 1);
  return 1;
}

int GetDigitizerDevicePoint(FwObject window, IntPoint *out, int force) {
  DblPoint p{};
  if (!out || !GetDigitizerMapPoint(window, &p, force)) return 0;
  DblPointsToDevice(&p, out, 1, 0);
  return 1;
}

int GetDigitizerIntPoint(FwObject window, const CoordSys *cs, IntPoint *out, int force) {
  if (!cs || !out || !Ready(window, force)) return 0;
  const DigitizerState *st = StateIfBound();
  GeographicToIntPoints(&st->geoPoint, out, cs, 1, &st->geoDatum);
  return 1;
}

int GetTabletPosition(FwObject window, IntPoint *out, int force) {
  if (!out || !Ready(window, force)) return 0;
  const DigitizerState *st = StateIfBound();
  *out = IntPoint{st->tabletPos[0], st->tabletPos[1]};
  return 1;
}

void EraseDigitizerCrosshair(FwObject window) {
  Mode &m = M();
  if (!m.crosshairShown || m.crosshairWindow != window) return;
  DrawDigitizerCrosshair(window, m.crosshairAt);
  m.crosshairShown = false;
  m.crosshairWindow = 0;
}

void InstallDigitizerMode() {
  MapDigitizerHooks map;
  map.eventKind = GetDigitizerMode;
  map.setDigitizingMode = SetDigitizingMode;
  map.isDigitizingWindow = IsDigitizingWindow;
  map.isTabletButtonHeld = IsTabletButtonHeld;
  map.toggle = ToggleFromKey;
  map.redrawCrosshair = RedrawDigitizerCrosshair;
  SetMapDigitizerHooks(map);
  MapPointerSources sources = GetMapPointerSources();
  sources.digitizerPoint = PointSource;
  sources.digitizerPointF = PointSourceF;
  sources.digitizerGeographic = GeographicSource;
  sources.digitizerPointIn = PointInSource;
  SetMapPointerSources(sources);
  DialogShellHooks shell = GetDialogShellHooks();
  shell.bindDigitizerToWindow = BindFromDialogRunner;
  if (!shell.getFrontWindow) shell.getFrontWindow = GetFrontWindow;
  SetDialogShellHooks(shell);
  WindowEvents().windowClosing.Add(WindowClosing);
  WindowRegistryHooks windows = GetWindowRegistryHooks();
  windows.windowActivated = BindActivated;
  SetWindowRegistryHooks(windows);
}

}  // namespace cv
