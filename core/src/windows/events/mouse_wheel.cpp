// The mouse wheel over document windows. Parts of a notch are added with their signs: two
// parts in opposite directions cancel, and every whole notch the total passes steps once,
// so a wheel that sends 40 at a time steps on every third part and one that sends 100
// then 40 steps on the second, keeping 20.
#include "windows/events/mouse_wheel.h"

#include <cstdlib>

#include "windows/browser/browser_window.h"
#include "windows/map3d/map3d_window.h"
#include "platform/framework/fw_dialogs.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

// The Lexaform window's edit box.
constexpr int kLexaformEditId = 1;

int g_total = 0;
FwObject g_target = 0;

// The key a map or layout window zooms with, sent as its own key handler gets it.
void ZoomStep(FwObject window, bool in) {
  WindowEvent e{};
  e.code = kEvKey;
  e.param1 = in ? '+' : '-';
  DispatchWindowEvent(window, &e);
}

// A line up or down: a browser's rows (three a notch, as the desktop's wheel scrolls), a map's tenth of its view (its Up and Down keys).
void LineStep(FwObject window, int type, bool down) {
  if (type == kWinBrowser) {
    if (BrowserRecord *b = GetBrowserRecord(window))
      for (int i = 0; i < kBrowserWheelRows; ++i) ScrollBrowser(window, b, 1, down ? 2 : 1, 0);
  } else if (type == kWinMap) {
    WindowEvent e{};
    e.code = kEvKey;
    e.param1 = down ? 302 : 301;
    DispatchWindowEvent(window, &e);
  }
}

}  // namespace

int HandleMouseWheel(FwObject window, int delta, int ctrl) {
  int type = 0;
  if (window) GetWindowTypeAndData(window, &type, nullptr);
  if (!window || type == kWinFrame) {
    window = GetFrontDocWindow();
    type = 0;
    if (window) GetWindowTypeAndData(window, &type, nullptr);
  }
  if (!window || delta == 0) return 0;
  if (type == kWinLexaform) {
    // A wheel turned while typing statements leaves their text where it is; with Ctrl
    // held each turn moves it a line in the wheel's direction, whatever its size.
    if (!ctrl) return 0;
    ScrollEditLines(GetDlgCtl(window, kLexaformEditId), delta > 0 ? -1 : 1);
    return delta > 0 ? 1 : -1;
  }
  // What was left of a notch belongs to the window it was turned over.
  if (window != g_target) {
    g_target = window;
    g_total = 0;
  }
  g_total += delta;
  int steps = 0;
  while (std::abs(g_total) >= kWheelNotch) {
    const bool forward = g_total > 0;
    g_total += forward ? -kWheelNotch : kWheelNotch;
    steps += forward ? 1 : -1;
  }
  if (steps == 0) return 0;
  const bool zooms = !ctrl && (type == kWinMap || type == kWinLayout);
  for (int i = 0; i < std::abs(steps); ++i) {
    if (type == kWin3DMap) ZoomMap3DByWheel(window, steps > 0 ? kWheelNotch : -kWheelNotch);
    else if (zooms) ZoomStep(window, steps > 0);
    else LineStep(window, type, steps < 0);
  }
  return steps;
}

int GetWheelRemainder() { return g_total; }

void ResetMouseWheel() {
  g_total = 0;
  g_target = 0;
}

}  // namespace cv
