// HotLink columns: a HotLink the table keeps in its metadata shows on the browser column
// whose expression is the HotLink's (the first such column; a column takes at most one).
// Its cells are drawn underlined, and a click of the HotLink tool on one opens what the
// HotLink gives for that row, through the map window's launcher (the user first sees and
// agrees to exactly what would be opened).
#include <cstring>
#include <string>
#include <vector>

#include "windows/browser/browser_window.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/expressions/expression_text.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"

namespace cv {

namespace {

// The HotLink's expression as the browser's columns write theirs; empty when it does not
// bind to the table.
std::string BoundExpressionText(TableRecord *table, const char *expression) {
  MemHandle code = ParseExpressionText(expression, 1);
  void *tables[1] = {table};
  std::string out;
  if (code && ResolveExpressionNames(1, tables, &code)) {
    char text[kExprTextArea] = "";
    unsigned type = 0;
    int width = 0;
    if (ExpressionToText(static_cast<const ExpressionCode *>(code), &type, &width, text, sizeof text, 0)) out = text;
  }
  if (code) ffree2(&code);
  ClearErrors();
  return out;
}

}  // namespace

void BindBrowserHotlinks(BrowserRecord *b) {
  if (!b) return;
  b->hotlinks.assign(b->columns.size(), BrowserHotlink{});
  if (!b->table) return;
  std::vector<MapHotlink> list;
  SavedErrors saved;
  SaveErrors(&saved);
  LoadTableHotlinks(b->table, &list);
  std::vector<std::string> columnTexts;
  for (const ColumnInfo &c : b->columns) columnTexts.push_back(BrowserColumnExpressionText(c));
  for (const MapHotlink &h : list) {
    if (!h.enabled || !h.expression[0]) continue;
    const std::string text = BoundExpressionText(b->table, h.expression);
    if (text.empty()) continue;
    for (std::size_t i = 0; i < columnTexts.size(); ++i) {
      if (!b->hotlinks[i].expression.empty()) continue;
      if (StringsEqualNoCase(columnTexts[i].c_str(), text.c_str())) {
        b->hotlinks[i].expression = h.expression;
        b->hotlinks[i].relative = h.relative;
        break;
      }
    }
  }
  RestoreErrors(&saved);
}

int BrowserColumnHasHotlink(const BrowserRecord *b, int column) {
  return b && column >= 0 && column < static_cast<int>(b->hotlinks.size()) &&
                 !b->hotlinks[static_cast<std::size_t>(column)].expression.empty()
             ? 1
             : 0;
}

int LaunchBrowserHotlink(BrowserRecord *b, std::int32_t row, int column, FwObject window) {
  if (!BrowserColumnHasHotlink(b, column) || row < 1 || row > b->rowCount) return 0;
  std::int32_t rowId = 0;
  if (!AcquireTable(b->table)) return 0;
  const int read = FetchBrowserRow(b, row, &rowId);
  ReleaseTable(b->table);
  if (!read || rowId <= 0) {
    ClearErrors();
    return 0;
  }
  const BrowserHotlink &h = b->hotlinks[static_cast<std::size_t>(column)];
  MapHotlink link{};
  strcpyn(link.expression, h.expression.c_str(), sizeof link.expression);
  link.mode = 1;
  link.relative = h.relative;
  link.enabled = 1;
  return LaunchTableHotlink(b->table, &link, rowId, window, -1);
}

}  // namespace cv
