// The browser window's record and lifetime: creation from a table and its columns, the
// measures of its font, the layout of the visible rows and columns for any rectangle (the
// window's client area, a page, an image), hit-testing, the scroll limits, the event
// handler, and what it does when the table, its rows or the selection change elsewhere.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <set>
#include <string>

#include "windows/browser/browser_window.h"
#include "windows/browser/browser_row_commands.h"
#include "dialogs/dialog_controls.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/expressions/expression_text.h"
#include "render/fonts.h"
#include "foundation/mbstring.h"
#include "tables/open_tables.h"
#include "queries/queries.h"
#include "foundation/res_string.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "language/statements/statement_files.h"
#include "tables/table_hooks.h"
#include "render/text_output.h"
#include "windows/registry/window_registry.h"
#include "windows/tool_windows/status_bar.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// The records this layer made: a window of the browser type made otherwise (through the
// registry alone) carries data of its own, never taken for a browser's.
std::set<const BrowserRecord *> g_liveBrowsers;

constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

}  // namespace

FontStyle DefaultBrowserFont() {
  FontStyle f{};
  if (const FontStyle *d = GetDefaultFont(0); d && d->faceName[0] && d->pointSize > 0) f = *d;
  else {
    strcpyn(f.faceName, "Arial", sizeof f.faceName);
    f.pointSize = 9;
  }
  f.style = 0;
  f.halo = f.allCaps = f.expanded = 0;
  f.opaque = 0;
  f.foreColor = GetInterfaceColour(21);
  f.backColor = GetInterfaceColour(18);
  return f;
}

