// Drawing a browser: the header cells, the rows on show (each read once, its id and selected
// state kept in the row cache), the grid lines and, on screen, the row markers and the cell
// being edited. The same drawing serves the window's bitmap, a printed page and a saved
// image; paper and images are measured and laid out on a copy of the record, so that the
// window's own scroll position and measures stay as they are.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "windows/browser/browser_window.h"
#include "dialogs/dialog_controls.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "tables/open_tables.h"
#include "queries/queries.h"
#include "tables/rows/row_fetch.h"
#include "render/text_output.h"
#include "foundation/value.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

constexpr std::uint32_t kGrey = 0x808080;
constexpr std::uint32_t kLightGrey = 0xC0C0C0;

void FillRect(FwObject target, const IntRect &r, std::uint32_t colour) {
  if (r.x2 <= r.x1 || r.y2 <= r.y1) return;
  const FwPen none{1, 1, 0, colour};
  const FwBrush solid{2, colour};
  SetPen(target, &none);
  SetBrush(target, &solid);
  const IntRect area{r.x1, r.y1, r.x2 + 1, r.y2 + 1};
  DrawIntRect(target, &area);
}

void Outline(FwObject target, const IntRect &r, const FwPen &pen) {
  const FwBrush hollow{1, 0xFFFFFF};
  SetPen(target, &pen);
  SetBrush(target, &hollow);
  DrawIntRect(target, &r);
}

bool IsNumericTag(unsigned tag) { return tag == 2 || tag == 3 || tag == 4 || tag == 8 || tag == 39; }

// A text in a cell, clipped to it: numbers end at its right, other values start at its
// left; the baseline rests a little above the cell's bottom.
void DrawCellText(FwObject target, const std::string &text, bool right, const IntRect &cell,
                  const IntRect &limit, int descent, int ascent) {
  if (text.empty()) return;
  IntRect c{cell.x1, cell.y1, std::min(cell.x2, limit.x2), std::min(cell.y2, limit.y2)};
  if (c.x2 <= c.x1 || c.y2 <= c.y1) return;
  FwClipState saved{};
  GetClipState(target, &saved);
  IntRect clip = c;
  IntRect current{};
  GetClipRect(target, &current);
  if (current.x2 > current.x1 && current.y2 > current.y1) {
    clip.x1 = std::max(clip.x1, current.x1);
    clip.y1 = std::max(clip.y1, current.y1);
    clip.x2 = std::min(clip.x2, current.x2);
    clip.y2 = std::min(clip.y2, current.y2);
  }
  if (clip.x2 > clip.x1 && clip.y2 > clip.y1) {
    SetClipRect(target, &clip);
    const int length = static_cast<int>(text.size());
    const int width = right ? TextExtentEx(target, text.c_str(), length) : 0;
    const int x = right ? cell.x2 - width : cell.x1 + 1;
    const int baseline = cell.y2 - descent - 2;
    DrawSystemText(target, x, baseline - ascent, text.c_str(), length);
  }
  SetClipState(target, &saved);
}

// The text of the cell being edited as an edit box shows it: a selected text stands in the
// selection's colours on its own band, otherwise a caret line stands where typing goes. The
// text starts where every cell's text does, so that it does not jump when the edit begins.
void DrawEditedCellText(FwObject target, const BrowserRecord *b, const IntRect &cell, int descent, int ascent) {
  const std::string &text = b->editText;
  const IntRect c{cell.x1, cell.y1, std::min(cell.x2, b->grid.x2), std::min(cell.y2, b->grid.y2)};
  if (c.x2 <= c.x1 || c.y2 <= c.y1) return;
  const int length = static_cast<int>(text.size());
  const int top = c.y2 - descent - 2 - ascent;
  const int bottom = c.y2 - 2;
  const int x = c.x1 + 1;
  if (b->editAllSelected && length > 0) {
    const int width = TextExtentEx(target, text.c_str(), length);
    FillRect(target, IntRect{x, std::max(c.y1 + 1, top), std::min(c.x2, x + width), std::min(c.y2, bottom) - 1},
             GetInterfaceColour(8));
    FontStyle shown = b->font;
    shown.foreColor = GetInterfaceColour(9);
    shown.opaque = 0;
    SelectFontStyle(target, &shown);
    DrawCellText(target, text, false, cell, b->grid, descent, ascent);
    SelectFontStyle(target, &b->font);
    return;
  }
  DrawCellText(target, text, false, cell, b->grid, descent, ascent);
  const int caret = std::clamp(b->editCaret, 0, length);
  const int at = x + (caret > 0 ? TextExtentEx(target, text.c_str(), caret) : 0);
  if (at >= c.x2) return;
  const FwPen line{1, 2, 0, b->font.foreColor};
  SetPen(target, &line);
  DrawLine(target, at, std::max(c.y1 + 1, top), at, std::min(c.y2, bottom));
}

