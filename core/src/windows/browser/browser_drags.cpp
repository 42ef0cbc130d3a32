// Drags in a browser that its release finishes: rows dragged in the marker strip and a
// column dragged by its header.
//
// A row drag with the modifier key toggles a range: every row from the one pressed to the
// one released takes the state the pressed row took (selected when it was not, else
// deselected), so one stroke selects or clears many rows. Without the key the marked row
// follows the pointer: the row released on is the selection. The selection changes through
// the table's selection, which tells every window.
//
// A column dragged by its header lands at the place of the column it is released on.
#include <algorithm>
#include <cstdint>

#include "windows/browser/browser_window.h"
#include "foundation/error_stack.h"
#include "tables/open_tables.h"
#include "queries/queries.h"
#include "tables/rows/row_fetch.h"

namespace cv {

namespace {

// The row under y, clamped to the rows of the table (a release above or below the rows on
// show takes the first or last of them).
std::int32_t ReleaseRow(const BrowserRecord *b, int y) {
  std::int32_t row = BrowserRowAtY(b, y);
  if (y < b->grid.y1) row = b->firstRow;
  const std::int32_t last = std::min(b->lastRow, b->rowCount);
  return std::clamp<std::int32_t>(row, 1, std::max<std::int32_t>(last, 1));
}

int FinishRowDrag(BrowserRecord *b, int y) {
  const std::int32_t to = ReleaseRow(b, y);
  if (!b->table || !AcquireTable(b->table)) return 0;
  int changed = 0;
  if (!b->rowDragToggles) {
    if (to != b->anchorRow) {
      std::int32_t rowId = 0;
      if (FetchBrowserRow(b, to, &rowId) && rowId > 0) {
        ClearSelection();
        SelectRow(b->table, rowId, 1);
        changed = 1;
      }
    }
  } else {
    const std::int32_t first = std::min(b->anchorRow, to), last = std::max(b->anchorRow, to);
    for (std::int32_t row = first; row <= last; ++row) {
      std::int32_t rowId = 0;
      if (row == b->anchorRow || !FetchBrowserRow(b, row, &rowId) || rowId <= 0) continue;
      if ((IsRowSelected(b->table, rowId) != 0) == b->dragSelect) continue;
      SelectRow(b->table, rowId, b->dragSelect ? 1 : 0);
      changed = 1;
    }
  }
  ClearErrors();
  ReleaseTable(b->table);
  return changed;
}

}  // namespace

int MoveBrowserColumn(FwObject window, BrowserRecord *b, int from, int to) {
  const int n = static_cast<int>(b->columns.size());
  if (from < 0 || from >= n || to < 0 || to >= n || from == to) return 0;
  // ColumnInfo owns its compiled expression: the entries move, nothing is copied.
  if (from < to) std::rotate(b->columns.begin() + from, b->columns.begin() + from + 1, b->columns.begin() + to + 1);
  else std::rotate(b->columns.begin() + to, b->columns.begin() + from, b->columns.begin() + from + 1);
  // A column's HotLink goes with it.
  if (b->hotlinks.size() == b->columns.size()) {
    auto &h = b->hotlinks;
    if (from < to) std::rotate(h.begin() + from, h.begin() + from + 1, h.begin() + to + 1);
    else std::rotate(h.begin() + to, h.begin() + from, h.begin() + from + 1);
  }
  LayoutBrowserToClient(window, b);
  RedrawBrowser(window);
  return 1;
}

int BrowserMouseRelease(FwObject window, BrowserRecord *b, int x, int y) {
  int changed = 0;
  if (b->rowDrag) {
    b->rowDrag = false;
    changed = FinishRowDrag(b, y);
    b->anchorRow = 0;
  }
  if (b->moveColumn >= 0) {
    const int from = b->moveColumn;
    b->moveColumn = -1;
    if (x >= b->grid.x1 && !b->columnX.empty()) {
      const int last = b->firstColumn + static_cast<int>(b->columnX.size()) - 2;
      const int to = x > b->grid.x2 ? last : BrowserColumnAtX(b, x);
      changed = MoveBrowserColumn(window, b, from, std::clamp(to, b->firstColumn, std::max(last, b->firstColumn)));
    }
  }
  return changed;
}

}  // namespace cv
