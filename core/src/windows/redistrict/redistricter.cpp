// The redistricter: its record, the district list, the moving of tallies as the base
// table's selection changes, and the operations on districts. Everything it changes in
// tables, the theme and the map is a statement run quietly, so that the layers below do the
// work and notify the windows as for any statement.
#include "windows/redistrict/redistricter.h"
#include "windows/redistrict/redistrict_internal.h"
#include "tables/table_hooks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "windows/browser/browser_window.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/expressions/expression_text.h"
#include "language/interpreter/interpreter.h"
#include "coordsys/display_transform.h"
#include "render/drawing.h"
#include "windows/map/map_window.h"
#include "objects/object_record.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "foundation/numbers.h"
#include "tables/open_tables.h"
#include "settings/preferences.h"
#include "queries/queries.h"
#include "foundation/res_string.h"
#include "tables/edits/edit_store.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "tables/row_id_list.h"
#include "language/interpreter/statement_text.h"
#include "render/style_clause.h"
#include "dialogs/styles/style_dialogs.h"
#include "render/symbols.h"
#include "themes/theme_layers.h"
#include "foundation/value.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// A per-row quantity that moves with the row: one of the Sum or Percent items (or the
// base of row percentages), summed into district-table column `column`.
struct DistrictTally {
  MemHandle code = nullptr;   // bound to the base table
  int column = 0;
};

// A selected base row counted in the target district: where it came from and what it
// carried there.
struct MovedRow {
  std::string district;
  std::vector<double> values;
};

struct RedistricterRecord {
  FwObject browser = 0;
  FwObject map = 0;
  TableRecord *base = nullptr;
  TableRecord *districts = nullptr;
  std::string districtTable;
  std::string baseName;
  std::string column;
  std::uint8_t type = 0;
  MemHandle districtCode = nullptr;   // the district column, bound to the base table
  std::vector<DistrictNode> list;
  int target = 1;
  std::vector<DistrictItem> items;    // item i is district-table column i + 1
  int countColumn = 0;
  std::vector<DistrictTally> tallies;
  int rowBaseColumn = 0;              // the district-table column of the row percentages' base
  std::string percentBase;
  bool percentFromColumn = true;
  std::vector<double> percentTotals;  // per item (Percent items only)
  std::string themeLayer;             // display name of the theme layer
  int orderMode = kOrderCreated;
  bool showUnassigned = true;
  bool busy = false;
  // The district table holds edits that are not the selection's (the unassigned district's
  // row, districts added, renamed or removed, assignments): a rollback would take them too,
  // so the selection's tallies are then moved back one by one instead.
  bool keptEdits = false;
  std::map<std::int32_t, MovedRow> moved;
  // The base table changed inside a table operation: the districts are counted again when
  // it ends.
  bool recountPending = false;
};

RedistricterRecord *g_record = nullptr;

// The order a redistricter takes when its statement names none: the one saved as default.
int DefaultOrder() {
  std::int16_t order = kOrderCreated;
  if (!GetPreference(&order, kPrefRedistrict, 0, 2) || order < kOrderRecent || order > kOrderCreated)
    order = kOrderCreated;
  return order;
}

std::string TypedName(const RedistricterRecord &r, const std::string &name) {
  if (r.type == kTagChar) {
    std::string out = "\"";
    for (char c : name) {
      if (c == '"') out += '"';
      out += c;
    }
    return out + "\"";
  }
  return name.empty() ? std::string("0") : name;
}

// Whether a name can be a value of the district column: any text for a text column, a
// number written plainly for the others (the name goes into the statements the districts
// are kept by, so nothing but a number may stand there unquoted).
bool NameFitsDistrictColumn(const RedistricterRecord &r, const std::string &name) {
  if (r.type == kTagChar) return true;
  double d = 0;
  const char *end = ParseDouble(name.c_str(), &d);
  return !name.empty() && end && *end == 0 && name[0] != ' ';
}

// Refuses a name the district column cannot hold, before anything changes.
int CheckDistrictName(const RedistricterRecord &r, const std::string &name) {
  // A text longer than the column would be cut where it is written (the base rows, the
  // district's row), and the district would no longer be known by its name.
  int index = 0;
  if (r.type == kTagChar && FindColumn(r.base, r.column.c_str(), &index) &&
      static_cast<int>(name.size()) > r.base->columns[index].width) {
    PostError(4, kMsgRedistrictNameTooLong, name.c_str(), r.column.c_str());
    return 0;
  }
  if (NameFitsDistrictColumn(r, name)) return 1;
  PostError(4, kMsgRedistrictNameNotNumber, name.c_str(), r.column.c_str());
  return 0;
}

std::string UnassignedName(std::uint8_t type) { return type == kTagChar ? std::string() : std::string("0"); }

int RunQuiet(const std::string &text, int report = 1) { return RunStatementQuiet(text.c_str(), report); }

// The value of a bound expression on the current row as text; false when it fails (the
// errors it posted are taken back).
bool EvaluateText(MemHandle code, std::string *out) {
  Value v{};
  SavedErrors saved;
  SaveErrors(&saved);
  const int ok = EvaluateExpression(static_cast<const ExpressionCode *>(code), &v);
  if (ok) {
    char text[257] = "";
    ValueToText(&v, text, sizeof text, -1);
    *out = text;
  }
  FreeValue(&v);
  RestoreErrors(&saved);
  return ok != 0;
}

bool EvaluateNumber(MemHandle code, double *out) {
  Value v{};
  SavedErrors saved;
  SaveErrors(&saved);
  const int ok = EvaluateExpression(static_cast<const ExpressionCode *>(code), &v) && ValueToDouble(&v, out);
  FreeValue(&v);
  RestoreErrors(&saved);
  if (!ok) *out = 0;
  return ok != 0;
}

MemHandle BindToTable(const std::string &text, TableRecord *table) {
  MemHandle code = ParseExpressionText(text.c_str(), 0);
  void *tables[1] = {table};
  if (code && ResolveExpressionNames(1, tables, &code)) return code;
  if (code) ffree2(&code);
  return nullptr;
}

int FindDistrict(const RedistricterRecord &r, const std::string &name) {
  for (std::size_t i = 0; i < r.list.size(); ++i)
    if (r.list[i].name == name) return static_cast<int>(i) + 1;
  return 0;
}

int DistrictOfRow(RedistricterRecord &r, std::int32_t rowId, std::string *name = nullptr) {
  if (!FetchRowById(r.base, rowId)) {
    ClearErrors();
    return 0;
  }
  std::string text;
  if (!EvaluateText(r.districtCode, &text)) return 0;
  if (name) *name = text;
  return FindDistrict(r, text);
}

bool RowTallies(RedistricterRecord &r, std::int32_t rowId, std::vector<double> *values) {
  values->assign(r.tallies.size(), 0.0);
  if (!FetchRowById(r.base, rowId)) {
    ClearErrors();
    return false;
  }
  for (std::size_t i = 0; i < r.tallies.size(); ++i) EvaluateNumber(r.tallies[i].code, &(*values)[i]);
  return true;
}

std::string Number(double d) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15g", d);
  return buffer;
}

// One update statement of a district row: its tallies and count go up (sign +1) or down.
// A district that loses its last rows is set to nothing rather than to what the subtraction
// leaves: the sums less their parts are seldom exactly 0.
std::string TallyStatement(const RedistricterRecord &r, int district, int sign, const std::vector<double> &values,
                           int rows, bool emptied = false) {
  std::string set;
  const char op = sign > 0 ? '+' : '-';
  for (std::size_t i = 0; i < r.tallies.size(); ++i) {
    const std::string c = "COL" + std::to_string(r.tallies[i].column);
    if (!set.empty()) set += ", ";
    set += emptied ? c + " = 0" : c + " = " + c + " " + op + " " + Number(values[i]);
  }
  if (r.countColumn) {
    const std::string c = "COL" + std::to_string(r.countColumn);
    if (!set.empty()) set += ", ";
    set += emptied ? c + " = 0" : c + " = " + c + " " + op + " " + std::to_string(rows);
  }
  if (set.empty()) return std::string();
  return "Update " + r.districtTable + " Set " + set + " Where RowID = " +
         std::to_string(r.list[static_cast<std::size_t>(district - 1)].rowId) + " ";
}

