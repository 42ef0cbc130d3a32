// Where a window is and whether it is shown, by window type, in inches from the frame
// window's client area, as the language's window functions report them. The windows
// themselves belong to the window layer, which answers through these hooks.
#pragma once

#include "platform/framework/framework.h"
#include "rect.h"

namespace cv {

struct WindowPlacementHooks {
  // A document window's placement in inches; false when there is no window.
  bool (*documentPlacement)(FwObject window, DblPoint *position, double *width,
                            double *height) = nullptr;
  // The Lexaform window's placement (open, or as it was last open) and whether it exists.
  bool (*lexaformPlacement)(DblPoint *position, double *width, double *height) = nullptr;
  bool (*lexaformExists)() = nullptr;
  // A tool window's screen rectangle, the status bar's, and whether a tool window is shown.
  bool (*toolWindowRect)(FwObject window, int rect[4]) = nullptr;
  bool (*statusBarRect)(int rect[4]) = nullptr;
  bool (*isToolWindowShown)(FwObject window) = nullptr;
};
void SetWindowPlacementHooks(const WindowPlacementHooks &hooks);

// The frame's sizing border and caption of the headless screen (pixels).
constexpr int kFrameBorderX = 4;
constexpr int kFrameBorderY = 4;
constexpr int kCaptionHeight = 19;

void GetWindowPlacementByType(FwObject window, int windowType, DblPoint *position,
                              double *width, double *height);
bool IsWindowShownByType(FwObject window, int windowType);

}  // namespace cv