namespace {

template <typename Fn>
void ForEachBrowser(Fn fn) {
  WindowCursor cursor;
  while (AppWindowRecord *r = NextWindowRecord(&cursor)) {
    if (r->type != kWinBrowser || !r->typeRecord || r->closing ||
        !g_liveBrowsers.count(static_cast<const BrowserRecord *>(r->typeRecord)))
      continue;
    fn(r->window, static_cast<BrowserRecord *>(r->typeRecord));
  }
}

bool BrowserShowsStorage(const BrowserRecord *b, const TableStorage *storage) {
  return b->table && storage && TableContainsSourceRecord(b->table, storage);
}

void RefreshRowCount(BrowserRecord *b) {
  if (b->ordered) b->rowCount = static_cast<std::int32_t>(b->rowOrder.size());
  else if (b->table) b->rowCount = std::max(0, GetTableRowCount(b->table));
}

void ClientRect(FwObject window, IntRect *rect) {
  int c[4] = {0, 0, 0, 0};
  GetWindowClientRect(window, c);
  *rect = IntRect{c[0], c[1], c[2], c[3]};
}

// The rows or the row count changed: the grid follows, staying where it was when it can.
void FollowRowsChanged(FwObject window, BrowserRecord *b) {
  RefreshRowCount(b);
  for (BrowserRowSlot &s : b->rowCache) s = BrowserRowSlot{};
  if (b->editRow > b->rowCount) EndCellEdit(window, b, 0);
  IntRect c{};
  ClientRect(window, &c);
  const std::int32_t maxRow = MaxFirstRow(b, c.y2 - c.y1);
  if (b->firstRow > maxRow) b->firstRow = maxRow;
  if (b->firstRow < 1) b->firstRow = 1;
  LayoutBrowserToClient(window, b);
  RedrawBrowser(window);
}

void SelectionChanged(TableStorage *before, TableStorage *now, std::int32_t row) {
  if (TableCloseNesting() > 0) return;
  ForEachBrowser([&](FwObject window, BrowserRecord *b) {
    if (!BrowserShowsStorage(b, before) && !BrowserShowsStorage(b, now)) return;
    // Only the selected states of the rows on show change: the slots are read again.
    for (BrowserRowSlot &s : b->rowCache) s.rowId = 0;
    RedrawBrowser(window);
  });
}

void StorageRowsChanged(TableStorage *storage) {
  if (!storage || TableCloseNesting() > 0) return;
  ForEachBrowser([&](FwObject window, BrowserRecord *b) {
    if (BrowserShowsStorage(b, storage)) FollowRowsChanged(window, b);
  });
}

// A table closed or hidden: its browsers close before it goes.
void ForgetTableInBrowsers(TableRecord *table) {
  if (!table) return;
  ForEachBrowser([&](FwObject window, BrowserRecord *b) {
    if (b->table != table) return;
    // Drawn again now, the browser would read the table's rows and hold its files open
    // while they are replaced (Alter Table closes and opens the table again).
    DropCellEdit(b);
    CloseAppWindow(window);
  });
}

// The table's rows are all being replaced: a cell being typed belongs to a row that goes,
// and is dropped as it is when the table closes; the browser stays.
void DropCellEditOfTable(TableRecord *table) {
  if (!table) return;
  ForEachBrowser([&](FwObject window, BrowserRecord *b) {
    if (b->table == table) DropCellEdit(b);
  });
}

void FreeBrowserRecord(BrowserRecord *b) {
  if (!b) return;
  g_liveBrowsers.erase(b);
  FreeBrowserColumns(&b->columns);
  delete b;
}

void BrowserWindowClosing(FwObject window) {
  AppWindowRecord *r = GetWindowRecord(window);
  if (!r || r->type != kWinBrowser || !r->typeRecord) return;
  auto *b = static_cast<BrowserRecord *>(r->typeRecord);
  if (!g_liveBrowsers.count(b)) return;
  // An edit still open is committed when it can be; what cannot be written is dropped.
  if (IsCellEditOpen(b) && !EndCellEdit(window, b, 1)) EndCellEdit(window, b, 0);
  r->typeRecord = nullptr;
  FreeBrowserRecord(b);
}

void HandleNotification(FwObject window, BrowserRecord *b, const WindowNotification *n) {
  if (!n) return;
  switch (n->notice) {
    case kNoticeSelectionChanged:
      for (BrowserRowSlot &s : b->rowCache) s.rowId = 0;
      RedrawBrowser(window);
      break;
    case kNoticeTableRemoved:
      DropCellEdit(b);
      CloseAppWindow(window);
      break;
    case kNoticeRefreshMenus:
      UpdateBrowserMenus(window, b);
      break;
    case kNoticeFoundRow:
      if (n->source && n->source != window) break;
      if (b->table) {
        const std::int32_t row = RowIdToRowNumber(b->table, static_cast<std::int32_t>(n->row), nullptr);
        if (row > 0) ScrollBrowserTo(window, b, b->firstColumn, row);
      }
      break;
    case kNoticeObjectsChanged: case kNoticeRowsChanged:
      FollowRowsChanged(window, b);
      break;
    case kNoticeEditStateChanged:
      if (n->editFlag) EndCellEdit(window, b, 1);
      else EndCellEdit(window, b, 0);
      break;
    case kNoticeTableRenamed:
      if (b->table) MakeWindowTitle(window, kWinBrowser, b->table->name);
      break;
    case kNoticeLooksChanged:
      if (n->source && n->source != window) break;
      ApplyBrowserFont(window, b);
      break;
    default:
      break;
  }
}

int HandleBrowserEvent(FwObject window, WindowEvent *event, void **typeRecord) {
  auto *b = typeRecord ? static_cast<BrowserRecord *>(*typeRecord) : nullptr;
  if (b && !g_liveBrowsers.count(b)) b = nullptr;
  if (!b || !event) return DocWindowDefaultEvent(window, event, nullptr);
  std::uint32_t code = event->code;
  if (code == kEvProgram) code = static_cast<std::uint32_t>(event->param1);
  switch (code) {
    case kEvPaint:
      RedrawBrowser(window);
      return 1;
    case kEvResize:
      ResizeOffscreenBitmap(window);
      FollowRowsChanged(window, b);
      return 1;
    case kEvKey:
      HandleBrowserKey(window, b, static_cast<int>(event->param1));
      return 1;
    case kEvVScroll: case kEvHScroll:
      // A scroll bar: its action, and for the thumb the bar's position (16-bit).
      ScrollBrowserByBar(window, b, code == kEvVScroll, static_cast<int>(event->param1),
                         static_cast<int>(static_cast<std::uint16_t>(event->param2)));
      return 1;
    case kEvMouseDown: case kEvDoubleClick: {
      if ((event->button & 0xFFFF) == 1) {
        // The right button: the browser's shortcut menu (a cell being edited stays open:
        // the Edit commands of the menu then act on its text).
        if (code == kEvMouseDown && GetWindowRegistryHooks().showShortcutMenu)
          GetWindowRegistryHooks().showShortcutMenu(window);
        return 1;
      }
      if ((event->button & 0xFFFF) == 2) return 1;
      const int x = static_cast<std::int16_t>(event->position & 0xFFFFu);
      const int y = static_cast<std::int16_t>((event->position >> 16) & 0xFFFFu);
      BrowserMousePress(window, b, x, y, event->shift != 0);
      return 1;
    }
    case kEvMouseUp: {
      const int x = static_cast<std::int16_t>(event->position & 0xFFFFu);
      if ((event->button & 0xFFFF) == 1) return 1;
      if (b->rowDrag || b->moveColumn >= 0) {
        BrowserMouseRelease(window, b, x, static_cast<std::int16_t>((event->position >> 16) & 0xFFFFu));
        return 1;
      }
      if (b->resizeColumn < 0) return 1;
      const int column = b->resizeColumn;
      b->resizeColumn = -1;
      const int index = column - b->firstColumn;
      if (index < 0 || index + 1 >= static_cast<int>(b->columnX.size())) return 1;
      const double left = b->columnX[static_cast<std::size_t>(index)];
      // A column keeps at least one character; its width counts one separating unit.
      const double characters = (x - left) / b->charWidth - 1.0;
      SetBrowserColumnWidth(window, b, column,
                            characters >= 2147483647.0 ? 2147483647 : static_cast<int>(std::floor(characters)));
      b->widthsChosen = true;
      return 1;
    }
    case kEvActivate:
      // Another window taking the activation ends the edit (committed when it can be).
      if (event->param1 == 0 && IsCellEditOpen(b) && !EndCellEdit(window, b, 1)) ReportErrors(1);
      if (event->param1 != 0) {
        const int done = DocWindowDefaultEvent(window, event, nullptr);
        if (IsWindowInList(window)) {
          UpdateBrowserMenus(window, b);
          ShowBrowserStatus(window, b);
        }
        return done;
      }
      return DocWindowDefaultEvent(window, event, nullptr);
    case kEvDefaultStyle:
      if (event->param2)
        ChangeBrowserFont(window, b, *reinterpret_cast<const FontStyle *>(event->param2),
                          static_cast<std::uint32_t>(event->param1));
      return 1;
    case kEvNotification:
      HandleNotification(window, b, reinterpret_cast<const WindowNotification *>(event->param2));
      if (!IsWindowInList(window)) return 1;
      return DocWindowDefaultEvent(window, event, nullptr);
    default:
      return DocWindowDefaultEvent(window, event, nullptr);
  }
}

// Menu commands while a browser is in front: Undo (the cell's typed text first, then the
// table's pending edits), Select All and New Row; the others go on.

int PassMenuCommand(long id) {
  return kMenuCommandNotMine;
}

int AddRowAndEdit(FwObject window, BrowserRecord *b) {
  if (IsCellEditOpen(b) && !EndCellEdit(window, b, 1)) return 0;
  if (b->table && b->fixedRows) {
    PostError(4, kMsgInsertIntoJoin, nullptr, nullptr);
    return 0;
  }
  if (b->readOnly || !b->table) {
    PostTableNotChangeable(b->table);
    return 0;
  }
  std::int32_t newRowId = 0;
  if (!CopyRows(b->table, nullptr, 0, nullptr, 0, &newRowId)) return 0;
  RefreshRowCount(b);
  for (int c = 0; c < static_cast<int>(b->columns.size()); ++c)
    if (IsCellEditable(b, c)) return BeginCellEdit(window, b, b->rowCount, c) ? 1 : 0;
  ScrollBrowserTo(window, b, 0, b->rowCount);
  return 1;
}

int BrowserMenuCommand(long id) {
  FwObject window = GetFrontWindow();
  BrowserRecord *b = GetBrowserRecord(window);
  if (b && id >= 202 && id <= 205) {
    const int handled = BrowserEditCommand(window, b, static_cast<int>(id));
    if (handled >= 0) return handled;
  }
  if (b && id == 703) return RunBrowserGridDialog(window, b);
  if (b && id == 504) return RunBrowserFontDialog(window, b);
  if (b && id == 704) return RunPickFieldsDialog(window, b);
  if (!b && id == 702) {
    // New Row is the browser's own: with another window in front it says why nothing ran.
    PostError(4, kMsgNewRowNeedsBrowser, nullptr, nullptr);
    return 0;
  }
  if (!b || (id != 201 && id != 303 && id != 702)) return PassMenuCommand(id);
  switch (id) {
    case 201:
      // The text typed into the cell first, then the table's edits.
      if (CellEditTextCommand(window, b, 201)) return 1;
      EndCellEdit(window, b, 0);
      return PassMenuCommand(id);
    case 303:
      return b->table && SelectAllRowsOf(b->table) ? 1 : 0;
    default:
      return AddRowAndEdit(window, b);
  }
}

// The characters of columns a new browser shows at most: half the document area's width.
int DefaultBrowserChars(const BrowserRecord *b) {
  int area[4] = {0, 0, 640, 480};
  GetDocumentArea(area);
  const double cw = b->charWidth;
  return static_cast<int>((area[2] - area[0] - std::trunc(3 * cw)) / (2 * cw));
}

// A new browser of several columns shows more than one of them: a column (a long text)
// wider than half of what the browser shows at most starts at that half. The user widens
// it by dragging.
void FitWideColumns(BrowserRecord *b) {
  if (b->columns.size() < 2) return;
  const int limit = std::max(1, DefaultBrowserChars(b) / 2 - 1);
  for (ColumnInfo &c : b->columns)
    if (c.displayWidth > limit) c.displayWidth = static_cast<std::uint8_t>(std::min(limit, 255));
}

int DefaultBrowserWidth(const BrowserRecord *b) {
  const double cw = b->charWidth;
  const int maxChars = DefaultBrowserChars(b);
  int chars = 0;
  for (const ColumnInfo &c : b->columns) {
    if (chars >= maxChars) break;
    chars += c.displayWidth + 1;
  }
  return static_cast<int>(std::trunc(3 * cw + chars * cw)) + 1 + 16;
}

int DefaultBrowserHeight(const BrowserRecord *b) {
  int area[4] = {0, 0, 640, 480};
  GetDocumentArea(area);
  const double rh = b->rowHeight;
  const int maxRows = static_cast<int>((area[3] - area[1] - 1.25 * rh) / (2 * rh));
  return static_cast<int>(std::trunc(16 + 1.25 * rh + std::min(maxRows, b->rowCount) * rh)) + 1;
}

}  // namespace