// The rows a district counts now (1-based position), -1 when the browser has no count.
int DistrictRowCount(RedistricterRecord &r, int district) {
  if (!r.countColumn || !r.districts) return -1;
  MemHandle code = BindToTable("COL" + std::to_string(r.countColumn), r.districts);
  double count = -1;
  if (code && FetchRowById(r.districts, r.list[static_cast<std::size_t>(district - 1)].rowId)) {
    if (!EvaluateNumber(code, &count)) count = -1;
  } else {
    ClearErrors();
  }
  if (code) ffree2(&code);
  return static_cast<int>(count);
}

// Whether a district still has rows once `leaving` of them have left it: by its count when
// the browser has one (the count before the move), else by the base rows as they are
// counted after it (a row of the selection in the target district).
bool DistrictKeepsRows(RedistricterRecord &r, int district, int leaving) {
  const int count = DistrictRowCount(r, district);
  if (count >= 0) return count > leaving;
  const std::string &name = r.list[static_cast<std::size_t>(district - 1)].name;
  const std::int32_t rows = GetTableRowCount(r.base);
  for (std::int32_t row = 1; row <= rows; ++row) {
    const int read = FetchRowOfPass(r.base, row);
    if (read < 0) {
      ClearErrors();
      return true;
    }
    if (read == 0) continue;
    if (r.moved.count(RowNumberToRowId(r.base, row))) {
      if (district == r.target) return true;
      continue;
    }
    std::string value;
    if (EvaluateText(r.districtCode, &value) && value == name) return true;
  }
  ClearErrors();
  return false;
}

// Moves the sums of rows from one district to another (1-based positions).
int MoveTallies(RedistricterRecord &r, int from, int to, const std::vector<double> &values, int rows) {
  if (from == to || from < 1 || to < 1 || rows == 0) return 1;
  const std::string text = TallyStatement(r, from, -1, values, rows, !DistrictKeepsRows(r, from, rows)) +
                           TallyStatement(r, to, +1, values, rows);
  if (text.empty()) return 1;
  return RunQuiet(text);
}

void RefreshBrowserOrder(RedistricterRecord &r);

bool IsDistrictShown(const RedistricterRecord &r, int district) {
  const BrowserRecord *b = r.browser ? GetBrowserRecord(r.browser) : nullptr;
  if (!b) return true;
  const int shownFirst = b->firstRow;
  const int shownLast = std::max(b->firstRow, b->lastRow);
  // The browser lists the districts in order, the unassigned one left out when hidden.
  int row = 0;
  for (int i = 1; i <= district && i <= static_cast<int>(r.list.size()); ++i)
    if (r.showUnassigned || !r.list[static_cast<std::size_t>(i - 1)].unassigned) ++row;
  return row >= shownFirst && row <= shownLast;
}

// Order mode 0: a district that gains or loses rows and is not on show comes right after
// the target.
void MoveDistrictAfterTarget(RedistricterRecord &r, int district) {
  if (district == r.target || district < 1 || district > static_cast<int>(r.list.size())) return;
  DistrictNode node = r.list[static_cast<std::size_t>(district - 1)];
  r.list.erase(r.list.begin() + (district - 1));
  if (district < r.target) --r.target;
  r.list.insert(r.list.begin() + r.target, node);
}

void KeepTouchedInView(RedistricterRecord &r, const std::vector<std::string> &touched) {
  if (r.orderMode != kOrderRecent) return;
  bool changed = false;
  for (const std::string &name : touched) {
    const int d = FindDistrict(r, name);
    if (d && d != r.target && !IsDistrictShown(r, d)) {
      MoveDistrictAfterTarget(r, d);
      changed = true;
    }
  }
  if (changed) RefreshBrowserOrder(r);
}

// The selected rows of the base table (empty when the selection is of another table).
std::vector<std::int32_t> SelectedBaseRows(const RedistricterRecord &r) {
  std::vector<std::int32_t> out;
  const EditSelectionHooks &h = GetEditSelectionHooks();
  if (!h.selectedRows || !r.base) return out;
  TableRecord *table = nullptr;
  RowIdList rows = nullptr;
  if (!h.selectedRows(&table, &rows)) {
    if (rows) ffree2(&rows);
    return out;
  }
  if (table && GetTableSourceRecord(table) == GetTableSourceRecord(r.base)) {
    RowIdCursor cursor{};
    for (std::int32_t id = RowIdListNext(&rows, 1, &cursor); id >= 0; id = RowIdListNext(&rows, 0, &cursor))
      out.push_back(id);
  }
  if (rows) ffree2(&rows);
  return out;
}

// Brings the district table in step with the selection: rows that joined it move to the
// target, rows that left it move back, grouped by district (one statement text per
// district touched).
void FollowSelection(RedistricterRecord &r) {
  if (r.busy) return;
  const std::vector<std::int32_t> selected = SelectedBaseRows(r);
  if (selected.empty()) {
    if (r.moved.empty()) return;
    if (!r.keptEdits) {
      // Only the selection's moves are pending: the table goes back as it was.
      RunQuiet("Rollback Table " + r.districtTable, 0);
      ClearErrors();
      r.moved.clear();
      return;
    }
  }
  const std::unordered_set<std::int32_t> now(selected.begin(), selected.end());
  struct Group {
    std::string district;
    std::vector<double> sums;
    int rows = 0;
  };
  std::vector<Group> leaving, joining;
  auto add = [&](std::vector<Group> *groups, const std::string &district, const std::vector<double> &values) {
    Group *g = nullptr;
    for (Group &x : *groups)
      if (x.district == district) g = &x;
    if (!g) {
      groups->push_back(Group{district, std::vector<double>(values.size(), 0.0), 0});
      g = &groups->back();
    }
    for (std::size_t i = 0; i < values.size(); ++i) g->sums[i] += values[i];
    ++g->rows;
  };
  for (auto it = r.moved.begin(); it != r.moved.end();) {
    if (now.count(it->first)) {
      ++it;
      continue;
    }
    add(&leaving, it->second.district, it->second.values);
    it = r.moved.erase(it);
  }
  for (std::int32_t id : selected) {
    if (r.moved.count(id)) continue;
    std::string name;
    const int d = DistrictOfRow(r, id, &name);
    if (!d || d == r.target) continue;
    MovedRow m{name, {}};
    if (!RowTallies(r, id, &m.values)) continue;
    add(&joining, name, m.values);
    r.moved.emplace(id, std::move(m));
  }
  std::vector<std::string> touched;
  for (const Group &g : leaving) {
    const int d = FindDistrict(r, g.district);
    if (d) MoveTallies(r, r.target, d, g.sums, g.rows);
    touched.push_back(g.district);
  }
  for (const Group &g : joining) {
    const int d = FindDistrict(r, g.district);
    if (d) MoveTallies(r, d, r.target, g.sums, g.rows);
    touched.push_back(g.district);
  }
  KeepTouchedInView(r, touched);
}

void SelectionChanged(TableStorage *before, TableStorage *now, std::int32_t row) {
  if (!g_record || g_record->busy || TableCloseNesting() > 0) return;
  TableStorage *base = GetTableSourceRecord(g_record->base);
  if (before != base && now != base && g_record->moved.empty()) return;
  FollowSelection(*g_record);
}

// The browser shows the districts in the list's order (the unassigned one only when shown).
void RefreshBrowserOrder(RedistricterRecord &r) {
  BrowserRecord *b = r.browser ? GetBrowserRecord(r.browser) : nullptr;
  if (!b) return;
  b->ordered = true;
  b->rowOrder.clear();
  for (const DistrictNode &n : r.list)
    if (r.showUnassigned || !n.unassigned) b->rowOrder.push_back(n.rowId);
  b->rowCount = static_cast<std::int32_t>(b->rowOrder.size());
  b->targetRow = 0;
  for (std::size_t i = 0; i < b->rowOrder.size(); ++i)
    if (b->rowOrder[i] == r.list[static_cast<std::size_t>(r.target - 1)].rowId) b->targetRow = static_cast<std::int32_t>(i) + 1;
  // A district added or removed changes the number of lines: the grid follows them.
  FollowBrowserRows(r.browser);
}

