// Middle-button scrolling. One window scrolls at a time; its state is kept here from the
// button going down until the mode ends. The timer runs on the hidden application window
// (on the scrolled window itself when there is none), and its ticks reach PanScrollStep
// through the frame procedure.
#include "windows/events/pan_scroll.h"

#include <cstdlib>

#include "windows/browser/browser_window.h"
#include "windows/map3d/map3d_window.h"
#include "windows/map/map_window.h"
#include "windows/registry/window_registry.h"
#include "platform/framework/fw_window_services.h"

namespace cv {

namespace {

struct PanState {
  bool armed = false;
  bool latched = false;
  bool moved = false;
  bool stopPending = false;
  bool swallowChar = false;
  FwObject window = 0;
  int type = 0;
  int anchorX = 0, anchorY = 0;
  int pointerX = 0, pointerY = 0;
  double mediumStep = 0, largeStep = 0;  // map coordinates, or browser lines
  FwObject timerWindow = 0;
  int previousCursor = -1;
};
PanState g_pan;

bool Scrollable(int type) { return type == kWinMap || type == kWinBrowser || type == kWin3DMap; }

FwObject (*g_timerHolder)() = nullptr;

void StartTimer() {
  FwObject holder = g_timerHolder ? g_timerHolder() : 0;
  if (!holder) holder = g_pan.window;
  g_pan.timerWindow = holder;
  SetFwTimer(holder, kPanScrollTimerId,
             g_pan.type == kWinBrowser ? kPanScrollBrowserPeriod : kPanScrollMapPeriod);
}

// Everything the mode set up goes; the latched state included.
void FinishMode() {
  if (g_pan.timerWindow) KillFwTimer(g_pan.timerWindow, kPanScrollTimerId);
  if (g_pan.previousCursor >= 0 && g_pan.window && GetWindowRecord(g_pan.window))
    SetWinCursor(g_pan.window, g_pan.previousCursor);
  SetWinAttr(kFwApplication, kFwAttrPanScrollMode, 0);
  if (GetMouseCaptureWindow() == g_pan.window) ReleaseMouseCapture();
  // A 3D view is drawn once more as it was left.
  if (g_pan.type == kWin3DMap && g_pan.window && GetWindowRecord(g_pan.window)) InvalidateWindow(g_pan.window, nullptr);
  const bool swallow = g_pan.swallowChar;
  g_pan = PanState{};
  g_pan.swallowChar = swallow;
}

int DirectionCursor(int horizontal, int vertical) {
  // horizontal: 1 right, -1 left; vertical: 1 up, -1 down.
  static const int kCursors[3][3] = {
      // left, none, right
      {155, 148, 149},  // up
      {154, 156, 150},  // none
      {153, 152, 151},  // down
  };
  return kCursors[1 - vertical][horizontal + 1];
}

void ScrollBrowserLines(FwObject window, int vertical, int horizontal) {
  BrowserRecord *b = GetBrowserRecord(window);
  if (!b) return;
  const int lines = std::abs(vertical) > std::abs(horizontal) ? std::abs(vertical) : std::abs(horizontal);
  for (int i = 1; i <= lines; ++i) {
    if (i <= std::abs(vertical)) ScrollBrowser(window, b, 1, vertical > 0 ? 1 : 2, 0);
    if (i <= std::abs(horizontal)) ScrollBrowser(window, b, 0, horizontal > 0 ? 2 : 1, 0);
  }
}

}  // namespace

int BeginPanScroll(FwObject window, int x, int y) {
  if (g_pan.latched) {
    // The release of this press ends the latched mode.
    g_pan.stopPending = true;
    g_pan.armed = true;
    return 1;
  }
  int type = 0;
  if (!window || !GetWindowTypeAndData(window, &type, nullptr) || !Scrollable(type)) return 0;
  g_pan = PanState{};
  g_pan.window = window;
  g_pan.type = type;
  g_pan.anchorX = g_pan.pointerX = x;
  g_pan.anchorY = g_pan.pointerY = y;
  if (type == kWinMap) {
    MapWindowRecord *map = GetMapRecord(window);
    if (!map) return 0;
    const double width = map->view.x2 - map->view.x1;
    g_pan.mediumStep = width * 0.01;
    g_pan.largeStep = width * 0.1;
  } else if (type == kWinBrowser) {
    g_pan.mediumStep = 3;
    g_pan.largeStep = 7;
  }
  CaptureMouseToWindow(window);
  StartTimer();
  SetWinAttr(kFwApplication, kFwAttrPanScrollMode, 1);
  g_pan.latched = true;
  g_pan.armed = true;
  return 1;
}

void PanScrollPointerMoved(int x, int y) {
  if (!g_pan.window) return;
  g_pan.pointerX = x;
  g_pan.pointerY = y;
  if (g_pan.armed &&
      (std::abs(x - g_pan.anchorX) > kPanMoveThreshold || std::abs(y - g_pan.anchorY) > kPanMoveThreshold)) {
    g_pan.moved = true;
    g_pan.latched = false;
  }
}

void EndPanScroll(FwObject) {
  if (!g_pan.window) return;
  if (!g_pan.moved && !g_pan.stopPending) {
    // A click without moving: the mode stays, latched, until the next click or key.
    g_pan.armed = false;
    return;
  }
  FinishMode();
}

int EndPanScrollByInput() {
  if (!g_pan.window || !(g_pan.armed || g_pan.latched)) return 0;
  g_pan.stopPending = true;
  EndPanScroll(g_pan.window);
  return 1;
}

int CancelPanScroll() { return EndPanScrollByInput(); }

int PanScrollStep() {
  if (!g_pan.window) return 0;
  if (!GetWindowRecord(g_pan.window)) {
    // The window went while it scrolled.
    g_pan.window = 0;
    FinishMode();
    return 0;
  }
  const int dx = g_pan.pointerX - g_pan.anchorX, dy = g_pan.pointerY - g_pan.anchorY;
  const int horizontal = dx > kPanDeadZone ? 1 : dx < -kPanDeadZone ? -1 : 0;
  const int vertical = dy < -kPanDeadZone ? 1 : dy > kPanDeadZone ? -1 : 0;  // up is positive
  const int cursor = DirectionCursor(horizontal, vertical);
  if (g_pan.previousCursor < 0) g_pan.previousCursor = GetWinCursor(g_pan.window);
  SetWinCursor(g_pan.window, cursor);
  if (!horizontal && !vertical) return 0;
  if (g_pan.type == kWin3DMap)
    // The camera follows the pointer's offset itself, whatever its size past the dead zone.
    return Move3DViewBy(g_pan.window, horizontal ? -dx : 0, vertical ? -dy : 0);
  auto step = [](int offset) { return std::abs(offset) < kPanFarOffset ? g_pan.mediumStep : g_pan.largeStep; };
  const double vStep = vertical ? vertical * step(dy) : 0;
  const double hStep = horizontal ? horizontal * step(dx) : 0;
  if (g_pan.type == kWinMap) {
    MapWindowRecord *map = GetMapRecord(g_pan.window);
    if (!map) return 0;
    DblPoint centre{};
    double zoom = 0;
    GetMapCentreZoom(map, &centre, &zoom);
    centre.x += hStep;
    centre.y += vStep;
    SetMapCentre(g_pan.window, map, &centre);
    return 1;
  }
  if (g_pan.type == kWinBrowser) {
    ScrollBrowserLines(g_pan.window, static_cast<int>(vStep), static_cast<int>(hStep));
    return 1;
  }
  return 0;
}

int TakePanScrollCharacter() {
  if (!g_pan.swallowChar) return 0;
  g_pan.swallowChar = false;
  return 1;
}

bool IsPanScrollArmed() { return g_pan.armed; }
bool IsPanScrollLatched() { return g_pan.latched; }
bool IsPanScrollOn() { return g_pan.window != 0; }
FwObject GetPanScrollWindow() { return g_pan.window; }

void ResetPanScroll() {
  if (g_pan.window) FinishMode();
  g_pan = PanState{};
}

int HandlePanScrollMessage(FwObject window, unsigned message, std::uintptr_t, std::intptr_t lParam) {
  const int x = static_cast<std::int16_t>(lParam & 0xFFFF);
  const int y = static_cast<std::int16_t>((lParam >> 16) & 0xFFFF);
  switch (message) {
    case kFwMsgMButtonDown: return BeginPanScroll(window, x, y);
    case kFwMsgMButtonUp:
      if (!g_pan.window) return 0;
      EndPanScroll(window);
      return 1;
    case kFwMsgMouseMove:
      if (g_pan.window && window == g_pan.window) PanScrollPointerMoved(x, y);
      return 0;
    case kFwMsgLButtonDown:
    case kFwMsgRButtonDown:
    case kFwMsgNcLButtonDown:
    case kFwMsgNcRButtonDown:
    case kFwMsgSysKeyUp:
      return EndPanScrollByInput();
    case kFwMsgKeyUp:
    case kFwMsgChar: {
      if (EndPanScrollByInput()) {
        // The character of the key that ended the mode does not reach the window.
        if (message == kFwMsgKeyUp) g_pan.swallowChar = true;
        return 1;
      }
      return message == kFwMsgChar ? TakePanScrollCharacter() : 0;
    }
    case kFwMsgTimer: return 0;
    default: return 0;
  }
}

void SetPanScrollTimerHolder(FwObject (*holder)()) { g_timerHolder = holder; }

}  // namespace cv