void FollowBrowserRows(FwObject window) {
  if (BrowserRecord *b = GetBrowserRecord(window)) FollowRowsChanged(window, b);
}

// ---- Columns ---------------------------------------------------------------------------------

void FreeBrowserColumns(std::vector<ColumnInfo> *columns) {
  if (!columns) return;
  for (ColumnInfo &c : *columns) FreeExpressionColumn(&c);
  columns->clear();
}

int IsJoinOfTables(const TableRecord *table) {
  return table && (table->storageClass == kClassJoin || table->sourceTableCount >= 2) ? 1 : 0;
}

int MakeAllBrowserColumns(TableRecord *table, std::vector<ColumnInfo> *out) {
  if (!table || !out) return 0;
  for (int i = 0; i < table->columnCount; ++i) {
    ColumnInfo c{};
    if (!CopyColumnInfo(&c, &table->columns[i])) {
      FreeBrowserColumns(out);
      return 0;
    }
    out->push_back(c);
  }
  return 1;
}

int MakeBrowserColumn(TableRecord *table, MemHandle *code, const char *alias, int number, ColumnInfo *out) {
  std::memset(out, 0, sizeof *out);
  if (!table || !code || !*code) return 0;
  const bool named = alias && alias[0];
  const auto *compiled = static_cast<const ExpressionCode *>(*code);
  void *reference = nullptr;
  std::uint8_t field = 0;
  // A column of the table shows as the table has it, under its own name: a reference to
  // the same field, or the code a bare name of a query's computed column reads.
  const bool single = GetSingleColumnRef(compiled, &reference, &field) && compiled[1] == kOperandColumn;
  for (int i = 0; i < table->columnCount; ++i) {
    void *r2 = nullptr;
    std::uint8_t f2 = 0;
    const auto *c2 = static_cast<const ExpressionCode *>(table->columns[i].code);
    if (!c2) continue;
    const bool same = single ? GetSingleColumnRef(c2, &r2, &f2) && r2 == reference && f2 == field
                             : MatchBlocks(c2, compiled) != 0;
    if (same) {
      if (!CopyColumnInfo(out, &table->columns[i])) return 0;
      if (named) {
        strcpyn(out->name, alias, sizeof out->name);
        SetColumnDisplayWidth(out);
      }
      return 1;
    }
  }
  char text[kExprTextArea] = "";
  unsigned type = 0;
  int width = 0;
  ExpressionToText(compiled, &type, &width, text, sizeof text, 0);
  out->code = *code;
  *code = nullptr;
  out->type = static_cast<std::uint8_t>(type == 0 ? kTagChar : type);
  out->width = static_cast<std::uint8_t>(width < 0 ? 0 : (width > 254 ? 254 : width));
  if (out->type == kTagChar && out->width == 0) out->width = 254;
  if (IsNumberTag(out->type) && out->width == 0) out->width = 12;
  if (out->type == kTagDate || out->type == kTagDateTime || out->type == kTagTime) out->width = 20;
  std::string name = named ? alias : text;
  if (name.empty()) name = "COL" + std::to_string(number);
  strcpyn(out->name, name.c_str(), sizeof out->name);
  out->editable = 0;
  SetColumnDisplayWidth(out);
  if (out->displayWidth > 40) out->displayWidth = 40;
  return 1;
}

