// The reference grid: a picker shown as a grid of lettered columns and numbered rows
// ("A1", "B3") instead of the matrix popup, when the user's preference asks for it and the
// picker allows it (matrix flag 64). The user picks a cell with the mouse or the keyboard;
// the picker then selects that cell and notifies its dialog as the popup would.
//
// The grid runs as a modal framework dialog (id 41520) with one list control (id 1) whose
// items are the cells in row order; scripts pick a cell by selecting it, or press keys.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/controls/matrix_picker.h"

namespace cv {

constexpr unsigned kReferenceGridDialogId = 41520;

void SetReferenceGridActive(int flag);
std::uint16_t IsReferenceGridActive();
bool IsReferenceGridFor(FwObject owner, int id);
// The pen and brush that fill a picker picture's background: no outline when the grid is
// active and the picker may use it, else a black 1-pixel outline; a solid brush of fill.
void GetPickerDrawTools(std::uint32_t descriptorFlags, PenStyle *pen, BrushStyle *brush,
                        std::uint32_t fill);
bool OpenReferenceGrid(FwObject owner, int id);
bool InitReferenceGrid(const MatrixControl *control, int itemCount);
bool ShowReferenceGrid(int x, int y, std::int16_t *column, std::int16_t *row);
void DestroyReferenceGrid();
// The grid shown on a display: whether a dialog's control is the grid, its picture (the
// headers, each cell's part of the picker's picture, the selected cell framed) at the
// window's size, and a press or release of the pointer at a point of it.
bool IsReferenceGridControl(FwObject dialog, int id);
void PaintReferenceGrid(FwObject dialog, DrawSurface *surface, int width, int height);
void ReferenceGridPointer(FwObject dialog, bool press, int x, int y);

// The grid's own rules.
std::string ReferenceGridColumnName(int column);        // "A", "B", ...
std::string ReferenceGridCellTip(int column, int row);  // "A1"
// Where cell (column, row) lies in the picker's picture.
DrawRect ReferenceGridSourceRect(const MatrixControl *control, int column, int row);
// What a key does: 0 the grid's own navigation, 1 accept, 2 cancel.
int ReferenceGridKeyAction(int key, int modifiers);
int GetReferenceGridColumns();
int GetReferenceGridRows();

}  // namespace cv
