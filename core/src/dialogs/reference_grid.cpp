// The reference grid over the framework: set up per picker, shown modally at the place
// the popup would take, its cell references, and the keys that accept or cancel.
#include "dialogs/reference_grid.h"

#include <cstdio>
#include <string>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_drawing.h"
#include "dialogs/dialog_runner.h"
#include "platform/framework/fw_input.h"

namespace cv {

namespace {

// The grid's client pixels: a row header strip on the left, a column header strip on top,
// then the cells, each as large as a picker's cell and a margin around it.
constexpr int kRowHeaderWidth = 40;
constexpr int kColumnHeaderHeight = 24;
constexpr int kCellMargin = 8;

// One instance serves every picker in turn. InitReferenceGrid copies the layout in,
// ShowReferenceGrid sets the place, start cell and result, the dialog procedure updates the
// choice, and ShowReferenceGrid hands it back to the caller.
struct GridState {
  bool active = true;
  bool created = false;
  int columns = 0, rows = 0, items = 0;
  int cellWidth = 0, cellHeight = 0, margin = 0, frame = 0;
  // The picker's handle, only copied here: DestroyReferenceGrid zeroes it and frees nothing.
  BitmapHandle picture = 0;
  int selColumn = 0, selRow = 0;
  // 1 once a cell was accepted, 2 for cancelled.
  int result = 2;
  int x = 0, y = 0;
  int pressed = -1;   // the cell a press went down on, until its release
};

// Created on first use and never deleted, so the reference stays valid until the process ends.
GridState &Grid() {
  static GridState *s = new GridState;
  return *s;
}

// A cell outside the grid is ignored, which is what stops the arrow keys at the edges instead of
// wrapping.
void SelectCell(FwObject dialog, int column, int row) {
  auto &g = Grid();
  if (column < 0 || row < 0 || column >= g.columns || row >= g.rows) return;
  g.selColumn = column;
  g.selRow = row;
  // Items lie in row order: with 4 columns, column 1 of row 2 is item 9.
  SetListSel(GetDlgCtl(dialog, 1), row * g.columns + column, 1);
}

// The cell under a point of the grid (row * columns + column); -1 on the headers and
// outside the cells.
int CellAt(int x, int y) {
  const auto &g = Grid();
  const int w = g.cellWidth + kCellMargin, h = g.cellHeight + kCellMargin;
  // The header test must come before the division, which truncates towards zero: x = 30 would give
  // (30 - 40) / 28 = 0 and pass for column 0. The tests of w and h keep the divisor above zero.
  if (x < kRowHeaderWidth || y < kColumnHeaderHeight || w <= 0 || h <= 0) return -1;
  // With cells of 20 by 20 the pitch is 28, so the point (100, 60) gives column 60 / 28 = 2 and
  // row 36 / 28 = 1; in a grid of 4 columns that is cell 6.
  const int column = (x - kRowHeaderWidth) / w, row = (y - kColumnHeaderHeight) / h;
  if (column >= g.columns || row >= g.rows) return -1;
  return row * g.columns + column;
}

// The list's selection overrides the stored cell, because a script may select an item without
// passing through SelectCell. Item 9 of a grid with 4 columns becomes column 1, row 2.
void Finish(FwObject dialog, int result) {
  auto &g = Grid();
  int sel = GetListSelIndex(GetDlgCtl(dialog, 1));
  if (sel >= 0 && g.columns > 0) {
    g.selColumn = sel % g.columns;
    g.selRow = sel / g.columns;
  }
  // Stored before the close, since ShowReferenceGrid reads it as soon as the modal run returns.
  g.result = result;
  CloseDialogWindow(dialog);
}

int GridProc(FwObject dialog, FwEvent *event) {
  auto &g = Grid();
  switch (event->code) {
    case kFwEventCreate: {
      // The state outlives the dialog, so a press left over from an earlier showing must not pair
      // with a release in this one.
      g.pressed = -1;
      // Four columns of 20-pixel cells make 40 + 4 * 28 = 152 pixels. CellAt and
      // PaintReferenceGrid use the same pitch, so a change here has to be made there too.
      const int width = kRowHeaderWidth + g.columns * (g.cellWidth + kCellMargin);
      const int height = kColumnHeaderHeight + g.rows * (g.cellHeight + kCellMargin);
      MoveWin(dialog, g.x, g.y, g.x + width, g.y + height);
      FwObject list = GetDlgCtl(dialog, 1);
      // The grid fills the window: its points are the window's.
      MoveWin(list, 0, 0, width, height);
      // Rows run in the outer loop so that an item's index equals row * columns + column, and the
      // items must exist before the start cell can be selected.
      for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.columns; ++c)
          AddListItem(list, -1, ReferenceGridCellTip(c, r).c_str());
      SelectCell(dialog, g.selColumn, g.selRow);
      break;
    }
    case kFwEventKey: {
      // Action 0 also comes back for F1 with a modifier; that key matches no case below, so the
      // current cell is simply selected again.
      int action = ReferenceGridKeyAction(event->param, static_cast<int>(event->a));
      if (action == 0) {
        int c = g.selColumn, r = g.selRow;
        switch (event->param) {
          case kFwKeyLeft: --c; break;
          case kFwKeyRight: ++c; break;
          case kFwKeyUp: --r; break;
          case kFwKeyDown: ++r; break;
          case kFwKeyHome: c = 0; break;
          case kFwKeyEnd: c = g.columns - 1; break;
          case kFwKeyPageUp: r = 0; break;
          case kFwKeyPageDown: r = g.rows - 1; break;
          default: break;
        }
        SelectCell(dialog, c, r);
      } else {
        Finish(dialog, action);
      }
      break;
    }
    case kFwEventCommand:
      if (event->param == 1) Finish(dialog, 1);   // a click on a cell
      else if (event->param == 2) Finish(dialog, 2);
      break;
    // The pointer (fw_input.h): a press on a cell makes it current, its release on the
    // same cell chooses it; the headers take nothing.
    case kFwEventMousePress: {
      // A press with another button, or on a header, stores -1, and the release after it then
      // chooses nothing.
      g.pressed = ((event->param >> kFwInputButtonShift) & 3) == kFwButtonLeft
                      ? CellAt(static_cast<int>(event->a), static_cast<int>(event->b))
                      : -1;
      if (g.pressed >= 0 && g.columns > 0) SelectCell(dialog, g.pressed % g.columns, g.pressed / g.columns);
      break;
    }
    case kFwEventMouseRelease: {
      const int cell = CellAt(static_cast<int>(event->a), static_cast<int>(event->b));
      // CellAt returns -1 on the headers too, so without the first test a press and release there
      // would compare equal and accept a cell.
      const bool chosen = g.pressed >= 0 && cell == g.pressed;
      g.pressed = -1;
      if (chosen) Finish(dialog, 1);
      break;
    }
    default:
      break;
  }
  return 0;
}

}  // namespace