// before: the errors posted before the drawing began, given back when a cell fails.
std::string CellText(const ColumnInfo &column, const SavedErrors &before) {
  Value v{};
  if (!EvaluateColumnExpression(&column, &v)) {
    RestoreErrors(&before);
    return std::string();
  }
  char text[256] = "";
  ValueToTextCore(&v, text, 255, column.decimals, 1);
  FreeValue(&v);
  // Line breaks of a text would leave the line: they show as blanks.
  for (char *c = text; *c; ++c)
    if (*c == '\r' || *c == '\n') *c = ' ';
  return text;
}

}  // namespace

void RenderBrowser(FwObject target, BrowserRecord *b, const IntRect &rect, int onScreen) {
  if (!target || !b) return;
  FwDrawTools tools{};
  GetDrawTools(target, &tools);
  const std::uint32_t background = b->background;
  FillRect(target, rect, background);
  if (!b->table || !AcquireTable(b->table)) {
    if (onScreen) FillRect(target, rect, kLightGrey);
    SetDrawTools(target, &tools);
    return;
  }
  // An ordered browser lists the rows of its order; any other every row of its table.
  b->rowCount = b->ordered ? static_cast<std::int32_t>(b->rowOrder.size()) : std::max(0, GetTableRowCount(b->table));
  // A redraw comes in the middle of a statement (a change of the table redraws its
  // browsers): what fails to draw is dropped, but what the statement posted before it
  // (a warning that its change cannot be undone) must still reach the user.
  SavedErrors before;
  SaveErrors(&before);
  if (onScreen) {
    FillRect(target, IntRect{rect.x1, b->grid.y2 + 1, rect.x2, rect.y2}, kGrey);
    FillRect(target, IntRect{b->grid.x2 + 1, rect.y1, rect.x2, rect.y2}, kGrey);
  }
  const double rh = b->rowHeight;
  const int visible = static_cast<int>(b->columnX.size()) - 1;
  FwPen gridPen = b->gridPen;
  if (gridPen.width < 1) gridPen.width = 1;
  // The column headers, in the font made bold.
  FontStyle bold = b->font;
  bold.style |= 1;
  SelectFontStyle(target, &bold);
  int leading = 0, ascent = 0, descent = 0;
  GetFontMetricsEx(target, &leading, &ascent, &descent);
  for (int i = 0; i < visible; ++i) {
    const ColumnInfo &c = b->columns[static_cast<std::size_t>(b->firstColumn + i)];
    IntRect cell{static_cast<int>(b->columnX[i]), rect.y1, static_cast<int>(b->columnX[i + 1]),
                 static_cast<int>(rect.y1 + rh)};
    cell.x2 = std::min(cell.x2, b->grid.x2);
    Outline(target, cell, gridPen);
    IntRect inset{cell.x1 + 4, cell.y1, cell.x2 - 4, cell.y2};
    DrawCellText(target, c.name, false, inset, IntRect{0, 0, b->grid.x2, b->grid.y2 + 1}, b->headerDescent, ascent);
  }
  // The rows on show.
  SelectFontStyle(target, &b->font);
  GetFontMetricsEx(target, &leading, &ascent, &descent);
  const std::int32_t last = std::min(b->lastRow, b->rowCount);
  for (std::int32_t row = b->firstRow; row <= last; ++row) {
    const int k = row - b->firstRow;
    const int top = b->grid.y1 + static_cast<int>(std::trunc(k * rh));
    const int bottom = b->grid.y1 + static_cast<int>(std::trunc((k + 1) * rh));
    std::int32_t rowId = 0;
    int selected = 0;
    const int read = FetchBrowserRow(b, row, &rowId);
    if (read && rowId > 0) selected = IsRowSelected(b->table, rowId);
    if (onScreen && k >= 0 && k < static_cast<int>(b->rowCache.size())) {
      BrowserRowSlot &slot = b->rowCache[static_cast<std::size_t>(k)];
      slot.rowId = rowId;
      slot.selected = selected ? 1 : 0;
      slot.fetched = read ? 1 : 0;
    }
    if (!read) {
      RestoreErrors(&before);
      FillRect(target, IntRect{rect.x1, top, std::min(b->grid.x2, rect.x2), bottom}, kGrey);
      SelectFontStyle(target, &b->font);
      continue;
    }
    for (int i = 0; i < visible; ++i) {
      const int column = b->firstColumn + i;
      const ColumnInfo &c = b->columns[static_cast<std::size_t>(column)];
      IntRect cell{static_cast<int>(b->columnX[i]) + 4, top, static_cast<int>(b->columnX[i + 1]) - 4, bottom};
      const bool editing = onScreen && row == b->editRow && column == b->editColumn;
      if (editing) {
        // The cell being edited shows the text as typed, framed.
        IntRect frame{static_cast<int>(b->columnX[i]) + 1, top + 1,
                      std::min(static_cast<int>(b->columnX[i + 1]), b->grid.x2) - 1, bottom - 1};
        FwPen thick = gridPen;
        thick.width = 2;
        Outline(target, frame, thick);
        SelectFontStyle(target, &b->font);
        DrawEditedCellText(target, b, cell, descent, ascent);
        continue;
      }
      if (b->drawCell && rowId > 0) {
        // The owner's own cell (a style swatch): a little inside the line, within the grid.
        IntRect inside{cell.x1, cell.y1 + 2, std::min(cell.x2, b->grid.x2), std::min(cell.y2, b->grid.y2) - 2};
        IntRect clip = inside, current{};
        GetClipRect(target, &current);
        if (current.x2 > current.x1 && current.y2 > current.y1)
          clip = IntRect{std::max(clip.x1, current.x1), std::max(clip.y1, current.y1), std::min(clip.x2, current.x2),
                         std::min(clip.y2, current.y2)};
        if (inside.x2 > inside.x1 && inside.y2 > inside.y1 && clip.x2 > clip.x1 && clip.y2 > clip.y1) {
          FwClipState saved{};
          GetClipState(target, &saved);
          SetClipRect(target, &clip);
          const int drawn = b->drawCell(target, rowId, column, inside);
          SetClipState(target, &saved);
          if (drawn) {
            SelectFontStyle(target, &b->font);
            continue;
          }
        }
      }
      if (BrowserColumnHasHotlink(b, column)) {
        // A HotLink's cells are underlined, as links are.
        FontStyle link = b->font;
        link.style |= kFontUnderline;
        SelectFontStyle(target, &link);
        DrawCellText(target, CellText(c, before), IsNumericTag(c.type), cell, b->grid, descent, ascent);
        SelectFontStyle(target, &b->font);
        continue;
      }
      DrawCellText(target, CellText(c, before), IsNumericTag(c.type), cell, b->grid, descent, ascent);
    }
    if (onScreen && (selected || (b->ordered && row == b->targetRow))) {
      // A selected row's marker is filled; the target line of an ordered browser's owner
      // shows the same mark.
      const IntRect marker{3, top + 4, b->grid.x1 - 4, bottom - 4};
      FillRect(target, marker, 0x000000);
    }
  }
  // The grid's outline, the row markers and the grid lines.
  Outline(target, IntRect{b->grid.x1, b->grid.y1, b->grid.x2 + (onScreen ? 1 : 0), b->grid.y2 + (onScreen ? 1 : 0)}, gridPen);
  if (onScreen) {
    for (std::int32_t row = b->firstRow; row <= last; ++row) {
      const int k = row - b->firstRow;
      const int top = b->grid.y1 + static_cast<int>(std::trunc(k * rh));
      const int bottom = b->grid.y1 + static_cast<int>(std::trunc((k + 1) * rh));
      Outline(target, IntRect{2, top + 3, b->grid.x1 - 3, bottom - 3}, gridPen);
    }
  }
  if (b->gridLines) {
    SetPen(target, &gridPen);
    for (double x : b->columnX) {
      const int xi = static_cast<int>(x);
      if (xi <= b->grid.x2) DrawLine(target, xi, b->grid.y1, xi, b->grid.y2);
    }
    for (std::int32_t k = 1; k <= last - b->firstRow + 1; ++k) {
      const int y = b->grid.y1 + static_cast<int>(std::trunc(k * rh));
      DrawLine(target, b->grid.x1, y, b->grid.x2, y);
    }
  }
  ReleaseTable(b->table);
  SetDrawTools(target, &tools);
}

void RedrawBrowser(FwObject window) {
  BrowserRecord *b = GetBrowserRecord(window);
  if (!b) return;
  if (!HasOffscreenBitmap(window)) CreateOffscreenBitmap(window, nullptr);
  FwObject target = GetOffscreenTarget(window);
  if (!target || !BeginOffscreenDraw(window, 0)) return;
  int c[4] = {0, 0, 0, 0};
  GetWindowClientRect(window, c);
  const IntRect rect{c[0], c[1], c[2], c[3]};
  SetClipRect(target, nullptr);
  RenderBrowser(target, b, rect, 1);
  EndOffscreenDraw(window, 1);
  RedrawWindowByEvent(window);
}

}  // namespace cv