// A line of the district browser pressed: its district becomes the target.
void PickDistrictRow(FwObject window, std::int32_t rowId) {
  if (!g_record || window != g_record->browser) return;
  for (std::size_t i = 0; i < g_record->list.size(); ++i)
    if (g_record->list[i].rowId == rowId) {
      SetTargetDistrict(static_cast<int>(i) + 1);
      return;
    }
}

int ChangeDistrictNameCore(RedistricterRecord &r, int d, const std::string &newName);
int SetDistrictStyleCore(RedistricterRecord &r, int d, const std::string &clause);
void DistrictStyles(const RedistricterRecord &r, const std::string &name, StyleSet *styles);

// The district of a district-table row (1-based position, 0 none).
int DistrictOfTableRow(const RedistricterRecord &r, std::int32_t rowId) {
  for (std::size_t i = 0; i < r.list.size(); ++i)
    if (r.list[i].rowId == rowId) return static_cast<int>(i) + 1;
  return 0;
}

// A name typed in the district column's cell renames the district; the unassigned
// district keeps its name (refused without a message).
int CommitDistrictCell(FwObject window, std::int32_t rowId, int column, const Value &value) {
  if (!g_record || window != g_record->browser) return 0;
  RedistricterRecord &r = *g_record;
  const int d = DistrictOfTableRow(r, rowId);
  if (!d || column < 0 || column >= static_cast<int>(r.items.size()) ||
      r.items[static_cast<std::size_t>(column)].kind != kDistrictColumn)
    return 0;
  if (r.list[static_cast<std::size_t>(d - 1)].unassigned) return 0;
  char text[257] = "";
  ValueToText(&value, text, sizeof text, -1);
  return ChangeDistrictNameCore(r, d, text);
}

// A press on a style cell: the picker opens on the district's style in the theme, and the
// style chosen goes to the district's bin.
int PressDistrictCell(FwObject window, std::int32_t rowId, int column) {
  if (!g_record || window != g_record->browser) return 0;
  RedistricterRecord &r = *g_record;
  const int d = DistrictOfTableRow(r, rowId);
  if (!d || column < 0 || column >= static_cast<int>(r.items.size())) return 0;
  const std::uint8_t kind = r.items[static_cast<std::size_t>(column)].kind;
  if (kind != kDistrictBrush && kind != kDistrictPen && kind != kDistrictSymbol) return 1;
  StyleSet styles = CurrentStyles();
  DistrictStyles(r, r.list[static_cast<std::size_t>(d - 1)].name, &styles);
  std::uint32_t changed = 0;
  char clause[512] = "";
  if (kind == kDistrictBrush) {
    if (!PickBrushStyle(&styles.brush, &changed, 56, 0)) return 1;
    FormatBrushClause(styles.brush, clause, sizeof clause);
  } else if (kind == kDistrictPen) {
    if (!PickLineStyle(&styles.linePen, &changed, 16391, 0)) return 1;
    FormatLineClause(styles.linePen, clause, sizeof clause);
  } else {
    if (!PickSymbolStyle(&styles.symbol, &changed, 0xFF0001C1u, 0)) return 1;
    FormatSymbolClause(styles.symbol, clause, sizeof clause);
  }
  return SetDistrictStyleCore(r, d, clause);
}

// A style cell of the district browser: the district's brush filling the cell, its line
// across the middle, or its symbol at the centre, as the district theme gives them.
int DrawDistrictCell(FwObject target, std::int32_t rowId, int column, const IntRect &cell) {
  if (!g_record) return 0;
  RedistricterRecord &r = *g_record;
  const int d = DistrictOfTableRow(r, rowId);
  if (!d || column < 0 || column >= static_cast<int>(r.items.size())) return 0;
  const std::uint8_t kind = r.items[static_cast<std::size_t>(column)].kind;
  if (kind != kDistrictBrush && kind != kDistrictPen && kind != kDistrictSymbol) return 0;
  StyleSet styles = CurrentStyles();
  DistrictStyles(r, r.list[static_cast<std::size_t>(d - 1)].name, &styles);
  if (kind == kDistrictBrush) {
    const FwPen none{1, 1, 0, 0};
    SetPen(target, &none);
    ApplyBrushStyle(target, styles.brush);
    const IntRect area{cell.x1, cell.y1, cell.x2 + 1, cell.y2 + 1};
    DrawIntRect(target, &area);
  } else if (kind == kDistrictPen) {
    const FwPen pen = PenStyleToFwPen(styles.linePen);
    SetPen(target, &pen);
    const int y = (cell.y1 + cell.y2) / 2;
    DrawLine(target, cell.x1, y, cell.x2, y);
  } else {
    const IntPoint at{(cell.x1 + cell.x2) / 2, (cell.y1 + cell.y2) / 2};
    DrawSymbolAtPoint(target, &at, &styles.symbol);
  }
  return 1;
}

// The percentages' column: of the column total, or of each district's own base. The
// value and the base are taken to the hundredth before they are divided, and a
// percentage of 0 or less, or of a base of 0, shows 0.
std::string PercentExpression(const RedistricterRecord &r, int column) {
  const std::string value = "Round(COL" + std::to_string(column) + ", 0.01)";
  if (!r.percentFromColumn && r.rowBaseColumn) {
    const std::string base = "Round(COL" + std::to_string(r.rowBaseColumn) + ", 0.01)";
    // Minimum with the base times a huge number: 0 where the base is 0, else no bound.
    return "Maximum(Minimum(" + value + " * 100 / Maximum(" + base + ", 1e-300), " + base +
           " * 1e300), 0)";
  }
  const double total = std::round(r.percentTotals[static_cast<std::size_t>(column - 1)] * 100) / 100;
  if (total <= 0) return "0";
  return "Maximum(" + value + " * 100 / " + Number(total) + ", 0)";
}

// The browser's columns: one per item, named as the user wrote them; counts and sums are
// not edited by hand, the percentages computed.
int SetBrowserColumns(RedistricterRecord &r) {
  BrowserRecord *b = r.browser ? GetBrowserRecord(r.browser) : nullptr;
  if (!b) return 0;
  std::vector<ColumnInfo> columns;
  for (std::size_t i = 0; i < r.items.size(); ++i) {
    const DistrictItem &item = r.items[i];
    const int number = static_cast<int>(i) + 1;
    std::string expression = "COL" + std::to_string(number);
    if (item.kind == kDistrictPercent) expression = PercentExpression(r, number);
    MemHandle code = BindToTable(expression, r.districts);
    if (!code) {
      FreeBrowserColumns(&columns);
      return 0;
    }
    std::string title;
    switch (item.kind) {
      case kDistrictColumn: title = r.column; break;
      case kDistrictCount: title = "Count"; break;
      case kDistrictSum: title = "Sum(" + item.text + ")"; break;
      case kDistrictPercent: title = "Pct(" + item.text + ")"; break;
      case kDistrictBrush: title = LoadResString(3158); break;
      case kDistrictPen: title = LoadResString(3156); break;
      default: title = LoadResString(3155); break;
    }
    ColumnInfo c{};
    if (!MakeBrowserColumn(r.districts, &code, title.c_str(), number, &c)) {
      if (code) ffree2(&code);
      FreeBrowserColumns(&columns);
      return 0;
    }
    if (code) ffree2(&code);
    // The district's name is edited in place (a rename); the style cells are pressed for a
    // picker; counts, sums and percentages are not edited by hand.
    c.editable = item.kind == kDistrictColumn ? 1 : 0;
    columns.push_back(c);
  }
  FreeBrowserColumns(&b->columns);
  b->columns = std::move(columns);
  b->pickRow = PickDistrictRow;
  b->commitCell = CommitDistrictCell;
  b->pressCell = PressDistrictCell;
  b->drawCell = DrawDistrictCell;
  b->hotlinks.assign(b->columns.size(), BrowserHotlink{});
  LayoutBrowserToClient(r.browser, b);
  RefreshBrowserOrder(r);
  return 1;
}

void SortByName(RedistricterRecord &r) {
  const std::string target = r.list[static_cast<std::size_t>(r.target - 1)].name;
  std::stable_sort(r.list.begin(), r.list.end(),
                   [](const DistrictNode &a, const DistrictNode &b) { return a.name < b.name; });
  r.target = std::max(1, FindDistrict(r, target));
}

