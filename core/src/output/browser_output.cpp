// Browser windows for output. A saved image shows the grid from the window's first row and
// column, measured for the image; a printed browser runs over pages, across and then down:
// every strip of whole columns for a band of whole rows, then the next band. Both work on
// a copy of the browser's record, so that the window keeps its own scroll position and
// measures. The print options may limit a printed browser to a range of its rows.
#include <algorithm>

#include "windows/browser/browser_window.h"
#include "output/window_export.h"
#include "output/window_print.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

// A copy of the record without the window's own state (the row cache, the cell edit).
BrowserRecord CopyForOutput(const BrowserRecord &b) {
  BrowserRecord copy;
  copy.table = b.table;
  copy.columns = b.columns;   // shares the compiled expressions: never freed through the copy
  copy.firstColumn = b.firstColumn;
  copy.firstRow = b.firstRow;
  copy.rowCount = b.rowCount;
  copy.gridPen = b.gridPen;
  copy.background = b.background;
  copy.font = b.font;
  copy.gridLines = b.gridLines;
  copy.hotlinks = b.hotlinks;   // HotLink columns print and export underlined too
  copy.fontColourSet = b.fontColourSet;
  // A browser listing rows in an order of its own (the district browser) prints and saves
  // them in that order, with the cells its owner draws.
  copy.ordered = b.ordered;
  copy.rowOrder = b.rowOrder;
  copy.targetRow = b.targetRow;
  copy.drawCell = b.drawCell;
  copy.readOnly = 1;
  return copy;
}

int DrawBrowserForOutput(FwObject window, FwObject target, const IntRect *exportRect,
                         const IntRect *, void *) {
  BrowserRecord *b = GetBrowserRecord(window);
  if (!b || !exportRect) return 0;
  BrowserRecord copy = CopyForOutput(*b);
  const IntRect rect{exportRect->x1, exportRect->y1, exportRect->x2 + 1, exportRect->y2 + 1};
  MeasureBrowserFont(target, &copy);
  // A picture is the window's: a column that does not fit whole is drawn clipped at its
  // edge, as on screen, not left out as on paper.
  LayoutBrowser(&copy, rect, 1, 0);
  RenderBrowser(target, &copy, rect, 0);
  copy.columns.clear();
  return 1;
}

// The pages of a print job: the copy lives from the first page to the last.
struct BrowserPages {
  BrowserRecord copy;
  bool active = false;
  bool drawn = false;
};
BrowserPages g_pages;

// The last row the job prints: the table's last, or the end of the print options' range.
std::int32_t LastPrintedRow(const PrintSettings *s, const BrowserRecord &c) {
  return s && s->rowRange ? std::min(c.rowCount, s->lastRow) : c.rowCount;
}

int BrowserPagerLayout(FwObject window, PrintSettings *s, int first) {
  BrowserRecord *b = GetBrowserRecord(window);
  if (!b) return 0;
  if (first) {
    g_pages.copy.columns.clear();
    g_pages.copy = CopyForOutput(*b);
    g_pages.copy.firstColumn = 0;
    g_pages.copy.firstRow = s && s->rowRange ? std::max(1, s->firstRow) : 1;
    g_pages.active = true;
    g_pages.drawn = false;
    return 1;
  }
  BrowserRecord &c = g_pages.copy;
  // The next strip of columns of the same rows, else the next band of rows.
  if (g_pages.active && g_pages.drawn) {
    g_pages.drawn = false;
    if (c.lastColumn < static_cast<int>(c.columns.size()) - 1) {
      c.firstColumn = c.lastColumn + 1;
      return 1;
    }
    if (c.lastRow < LastPrintedRow(s, c) && c.lastRow >= c.firstRow) {
      c.firstColumn = 0;
      c.firstRow = c.lastRow + 1;
      return 1;
    }
  }
  g_pages.active = false;
  c.columns.clear();
  return 0;
}

int BrowserPagerDraw(FwObject, PrintSettings *s, FwObject target, const IntRect *page) {
  if (!g_pages.active || !page) return 0;
  BrowserRecord &c = g_pages.copy;
  MeasureBrowserFont(target, &c);
  const std::int32_t firstRow = c.firstRow;
  LayoutBrowser(&c, *page, 1);
  c.firstRow = firstRow;
  // Every page holds at least one row, however tall the font.
  if (c.lastRow < c.firstRow && c.firstRow <= c.rowCount) c.lastRow = c.firstRow;
  c.lastRow = std::min(c.lastRow, LastPrintedRow(s, c));
  RenderBrowser(target, &c, *page, 0);
  g_pages.drawn = true;
  return 1;
}

}  // namespace

void InstallBrowserOutput() {
  SetWindowOutputDrawer(kWinBrowser, DrawBrowserForOutput);
  SetWindowPrintPager(kWinBrowser, PrintPager{BrowserPagerLayout, BrowserPagerDraw});
}

}  // namespace cv