// ---- Geometry --------------------------------------------------------------------------------

namespace {

// Fixed pixel amounts follow the output's resolution while printing or exporting.
int ScaleToOutput(int n) {
  double out = 0;
  if (IsExportActive()) out = ExportResolutionY();
  else if (IsPrinterMetricsActive()) out = PrinterResolutionY();
  const double screen = ScreenResolutionY();
  if (out <= 0 || screen <= 0) return n;
  return static_cast<int>(std::lround(n * out / screen));
}

}  // namespace

double BrowserColumnWidth(const BrowserRecord *b, int column) {
  if (column < 0 || column >= static_cast<int>(b->columns.size())) return 0;
  return (b->columns[static_cast<std::size_t>(column)].displayWidth + 1) * b->charWidth;
}

void MeasureBrowserFont(FwObject target, BrowserRecord *b) {
  SelectFontStyle(target, &b->font);
  int leading = 0, ascent = 0, descent = 0;
  GetFontMetricsEx(target, &leading, &ascent, &descent);
  const int plain = TextExtentEx(target, kLetters, 52);
  const int average = (26 + plain) / 52;
  FontStyle bold = b->font;
  bold.style |= 1;
  SelectFontStyle(target, &bold);
  int bl = 0, ba = 0, bd = 0;
  GetFontMetricsEx(target, &bl, &ba, &bd);
  const int boldExtent = TextExtentEx(target, kLetters, 52);
  b->headerDescent = bd;
  b->cellDescent = descent;
  b->charWidth = plain > 0 ? static_cast<double>(boldExtent) / plain * average : 7.0;
  if (b->charWidth < 1) b->charWidth = 1;
  b->rowHeight = leading + ascent + descent;
  if (b->rowHeight < 1) b->rowHeight = 1;
  b->rowHeight += ScaleToOutput(5);
  SelectFontStyle(target, &b->font);
}