std::string SetShadeClause(const RedistricterRecord &r) {
  char quoted[300] = "";
  QuoteStatementLiteral(r.themeLayer.c_str(), quoted, sizeof quoted);
  return "Set Shade Window " + std::to_string(static_cast<long long>(r.map)) + " " + quoted + " With " + r.column +
         " Values ";
}

// The district table's rows become districts.
int LoadDistricts(RedistricterRecord &r) {
  MemHandle code = BindToTable("COL1", r.districts);
  if (!code) return 0;
  const std::int32_t count = GetTableRowCount(r.districts);
  for (std::int32_t row = 1; row <= count; ++row) {
    std::int32_t rowId = 0;
    if (!FetchRow(r.districts, kFetchRow, row, &rowId) || rowId <= 0) {
      ClearErrors();
      continue;
    }
    DistrictNode node;
    node.rowId = rowId;
    EvaluateText(code, &node.name);
    r.list.push_back(node);
  }
  ffree2(&code);
  return 1;
}

// A new district row; its row id.
std::int32_t InsertDistrictRow(RedistricterRecord &r, const std::string &name) {
  if (!RunQuiet("Insert Into " + r.districtTable + " (COL1) Values (" + TypedName(r, name) + ")")) return 0;
  // The new row is the last; it holds the name.
  std::int32_t rowId = 0;
  const std::int32_t count = GetTableRowCount(r.districts);
  if (!FetchRow(r.districts, kFetchRow, count, &rowId)) ClearErrors();
  return rowId;
}

std::string GeneratedName(const RedistricterRecord &r) {
  int width = 255;
  int index = 0;
  if (FindColumn(r.base, r.column.c_str(), &index)) width = r.base->columns[index].width;
  std::string prefix;
  if (r.type == kTagChar) {
    prefix = LoadResString(kMsgRedistrictNewName);
    const std::size_t keep = width >= 5 ? static_cast<std::size_t>(width - 3) : 1u;
    if (prefix.size() > keep) prefix.resize(keep);
  }
  for (int k = static_cast<int>(r.list.size()) + 1;; ++k) {
    std::string name = prefix + std::to_string(k);
    if (r.type == kTagChar && static_cast<int>(name.size()) > width) name.resize(static_cast<std::size_t>(width));
    if (!FindDistrict(r, name) || k >= 999) return name;
  }
}

// The base rows of one district take another district's value; run busy, with the
// selection cleared first so that no tallies are pending. 1 done (also when it has none).
int RewriteBaseRows(RedistricterRecord &r, const std::string &from, const std::string &to) {
  if (!RunQuiet("Select * From " + r.baseName + " Where " + r.column + " = " + TypedName(r, from))) return 0;
  int ok = 1;
  if (!SelectedBaseRows(r).empty()) ok = RunQuiet("Update Selection Set " + r.column + " = " + TypedName(r, to));
  ClearSelection();
  return ok;
}

// Selects base rows again (as one change of the tallies).
void SelectRowsAgain(RedistricterRecord &r, const std::vector<std::int32_t> &rows) {
  if (rows.empty()) return;
  r.busy = true;
  for (std::int32_t id : rows) SelectRow(r.base, id, 1);
  r.busy = false;
  ClearErrors();
  FollowSelection(r);
}

void ClearSelectionFirst(RedistricterRecord &r) {
  if (SelectedBaseRows(r).empty()) return;
  ClearSelection();
  FollowSelection(r);
}

void FreeRecord(RedistricterRecord *r) {
  if (!r) return;
  if (r->districtCode) ffree2(&r->districtCode);
  for (DistrictTally &t : r->tallies)
    if (t.code) ffree2(&t.code);
  delete r;
}

// The district table is gone or the browser closes: the redistricter ends with it.
void Tear(bool closeBrowser) {
  RedistricterRecord *r = g_record;
  if (!r) return;
  g_record = nullptr;
  if (r->map && GetMapRecord(r->map)) {
    MapWindowRecord *map = GetMapRecord(r->map);
    for (int i = 0; i < GetMapLayerCount(map); ++i) {
      LayerRecord *layer = GetMapLayer(map, i);
      char name[64] = "";
      if (IsThemeLayer(layer) && GetLayerName(layer, name, sizeof name) && r->themeLayer == name) {
        RemoveMapLayerAt(map, i);
        UpdateMapAfterLayerChange(r->map, map);
        break;
      }
    }
  }
  if (closeBrowser && r->browser && IsWindowInList(r->browser)) CloseAppWindow(r->browser);
  TableRecord *t = nullptr;
  if (FindOpenTable(r->districtTable.c_str(), nullptr, &t) && t == r->districts) {
    RunQuiet("Rollback Table " + r->districtTable, 0);
    CloseTable(t);
  }
  ClearErrors();
  FreeRecord(r);
}

void WindowClosing(FwObject window) {
  if (!g_record) return;
  if (window == g_record->browser) {
    g_record->browser = 0;
    Tear(false);
  } else if (window == g_record->map) {
    g_record->map = 0;
    Tear(true);
  }
}

int Fail(RedistricterRecord *r, unsigned message, const char *a = nullptr, const char *b = nullptr) {
  if (message) PostError(4, message, a, b);
  if (r) {
    if (r->browser && IsWindowInList(r->browser)) CloseAppWindow(r->browser);
    TableRecord *t = nullptr;
    if (r->districts && FindOpenTable(r->districtTable.c_str(), nullptr, &t) && t == r->districts) CloseTable(t);
    FreeRecord(r);
  }
  return 0;
}

bool IsNumericTag(unsigned tag) {
  return tag == kTagDecimal || tag == kTagFloat || tag == kTagSmallInt || tag == kTagInteger || tag == kTagLargeInt;
}

// An expression of the base table that is summed per district (a Sum item, the base of the
// percentages): bound to the table and of a number type, or 0 with the message to post.
MemHandle BindSummedExpression(const std::string &text, TableRecord *base, unsigned *message) {
  MemHandle code = BindToTable(text, base);
  if (!code) {
    *message = kMsgRedistrictBadColumn;
    return 0;
  }
  unsigned resultType = 0;
  int width = 0;
  char written[512] = "";
  WriteExpressionText(static_cast<const ExpressionCode *>(code), &resultType, &width, written, sizeof written);
  if (!IsNumericTag(resultType)) {
    ffree2(&code);
    *message = kMsgWrongValueType;
    return 0;
  }
  return code;
}

// The pixels of the theme's map that the rows' objects cover, a little wider for their
// pens; false when they cannot be told (the whole map is then drawn).
bool RowsArea(RedistricterRecord &r, const std::vector<std::int32_t> &rows, IntRect *area) {
  MapWindowRecord *map = GetMapRecord(r.map);
  if (!map || rows.size() > 64) return false;
  LayerRecord *base = nullptr;
  for (int i = 0; i < GetMapLayerCount(map); ++i) {
    LayerRecord *l = GetMapLayer(map, i);
    if (l && !IsThemeLayer(l) && l->table == r.base) base = l;
  }
  if (!base) return false;
  MemHandle object = BindToTable("obj", r.base);
  if (!object) return false;
  bool any = false;
  for (std::int32_t id : rows) {
    if (!FetchRowById(r.base, id)) {
      ClearErrors();
      ffree2(&object);
      return false;
    }
    Value v{};
    SavedErrors saved;
    SaveErrors(&saved);
    const int read = EvaluateExpression(static_cast<const ExpressionCode *>(object), &v) &&
                     (v.tag != kTagRowObject || GetRowObjectValue(&v));
    RestoreErrors(&saved);
    if (!read || v.tag != kTagObject || !v.u.object.object) {
      FreeValue(&v);
      continue;
    }
    IntRect device{};
    WorldToDisplayRect(&static_cast<const ObjectRecord *>(v.u.object.object)->mbr, &device, &base->display);
    FreeValue(&v);
    const IntRect box{std::min(device.x1, device.x2) - 4, std::min(device.y1, device.y2) - 4,
                      std::max(device.x1, device.x2) + 5, std::max(device.y1, device.y2) + 5};
    if (!any) *area = box;
    else *area = IntRect{std::min(area->x1, box.x1), std::min(area->y1, box.y1), std::max(area->x2, box.x2),
                         std::max(area->y2, box.y2)};
    any = true;
  }
  ffree2(&object);
  return any;
}

