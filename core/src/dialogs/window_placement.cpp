// Window placement by window type: document windows, the Lexaform window, tool windows and
// the status bar, in inches from the frame's client area.
#include "dialogs/window_placement.h"

#include "platform/framework/framework_app.h"

namespace cv {

namespace {

// Answers where a window is and whether it is shown by sorting its type into a group and asking
// that group's hook. The document and Lexaform hooks answer in inches, while tool window and
// status bar rectangles arrive in screen pixels and pass through ScreenRectToInches. Where no
// answer comes, the placement stays zero.
WindowPlacementHooks g_hooks;

void Zero(DblPoint *p, double *w, double *h) {
  if (p) *p = DblPoint{0, 0};
  if (w) *w = 0;
  if (h) *h = 0;
}

// A screen rectangle moved to the frame's client origin and converted to inches.
void ScreenRectToInches(const int r[4], DblPoint *p, double *w, double *h) {
  int frame[4] = {0, 0, 0, 0};
  GetWinOuterRect(GetWinAttr(kFwApplication, kFwAttrFrame), frame);
  double ppiX = static_cast<double>(GetWinAttr(kFwApplication, 402));
  double ppiY = static_cast<double>(GetWinAttr(kFwApplication, 403));
  if (ppiX <= 0) ppiX = 96;
  if (ppiY <= 0) ppiY = 96;
  int x = r[0] - frame[0] - kFrameBorderX;
  // With the frame's top at 100, a window top at 219 gives 219 - 100 - 4 - 19 = 96 pixels, one
  // inch at 96 per inch.
  int y = r[1] - frame[1] - kFrameBorderY - kCaptionHeight;
  if (p) *p = DblPoint{x / ppiX, y / ppiY};
  if (w) *w = (r[2] - r[0]) / ppiX;
  if (h) *h = (r[3] - r[1]) / ppiY;
}

}  // namespace

void SetWindowPlacementHooks(const WindowPlacementHooks &hooks) { g_hooks = hooks; }

void GetWindowPlacementByType(FwObject window, int type, DblPoint *p, double *w, double *h) {
  Zero(p, w, h);
  switch (type) {
    case 1: case 2: case 3: case 4: case 27: case 28: case 5:
      // Zeroed again because a hook may have written some of the values before reporting failure.
      if (g_hooks.documentPlacement && !g_hooks.documentPlacement(window, p, w, h)) Zero(p, w, h);
      return;
    case 7:
      if (g_hooks.lexaformPlacement && !g_hooks.lexaformPlacement(p, w, h)) Zero(p, w, h);
      return;
    case 8: case 9: case 10: case 11: case 12: case 13: case 15: case 19: case 25: {
      int r[4];
      if (g_hooks.toolWindowRect && g_hooks.toolWindowRect(window, r)) ScreenRectToInches(r, p, w, h);
      return;
    }
    case 17: {
      int r[4];
      if (g_hooks.statusBarRect && g_hooks.statusBarRect(r)) ScreenRectToInches(r, p, w, h);
      return;
    }
    default:
      return;
  }
}

bool IsWindowShownByType(FwObject window, int type) {
  switch (type) {
    case 5:
      return true;
    case 7:
      return g_hooks.lexaformExists && g_hooks.lexaformExists();
    case 8: case 9: case 10: case 11: case 12: case 13: case 15: case 19: case 25:
      return g_hooks.isToolWindowShown && g_hooks.isToolWindowShown(window);
    default:
      // Types outside the groups above, the status bar's 17 among them, count as shown without
      // asking a hook.
      return true;
  }
}

}  // namespace cv
