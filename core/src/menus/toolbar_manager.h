// The toolbar manager: the strip across the top of the frame where ButtonPads dock, in up
// to 6 rows of up to 96 pads each. Rows are compact (no gap before a pad, no empty row
// before a row in use); each row is one row height R high and the rows overlap by a pixel,
// so n rows take (R - 1) * n + 1 pixels. A docked pad sits in one slot; its rectangle in
// the manager (dockRect) follows from the pads left of it and its own laid-out width.
//
// Pads are docked by their last row and slot, or dropped at a point: into the top or
// bottom quarter of a docked pad a new row opens above or below it (while fewer than 6
// rows exist), elsewhere the pad joins that row before or after it by the horizontal half.
// The positions of the standard pads 1..6 are kept in the preferences.
#pragma once

#include <cstdint>

#include "menus/button_pads.h"

namespace cv {

constexpr int kMaxToolbarRows = 6;
constexpr int kMaxToolbarSlots = 96;

enum DockOperation : int {
  kDock = 2,             // dock (by the pad's row and slot, or at the point)
  kDockHideFloat = 3,    // dock, the floating window hidden
  kDockQuiet = 18,       // dock without showing or resizing the manager
  kUndock = 4,
  kUndockShowFloat = 5,  // undock, the floating window shown
  kUndockQuiet = 20,
  kDockMove = 32,        // move a docked pad to the point
};

// R: max(14, H + 2 * GY + 2), 30 with small buttons.
int ToolbarRowHeight();
// The manager's height for n rows.
int GetToolbarRowHeight(int rows);
int GetToolbarRowCount();
// The manager's height now (0 while no row exists: it is hidden).
int GetToolbarManagerHeight();
// The pad docked at a row and slot, null for an empty one.
ButtonPadRecord *GetDockedPad(int row, int slot);
// A point is in the manager's coordinates (x, y); null: the pad's own row and slot. The
// row count after the operation; 0 when nothing was done (a hidden pad, a pad not docked).
int DockButtonPad(ButtonPadRecord *pad, int op, const int *point);
// Row and slot brought to where a pad can go: row at most 5 and not past the rows in use,
// slot at most 95 and not past the pads of the row.
void ClampDockPosition(int *row, int *slot);
// The pad leaves its row without changing its docked flag (hidden, destroyed).
void RemoveDockedPad(ButtonPadRecord *pad);
// The pads of the row from a slot take their places again (after a width changed).
void LayoutToolbarRow(int row, int fromSlot);
void ClearToolbarManager();

// Standard pads 1..6: positions, widths, shown and docked bits and the button options, in
// the preferences (section 0). Applying puts the pads where they were saved (shown ones
// docked in row order) when positions were ever stored.
void SaveButtonPadPreferences();
void ApplyButtonPadPreferences();
// Where no places are stored yet (a first run), the standard pads the menu file shows start
// docked in the toolbar strip instead of floating (a desktop's frame has a tool bar area
// that holds them; a run without a display keeps them floating).
void SetStandardPadsDockedAtFirst(bool docked);

}  // namespace cv
