// Small window services of the framework: the front top-level window, converting points
// between windows' client coordinates, the point-in-rectangle test, each window's
// cursor and the clipboard's formats.
//
// A window's rectangle (MoveWin) is in its parent's client coordinates; headless
// windows have no borders, so a window's client origin is its rectangle's top left.
// The screen object (application key 300) and object 0 have their origin at (0, 0).
#pragma once

#include <string>
#include <vector>

#include <cstddef>
#include <cstdint>

#include "core/include/rect.h"
#include "platform/framework/framework.h"

namespace cv {

// The last top-level window activated that still exists; else the frame; else 0.
FwObject GetFrontWin();
// Called when a window is activated (the registry's activation does it).
void SetFrontWin(FwObject window);

// Converts count points from the client coordinates of `from` to those of `to`.
void TranslateWinPoints(FwObject from, FwObject to, IntPoint *points, int count);
// The common rectangle convention: left and top inside, right and bottom outside.
bool IsPointInRect(const IntRect *rect, IntPoint point);

// Cursors: 0 is the arrow; other numbers are cursor resource ids.
void SetWinCursor(FwObject window, int cursor);
int GetWinCursor(FwObject window);

// Clipboard formats: kind 0 names a registered format by its name, any other kind is
// a standard format number (1 plain text) and the name is not used.
constexpr int kFwClipboardNamed = 0;
constexpr int kFwClipboardText = 1;
bool HasClipboardFormat(int kind, const char *name);
// Puts data of a format on the clipboard beside what it holds already.
void SetClipboardFormatData(int kind, const char *name, const void *data, std::size_t size);
// The data of a format (null and size 0 when absent).
const void *GetClipboardFormatData(int kind, const char *name, std::size_t *size);
void EmptyFwClipboard();

// The clipboard shared with other processes. `claimed` runs after this process put data on
// the clipboard (it becomes the clipboard's owner); `refresh` runs before a read, so that a
// process that does not own the clipboard reads what the owner holds (it hands it over with
// ReplaceFwClipboard). Null hooks: the clipboard is this process's alone.
struct FwClipboardExchange {
  void (*claimed)() = nullptr;
  void (*refresh)() = nullptr;
};
void SetFwClipboardExchange(const FwClipboardExchange &exchange);
// One format of the clipboard: its kind, its name (kind 0) and its bytes.
struct FwClipboardFormat {
  int kind = 0;
  std::string name;
  std::string bytes;
};
// Every format the clipboard holds (what the owner serves), in the order they were put.
std::vector<FwClipboardFormat> FwClipboardFormats();
// Replaces the clipboard with formats of another process, without claiming it.
void ReplaceFwClipboard(const std::vector<FwClipboardFormat> &formats);

// Scroll bars: the position, page and range of a bar of an object. A scroll bar control
// is addressed with bar kind 2; a window's own bars with kinds 0 (horizontal) and 1
// (vertical). Positions are 16-bit: a negative one is kept as position + 65536.
constexpr int kFwBarControl = 2;
void SetScrollBarPos(FwObject obj, int barKind, int position);
int GetScrollBarPos(FwObject obj, int barKind);
void SetScrollBarPage(FwObject obj, int barKind, int page);
int GetScrollBarPage(FwObject obj, int barKind);
void SetScrollBarRange(FwObject obj, int barKind, int minimum, int maximum);
void GetScrollBarRange(FwObject obj, int barKind, int *minimum, int *maximum);

// The mouse capture: one window at a time gets every mouse event.
void CaptureFwMouse(FwObject window);
void ReleaseFwMouse();
FwObject GetFwMouseCapture();  // 0 when none (or the window is gone)

// Forgets the front window, cursors and the clipboard (shutdown and tests).
void ResetFwWindowServices();

}  // namespace cv
