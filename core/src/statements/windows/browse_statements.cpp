// Browse list From table [Position (x, y) [Units u]] [Width w [Units u]] [Height h [Units u]]
// [Row n] [Column n] [Min | Max], and Set Browse [Window w] Grid On|Off, Row n, Column n,
// Columns Width (n, ...). The list is "*" (every column of the table) or expressions, each
// with an optional name as a text after it. Columns Width gives the first columns their
// widths in characters, in order: the widths a user chose by dragging the columns' borders,
// which a workspace keeps this way. Every clause is read and checked before the window is
// made or changed.
#include <cstring>
#include <string>
#include <vector>

#include "windows/browser/browser_window.h"
#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/expressions/expression_text.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "tables/open_tables.h"
#include "tables/seamless_tables.h"
#include "language/lexer/token.h"
#include "foundation/units.h"
#include "statements/windows/window_placement_clauses.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

struct BrowseItem {
  MemHandle code = nullptr;
  char alias[kTableNameSize] = "";
};

void FreeItems(std::vector<BrowseItem> *items) {
  for (BrowseItem &i : *items) ffree2(&i.code);
  items->clear();
}

int ParseBrowseList(std::vector<BrowseItem> *items, bool *all) {
  *all = false;
  if (IsKeyword(kKwTimes)) {
    *all = true;
    NextToken();
    return 1;
  }
  for (;;) {
    BrowseItem item;
    std::uint16_t cls = 0;
    if (!ParseExpressionCode(&item.code, &cls) || !item.code) {
      ffree2(&item.code);
      FreeItems(items);
      return 0;
    }
    if (!IsKeyword(kKwComma) && !IsKeyword(kKwFrom) && IsKeyword(kKwAnyString)) {
      strcpyn(item.alias, TokenBuffer(), sizeof item.alias);
      NextToken();
    }
    items->push_back(item);
    if (!IsKeyword(kKwComma)) break;
    NextToken();
  }
  return 1;
}

int RunBrowseStatement(int) {
  NextToken();
  std::vector<BrowseItem> items;
  bool all = false;
  if (!ParseBrowseList(&items, &all)) return 0;
  char name[kTableNameSize] = "";
  if (!ExpectKeyword(kKwFrom) || !ParseFromTableName(name)) {
    FreeItems(&items);
    return 0;
  }
  WindowPlacementClauses place;
  std::int32_t row = 1, column = 0;
  for (;;) {
    int ok = 1;
    if (IsKeyword(kKwRow)) {
      NextToken();
      ok = ParseLongClause(&row);
    } else if (IsKeyword(kKwColumn)) {
      NextToken();
      ok = ParseLongClause(&column);
    } else {
      int read = 0;
      ok = ParseWindowPlacementClause(&place, &read);
      if (ok && !read) break;
    }
    if (!ok) {
      FreeItems(&items);
      return 0;
    }
  }
  if (IsCompileMode()) {
    FreeItems(&items);
    return 1;
  }
  TableRecord *table = FindTable(name);
  if (!table) {
    FreeItems(&items);
    PostTableNotOpen(kMsgTableNotOpen, name);
    return 0;
  }
  if (table->tableType == kTableSeamless && table->seamlessState) {
    // The rows are those of one member: the user picks it, and it is opened for the user.
    // A program only opens it; cancelling the choice browses nothing.
    TableRecord *member = OpenSeamlessMemberByDialog(table);
    if (!member || GetRunMode() == kRunModeProgram) {
      FreeItems(&items);
      return member || !GetLastErrorCode() ? 1 : 0;
    }
    table = member;
  }
  if (table->columnCount < 1) {
    FreeItems(&items);
    PostError(4, kMsgTableHasNoColumns, name, nullptr);
    return 0;
  }
  std::vector<ColumnInfo> columns;
  if (all) {
    if (!MakeAllBrowserColumns(table, &columns)) return 0;
  } else {
    void *tables[1] = {table};
    for (std::size_t i = 0; i < items.size(); ++i) {
      ColumnInfo c{};
      if (!ResolveExpressionNames(1, tables, &items[i].code) ||
          !MakeBrowserColumn(table, &items[i].code, items[i].alias, static_cast<int>(i) + 1, &c)) {
        FreeItems(&items);
        FreeBrowserColumns(&columns);
        return 0;
      }
      columns.push_back(c);
    }
    FreeItems(&items);
  }
  // Column numbers of 256 and more count as the first column.
  if (column >= 256 || column < 0) column = 0;
  if (row < 1) row = 1;
  int rect[4];
  WindowPlacementRect(place, rect);
  FwObject window = CreateBrowserWindow(table, &columns, row, column, place.position || place.width > 0 || place.height > 0 ? rect : nullptr);
  if (!window) return 0;
  if (place.show) SetAppWindowShowState(window, place.show);
  return 1;
}