// The created flag is tested as well as the template id, so nothing matches after
// DestroyReferenceGrid.
bool IsReferenceGridControl(FwObject dialog, int id) {
  return id == 1 && dialog && GetFwDialogTemplateId(dialog) == kReferenceGridDialogId && Grid().created;
}

void PaintReferenceGrid(FwObject dialog, DrawSurface *surface, int width, int height) {
  const auto &g = Grid();
  if (!surface) return;
  const std::uint32_t face = GetInterfaceColour(15), text = 0x000000;
  // The order matters: white over everything, then the two header strips, then the text and cells
  // on top.
  FillDrawRect(surface, DrawRect{0, 0, width, height}, 0xFFFFFF);
  FillDrawRect(surface, DrawRect{0, 0, width, kColumnHeaderHeight}, face);
  FillDrawRect(surface, DrawRect{0, 0, kRowHeaderWidth, height}, face);
  int ascent = 0, descent = 0, leading = 0;
  GetDialogFontMetrics(&ascent, &descent, &leading);
  const int w = g.cellWidth + kCellMargin, h = g.cellHeight + kCellMargin;
  // The headers: the columns' letters and the rows' numbers, in the middle of their strips.
  for (int c = 0; c < g.columns; ++c) {
    const std::string name = ReferenceGridColumnName(c);
    // Centred in the column: a pitch of 28 and a text 8 wide leave 10 pixels on either side.
    const int x = kRowHeaderWidth + c * w + (w - MeasureDialogText(name.c_str(), -1)) / 2;
    DrawDialogText(surface, x, (kColumnHeaderHeight + ascent - descent) / 2, name.c_str(), -1, nullptr, text);
  }
  for (int r = 0; r < g.rows; ++r) {
    const std::string name = std::to_string(r + 1);
    const int x = (kRowHeaderWidth - MeasureDialogText(name.c_str(), -1)) / 2;
    DrawDialogText(surface, x, kColumnHeaderHeight + r * h + (h + ascent - descent) / 2, name.c_str(), -1, nullptr,
                   text);
  }
  const int selected = GetListSelIndex(GetDlgCtl(dialog, 1));
  // A stand-alone record with just the four measures ReferenceGridSourceRect reads, so painting
  // does not have to look up the picker again.
  MatrixControl source{};
  source.cellWidth = g.cellWidth;
  source.cellHeight = g.cellHeight;
  source.margin = g.margin;
  source.frameWidth = g.frame;
  for (int r = 0; r < g.rows; ++r)
    for (int c = 0; c < g.columns; ++c) {
      // Each cell its part of the picker's picture, scaled into the cell, framed in black;
      // the selected cell framed in blue, three wide.
      const DrawRect cell{kRowHeaderWidth + c * w, kColumnHeaderHeight + r * h, kRowHeaderWidth + (c + 1) * w,
                          kColumnHeaderHeight + (r + 1) * h};
      if (g.picture)
        DrawBitmapPart(surface, g.picture, ReferenceGridSourceRect(&source, c, r), cell.left, cell.top,
                       cell.right - cell.left, cell.bottom - cell.top);
      OutlineDrawRect(surface, cell, 0x000000, 1);
      if (r * g.columns + c == selected)
        OutlineDrawRect(surface, DrawRect{cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1}, 0x0000FF, 3);
    }
}