void LayoutBrowser(BrowserRecord *b, const IntRect &rect, int forPaper, int wholeColumns) {
  if (wholeColumns < 0) wholeColumns = forPaper;
  if (rect.y2 < rect.y1 || rect.x2 < rect.x1) return;
  const double rh = b->rowHeight, cw = b->charWidth;
  const double below = rect.y2 - rect.y1 - 1.25 * rh;
  int wholeRows = static_cast<int>(std::trunc(below / rh));
  if (!forPaper && below > 0 && static_cast<long>(std::trunc(below)) % std::max(1L, static_cast<long>(rh)) != 0)
    ++wholeRows;
  if (wholeRows < 0) wholeRows = 0;
  b->rowCache.assign(static_cast<std::size_t>(wholeRows), BrowserRowSlot{});
  if (b->firstRow < 1) b->firstRow = 1;
  b->lastRow = std::min(b->rowCount, b->firstRow + wholeRows - 1);
  const int columnCount = static_cast<int>(b->columns.size());
  if (b->firstColumn >= columnCount) b->firstColumn = std::max(0, columnCount - 1);
  if (b->firstColumn < 0) b->firstColumn = 0;
  const double x = rect.x1 + (forPaper ? 0 : std::trunc(3 * cw));
  const int y = static_cast<int>(std::trunc(rect.y1 + 1.25 * rh));
  b->lastColumn = b->firstColumn;
  double xEnd = x + BrowserColumnWidth(b, b->firstColumn);
  while (rect.x2 > xEnd && b->lastColumn < columnCount - 1) {
    ++b->lastColumn;
    xEnd += BrowserColumnWidth(b, b->lastColumn);
  }
  if (wholeColumns && rect.x2 < xEnd && b->lastColumn > b->firstColumn) {
    xEnd -= BrowserColumnWidth(b, b->lastColumn);
    --b->lastColumn;
  }
  b->grid.x1 = static_cast<int>(x);
  b->grid.y1 = y;
  b->grid.x2 = static_cast<int>(std::trunc(std::min<double>(rect.x2, xEnd)));
  const int shown = std::max(0, b->lastRow - b->firstRow + 1);
  if (!forPaper && b->lastRow != b->rowCount) b->grid.y2 = rect.y2;
  else b->grid.y2 = y + static_cast<int>(std::trunc(shown * rh));
  // The borders of the visible columns.
  b->columnX.clear();
  if (columnCount > 0) {
    double at = x;
    b->columnX.push_back(at);
    for (int c = b->firstColumn; c <= b->lastColumn; ++c) {
      at += BrowserColumnWidth(b, c);
      b->columnX.push_back(at);
    }
  }
}