int RunSetBrowseStatement(int) {
  NextToken();
  long window = 0;
  int type = 0;
  if (!ParseWindowClause(&window, &type, kWinBrowser)) return 0;
  int grid = -1;
  std::int32_t row = -1, column = -1;
  std::vector<int> widths;
  bool any = false, hasWidths = false;
  for (;;) {
    if (IsKeyword(kKwGrid)) {
      NextToken();
      if (IsKeyword(kKwOn)) grid = 1;
      else if (IsKeyword(kKwOff)) grid = 0;
      else {
        ReportSyntaxError(kKwOn);
        return 0;
      }
      NextToken();
    } else if (IsKeyword(kKwRow)) {
      NextToken();
      if (!ParseLongClause(&row)) return 0;
    } else if (IsKeyword(kKwColumn)) {
      NextToken();
      if (!ParseLongClause(&column)) return 0;
    } else if (IsKeyword(kKwColumns)) {
      NextToken();
      if (!ExpectKeyword(kKwWidth) || !ExpectKeyword(kKwOpenParen)) return 0;
      widths.clear();
      for (;;) {
        std::int32_t w = 0;
        if (!ParseLongClause(&w)) return 0;
        widths.push_back(w);
        if (!IsKeyword(kKwComma)) break;
        NextToken();
      }
      if (!ExpectKeyword(kKwCloseParen)) return 0;
      hasWidths = true;
    } else {
      break;
    }
    any = true;
  }
  if (!any) {
    ReportSyntaxError(kKwGrid);
    return 0;
  }
  if (IsCompileMode()) return 1;
  BrowserRecord *b = GetBrowserRecord(static_cast<FwObject>(window));
  if (!b) {
    PostError(4, kMsgBrowserRequired, nullptr, nullptr);
    return 0;
  }
  if (hasWidths) {
    // Checked whole before anything changes: a width out of range, or more widths than
    // the browser has columns, leaves the browser as it was.
    if (widths.size() > b->columns.size()) {
      const std::string shown = std::to_string(b->columns.size()), given = std::to_string(widths.size());
      PostError(4, kMsgBrowserTooManyWidths, shown.c_str(), given.c_str());
      return 0;
    }
    for (int width : widths) {
      if (width >= 1 && width <= kBrowserMaxColumnWidth) continue;
      const std::string widest = std::to_string(kBrowserMaxColumnWidth), given = std::to_string(width);
      PostError(4, kMsgBrowserWidthRange, widest.c_str(), given.c_str());
      return 0;
    }
  }
  const auto w = static_cast<FwObject>(window);
  if (hasWidths) SetBrowserColumnWidths(w, b, widths);
  if (grid >= 0) SetBrowserGridLines(w, b, grid);
  if (row >= 0 || column >= 0) {
    if (column >= 256) column = 0;
    ScrollBrowserTo(w, b, column >= 0 ? column : b->firstColumn, row >= 0 ? row : b->firstRow);
  }
  return 1;
}

}  // namespace

void InstallBrowseStatements() {
  const int checked = kHandlerParsesInCompileMode;
  RegisterStatementHandler(kDispatchMain, kKwBrowse, RunBrowseStatement, checked);
  RegisterStatementHandler(kDispatchSet, kKwBrowse, RunSetBrowseStatement, checked);
  InstallBrowserMenuCommands();
}

}  // namespace cv
