// Middle-button scrolling of map, browser and 3D windows. The button going down over such
// a window marks an anchor; while the mode lasts a fast timer moves the view toward the side
// where the pointer is, a little near the anchor and much from 71 pixels on, nothing within
// 15 pixels (a 3D window's camera by a share of the pointer's offset itself). Held (the button pressed while the pointer moves more than 5 pixels) it ends
// with the release; latched (released without moving) it lasts until the next click, key
// or wheel turn, which it swallows.
#pragma once

#include "platform/framework/framework_app.h"
// The native messages the frame procedure gives the mode.
#include "platform/framework/fw_input.h"

namespace cv {

constexpr unsigned kPanScrollTimerId = 349;
constexpr int kPanScrollMapPeriod = 30;       // milliseconds between steps of a map
constexpr int kPanScrollBrowserPeriod = 300;  // of a browser
constexpr int kPanDeadZone = 15;              // pixels around the anchor that never scroll
constexpr int kPanFarOffset = 71;             // from here on the large step
constexpr int kPanMoveThreshold = 5;          // a held mode once the pointer moved past it


// Cursor resources by direction: up, up-right, right, down-right, down, down-left, left,
// up-left, none.
constexpr int kPanCursorUp = 148, kPanCursorNone = 156;

// The button went down over the window at (x, y); 1 when a mode began (or a latched one
// will end at the release).
int BeginPanScroll(FwObject window, int x, int y);
// The button came up (or another ending path with the stop asked for).
void EndPanScroll(FwObject window);
// The pointer is over the scrolled window at (x, y).
void PanScrollPointerMoved(int x, int y);
// A click, key or wheel turn while the mode is on ends it; 1 when it did (the input is
// then swallowed).
int EndPanScrollByInput();
// The frame lost the activation; 1 when a mode was ended.
int CancelPanScroll();
// One timer step; 1 when the view moved.
int PanScrollStep();
// A character arriving right after the mode ended by a key is swallowed (1).
int TakePanScrollCharacter();

bool IsPanScrollArmed();
bool IsPanScrollLatched();
bool IsPanScrollOn();
FwObject GetPanScrollWindow();
// The framework's attribute of the mode: on while the mode lasts.
constexpr int kFwAttrPanScrollMode = 10053;
// The window whose timer drives the mode (the shell gives its hidden window); without one,
// or while it has none, the scrolled window's own.
void SetPanScrollTimerHolder(FwObject (*holder)());
// Forgets everything (tests, the exit).
void ResetPanScroll();

// The frame procedure's part of the mode: answers 1 when the message was consumed.
int HandlePanScrollMessage(FwObject window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

}  // namespace cv