void ReferenceGridPointer(FwObject dialog, bool press, int x, int y) {
  if (!IsReferenceGridControl(dialog, 1)) return;
  // The button is packed into the same bits that GridProc unpacks, so these presses take the same
  // path as any other left click.
  FwEvent e{press ? kFwEventMousePress : kFwEventMouseRelease,
            static_cast<std::int16_t>(kFwButtonLeft << kFwInputButtonShift), x, y};
  SendWinEvent(dialog, &e);
}

void SetReferenceGridActive(int flag) {
  Grid().active = flag != 0;
  // Switching the preference off also drops the current grid setup; switching it on creates
  // nothing until a picker is opened.
  if (!flag) DestroyReferenceGrid();
}

std::uint16_t IsReferenceGridActive() { return Grid().active ? 1 : 0; }

bool IsReferenceGridFor(FwObject owner, int id) {
  MatrixControl *m = FindMatrixControl(owner, id);
  return Grid().active && m && (m->flags & kMatrixReferenceGrid);
}

void GetPickerDrawTools(std::uint32_t descriptorFlags, PenStyle *pen, BrushStyle *brush,
                        std::uint32_t fill) {
  // Either output may be null when the caller needs only the other.
  if (pen) {
    *pen = PenStyle{};
    if (Grid().active && (descriptorFlags & kMatrixReferenceGrid)) {
      pen->lineWidth = 0;
      pen->pattern = 1;
    } else {
      *pen = SolidPen(0x000000, 1);
    }
  }
  if (brush) *brush = SolidBrush(fill);
}

std::string ReferenceGridColumnName(int column) {
  return std::string(1, static_cast<char>('A' + column));
}

std::string ReferenceGridCellTip(int column, int row) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%d", ReferenceGridColumnName(column).c_str(), row + 1);
  return text;
}

// Cells are one frame width apart, after the margin and a first frame line. With cells 20 wide, a
// frame of 1 and a margin of 2, column 3 runs from 3 * 21 + 2 + 1 = 66 to 86.
DrawRect ReferenceGridSourceRect(const MatrixControl *m, int column, int row) {
  int x = column * (m->cellWidth + m->frameWidth) + m->margin + m->frameWidth;
  int y = row * (m->cellHeight + m->frameWidth) + m->margin + m->frameWidth;
  return DrawRect{x, y, x + m->cellWidth, y + m->cellHeight};
}

