// Floating windows hidden and shown with the frame. They are hidden on the framework's own
// level, without the hiding notice of the tool windows: a minimise is not the user closing
// the ruler, whose measurement must survive it.
#include "app/floating_windows.h"

#include <algorithm>

#include "platform/framework/framework_app.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {
std::vector<FwObject> g_hidden;
}  // namespace

bool IsFloatingWindowType(int type) {
  return (type >= kWinMessage && type <= kWinThemeLegend) || type == kWinStatistics || type == kWinButtonPad;
}

void FollowFrameShowState(int state) {
  if (state == 1) {
    WindowCursor cursor;
    for (AppWindowRecord *r = NextWindowRecord(&cursor); r; r = NextWindowRecord(&cursor)) {
      if (!IsFloatingWindowType(r->type) || !IsAppWindowShown(r->window)) continue;
      if (std::find(g_hidden.begin(), g_hidden.end(), r->window) != g_hidden.end()) continue;
      ShowWin(r->window, 0);
      g_hidden.push_back(r->window);
    }
    return;
  }
  const std::vector<FwObject> hidden = std::move(g_hidden);
  g_hidden.clear();
  for (FwObject w : hidden)
    if (GetWindowRecord(w)) ShowWin(w, 1);
}

const std::vector<FwObject> &WindowsHiddenWithFrame() { return g_hidden; }
void ForgetWindowsHiddenWithFrame() { g_hidden.clear(); }

}  // namespace cv