void LayoutBrowserToClient(FwObject window, BrowserRecord *b) {
  IntRect c{};
  ClientRect(window, &c);
  LayoutBrowser(b, c, 0);
  UpdateBrowserScrollBars(window, b);
  ShowBrowserStatus(window, b);
}

void ShowBrowserStatus(FwObject window, const BrowserRecord *b) {
  if (b && window && window == GetFrontDocWindow()) SetStatusPaneText(0, BrowserStatusText(b).c_str());
}

std::int32_t MaxFirstRow(const BrowserRecord *b, int clientHeight) {
  const double rh = b->rowHeight;
  const double below = clientHeight - 1.25 * rh;
  const double q = below / rh;
  const bool partial = q - std::trunc(q) > 0.01;
  std::int32_t m = static_cast<std::int32_t>(std::trunc(b->rowCount + 1 - std::trunc(below) / rh));
  if (partial) ++m;
  return std::max(1, m);
}

std::int32_t MaxFirstColumn(const BrowserRecord *b, int clientWidth) {
  const int count = static_cast<int>(b->columns.size());
  if (count == 0) return 0;
  double available = clientWidth - std::trunc(3 * b->charWidth);
  int first = count;
  while (first > 0 && BrowserColumnWidth(b, first - 1) <= available) {
    available -= BrowserColumnWidth(b, first - 1);
    --first;
  }
  return std::min(first, count - 1);
}