// Runs a change of the base rows; the theme's map, whose full redraw it would ask for, draws
// again only over the rows.
int RunMendingMap(RedistricterRecord &r, const std::vector<std::int32_t> &rows, const std::string &text) {
  MapWindowRecord *map = GetMapRecord(r.map);
  IntRect area{};
  if (!map || map->redrawOff || !RowsArea(r, rows, &area)) return RunQuiet(text);
  map->redrawOff = 1;
  map->redrawPending = 0;
  const int ok = RunQuiet(text);
  map = GetMapRecord(r.map);
  if (!map) return ok;
  map->redrawOff = 0;
  if (map->redrawPending) {
    map->redrawPending = 0;
    RepaintMapArea(r.map, &area);
  }
  return ok;
}

}  // namespace

int CreateRedistricter(const RedistrictRequest &q) {
  if (g_record) return Fail(nullptr, kMsgRedistrictExists);
  TableRecord *base = nullptr;
  if (!FindOpenTable(q.table.c_str(), nullptr, &base) || !base) {
    PostTableNotOpen(kMsgTableNotOpenToUse, q.table.c_str());
    return Fail(nullptr, 0);
  }
  MapWindowRecord *map = GetMapRecord(q.map);
  if (!map) return Fail(nullptr, kMsgRedistrictNoMap);
  // Every clause is checked before anything is made.
  int column = 0;
  if (!FindColumn(base, q.column.c_str(), &column)) return Fail(nullptr, kMsgRedistrictBadColumn, q.column.c_str());
  const std::uint8_t type = base->columns[column].type;
  if (type != kTagChar && type != kTagDecimal && type != kTagInteger && type != kTagSmallInt && type != kTagFloat)
    return Fail(nullptr, kMsgRedistrictBadColumn, q.column.c_str());
  if (GetTableRowCount(base) <= 0) return Fail(nullptr, kMsgRedistrictNoRows, base->name);
  if (q.percentFromRow && q.percentBase.empty()) return Fail(nullptr, kMsgRedistrictRowPercentage);
  auto *r = new RedistricterRecord;
  r->map = q.map;
  r->base = base;
  r->baseName = base->name;
  r->column = base->columns[column].name;
  r->type = type;
  r->districtTable = LoadResString(kResDistrictTable);
  r->orderMode = q.order >= 0 ? q.order : DefaultOrder();
  r->showUnassigned = q.showUnassigned != 0;
  r->items.push_back(DistrictItem{kDistrictColumn, r->column});
  for (const DistrictItem &item : q.items) r->items.push_back(item);
  r->percentBase = q.percentBase;
  r->percentFromColumn = q.percentBase.empty();
  r->districtCode = BindToTable(r->column, base);
  if (!r->districtCode) return Fail(r, kMsgRedistrictBadColumn, q.column.c_str());
  // The sums and percentages: numeric expressions of the base table.
  std::string select = "Select " + r->column + " \"COL1\"";
  for (std::size_t i = 1; i < r->items.size(); ++i) {
    DistrictItem &item = r->items[i];
    const std::string alias = " \"COL" + std::to_string(i + 1) + "\"";
    switch (item.kind) {
      case kDistrictCount:
        if (!r->countColumn) r->countColumn = static_cast<int>(i) + 1;
        select += ", Count(*)" + alias;
        break;
      case kDistrictSum:
      case kDistrictPercent: {
        unsigned message = 0;
        MemHandle code = BindSummedExpression(item.text, base, &message);
        if (!code) return Fail(r, message, message == kMsgWrongValueType ? nullptr : item.text.c_str());
        r->tallies.push_back(DistrictTally{code, static_cast<int>(i) + 1});
        select += ", Sum(" + item.text + ")" + alias;
        break;
      }
      case kDistrictBrush: select += ", \"     \"" + alias; break;
      case kDistrictPen: select += ", \"       \"" + alias; break;
      default: select += ", \"    \"" + alias; break;
    }
  }
  if (!r->percentBase.empty()) {
    // The base of the percentages is summed like a Sum item: a number.
    unsigned message = 0;
    MemHandle code = BindSummedExpression(r->percentBase, base, &message);
    if (!code) return Fail(r, message, message == kMsgWrongValueType ? nullptr : r->percentBase.c_str());
    r->rowBaseColumn = static_cast<int>(r->items.size()) + 1;
    r->tallies.push_back(DistrictTally{code, r->rowBaseColumn});
    select += ", Sum(" + r->percentBase + ") \"COL" + std::to_string(r->rowBaseColumn) + "\"";
  }
  int layerIndex = q.layer;
  LayerRecord *layer = GetMapLayer(map, layerIndex - 1);
  if (!layer || layer->table != base || IsThemeLayer(layer)) return Fail(r, kMsgRedistrictNoLayer, base->name);
  select += " From " + r->baseName + " Group By 1 Into " + r->districtTable + " NoSelect";
  if (!RunQuiet(select)) return Fail(r, 0);
  TableRecord *districts = nullptr;
  if (!FindOpenTable(r->districtTable.c_str(), nullptr, &districts) || !districts) return Fail(r, 0);
  r->districts = districts;
  const std::int32_t count = GetTableRowCount(districts);
  if (count > kMaxDistricts) {
    const std::string n = std::to_string(count), limit = std::to_string(kMaxDistricts);
    return Fail(r, kMsgRedistrictTooMany, n.c_str(), limit.c_str());
  }
  // Its rows take the tallies' edits: a table of the redistricter's own.
  districts->access = kAccessWritable;
  // Its edits keep no undo: the tallies follow the base table, and an Undo the user asks
  // for is of the base table's last change (the district table then follows it again).
  for (int i = 0; i < districts->memberCount && i < kMaxTableMembers; ++i)
    if (districts->members[i]) {
      districts->members[i]->access = kAccessWritable;
      districts->members[i]->undoOff = 1;
    }
  for (int c = 0; c < districts->columnCount; ++c) districts->columns[c].editable = 1;
  if (!LoadDistricts(*r)) return Fail(r, 0);
  const std::string unassigned = UnassignedName(type);
  int u = FindDistrict(*r, unassigned);
  if (!u) {
    DistrictNode node{unassigned, InsertDistrictRow(*r, unassigned), true};
    if (!node.rowId) return Fail(r, 0);
    r->list.push_back(node);
    r->keptEdits = true;
    u = static_cast<int>(r->list.size());
  }
  r->list[static_cast<std::size_t>(u - 1)].unassigned = true;
  if (static_cast<int>(r->list.size()) > kMaxDistricts) {
    const std::string n = std::to_string(r->list.size()), limit = std::to_string(kMaxDistricts);
    return Fail(r, kMsgRedistrictTooMany, n.c_str(), limit.c_str());
  }
  // The column totals of the percentages.
  r->percentTotals.assign(r->items.size(), 0.0);
  for (std::size_t i = 0; i < r->items.size(); ++i) {
    if (r->items[i].kind != kDistrictPercent) continue;
    MemHandle code = BindToTable("COL" + std::to_string(i + 1), districts);
    for (const DistrictNode &n : r->list) {
      double v = 0;
      if (code && FetchRowById(districts, n.rowId)) EvaluateNumber(code, &v);
      r->percentTotals[i] += v;
    }
    if (code) ffree2(&code);
  }
  // Every check passed: the redistricter starts with nothing selected, no row counted in
  // a target yet (a refused statement leaves the selection as it was).
  ClearSelection();
  // The district theme: every district but the unassigned one its own colour.
  std::string shade = "Shade Window " + std::to_string(static_cast<long long>(q.map)) + " " +
                      std::to_string(layerIndex) + " With " + r->column + " Values Redistricter ";
  int listed = 0;
  for (const DistrictNode &n : r->list) {
    if (n.unassigned) continue;
    shade += (listed++ ? ", " : "") + TypedName(*r, n.name);
  }
  // A theme needs a value: with the unassigned district alone, one no row holds.
  if (!listed) shade += TypedName(*r, "9999");
  shade += " Default Brush(2, 16777215, 16777215)";
  if (!RunQuiet(shade)) return Fail(r, 0);
  {
    LayerRecord *theme = GetMapLayer(map, GetLastThemeLayer() - 1);
    char name[64] = "";
    if (theme && GetLayerName(theme, name, sizeof name)) r->themeLayer = name;
  }
  if (!RunQuiet("Browse * From " + r->districtTable)) return Fail(r, 0);
  r->browser = GetTopWindowOfType(kWinBrowser);
  if (q.rect[2] > q.rect[0] && q.rect[3] > q.rect[1]) {
    const double x = q.rect[0] / 96.0, y = q.rect[1] / 96.0;
    const double w = (q.rect[2] - q.rect[0]) / 96.0, h = (q.rect[3] - q.rect[1]) / 96.0;
    SetWindowPlacementInches(r->browser, &x, &y, &w, &h);
  }
  if (r->orderMode == kOrderName) SortByName(*r);
  g_record = r;
  if (!SetBrowserColumns(*r)) {
    g_record = nullptr;
    return Fail(r, 0);
  }
  AddWindowTable(false, r->browser, base);
  // With the unassigned district alone, the theme is set again to the value no row holds,
  // its rows drawn in the theme's own default style.
  if (r->list.size() == 1) {
    r->busy = true;
    const int reset = RunQuiet(SetShadeClause(*r) + TypedName(*r, "9999"));
    r->busy = false;
    if (!reset) {
      g_record = nullptr;
      return Fail(r, 0);
    }
  }
  // Table lists and the save prompts leave it out: it lives and dies with the redistricter.
  HoldTableForComponent(districts);
  districts->hidden = 1;
  ClearErrors();
  return 1;
}

