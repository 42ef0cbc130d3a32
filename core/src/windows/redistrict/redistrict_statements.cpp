// Create Redistricter table By column With item [, item ...] [Percentage From expression]
//   [Window map] [Layer layer] [placement] [Show | Hide Unassigned] [Order text]
// Set Redistricter table [Percentage From Column | Row] [Show | Hide Unassigned]
//   [Order text | district clauses]
//   district clause: Add name | Remove name | Change name [To name], each with optional
//   Pen, Line, Brush and Symbol clauses restyling the district
// Both read every clause first; nothing changes unless all of them are sound.
#include <cstring>
#include <string>
#include <vector>

#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/expressions/expression_text.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "windows/map/map_window.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "tables/open_tables.h"
#include "windows/redistrict/redistricter.h"
#include "foundation/message_ids.h"
#include "windows/redistrict/redistrict_internal.h"
#include "foundation/res_string.h"
#include "render/style_clause.h"
#include "language/lexer/token.h"
#include "foundation/value.h"
#include "statements/windows/window_placement_clauses.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

// An expression read from the statement, as text (empty in compile mode).
int ParseExpressionTextClause(std::string *out) {
  // Only a parse failure returns 0. When no code comes back, or its text can't be written, the
  // result is an empty string with 1, so callers that need an expression must test for empty text
  // themselves, as CreateRedistricter does for the percentage base.
  MemHandle code = nullptr;
  if (!ParseExpressionCode(&code, nullptr)) return 0;
  out->clear();
  if (code) {
    unsigned type = 0;
    int width = 0;
    char text[600] = "";
    if (WriteExpressionText(static_cast<const ExpressionCode *>(code), &type, &width, text, sizeof text)) *out = text;
    // The handle is this function's to free; only the text outlives the call, and
    // CreateRedistricter parses it again to bind it to the base table.
    ffree2(&code);
  }
  return 1;
}

// The order text: one of the three order names, letter case aside; -1 for none.
int OrderOfText(const char *text) {
  // The three names have consecutive resource ids, and the index found is the order mode itself.
  // RedistricterStatementText writes the name with the same sum, so a saved statement reads back
  // to the same mode.
  for (int i = 0; i < 3; ++i)
    if (text && StringsEqualNoCase(text, LoadResString(kResRedistrictOrderRecent + static_cast<unsigned>(i)))) return i;
  return -1;
}

// Entered on the Order keyword. In compile mode the result is 0 whatever the text, so an order
// name is judged only when the statement runs.
int ParseOrderClause(int *order) {
  NextToken();
  char *text = nullptr;
  if (!ParseTextHandle(&text)) return 0;
  *order = IsCompileMode() ? 0 : OrderOfText(text);
  if (text) ffree2(reinterpret_cast<MemHandle *>(&text));
  // An order that is none of the three fails the statement.
  return *order >= 0;
}

// Reads one item and leaves the token after it current, so the caller can look for a comma.
int ParseWithItem(DistrictItem *item) {
  if (IsKeyword(kKwCount)) {
    NextToken();
    item->kind = kDistrictCount;
    return 1;
  }
  if (IsKeyword(kKwBrush) || IsKeyword(kKwPen) || IsKeyword(kKwSymbol)) {
    // The kind must be taken before NextToken, because IsKeyword tests the current token.
    item->kind = IsKeyword(kKwBrush) ? kDistrictBrush : IsKeyword(kKwPen) ? kDistrictPen : kDistrictSymbol;
    NextToken();
    return 1;
  }
  if (IsKeyword(kKwSum) || IsKeyword(kKwPercent)) {
    item->kind = IsKeyword(kKwSum) ? kDistrictSum : kDistrictPercent;
    NextToken();
    if (!ExpectKeyword(kKwOpenParen)) return 0;
    if (!ParseExpressionTextClause(&item->text)) return 0;
    return ExpectKeyword(kKwCloseParen);
  }
  ReportSyntaxError(kKwCount);
  return 0;
}