std::int32_t BrowserRowAtY(const BrowserRecord *b, int y) {
  const int h = static_cast<int>(b->rowHeight);
  if (y < h + h / 4) return 0;
  const std::int32_t row = static_cast<std::int32_t>(std::trunc((y - 1.25 * b->rowHeight) / b->rowHeight)) + b->firstRow;
  return std::min(row, b->rowCount);
}

std::int32_t BrowserColumnAtX(const BrowserRecord *b, int x) {
  if (x < b->grid.x1) return -1;
  double right = b->grid.x1;
  const int count = static_cast<int>(b->columns.size());
  for (int c = b->firstColumn; c < count; ++c) {
    right += std::round(BrowserColumnWidth(b, c));
    if (right > x) return c;
  }
  return count - 1;
}

std::string BrowserStatusText(const BrowserRecord *b) {
  char text[160];
  if (b->rowCount > 0)
    std::snprintf(text, sizeof text, LoadResString(kMsgBrowserRows), static_cast<long>(b->firstRow),
                  static_cast<long>(std::max(b->firstRow, b->lastRow)), static_cast<long>(b->rowCount));
  else
    strcpyn(text, LoadResString(kMsgBrowserNoRows), sizeof text);
  return text;
}

// ---- Creation --------------------------------------------------------------------------------

FwObject CreateBrowserWindow(TableRecord *table, std::vector<ColumnInfo> *columns,
                             std::int32_t firstRow, std::int32_t firstColumn, const int *rect) {
  if (!table || !columns) {
    if (columns) FreeBrowserColumns(columns);
    return 0;
  }
  auto *b = new (std::nothrow) BrowserRecord{};
  if (!b) {
    FreeBrowserColumns(columns);
    PostError(4, 632, nullptr, nullptr);
    return 0;
  }
  g_liveBrowsers.insert(b);
  b->table = table;
  b->columns = std::move(*columns);
  columns->clear();
  for (ColumnInfo &c : b->columns)
    if (c.displayWidth == 0) c.displayWidth = 1;
  RefreshRowCount(b);
  BindBrowserHotlinks(b);
  // A browser of a query edits too: each column says whether it is a plain column of a
  // table the query reads, and its edits go to that table. A join is read-only as a table
  // (it takes no rows and loses none), yet each table it joins takes the edits of its own
  // rows that it allows itself, as an Update through the join does.
  b->fixedRows = IsJoinOfTables(table) ? 1 : 0;
  if (b->fixedRows)
    b->readOnly = table->noUserEdit ? 1 : 0;
  else
    b->readOnly = (table->access == kAccessReadOnly || (table->access & kAccessNoRowEdit) ||
                   table->noUserEdit) ? 1 : 0;
  b->font = DefaultBrowserFont();
  b->gridPen.color = GetInterfaceColour(21);
  b->background = GetInterfaceColour(18);
  // Measured before the window exists, for its default size.
  if (FwObject scratch = CreateImageDrawTarget(8, 8)) {
    MeasureBrowserFont(scratch, b);
    ForgetWindowFont(scratch);
    DestroyDrawTarget(scratch);
  }
  FitWideColumns(b);
  int r[4] = {0, 0, 0, 0};
  if (rect) std::memcpy(r, rect, sizeof r);
  if (r[2] - r[0] <= 0 || r[3] - r[1] <= 0) {
    const int w = r[2] - r[0] > 0 ? r[2] - r[0] : DefaultBrowserWidth(b);
    const int h = r[3] - r[1] > 0 ? r[3] - r[1] : DefaultBrowserHeight(b);
    if (!rect || (r[0] == 0 && r[1] == 0)) NextCascadePosition(&r[0], &r[1]);
    r[2] = r[0] + w;
    r[3] = r[1] + h;
  }
  AppWindowCreate args;
  std::memcpy(args.rect, r, sizeof r);
  args.title = "";
  args.type = kWinBrowser;
  args.typeRecord = b;
  args.horizontal = args.vertical = 1;
  FwObject window = CreateAppWindow(&args);
  if (!window) {
    FreeBrowserRecord(b);
    return 0;
  }
  MakeWindowTitle(window, kWinBrowser, table->name);
  AddWindowTable(true, window, table);
  EnableOffscreenDrawing(window);
  CreateOffscreenBitmap(window, nullptr);
  if (FwObject target = GetOffscreenTarget(window)) MeasureBrowserFont(target, b);
  b->firstRow = 1;
  b->firstColumn = 0;
  LayoutBrowserToClient(window, b);
  ShowAppWindow(window, 1);
  ActivateAppWindow(window);
  ScrollBrowserTo(window, b, firstColumn >= 256 ? 0 : firstColumn, firstRow);
  RedrawBrowser(window);
  return window;
}