void EndRedistricter() { Tear(true); }

FwObject GetRedistrictSession() { return g_record ? g_record->browser : 0; }
TableRecord *GetRedistrictBaseTable() { return g_record ? g_record->base : nullptr; }
TableRecord *GetDistrictTable() { return g_record ? g_record->districts : nullptr; }
bool IsRedistrictThemeLayer(const LayerRecord *layer) {
  if (!g_record || !layer || !IsThemeLayer(layer) || layer->table != g_record->base) return false;
  char name[64] = "";
  return GetLayerName(layer, name, sizeof name) && g_record->themeLayer == name;
}
FwObject GetRedistrictMap() { return g_record ? g_record->map : 0; }
bool IsRedistrictBaseTable(const char *name) {
  return g_record && name && StringsEqualNoCase(name, g_record->baseName.c_str());
}

const std::vector<DistrictNode> &GetDistricts() {
  static const std::vector<DistrictNode> none;
  return g_record ? g_record->list : none;
}
int GetTargetDistrict() { return g_record ? g_record->target : 0; }
int FindDistrictByName(const std::string &name) { return g_record ? FindDistrict(*g_record, name) : 0; }
int GetRedistrictOrder() { return g_record ? g_record->orderMode : DefaultOrder(); }
bool GetShowUnassigned() { return g_record ? g_record->showUnassigned : true; }
bool HasRowPercentageBase() { return g_record && g_record->rowBaseColumn != 0; }
bool GetPercentFromColumn() { return g_record ? g_record->percentFromColumn : true; }
const std::vector<DistrictItem> &GetDistrictItems() {
  static const std::vector<DistrictItem> none;
  return g_record ? g_record->items : none;
}
std::string GetRedistrictDistrictColumn() { return g_record ? g_record->column : std::string(); }
int CheckDistrictNameFits(const std::string &name) { return g_record ? CheckDistrictName(*g_record, name) : 1; }
int GetDistrictOfRow(std::int32_t baseRowId) { return g_record ? DistrictOfRow(*g_record, baseRowId) : 0; }

int SetTargetDistrict(int district) {
  if (!g_record) return Fail(nullptr, kMsgRedistrictNone);
  RedistricterRecord &r = *g_record;
  if (district < 1 || district > static_cast<int>(r.list.size())) return 0;
  if (district == r.target) return 1;
  // The selected rows leave the old target for their own districts, then join the new one.
  std::map<std::string, std::pair<std::vector<double>, int>> groups;
  for (const auto &[id, m] : r.moved) {
    auto &g = groups[m.district];
    if (g.first.empty()) g.first.assign(m.values.size(), 0.0);
    for (std::size_t i = 0; i < m.values.size(); ++i) g.first[i] += m.values[i];
    ++g.second;
  }
  r.moved.clear();
  int ok = 1;
  for (const auto &[name, g] : groups) {
    const int d = FindDistrict(r, name);
    if (d && !MoveTallies(r, r.target, d, g.first, g.second)) ok = 0;
  }
  r.target = district;
  FollowSelection(r);
  RefreshBrowserOrder(r);
  return ok;
}

int SetTargetDistrictFromRow(std::int32_t baseRowId) {
  if (!g_record) return Fail(nullptr, kMsgRedistrictNone);
  const int d = DistrictOfRow(*g_record, baseRowId);
  if (!d) return Fail(nullptr, kMsgRedistrictPickedNone);
  return SetTargetDistrict(d);
}

int AssignSelectionToDistrict() {
  if (!g_record) return Fail(nullptr, kMsgRedistrictNone);
  RedistricterRecord &r = *g_record;
  const std::vector<std::int32_t> rows = SelectedBaseRows(r);
  if (rows.empty()) return Fail(nullptr, kMsgRedistrictNotBase);
  FollowSelection(r);
  const std::string target = r.list[static_cast<std::size_t>(r.target - 1)].name;
  // One row is written by its row id, more through the selection: one statement, which one
  // Undo takes back whole.
  std::string update;
  if (rows.size() == 1)
    update = "Update " + r.baseName + " Set " + r.column + " = " + TypedName(r, target) + " Where RowID = " +
             std::to_string(rows[0]);
  else
    update = "Update Selection Set " + r.column + " = " + TypedName(r, target);
  // The rows' tallies are in the target already: what the update does to the selection
  // (a selection made by a query over the district column shrinks) moves nothing. The
  // theme's map draws again only where the rows lie.
  r.busy = true;
  const int ok = RunMendingMap(r, rows, update);
  if (!ok) {
    r.busy = false;
    return 0;
  }
  r.keptEdits = true;
  r.moved.clear();
  ClearSelection();
  r.busy = false;
  return 1;
}

int AddNewDistrict(const std::string &given) {
  if (!g_record) return Fail(nullptr, kMsgRedistrictNone);
  RedistricterRecord &r = *g_record;
  if (static_cast<int>(r.list.size()) >= kMaxDistricts) {
    const std::string n = std::to_string(r.list.size() + 1), limit = std::to_string(kMaxDistricts);
    return Fail(nullptr, kMsgRedistrictTooMany, n.c_str(), limit.c_str());
  }
  const std::string name = given.empty() ? GeneratedName(r) : given;
  if (FindDistrict(r, name)) return Fail(nullptr, kMsgRedistrictNameTaken, name.c_str());
  if (!CheckDistrictName(r, name)) return 0;
  const std::int32_t rowId = InsertDistrictRow(r, name);
  if (!rowId) return 0;
  r.list.push_back(DistrictNode{name, rowId, false});
  r.keptEdits = true;
  const int ok = RunQuiet(SetShadeClause(r) + "Add " + TypedName(r, name));
  RefreshBrowserOrder(r);
  return ok;
}

int ChangeDistrictName(const std::string &oldName, const std::string &newName) {
  if (!g_record) return Fail(nullptr, kMsgRedistrictNone);
  RedistricterRecord &r = *g_record;
  const int d = FindDistrict(r, oldName);
  if (!d || r.list[static_cast<std::size_t>(d - 1)].unassigned)
    return Fail(nullptr, kMsgRedistrictNoDistrict, oldName.c_str());
  return ChangeDistrictNameCore(r, d, newName);
}