int RunCreateRedistricter(int) {
  NextToken();  // past Redistricter
  const bool compile = IsCompileMode() != 0;
  // A running redistricter matters only to a real run; compiling goes on to check the syntax.
  if (!compile && GetRedistrictSession()) {
    PostError(4, kMsgRedistrictExists, nullptr, nullptr);
    return 0;
  }
  RedistrictRequest q;
  char table[kTableNameSize] = "";
  if (!ParseTableName(table)) return 0;
  q.table = table;
  if (!ExpectKeyword(kKwBy)) return 0;
  if (!ParseExpressionTextClause(&q.column)) return 0;
  if (!ExpectKeyword(kKwWith)) return 0;
  // The list needs at least one item: without one, ParseWithItem reports the error and the
  // statement fails.
  for (;;) {
    DistrictItem item;
    if (!ParseWithItem(&item)) return 0;
    q.items.push_back(item);
    if (!IsKeyword(kKwComma)) break;
    NextToken();
  }
  if (IsKeyword(kKwPercentage)) {
    NextToken();
    if (!ExpectKeyword(kKwFrom)) return 0;
    if (!ParseExpressionTextClause(&q.percentBase)) return 0;
    // Kept apart from the text, so that CreateRedistricter can tell a clause whose text came out
    // empty, which it refuses, from no clause at all.
    q.percentFromRow = true;
  }
  long window = 0;
  int windowType = 0;
  if (!ParseWindowClause(&window, &windowType, kWinMap)) return 0;
  bool layerGiven = false;
  int layer = 0;
  if (IsKeyword(kKwLayer)) {
    NextToken();
    if (!ParseLayerClause(window, windowType, &layer)) return 0;
    layerGiven = true;
  }
  WindowPlacementClauses place;
  for (int read = 1; read;)
    if (!ParseWindowPlacementClause(&place, &read)) return 0;
  // Show or Hide and Order may come in either order and may repeat; the last of each wins.
  for (;;) {
    if (IsKeyword(kKwShow) || IsKeyword(kKwHide)) {
      q.showUnassigned = IsKeyword(kKwShow) ? 1 : 0;
      NextToken();
      if (!ExpectKeyword(kKwUnassigned)) return 0;
    } else if (IsKeyword(kKwOrder)) {
      if (!ParseOrderClause(&q.order)) return 0;
    } else {
      break;
    }
  }
  // All clauses have been read by now. What follows needs open windows and tables, which only a
  // run can count on.
  if (compile) return 1;
  if (!window || !GetMapRecord(static_cast<FwObject>(window))) {
    PostError(4, kMsgRedistrictNoMap, nullptr, nullptr);
    return 0;
  }
  TableRecord *base = nullptr;
  if (!FindOpenTable(q.table.c_str(), nullptr, &base) || !base) {
    PostTableNotOpen(kMsgTableNotOpenToUse, q.table.c_str());
    return 0;
  }
  q.map = static_cast<FwObject>(window);
  MapWindowRecord *map = GetMapRecord(q.map);
  if (layerGiven) {
    // The request counts layers from 1 and keeps 0 for none, while GetMapLayer counts from 0. A
    // parsed layer of 0 becomes 1 here and is looked up as 0 again below.
    q.layer = layer + 1;
  } else {
    // With no Layer clause, the first layer showing the base table that is not a theme is taken.
    for (int i = 0; i < GetMapLayerCount(map); ++i) {
      const LayerRecord *l = GetMapLayer(map, i);
      if (l && l->table == base && !IsThemeLayer(l)) {
        q.layer = i + 1;
        break;
      }
    }
  }
  // A layer named in the statement and one found by the loop pass the same test: it must exist,
  // show the base table itself and not be a theme.
  const LayerRecord *chosen = q.layer ? GetMapLayer(map, q.layer - 1) : nullptr;
  if (!chosen || chosen->table != base || IsThemeLayer(chosen)) {
    PostError(4, kMsgRedistrictNoLayer, base->name, nullptr);
    return 0;
  }
  // Without both a width and a height the rectangle is left alone, and CreateRedistricter moves
  // the browser only for a rectangle with positive width and height.
  if (place.width > 0 && place.height > 0) WindowPlacementRect(place, q.rect);
  return CreateRedistricter(q);
}

// One district clause of Set Redistricter, read whole before anything runs.
struct DistrictClause {
  int action = 0;   // 1 add, 2 remove, 3 change
  std::string name, newName;
  bool rename = false;
  std::string styles;   // the style clauses as statement text
};

// Names are expressions, turned into text with the same ValueToText arguments that EvaluateText
// uses for the district list. The plain string comparisons with the list depend on this.
int ParseNameValue(std::string *out) {
  Value v{};
  if (!ParseExpressionValue(&v, 0)) return 0;
  char text[257] = "";
  if (!IsCompileMode()) ValueToText(&v, text, sizeof text, -1);
  FreeValue(&v);
  *out = text;
  return 1;
}

