// What a browser does with keys, scrolling and presses of the mouse: the arrows and page
// keys scroll (also while a cell is edited), Tab moves the edit from cell to cell, the other
// keys go to the cell being edited; a press in the marker strip selects the row (with the
// modifier key it toggles it), a press in a cell opens its edit, a press on a column's right
// border starts resizing it. Scrolling only moves the first visible row or column: the
// rows that come into view are the only ones read.
#include <algorithm>
#include <cmath>

#include "windows/browser/browser_window.h"
#include "windows/browser/browser_row_commands.h"
#include "foundation/error_stack.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "queries/queries.h"
#include "tables/rows/row_fetch.h"
#include "windows/registry/window_registry.h"
#include "windows/registry/window_scrolling.h"

namespace cv {

namespace {

void ClientSize(FwObject window, int *width, int *height) {
  int c[4] = {0, 0, 0, 0};
  GetWindowClientRect(window, c);
  *width = c[2] - c[0];
  *height = c[3] - c[1];
}

// Moves the row cache by a row delta (positive: the view moved up the table), so that
// the lines still on show keep what was read for them.
void ShiftRowCache(BrowserRecord *b, std::int32_t rows) {
  auto &cache = b->rowCache;
  const auto n = static_cast<std::int32_t>(cache.size());
  if (rows == 0) return;
  if (std::abs(rows) >= n) {
    for (BrowserRowSlot &s : cache) s = BrowserRowSlot{};
    return;
  }
  if (rows < 0) {
    std::move(cache.begin() - rows, cache.end(), cache.begin());
    std::fill(cache.end() + rows, cache.end(), BrowserRowSlot{});
  } else {
    std::move_backward(cache.begin(), cache.end() - rows, cache.end());
    std::fill(cache.begin(), cache.begin() + rows, BrowserRowSlot{});
  }
}

}  // namespace

void ScrollBrowser(FwObject window, BrowserRecord *b, int vertical, int action, std::int32_t position) {
  int width = 0, height = 0;
  ClientSize(window, &width, &height);
  if (vertical) {
    const std::int32_t max = MaxFirstRow(b, height);
    const std::int32_t old = b->firstRow;
    std::int32_t first = old;
    switch (action) {
      case 1: first = std::max(old - 1, 1); break;
      case 2: first = std::min(old + 1, max); break;
      case 3: first = old != b->lastRow ? 2 * old - b->lastRow : old - 1; break;
      case 4: first = std::min(std::max(b->lastRow, old), max); break;
      case 5: first = std::clamp(position, 1, max); break;
      default: return;
    }
    first = std::max(first, 1);
    if (first == old) return;
    ShiftRowCache(b, old - first);
    b->firstRow = first;
  } else {
    const std::int32_t max = MaxFirstColumn(b, width);
    const std::int32_t old = b->firstColumn;
    std::int32_t first = old;
    switch (action) {
      case 1: first = std::max(old - 1, 0); break;
      case 2: first = std::min(old + 1, max); break;
      case 3: {
        if (old == b->lastColumn) {
          first = std::max(old - 1, 0);
          break;
        }
        double remaining = width - BrowserColumnWidth(b, old);
        while (remaining > 3 * b->charWidth && first >= 1) {
          --first;
          remaining -= BrowserColumnWidth(b, first);
        }
        break;
      }
      case 4: first = old == b->lastColumn ? std::min(old + 1, max) : std::min(b->lastColumn, max); break;
      case 5: first = std::clamp(position, 0, max); break;
      default: return;
    }
    if (first == old) return;
    b->firstColumn = first;
  }
  LayoutBrowserToClient(window, b);
  RedrawBrowser(window);
}

int BrowserScrollShift(const BrowserRecord *b) {
  int shift = 0;
  while (shift < 31 && (b->rowCount >> shift) > 32767) ++shift;
  return shift;
}

void UpdateBrowserScrollBars(FwObject window, const BrowserRecord *b) {
  int width = 0, height = 0;
  ClientSize(window, &width, &height);
  const int shift = BrowserScrollShift(b);
  SetWindowScrollRange(window, 0, 0, MaxFirstColumn(b, width));
  SetWindowScrollPage(window, 0, std::max(1, b->lastColumn - b->firstColumn + 1));
  SetWindowScrollPos(window, 0, b->firstColumn);
  SetWindowScrollRange(window, 1, 1, std::max(1, MaxFirstRow(b, height) >> shift));
  SetWindowScrollPage(window, 1, std::max(1, (b->lastRow - b->firstRow + 1) >> shift));
  SetWindowScrollPos(window, 1, b->firstRow >> shift);
}

void ScrollBrowserByBar(FwObject window, BrowserRecord *b, int vertical, int action, int barPosition) {
  if (action < 1 || action > 5) return;
  std::int32_t position = barPosition;
  if (vertical && action == 5) position = static_cast<std::int32_t>(
      std::min<long long>(static_cast<long long>(barPosition) << BrowserScrollShift(b), 2147483647LL));
  ScrollBrowser(window, b, vertical, action, position);
}

void ScrollBrowserTo(FwObject window, BrowserRecord *b, std::int32_t column, std::int32_t row) {
  int width = 0, height = 0;
  ClientSize(window, &width, &height);
  column = std::clamp(column, 0, MaxFirstColumn(b, width));
  row = std::clamp(row, 1, MaxFirstRow(b, height) + 1);
  if (row > std::max(1, b->rowCount)) row = std::max(1, b->rowCount);
  if (column == b->firstColumn && row == b->firstRow) return;
  if (row != b->firstRow) ShiftRowCache(b, b->firstRow - row);
  b->firstColumn = column;
  b->firstRow = row;
  LayoutBrowserToClient(window, b);
  RedrawBrowser(window);
}

int HandleBrowserKey(FwObject window, BrowserRecord *b, int key) {
  int width = 0, height = 0;
  ClientSize(window, &width, &height);
  switch (key) {
    case 301: ScrollBrowser(window, b, 1, 1, 0); return 1;
    case 302: ScrollBrowser(window, b, 1, 2, 0); return 1;
    case 305: ScrollBrowser(window, b, 1, 3, 0); return 1;
    case 306: ScrollBrowser(window, b, 1, 4, 0); return 1;
    // Ctrl+Home and Ctrl+End: the first column and row, the last column and row (also
    // while a cell is edited, whose Home and End move the caret).
    case 307: ScrollBrowserTo(window, b, 0, 1); return 1;
    case 308: ScrollBrowserTo(window, b, MaxFirstColumn(b, width), MaxFirstRow(b, height)); return 1;
    case 313: ScrollBrowser(window, b, 0, 3, 0); return 1;
    case 314: ScrollBrowser(window, b, 0, 4, 0); return 1;
    default: break;
  }
  const bool editing = IsCellEditOpen(b);
  if (!editing) {
    switch (key) {
      case 9: case 303: ScrollBrowser(window, b, 0, 2, 0); return 1;
      case 315: case 304: ScrollBrowser(window, b, 0, 1, 0); return 1;
      case 309: ScrollBrowser(window, b, 1, 5, 1); return 1;
      case 310: ScrollBrowser(window, b, 1, 5, MaxFirstRow(b, height)); return 1;
      case 127: case 8: case 317:
        // Delete and Backspace delete the selected rows the browser shows.
        if (!IsBrowserEditable(b) || !BrowserShowsSelection(b)) return 0;
        if (!DeleteBrowserSelection(b)) ReportErrors(1);
        return 1;
      default: return 0;
    }
  }
  // A failed commit keeps the edit open; the errors say why.
  switch (key) {
    case 9: case 315:
      if (!EditNextCell(window, b, key == 9)) ReportErrors(1);
      return 1;
    case 13:
      if (!EndCellEdit(window, b, 1)) ReportErrors(1);
      return 1;
    case 27:
      EndCellEdit(window, b, 0);
      return 1;
    default:
      break;
  }
  // The edited text: typing replaces the whole text while it is all selected (as it is
  // when the edit opens), else goes in at the caret.
  std::string &text = b->editText;
  int caret = std::clamp(b->editCaret, 0, static_cast<int>(text.size()));
  if (key == 303 || key == 304) {
    b->editAllSelected = false;
    caret += key == 303 ? 1 : -1;
  } else if (key == 309 || key == 310) {
    b->editAllSelected = false;
    caret = key == 309 ? 0 : static_cast<int>(text.size());
  } else if (key == 8) {
    if (b->editAllSelected) {
      text.clear();
      caret = 0;
    } else if (caret > 0) {
      text.erase(static_cast<std::size_t>(caret - 1), 1);
      --caret;
    }
    b->editAllSelected = false;
  } else if (key == 127 || key == 317) {
    if (b->editAllSelected) {
      text.clear();
      caret = 0;
    } else if (caret < static_cast<int>(text.size())) {
      text.erase(static_cast<std::size_t>(caret), 1);
    }
    b->editAllSelected = false;
  } else if (key >= 32 && key < 256 && key != 127) {
    if (b->editAllSelected) {
      text.clear();
      caret = 0;
      b->editAllSelected = false;
    }
    text.insert(text.begin() + caret, static_cast<char>(key));
    ++caret;
  } else {
    return 0;
  }
  b->editCaret = std::clamp(caret, 0, static_cast<int>(text.size()));
  RedrawBrowser(window);
  return 1;
}

void BrowserMousePress(FwObject window, BrowserRecord *b, int x, int y, int extend) {
  const int header = static_cast<int>(b->rowHeight) + static_cast<int>(b->rowHeight) / 4;
  // A column's right border (a band of a few pixels on either side) in the header.
  if (y < header && x >= b->grid.x1) {
    for (std::size_t i = 1; i < b->columnX.size(); ++i) {
      if (std::abs(x - b->columnX[i]) <= 4) {
        if (IsCellEditOpen(b) && !EndCellEdit(window, b, 1)) {
          ReportErrors(1);
          return;
        }
        b->resizeColumn = b->firstColumn + static_cast<int>(i) - 1;
        return;
      }
    }
    // Anywhere else in a column's header: the column is taken to where it is released.
    if (x <= b->grid.x2 && b->columnX.size() > 1) {
      if (IsCellEditOpen(b) && !EndCellEdit(window, b, 1)) {
        ReportErrors(1);
        return;
      }
      b->moveColumn = BrowserColumnAtX(b, x);
    }
    return;
  }
  const std::int32_t row = BrowserRowAtY(b, y);
  if (row < 1 || row > b->rowCount || y > b->grid.y2) return;
  if (b->pickRow) {
    // The line's row is picked; a press on a cell then edits it in place (a cell edited as
    // text) or hands it to the owner (pressCell).
    const std::int32_t column = x >= b->grid.x1 && x <= b->grid.x2 ? BrowserColumnAtX(b, x) : -1;
    if (IsCellEditOpen(b) && !(b->editRow == row && b->editColumn == column) && !EndCellEdit(window, b, 1)) {
      ReportErrors(1);
      return;
    }
    std::int32_t rowId = 0;
    if (!b->table || !AcquireTable(b->table)) return;
    const int read = FetchBrowserRow(b, row, &rowId);
    ReleaseTable(b->table);
    if (!read || rowId <= 0) {
      ClearErrors();
      return;
    }
    if (IsCellEditOpen(b)) return;  // a press in the cell being edited
    b->pickRow(window, rowId);
    if (column < 0 || b->readOnly || !IsWindowInList(window)) return;
    // Picking may have moved the row to another line.
    std::int32_t line = row;
    if (b->ordered)
      for (std::size_t i = 0; i < b->rowOrder.size(); ++i)
        if (b->rowOrder[i] == rowId) line = static_cast<std::int32_t>(i) + 1;
    if (IsCellEditable(b, column)) {
      b->hitRow = line;
      b->hitColumn = column;
      if (!BeginCellEdit(window, b, line, column)) ReportErrors(1);
    } else if (b->pressCell && !b->pressCell(window, rowId, column)) {
      ReportErrors(1);
    }
    return;
  }
  if (x < b->grid.x1) {
    // The marker strip: the row joins the selection, alone or (with the modifier key)
    // toggled in the selection there is.
    if (IsCellEditOpen(b) && !EndCellEdit(window, b, 1)) {
      ReportErrors(1);
      return;
    }
    if (!b->table || !AcquireTable(b->table)) return;
    std::int32_t rowId = 0;
    int selected = 0;
    const int read = FetchBrowserRow(b, row, &rowId);
    if (read && rowId > 0) selected = IsRowSelected(b->table, rowId);
    ReleaseTable(b->table);
    if (!read || rowId <= 0) return;
    if (!extend) {
      ClearSelection();
      SelectRow(b->table, rowId, 1);
    } else {
      SelectRow(b->table, rowId, selected ? 0 : 1);
    }
    // A drag from here: the release decides the rest.
    b->rowDrag = true;
    b->rowDragToggles = extend != 0;
    b->dragSelect = !extend || !selected;
    b->anchorRow = row;
    return;
  }
  if (x > b->grid.x2) return;
  const std::int32_t column = BrowserColumnAtX(b, x);
  // The HotLink tool on a cell follows the column's HotLink (a cell without one does
  // nothing): it never starts an edit.
  if (GetCurrentMapTool() == kToolHotlink) {
    if (IsCellEditOpen(b) && !EndCellEdit(window, b, 1)) {
      ReportErrors(1);
      return;
    }
    if (!LaunchBrowserHotlink(b, row, column, window)) ReportErrors(1);
    return;
  }
  b->hitRow = row;
  b->hitColumn = column;
  if (IsCellEditOpen(b) && b->editRow == row && b->editColumn == column) return;
  if (!b->readOnly && IsCellEditable(b, column)) {
    if (!BeginCellEdit(window, b, row, column)) ReportErrors(1);
    return;
  }
  if (IsCellEditOpen(b) && !EndCellEdit(window, b, 1)) ReportErrors(1);
}

}  // namespace cv