BrowserRecord *GetBrowserRecord(FwObject window) {
  int type = 0;
  void *data = nullptr;
  if (!window || !GetWindowTypeAndData(window, &type, &data) || type != kWinBrowser) return nullptr;
  auto *b = static_cast<BrowserRecord *>(data);
  return g_liveBrowsers.count(b) ? b : nullptr;
}

void SetBrowserGridLines(FwObject window, BrowserRecord *b, int on) {
  const std::uint16_t value = on ? 1 : 0;
  if (b->gridLines == value) return;
  b->gridLines = value;
  RedrawBrowser(window);
}

void SetBrowserColumnWidth(FwObject window, BrowserRecord *b, int column, int characters) {
  if (column < 0 || column >= static_cast<int>(b->columns.size())) return;
  // The width is kept in a byte: a wider drag stops at the widest column.
  const int width = std::clamp(characters, 1, kBrowserMaxColumnWidth);
  b->columns[static_cast<std::size_t>(column)].displayWidth = static_cast<std::uint8_t>(width);
  LayoutBrowserToClient(window, b);
  RedrawBrowser(window);
}

void SetBrowserColumnWidths(FwObject window, BrowserRecord *b, const std::vector<int> &characters) {
  const std::size_t n = std::min(characters.size(), b->columns.size());
  for (std::size_t i = 0; i < n; ++i)
    b->columns[i].displayWidth = static_cast<std::uint8_t>(std::clamp(characters[i], 1, kBrowserMaxColumnWidth));
  b->widthsChosen = true;
  // Narrower columns may let a later column come first no more: the first column shown
  // stays one that can be.
  IntRect c{};
  ClientRect(window, &c);
  const std::int32_t last = MaxFirstColumn(b, c.x2 - c.x1);
  if (b->firstColumn > last) b->firstColumn = last;
  LayoutBrowserToClient(window, b);
  RedrawBrowser(window);
}

int FetchBrowserRow(BrowserRecord *b, std::int32_t row, std::int32_t *rowId) {
  if (rowId) *rowId = 0;
  if (!b || !b->table) return 0;
  if (!b->ordered) return FetchRow(b->table, kFetchRow, row, rowId);
  if (row < 1 || row > static_cast<std::int32_t>(b->rowOrder.size())) return 0;
  const std::int32_t id = b->rowOrder[static_cast<std::size_t>(row - 1)];
  if (!FetchRowById(b->table, id)) return 0;
  if (rowId) *rowId = id;
  return 1;
}

void InstallBrowserWindow() {
  SetWindowTypeHandler(kWinBrowser, HandleBrowserEvent);
  WindowEvents().windowClosing.Add(BrowserWindowClosing);
  TableEvents().forgetTableInWindows.Add(ForgetTableInBrowsers);
  TableEvents().tableRowsReplaced.Add(DropCellEditOfTable);
  TableEvents().storageRowsChanged.Add(StorageRowsChanged);
  SelectionChangeListeners().Add(SelectionChanged);
}

void InstallBrowserMenuCommands() {
  AddMenuCommandHandler(BrowserMenuCommand);
}

}  // namespace cv