// Returns 0 on failure, 1 when no style clause follows, and 2 when the comma before the next
// district clause is already consumed. In Add "A" Pen (...), Brush (...), Add "B" the first comma
// leads on to Brush and the second gives 2. In Add "A", Add "B" no style is read, so the result is
// 1 and the comma is left to the caller.
int ParseDistrictStyles(std::string *out) {
  for (;;) {
    char buffer[512] = "";
    if (IsKeyword(kKwPen) || IsKeyword(kKwLine)) {
      PenStyle pen{};
      if (!ParsePenClause(&pen)) return 0;
      if (!IsCompileMode()) FormatLineClause(pen, buffer, sizeof buffer);
    } else if (IsKeyword(kKwBrush)) {
      BrushStyle brush{};
      if (!ParseBrushClause(&brush)) return 0;
      if (!IsCompileMode()) FormatBrushClause(brush, buffer, sizeof buffer);
    } else if (IsKeyword(kKwSymbol)) {
      SymbolStyle symbol{};
      if (!ParseSymbolClause(&symbol)) return 0;
      if (!IsCompileMode()) FormatSymbolClause(symbol, buffer, sizeof buffer);
    } else {
      return 1;
    }
    *out += buffer;
    *out += ' ';
    // A comma may stand between the style clauses of one district.
    if (IsKeyword(kKwComma)) {
      // The comma has to be consumed to see what follows it, and it can't be put back; hence the
      // separate result 2.
      NextToken();
      if (!IsKeyword(kKwPen) && !IsKeyword(kKwLine) && !IsKeyword(kKwBrush) && !IsKeyword(kKwSymbol)) {
        // It was the comma before the next district clause.
        return 2;
      }
    }
  }
}