namespace {

int ChangeDistrictNameCore(RedistricterRecord &r, int d, const std::string &newName) {
  const std::string oldName = r.list[static_cast<std::size_t>(d - 1)].name;
  if (oldName == newName) return 1;
  if (FindDistrict(r, newName)) return Fail(nullptr, kMsgRedistrictNameTaken, newName.c_str());
  // The new name must be a value of the district column.
  if (!CheckDistrictName(r, newName)) return 0;
  // The rewrite of the district's rows goes through a selection of its own: the user's
  // selection is put back after it, its rows counted in the target again.
  const std::vector<std::int32_t> kept = SelectedBaseRows(r);
  ClearSelectionFirst(r);
  r.busy = true;
  if (!RewriteBaseRows(r, oldName, newName)) {
    r.busy = false;
    SelectRowsAgain(r, kept);
    return 0;
  }
  std::string text = "Update " + r.districtTable + " Set COL1 = " +
                     TypedName(r, newName) + " Where RowID = " +
                     std::to_string(r.list[static_cast<std::size_t>(d - 1)].rowId) + " " + SetShadeClause(r) +
                     "Modify " + TypedName(r, oldName) + " To " + TypedName(r, newName);
  const int ok = RunQuiet(text);
  if (ok) {
    r.list[static_cast<std::size_t>(d - 1)].name = newName;
    r.keptEdits = true;
  }
  r.busy = false;
  SelectRowsAgain(r, kept);
  RefreshBrowserOrder(r);
  return ok;
}

int SetDistrictStyleCore(RedistricterRecord &r, int d, const std::string &clause) {
  const std::string name = r.list[static_cast<std::size_t>(d - 1)].name;
  std::string text = SetShadeClause(r) + "Modify ";
  if (r.list[static_cast<std::size_t>(d - 1)].unassigned) text += "Default ";
  else text += TypedName(r, name) + " To " + TypedName(r, name) + " ";
  text += clause;
  if (!RunQuiet(text)) return Fail(nullptr, kMsgRedistrictNoDistrict, name.c_str());
  RefreshBrowserOrder(r);
  return 1;
}

// The styles the district theme gives a district (left as they are when the map no longer
// has the theme's layer).
void DistrictStyles(const RedistricterRecord &r, const std::string &name, StyleSet *styles) {
  MapWindowRecord *map = GetMapRecord(r.map);
  const MapThemeHooks &hooks = GetMapThemeHooks();
  if (!map || !hooks.valueStyles) return;
  for (int i = 0; i < GetMapLayerCount(map); ++i) {
    const LayerRecord *layer = GetMapLayer(map, i);
    char layerName[64] = "";
    if (!IsThemeLayer(layer) || !GetLayerName(layer, layerName, sizeof layerName) || r.themeLayer != layerName)
      continue;
    Value v{};
    if (ValueFromText(name.c_str(), r.type, 255, 8, 1, &v)) hooks.valueStyles(layer, &v, styles);
    FreeValue(&v);
    return;
  }
}

}  // namespace

int RemoveDistrict(const std::string &name) {
  if (!g_record) return Fail(nullptr, kMsgRedistrictNone);
  RedistricterRecord &r = *g_record;
  const int d = FindDistrict(r, name);
  if (!d) return Fail(nullptr, kMsgRedistrictNoDistrict, name.c_str());
  if (r.list[static_cast<std::size_t>(d - 1)].unassigned) return Fail(nullptr, kMsgRedistrictUnassignedDelete);
  // The selection goes back first; the district's rows become unassigned, its tallies
  // joining the unassigned district's.
  ClearSelectionFirst(r);
  int u = 0;
  for (std::size_t i = 0; i < r.list.size(); ++i)
    if (r.list[i].unassigned) u = static_cast<int>(i) + 1;
  if (!u) return 0;
  const std::string unassigned = r.list[static_cast<std::size_t>(u - 1)].name;
  const std::int32_t deletedRow = r.list[static_cast<std::size_t>(d - 1)].rowId;
  // Its tallies as they stand join the unassigned district's.
  std::string move;
  {
    std::vector<std::string> sets;
    for (const DistrictTally &t : r.tallies) {
      const std::string c = "COL" + std::to_string(t.column);
      sets.push_back(c);
    }
    if (r.countColumn) sets.push_back("COL" + std::to_string(r.countColumn));
    for (const std::string &c : sets) {
      MemHandle code = BindToTable(c, r.districts);
      double v = 0;
      if (code && FetchRowById(r.districts, deletedRow)) EvaluateNumber(code, &v);
      if (code) ffree2(&code);
      move += (move.empty() ? "" : ", ") + c + " = " + c + " + " + Number(v);
    }
  }
  r.busy = true;
  if (!RewriteBaseRows(r, name, unassigned)) {
    r.busy = false;
    return 0;
  }
  std::string text;
  if (!move.empty())
    text += "Update " + r.districtTable + " Set " + move + " Where RowID = " +
            std::to_string(r.list[static_cast<std::size_t>(u - 1)].rowId) + " ";
  text += "Delete From " + r.districtTable + " Where RowID = " + std::to_string(deletedRow) + " ";
  text += SetShadeClause(r) + "Delete " + TypedName(r, name);
  const int ok = RunQuiet(text);
  r.busy = false;
  if (ok) {
    r.keptEdits = true;
    r.list.erase(r.list.begin() + (d - 1));
    r.target = 1;
    for (std::size_t i = 0; i < r.list.size(); ++i)
      if (r.list[i].unassigned) r.target = static_cast<int>(i) + 1;
  }
  RefreshBrowserOrder(r);
  return ok;
}

int SetDistrictStyleClause(const std::string &name, const std::string &clause) {
  if (!g_record) return Fail(nullptr, kMsgRedistrictNone);
  RedistricterRecord &r = *g_record;
  const int d = FindDistrict(r, name);
  if (!d) return Fail(nullptr, kMsgRedistrictNoDistrict, name.c_str());
  return SetDistrictStyleCore(r, d, clause);
}

int SetRedistrictOrder(int order) {
  if (!g_record) return 1;
  g_record->orderMode = order;
  if (order == kOrderName) SortByName(*g_record);
  RefreshBrowserOrder(*g_record);
  return 1;
}

int SetPercentFromColumn(bool fromColumn) {
  if (!g_record) return Fail(nullptr, kMsgRedistrictNone);
  if (!fromColumn && !g_record->rowBaseColumn) return Fail(nullptr, kMsgRedistrictRowPercentage);
  g_record->percentFromColumn = fromColumn;
  return SetBrowserColumns(*g_record);
}

void SetShowUnassigned(bool show) {
  if (!g_record) return;
  g_record->showUnassigned = show;
  RefreshBrowserOrder(*g_record);
}

std::string RedistricterStatementText(const std::string &mapWord, int layerNumber) {
  if (!g_record) return std::string();
  const RedistricterRecord &r = *g_record;
  std::string s = "Create Redistricter " + r.baseName + " By " + r.column;
  std::string with;
  for (std::size_t i = 1; i < r.items.size(); ++i) {
    const DistrictItem &item = r.items[i];
    if (!with.empty()) with += ", ";
    switch (item.kind) {
      case kDistrictCount: with += "Count"; break;
      case kDistrictSum: with += "Sum(" + item.text + ")"; break;
      case kDistrictPercent: with += "Percent(" + item.text + ")"; break;
      case kDistrictBrush: with += "Brush"; break;
      case kDistrictPen: with += "Pen"; break;
      default: with += "Symbol"; break;
    }
  }
  if (!with.empty()) s += " With " + with;
  if (!r.percentBase.empty()) s += " Percentage From " + r.percentBase;
  // Over the map made just before, on the layer of the base table it has there, the
  // district browser where it stands.
  if (!mapWord.empty()) s += "\n  Window " + mapWord;
  if (layerNumber > 0) s += " Layer " + std::to_string(layerNumber);
  if (r.browser && IsWindowInList(r.browser)) {
    double x = 0, y = 0, w = 0, h = 0;
    GetWindowPlacementInches(r.browser, &x, &y, &w, &h);
    s += "\n  Position (" + RoundTripDoubleText(x) + "," + RoundTripDoubleText(y) + ") Units \"in\"";
    s += "\n  Width " + RoundTripDoubleText(w) + " Units \"in\" Height " + RoundTripDoubleText(h) + " Units \"in\"\n ";
  }
  s += r.showUnassigned ? " Show Unassigned" : " Hide Unassigned";
  char quoted[128] = "";
  QuoteStatementLiteral(LoadResString(kResRedistrictOrderRecent + static_cast<unsigned>(r.orderMode)), quoted,
                        sizeof quoted);
  s += std::string(" Order ") + quoted;
  // Percentages switched back to the column totals after a Percentage From.
  if (!r.percentBase.empty() && r.percentFromColumn) s += "\nSet Redistricter " + r.districtTable + " Percentage From Column";
  // The districts no base row names (added and not given rows yet) are not made by the
  // statement's grouping: added again, in their order, before the district theme's styles.
  std::set<std::string> named;
  const std::int32_t rows = r.base ? GetTableRowCount(r.base) : 0;
  for (std::int32_t row = 1; row <= rows; ++row) {
    if (FetchRowOfPass(r.base, row) <= 0) continue;
    std::string name;
    if (EvaluateText(r.districtCode, &name)) named.insert(name);
  }
  ClearErrors();
  std::string added;
  for (const DistrictNode &n : r.list)
    if (!n.unassigned && !named.count(n.name)) added += (added.empty() ? " Add " : ", Add ") + TypedName(r, n.name);
  if (!added.empty()) s += "\nSet Redistricter " + r.districtTable + added;
  return s;
}

