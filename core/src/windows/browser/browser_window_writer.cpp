// The statements that recreate a browser: Browse with its column list ("*" when it shows
// the table's own columns in their order), the window's place and size, the first row and
// column shown, the columns' widths once the user chose them, and the grid when it is off. A workspace and WindowInfo's statement text
// both write them.
#include <cstdio>
#include <cstring>
#include <string>

#include "windows/browser/browser_window.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/expressions/expression_text.h"
#include "windows/map/map_window_writer.h"
#include "foundation/mbstring.h"
#include "foundation/res_string.h"
#include "language/interpreter/statement_text.h"
#include "render/style_clause.h"
#include "windows/registry/window_registry.h"
#include "windows/workspace_table_statements.h"
#include "windows/workspace_writer.h"

namespace cv {

namespace {

constexpr unsigned kTextPosition = 6563;
constexpr unsigned kTextSize = 6589;

std::string Number(double d) { return RoundTripDoubleText(d); }

std::string Quoted(const char *text) {
  char quoted[600] = "\"\"";
  if (!QuoteStatementLiteral(text, quoted, sizeof quoted)) {
    ClearErrors();
    return "\"\"";
  }
  return quoted;
}

}  // namespace

std::string BrowserColumnExpressionText(const ColumnInfo &c) {
  char text[kExprTextArea] = "";
  unsigned type = 0;
  int width = 0;
  if (c.code) ExpressionToText(static_cast<const ExpressionCode *>(c.code), &type, &width, text, sizeof text, 0);
  return text;
}

bool BrowserShowsTableColumns(const BrowserRecord *b) {
  const TableRecord *t = b->table;
  if (static_cast<int>(b->columns.size()) != t->columnCount) return false;
  for (int i = 0; i < t->columnCount; ++i) {
    const ColumnInfo &a = b->columns[static_cast<std::size_t>(i)];
    const ColumnInfo &c = t->columns[i];
    if (std::strcmp(a.name, c.name) != 0 || a.type != c.type) return false;
    if (!StringsEqualNoCase(BrowserColumnExpressionText(a).c_str(), BrowserColumnExpressionText(c).c_str()))
      return false;
  }
  return true;
}

bool WriteBrowserWindowStatements(FwObject window, std::string *out) {
  BrowserRecord *b = GetBrowserRecord(window);
  if (!b || !out) return false;
  // A table the workspace does not keep (a query result, when queries are not kept)
  // takes its browser with it.
  if (!IsTableWrittenToWorkspace(b->table, SavingQueries())) return true;
  // A column of the browser made of a column the exit workspace leaves out would stop the
  // workspace at its Browse: the browser is left out with it. One that shows the table's
  // own columns is written "*", which names none of them.
  const bool allColumns = BrowserShowsTableColumns(b);
  for (const ColumnInfo &c : b->columns) {
    if (allColumns) break;
    if (!NamesLeftOutColumn(b->table, BrowserColumnExpressionText(c))) continue;
    char title[kWindowTitleSize + 8] = "";
    GetWindowTitle(kWinBrowser, window, title, sizeof title);
    NoteLeftOutOfExitWorkspace(kTextLeftOutWindow, title);
    return true;
  }
  std::string s = "Browse ";
  if (allColumns) {
    s += "* ";
  } else {
    s += "\n";
    for (std::size_t i = 0; i < b->columns.size(); ++i) {
      const ColumnInfo &c = b->columns[i];
      const std::string text = BrowserColumnExpressionText(c);
      s += "  " + text;
      if (!StringsEqualNoCase(text.c_str(), c.name)) s += " " + Quoted(c.name);
      s += i + 1 < b->columns.size() ? ",\n" : " \n";
    }
  }
  s += "From " + std::string(b->table->name) + "\n";
  double x = 0, y = 0, width = 0, height = 0;
  GetWindowNormalPlacementInches(window, &x, &y, &width, &height);
  const int state = GetAppWindowShowState(window);
  char text[1024];
  std::snprintf(text, sizeof text, LoadResString(kTextPosition), Number(x).c_str(), Number(y).c_str());
  s += text;
  std::snprintf(text, sizeof text, LoadResString(kTextSize), Number(width).c_str(), Number(height).c_str(),
                state == 1 ? "Min" : state == 2 ? "Max" : "");
  s += text;
  if (b->firstRow != 1 || b->firstColumn != 0) {
    std::snprintf(text, sizeof text, "  Row %ld Column %d\n", static_cast<long>(b->firstRow), b->firstColumn);
    s += text;
  }
  // Widths a user chose come back with the browser (the defaults follow from the columns).
  if (b->widthsChosen && !b->columns.empty()) {
    s += "Set Browse Columns Width (";
    for (std::size_t i = 0; i < b->columns.size(); ++i)
      s += (i ? ", " : "") + std::to_string(b->columns[i].displayWidth);
    s += ")\n";
  }
  if (!FontStylesEqual(b->font, DefaultBrowserFont())) {
    char clause[kStyleClauseSize] = "";
    FormatFontClause(b->font, clause, sizeof clause);
    s += std::string("Set Window Frontwindow() ") + clause + "\n";
  }
  s += WindowSmoothingText(window, false, false);
  if (!b->gridLines) s += "Set Browse Grid Off\n";
  *out += s;
  return true;
}

}  // namespace cv
