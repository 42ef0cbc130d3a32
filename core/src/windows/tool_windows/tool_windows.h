// The floating tool windows (message window, ruler, Info window, theme legend, statistics
// window, ButtonPads): their shown flag and its notice, hiding and re-showing all of them
// with the application, the window codes of Open/Close Window, the scrolling of the
// list-like ones; and, for the modeless tool windows, enabling the window list around one
// of them and reading a dialog template's layout into a control definition array.
#pragma once

#include <cstdint>

#include "rect.h"
#include "windows/registry/window_registry.h"

namespace cv {

// The common leading part of a tool window's type record.
struct ToolWindowCommon {
  std::uint16_t shown;
  std::int32_t scrollX, scrollY;
  std::int32_t contentWidth, contentHeight;
  std::int32_t viewWidth, viewHeight;
  IntRect client;
};

// The common part of a tool window's record (the message window's, or the record of a
// ruler, Info, theme legend or statistics window, which begins with it); null for others.
ToolWindowCommon *ToolWindowCommonOf(FwObject window);
int IsWindowShown(FwObject window);
// show: 1, 0 or -1 (toggle). Position and size (pixels) are optional. The window is told
// first (notice 24 with the new state); nothing else happens when the state does not
// change and neither position nor size is given.
void ShowToolWindow(FwObject window, int show, const IntPoint *position = nullptr,
                     const IntPoint *size = nullptr);
// 0 hides the frame and every shown tool window, marking each for re-showing; 1 re-shows
// exactly the marked ones and the frame.
void SetToolWindowsVisible(int show);
// Open/Close Window by window code. 1 done, 0 an unknown code, -1 a code whose window is
// not built yet (the caller says "not available yet").
int ShowSpecialWindow(int code, FwObject window, int show);

// Scrolling list windows (theme legend, message and statistics windows).
void UpdateListWindowScroll(FwObject window, ToolWindowCommon *record);
// event: a scroll event (code 11 vertical, 12 horizontal) whose first word is the
// sub-code (1 line up, 2 line down, 3 page up, 4 page down, 5 thumb position) and whose
// second word is the thumb position.
void ScrollListWindow(FwObject window, const WindowEvent *event, ToolWindowCommon *record);

// A tool window that behaves as a modeless dialog (raster registration, grid picker, raster
// adjustment): made with the frame as owner (under the application window a program set,
// for this one creation), its system menu trimmed to Move and Close. rect is in the
// document area's pixels. 0 when it cannot be made.
FwObject CreateToolWindow(int type, void *typeRecord, const char *title, const int rect[4]);

// Modeless tool windows: while one is in use every other window of the list is disabled.
void EnableAllDocWindows();
// A window no longer in the list enables every window again.
void EnableOnlyWindow(FwObject window);

// A dialog template's layout as a control definition array: entry 0 the window itself
// (the caller's kind, the client rectangle, the caption), then one entry per control id
// 1, 2, 3 ... up to the first id without a control; id 3 is skipped (an empty entry of
// kind 2). The array ends with an entry of kind 0.
struct ToolWindowControl {
  std::uint32_t kind;
  IntRect rect;
  const char *text;       // into the text block
  std::uint32_t reserved;
  std::uint32_t id;
};
struct ToolWindowControls {
  ToolWindowControl *entries = nullptr;  // count + 1 entries, the last of kind 0
  int count = 0;
  char *texts = nullptr;
};
// 1 on success; 0 when the template cannot be instantiated or memory runs out (*out is
// then empty).
int LoadToolWindowControls(unsigned templateId, int kind, int controlCount, ToolWindowControls *out);
void FreeToolWindowControls(ToolWindowControls *controls);

}  // namespace cv
