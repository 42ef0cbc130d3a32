// The "CorvanePopupMenu" control: looks like a drop-down button and offers its items as a
// popup menu, while answering the combo-box messages so that dialogs fill and read it as a
// combo box. The framework creates it from templates (class word "CorvanePopupMenu") once
// RegisterOwnControlClasses has given the class its procedure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/framework/fw_dialogs.h"

namespace cv {

struct DrawSurface;

// Registers the application's own control classes, once per process; 1 when the classes
// are usable. A failed registration is shown (messages 444, 445) and the start goes on.
int RegisterOwnControlClasses();

// The native window procedure of the class (see fw_dialogs.h for the messages).
std::intptr_t PopupMenuCtlProc(FwObject control, unsigned message, std::uintptr_t wParam,
                               std::intptr_t lParam);

// Items per menu column: one value for the process, computed by the first control
// created from the screen height and the system font. Tests may set it (0: compute again).
int GetPopupMenuItemsPerColumn();
void SetPopupMenuItemsPerColumn(int items);
int ComputePopupMenuItemsPerColumn(int screenHeight, int captionHeight, int fontHeight,
                                   int externalLeading);

// What the control's menu holds, in menu order, as the user sees it.
struct PopupMenuItemView {
  int id;
  std::string text;
  bool columnBreak;  // the item starts a new column
};
std::vector<PopupMenuItemView> GetPopupMenuItems(FwObject control);
// Whether the control's menu is open (a click opened it and no choice closed it yet), and
// where: its top-left corner in screen coordinates.
bool IsPopupMenuOpen(FwObject control, int *x = nullptr, int *y = nullptr);

// The text the control shows in `available` pixels, measured by `width`: the whole text,
// or the longest beginning that fits with "..." after it, or nothing when not even "..."
// fits.
std::string FitPopupMenuText(const std::string &text, int available, int (*width)(const char *, int));

// Paints the control into a surface of its size (what its paint message does).
void PaintPopupMenuControl(FwObject control, DrawSurface *surface);

}  // namespace cv