namespace {

// The base table changed under the redistricter by something other than its own statements
// (an Undo of an assignment, an Update, Insert or Delete the user ran): the district table
// is counted again from the base rows, the selected rows in the target district, and the
// districts whose tallies differ are written anew.
// A value no district has yet (a row inserted or edited with it) makes its district, as the
// grouping of Create Redistricter would have; 0 when no more districts can be made.
int AddDistrictOfRows(RedistricterRecord &r, const std::string &name) {
  if (static_cast<int>(r.list.size()) >= kMaxDistricts || !NameFitsDistrictColumn(r, name)) return 0;
  const std::int32_t rowId = InsertDistrictRow(r, name);
  if (!rowId) {
    ClearErrors();
    return 0;
  }
  r.list.push_back(DistrictNode{name, rowId, false});
  r.keptEdits = true;
  const bool busy = r.busy;
  r.busy = true;
  RunQuiet(SetShadeClause(r) + "Add " + TypedName(r, name), 0);
  r.busy = busy;
  ClearErrors();
  return static_cast<int>(r.list.size());
}

void RecountDistricts(RedistricterRecord &r) {
  if (!r.districts || !r.base) return;
  std::size_t n = r.list.size();
  bool added = false;
  std::vector<std::int32_t> counts(n, 0);
  std::vector<std::vector<double>> sums(n, std::vector<double>(r.tallies.size(), 0.0));
  const std::int32_t rows = GetTableRowCount(r.base);
  std::vector<double> values;
  for (std::int32_t row = 1; row <= rows; ++row) {
    const int read = FetchRowOfPass(r.base, row);
    if (read < 0) {
      // A row that cannot be read: the count would be wrong; leave the table as it is.
      ClearErrors();
      return;
    }
    if (read == 0) continue;
    const std::int32_t rowId = RowNumberToRowId(r.base, row);
    std::string name;
    if (!EvaluateText(r.districtCode, &name)) continue;
    int d = FindDistrict(r, name);
    if (!d && (d = AddDistrictOfRows(r, name)) != 0) {
      counts.push_back(0);
      sums.emplace_back(r.tallies.size(), 0.0);
      added = true;
      // The theme's statement may have read other rows.
      if (FetchRowOfPass(r.base, row) <= 0) {
        ClearErrors();
        continue;
      }
    }
    auto moved = r.moved.find(rowId);
    if (moved != r.moved.end()) {
      if (!d) {
        // Its value names no district: it can go back to none when it leaves the selection.
        r.moved.erase(moved);
        continue;
      }
      moved->second.district = name;
      d = r.target;
    }
    if (!d) continue;
    values.assign(r.tallies.size(), 0.0);
    for (std::size_t i = 0; i < r.tallies.size(); ++i) EvaluateNumber(r.tallies[i].code, &values[i]);
    ++counts[static_cast<std::size_t>(d - 1)];
    for (std::size_t i = 0; i < values.size(); ++i) sums[static_cast<std::size_t>(d - 1)][i] += values[i];
    if (moved != r.moved.end()) moved->second.values = values;
  }
  n = r.list.size();
  std::vector<MemHandle> tallyColumns;
  for (const DistrictTally &t : r.tallies) tallyColumns.push_back(BindToTable("COL" + std::to_string(t.column), r.districts));
  MemHandle countColumn = r.countColumn ? BindToTable("COL" + std::to_string(r.countColumn), r.districts) : nullptr;
  std::string text;
  for (std::size_t d = 0; d < n; ++d) {
    if (!FetchRowById(r.districts, r.list[d].rowId)) {
      ClearErrors();
      continue;
    }
    std::string set;
    for (std::size_t i = 0; i < r.tallies.size(); ++i) {
      double now = 0;
      if (tallyColumns[i]) EvaluateNumber(tallyColumns[i], &now);
      if (std::fabs(now - sums[d][i]) <= 1e-9 * std::max(1.0, std::fabs(sums[d][i]))) continue;
      set += (set.empty() ? "" : ", ") + std::string("COL") + std::to_string(r.tallies[i].column) + " = " +
             Number(sums[d][i]);
    }
    if (countColumn) {
      double now = 0;
      EvaluateNumber(countColumn, &now);
      if (now != counts[d])
        set += (set.empty() ? "" : ", ") + std::string("COL") + std::to_string(r.countColumn) + " = " +
               std::to_string(counts[d]);
    }
    if (!set.empty())
      text += "Update " + r.districtTable + " Set " + set + " Where RowID = " + std::to_string(r.list[d].rowId) + " ";
  }
  for (MemHandle &code : tallyColumns)
    if (code) ffree2(&code);
  if (countColumn) ffree2(&countColumn);
  // Rows inserted or deleted change the column totals of the percentages.
  bool totalsChanged = false;
  for (std::size_t i = 0; i < r.items.size() && i < r.percentTotals.size(); ++i) {
    if (r.items[i].kind != kDistrictPercent) continue;
    for (std::size_t t = 0; t < r.tallies.size(); ++t) {
      if (r.tallies[t].column != static_cast<int>(i) + 1) continue;
      double total = 0;
      for (std::size_t d = 0; d < n; ++d) total += sums[d][t];
      if (std::fabs(total - r.percentTotals[i]) > 1e-9 * std::max(1.0, std::fabs(total))) {
        r.percentTotals[i] = total;
        totalsChanged = true;
      }
    }
  }
  if (!text.empty()) {
    r.busy = true;
    RunQuiet(text);
    r.busy = false;
    r.keptEdits = true;
  }
  if (added) RefreshBrowserOrder(r);
  if (totalsChanged) SetBrowserColumns(r);
}

void BaseRowsChanged(TableStorage *storage) {
  if (!g_record || g_record->busy || !storage || storage != GetTableSourceRecord(g_record->base)) return;
  // A change of the district table inside the base table's operation would make it an
  // operation of two tables, which keeps no undo: the count waits for its end.
  if (InTableOperation()) {
    g_record->recountPending = true;
    return;
  }
  g_record->recountPending = false;
  RecountDistricts(*g_record);
}

void TableOperationEnded() {
  if (!g_record || !g_record->recountPending || InTableOperation()) return;
  g_record->recountPending = false;
  if (!g_record->busy) RecountDistricts(*g_record);
}

}  // namespace

// The base table's rows were all replaced: the tallies and the rows moved belong to rows
// that are gone, and the redistricter ends as it does when its map closes.
void BaseRowsReplaced(TableRecord *table) {
  if (g_record && table && g_record->base == table) Tear(true);
}

void InstallRedistricterHooks() {
  SelectionChangeListeners().Add(SelectionChanged);
  WindowEvents().windowClosing.Add(WindowClosing);
  TableEvents().tableRowsReplaced.Add(BaseRowsReplaced);
  TableEvents().storageRowsChanged.Add(BaseRowsChanged);
  TableEvents().tableOperationEnded.Add(TableOperationEnded);
}

}  // namespace cv