int RunSetRedistricter(int) {
  NextToken();  // past Redistricter
  const bool compile = IsCompileMode() != 0;
  if (!compile && !GetRedistrictSession()) {
    PostError(4, kMsgRedistrictNone, nullptr, nullptr);
    return 0;
  }
  char table[kTableNameSize] = "";
  if (!ParseTableName(table)) return 0;
  int percent = -1;   // 1 column, 0 row
  if (IsKeyword(kKwPercentage)) {
    NextToken();
    if (!ExpectKeyword(kKwFrom)) return 0;
    if (IsKeyword(kKwColumn)) percent = 1;
    else if (IsKeyword(kKwRow)) percent = 0;
    else {
      ReportSyntaxError(kKwColumn);
      return 0;
    }
    NextToken();
  }
  // As with percent and order, -1 means the clause was not given and the setting stays as it is.
  int show = -1;
  if (IsKeyword(kKwShow) || IsKeyword(kKwHide)) {
    show = IsKeyword(kKwShow) ? 1 : 0;
    NextToken();
    if (!ExpectKeyword(kKwUnassigned)) return 0;
  }
  int order = -1;
  std::vector<DistrictClause> clauses;
  if (IsKeyword(kKwOrder)) {
    if (!ParseOrderClause(&order)) return 0;
  } else {
    while (IsKeyword(kKwAdd) || IsKeyword(kKwRemove) || IsKeyword(kKwChange)) {
      DistrictClause c;
      c.action = IsKeyword(kKwAdd) ? 1 : IsKeyword(kKwRemove) ? 2 : 3;
      NextToken();
      if (!ParseNameValue(&c.name)) return 0;
      if (c.action == 3 && IsKeyword(kKwTo)) {
        NextToken();
        if (!ParseNameValue(&c.newName)) return 0;
        // The flag, not the text, marks a rename, since the new name may be an empty string.
        c.rename = true;
      }
      const int styles = ParseDistrictStyles(&c.styles);
      if (!styles) return 0;
      clauses.push_back(c);
      // The comma is gone already, so the loop condition looks straight at the next Add, Remove or
      // Change.
      if (styles == 2) continue;
      if (!IsKeyword(kKwComma)) break;
      NextToken();
    }
  }
  if (compile) return 1;
  TableRecord *districts = GetDistrictTable();
  // The statement names the district table, not the base table being redistricted.
  if (!districts || !StringsEqualNoCase(table, districts->name)) {
    PostError(4, kMsgRedistrictOtherTable, LoadResString(kResDistrictTable), nullptr);
    return 0;
  }
  // Everything that can be checked before a change is checked now.
  if (percent == 0 && !HasRowPercentageBase()) {
    PostError(4, kMsgRedistrictRowPercentage, nullptr, nullptr);
    return 0;
  }
  {
    // A trial run on a copy of the names: each clause is checked against the list as the clauses
    // before it would leave it. Add "A", Change "A" To "B", Remove "B" passes, though neither name
    // exists at the start.
    std::vector<std::string> names;
    std::string unassigned;
    for (const DistrictNode &n : GetDistricts()) {
      names.push_back(n.name);
      if (n.unassigned) unassigned = n.name;
    }
    auto has = [&](const std::string &s) {
      for (const std::string &n : names)
        if (n == s) return true;
      return false;
    };
    for (const DistrictClause &c : clauses) {
      // The unassigned district keeps its name and stays; a name must be a value the
      // district column can hold.
      if (c.action != 1 && c.name == unassigned && has(c.name)) {
        if (c.action == 2) PostError(4, kMsgRedistrictUnassignedDelete, nullptr, nullptr);
        else if (c.rename) PostError(4, kMsgRedistrictNoDistrict, c.name.c_str(), nullptr);
        // A Change with styles alone goes on: SetDistrictStyleCore gives the unassigned district
        // its style as the theme's default.
        if (c.action == 2 || c.rename) return 0;
      }
      // An Add with an empty name skips the check because AddNewDistrict makes up a name that
      // suits the column.
      if ((c.action == 1 && !c.name.empty()) || c.rename) {
        if (!CheckDistrictNameFits(c.action == 1 ? c.name : c.newName)) return 0;
      }
      if (c.action == 1) {
        if (!c.name.empty() && has(c.name)) {
          PostError(4, kMsgRedistrictNameTaken, c.name.c_str(), nullptr);
          return 0;
        }
        if (!c.name.empty()) names.push_back(c.name);
        if (static_cast<int>(names.size()) > kMaxDistricts) {
          const std::string n = std::to_string(names.size()), limit = std::to_string(kMaxDistricts);
          PostError(4, kMsgRedistrictTooMany, n.c_str(), limit.c_str());
          return 0;
        }
      } else if (!has(c.name)) {
        PostError(4, kMsgRedistrictNoDistrict, c.name.c_str(), nullptr);
        return 0;
      } else if (c.action == 2) {
        for (auto it = names.begin(); it != names.end(); ++it)
          if (*it == c.name) {
            names.erase(it);
            // The erase invalidates the iterator, so the loop must end here.
            break;
          }
      } else if (c.rename && c.newName != c.name) {
        // Reached only when the name really changes; otherwise the district would be found as the
        // holder of its own name.
        if (has(c.newName)) {
          PostError(4, kMsgRedistrictNameTaken, c.newName.c_str(), nullptr);
          return 0;
        }
        for (std::string &n : names)
          if (n == c.name) n = c.newName;
      }
    }
  }
  if (percent >= 0 && !SetPercentFromColumn(percent == 1)) return 0;
  if (show >= 0) SetShowUnassigned(show == 1);
  if (order >= 0) SetRedistrictOrder(order);
  for (const DistrictClause &c : clauses) {
    std::string name = c.name;
    int ok = 1;
    if (c.action == 1) {
      ok = AddNewDistrict(c.name);
      // AddNewDistrict appends to the list, so the last entry holds the generated name that the
      // style clauses need.
      if (ok && name.empty() && !GetDistricts().empty()) name = GetDistricts().back().name;
    } else if (c.action == 2) {
      ok = RemoveDistrict(c.name);
    } else if (c.rename) {
      ok = ChangeDistrictName(c.name, c.newName);
      // The styles are set after the rename, when the district is known only by its new name.
      name = c.newName;
    }
    if (ok && c.action != 2 && !c.styles.empty()) ok = SetDistrictStyleClause(name, c.styles);
    if (!ok) {
      // A message already posted by the failing operation is kept; this one is posted only when
      // there is none.
      if (!GetErrorCode()) PostError(4, kMsgRedistrictNoDistrict, name.c_str(), nullptr);
      return 0;
    }
  }
  return 1;
}

}  // namespace

void InstallRedistrictStatements() {
  // Both handlers are also called in compile mode, which is why each tests IsCompileMode before it
  // touches a window, a table or the session.
  RegisterStatementHandler(kDispatchCreate, kKwRedistricter, RunCreateRedistricter, kHandlerParsesInCompileMode);
  RegisterStatementHandler(kDispatchSet, kKwRedistricter, RunSetRedistricter, kHandlerParsesInCompileMode);
}

}  // namespace cv
