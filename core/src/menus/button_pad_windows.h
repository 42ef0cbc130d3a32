// The windows of the ButtonPads. Every pad has two: a floating tool window (type 19) whose
// caption is the pad's title, and a docked window (type 25) inside the toolbar manager's
// strip (type 26). Only the current one shows: the docked window while the pad is docked
// and shown, the floating one while it floats and is shown. The windows follow the pad's
// record (floatRect, dockRect, shown, docked, title); the record stays what the statements,
// ButtonPadInfo, the preferences and the Toolbars dialog read.
//
// A window paints the pad's buttons in their looks; a click on a button does what Run
// Menu Command ID of the button does; a floating pad is sized by dragging its border, the
// rectangle snapping to whole buttons and the buttons wrapping to the new width.
//
// Coordinates: the floating window's rectangle is the pad's floatRect, in the frame's
// client coordinates, which stand for the screen here (the headless frame sits at the
// origin); headless windows have no borders or captions, so a window's client area is its
// whole rectangle.
#pragma once

#include <cstdint>

#include "menus/button_pads.h"
#include "platform/framework/framework.h"

namespace cv {

struct WindowEvent;

// The native messages a pad window takes (through the application's raw window procedure,
// as scripted input sends them).
constexpr unsigned kPadMsgSetCursor = 0x0020;
constexpr unsigned kPadMsgHitTest = 0x0084;
constexpr unsigned kPadMsgSysCommand = 0x0112;  // word: the command (low 4 bits: the edge)
constexpr unsigned kPadMsgMouseMove = 0x0200;
constexpr unsigned kPadMsgLButtonDown = 0x0201;
constexpr unsigned kPadMsgLButtonUp = 0x0202;
// The sizing message: word the edge (1 left, 2 right, 3 top, 4 top-left, 5 top-right,
// 6 bottom, 7 bottom-left, 8 bottom-right), long a pointer to the proposed rectangle
// (four ints: left, top, right, bottom), snapped in place.
constexpr unsigned kPadMsgSizing = 0x0214;

// Border hit codes 10..17: left, right, top, top-left, top-right, bottom, bottom-left,
// bottom-right (an edge of the sizing message plus 9).
enum PadBorderHit : int {
  kPadHitLeft = 10, kPadHitRight = 11, kPadHitTop = 12, kPadHitTopLeft = 13,
  kPadHitTopRight = 14, kPadHitBottom = 15, kPadHitBottomLeft = 16, kPadHitBottomRight = 17,
};
// The sizing cursors: left-right, top-bottom, top-left to bottom-right, top-right to
// bottom-left.
enum PadSizingCursor : int {
  kCursorSizeWE = 32644, kCursorSizeNS = 32645, kCursorSizeNWSE = 32642, kCursorSizeNESW = 32643,
};
// How far outside or inside a floating pad's edge a point still grabs the border.
constexpr int kPadSizingBorder = 4;
// The outermost pixels of a floating pad that a press sizes it by (its frame's border).
constexpr int kPadEdgeBorder = 2;

// The pad's windows, made when missing and placed, titled and shown as its record says.
void SyncPadWindows(ButtonPadRecord *pad);
// Closes both windows of a pad that goes.
void ClosePadWindows(ButtonPadRecord *pad);
void CloseToolbarManagerWindow();
// The pad's current window (docked or floating), 0 when it has none.
FwObject GetPadWindow(const ButtonPadRecord *pad);
FwObject GetPadFloatWindow(const ButtonPadRecord *pad);
FwObject GetPadDockedWindow(const ButtonPadRecord *pad);
FwObject GetToolbarManagerWindow();
// The pad a window of type 19 or 25 belongs to; null for any other window.
ButtonPadRecord *GetPadOfWindow(FwObject window);
bool IsButtonPadWindow(FwObject window);

// Widths: the narrowest client width that keeps the height a wanted width lays out
// (answering the height), the narrowest that fits a wanted height (answering the width,
// the height laid out in *height), and buttons per row of a client width,
// ceil((width - 2 * MX) / W).
int FitPadWidth(ButtonPadRecord *pad, int *width);
int FitPadHeight(ButtonPadRecord *pad, int *height);
int PadWidthToButtons(int clientWidth);
// The button under a point of the pad's client area (the last non-separator whose
// rectangle holds it), -1 for none.
int HitTestPadButton(const ButtonPadRecord *pad, int x, int y);
// The rectangle of a button as the pad's window shows it (client pixels; the docked window
// lays its buttons out in one row); false for a separator or no such button.
bool GetShownPadButtonRect(const ButtonPadRecord *pad, FwObject window, int index, int rect[4]);
// The border part of a floating pad's window under a point (frame coordinates), 10..17,
// or 0.
int PadBorderHitTest(FwObject window, int x, int y);

// The event handler of the pad windows and of the toolbar manager's window.
int HandleButtonPadEvent(FwObject window, WindowEvent *event, void **typeRecord);
int HandleToolbarManagerEvent(FwObject window, WindowEvent *event, void **typeRecord);
// The native messages of a pad window: sizing by the border (the Size system command, the
// mouse moves and the button's release, or the sizing message), the hit test and the
// cursor. Points in long are frame coordinates (x low, y high, signed 16 bits). Answers 1
// when the message was taken, else 0.
std::intptr_t HandleButtonPadMouse(FwObject window, unsigned message, std::uintptr_t wParam,
                                   std::intptr_t lParam);
bool IsPadSizing();
// A pad is being dragged between floating and docked (the left button held on its face).
bool IsPadDragging();
// Ends a sizing without applying it (a pad window that goes, tests).
void CancelPadSizing();

// Installs the event handlers of the window types 19, 25 and 26.
void InstallButtonPadWindows();

}  // namespace cv