int ReferenceGridKeyAction(int key, int modifiers) {
  if (key == kFwKeyF1 && (modifiers & (kFwModAlt | kFwModCtrl | kFwModShift))) return 0;
  switch (key) {
    case kFwKeyUp:
    case kFwKeyDown:
    case kFwKeyLeft:
    case kFwKeyRight:
    case kFwKeyPageUp:
    case kFwKeyPageDown:
    case kFwKeyHome:
    case kFwKeyEnd:
      return 0;
    case kFwKeyEsc:
      return 2;
    // Any key not named above accepts the current cell, plain F1 included.
    default:
      return 1;
  }
}

// Must succeed before ShowReferenceGrid. A null or empty picker returns false and leaves the
// earlier setup as it was.
bool InitReferenceGrid(const MatrixControl *m, int itemCount) {
  if (!m || m->columns <= 0 || m->rows <= 0) return false;
  auto &g = Grid();
  SetWaitCursor(1);
  g.created = true;
  g.columns = m->columns;
  g.rows = m->rows;
  g.items = itemCount;
  g.cellWidth = m->cellWidth;
  g.cellHeight = m->cellHeight;
  g.margin = m->margin;
  g.frame = m->frameWidth;
  g.picture = m->picture;
  SetWaitCursor(0);
  return true;
}

// column and row carry the start cell in and the chosen cell out; they are written only when a
// cell was accepted. Negative start values become 0.
bool ShowReferenceGrid(int x, int y, std::int16_t *column, std::int16_t *row) {
  auto &g = Grid();
  if (!g.created || !column || !row) return false;
  g.x = x;
  g.y = y;
  g.selColumn = *column < 0 ? 0 : *column;
  g.selRow = *row < 0 ? 0 : *row;
  // Preset to cancelled, so a dialog that ends without passing through Finish changes nothing.
  g.result = 2;
  FwDialogTemplate t;
  t.id = kReferenceGridDialogId;
  FwControlDef list;
  list.id = 1;
  list.controlClass = kFwCtlListView;
  t.controls.push_back(list);
  RunDialogFromDefinition(&t, 0, GridProc, nullptr);
  if (g.result != 1) return false;
  *column = static_cast<std::int16_t>(g.selColumn);
  *row = static_cast<std::int16_t>(g.selRow);
  return true;
}

// The dimensions stay, so GetReferenceGridColumns and GetReferenceGridRows go on returning the
// last grid's values.
void DestroyReferenceGrid() {
  auto &g = Grid();
  g.created = false;
  g.picture = 0;
}

int GetReferenceGridColumns() { return Grid().columns; }
int GetReferenceGridRows() { return Grid().rows; }

// Runs the whole pick and returns true only if a cell was chosen and passed on; on cancel the
// picker is neither changed nor notified.
bool OpenReferenceGrid(FwObject owner, int id) {
  MatrixControl *m = FindMatrixControl(owner, id);
  if (!m || !(m->flags & kMatrixReferenceGrid)) return false;
  int rect[4];
  GetWinOuterRect(GetDlgCtl(owner, id), rect);
  int origin[2] = {0, 0};
  TranslateWinPoints(owner, 0, origin, 1);
  // Even entries are x and odd ones y: an origin of (100, 50) turns 10, 20, 30, 40 into 110, 70,
  // 130, 90.
  for (int i = 0; i < 4; ++i) rect[i] += origin[i % 2];
  int popup[4];
  ComputeMatrixPopupRect(m, rect, popup);
  if (!InitReferenceGrid(m, m->lastIndex)) return false;
  std::int16_t row = 0, column = 0;
  // Takes the row first, while ShowReferenceGrid takes the column first; both are 16-bit pointers,
  // so the compiler would not catch a swap.
  MatrixCellOfIndex(m, m->selected, &row, &column);
  if (!ShowReferenceGrid(popup[0], popup[1], &column, &row)) return false;
  m = FindMatrixControl(owner, id);   // the dialog may have changed meanwhile
  if (!m) return false;
  // Selected before the notification, so that the owner finds the new cell when it is told.
  SelectMatrixCell(m, row * m->columns + column);
  NotifyMatrixOwner(m);
  return true;
}

}  // namespace cv
