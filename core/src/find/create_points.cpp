// Create Points (Run Menu Command 408, dialog template 3620): point objects for the rows
// of a table from two numeric columns. Each row's X and Y are scaled by their multipliers,
// taken as coordinates of the chosen system (the table's own unless the user picks
// another) and written into the row as a point with the chosen symbol. Rows that have an
// object already are skipped unless Overwrite is on; values that are not numbers skip
// their rows. A table that cannot be mapped yet is made mappable in the chosen system
// first, with the Create Map statement a user could type.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "find/find_engine.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_box.h"
#include "foundation/mbstring.h"
#include "foundation/numbers.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "language/statements/statement_files.h"
#include "dialogs/styles/style_dialogs.h"

namespace cv {

namespace {

// Turns two columns of a table into point objects, from the menu command to the stored rows.
// RunCreatePointsCommand hands the dialog a working copy of the remembered settings, control
// events change that copy, and OK passes it to RunCreatePoints while the dialog is still open. The
// column lists depend on the table and on the all-columns flag, so a change of either rebuilds
// them. Scales, symbol and overwrite carry over to the next run only after a successful one.
constexpr long kCmdCreatePoints = 408;
constexpr unsigned kCreatePointsDialog = 3620;
enum PointsControl : int {
  kCtlTable = 4,
  kCtlSymbol = 5,
  kCtlX = 6,
  kCtlY = 7,
  kCtlXScale = 8,
  kCtlYScale = 9,
  kCtlProjection = 10,
  kCtlAllColumns = 12,
  kCtlOverwrite = 13,
};

bool IsNumericTag(unsigned tag) {
  return tag == kTagDecimal || tag == kTagFloat || tag == kTagSmallInt || tag == kTagInteger || tag == kTagLargeInt;
}

}  // namespace

// The columns are indexes into the table's column array, with -1 for not chosen. Once csChosen is
// set, choosing another table no longer replaces cs. The counts belong to the latest run, and done
// tells the command that it succeeded.
struct CreatePointsSettings {
  TableRecord *table = nullptr;
  int xColumn = -1, yColumn = -1;
  double xScale = 1, yScale = 1;
  SymbolStyle symbol{};
  CoordSys cs{};
  int csChosen = 0;
  int allColumns = 0, overwrite = 0;
  std::int32_t created = 0, skipped = 0;
  int done = 0;
};

// A null table has no columns and answers 0.
int TableHasTwoNumericColumns(const TableRecord *table) {
  int n = 0;
  for (int c = 0; table && c < table->columnCount; ++c)
    if (IsNumericTag(table->columns[c].type)) ++n;
  return n >= 2;
}

// The run: one pass over the table's rows.
int RunCreatePoints(CreatePointsSettings *s) {
  TableRecord *table = s->table;
  if (!table || s->xColumn < 0 || s->yColumn < 0) return 0;
  if (!GetTableSourceRecord(table)) {
    char clause[1024] = "";
    CoordSysToText(&s->cs, clause, sizeof clause, 1);
    const std::string statement = std::string("Create Map For ") + table->name + " " + clause;
    if (!RunStatementText(statement.c_str(), 1)) return 0;
    // The statement names the table, so its record is looked up again by that name and must now
    // have a source record; otherwise the run ends before any row is touched.
    table = FindTable(s->table->name);
    s->table = table;
    if (!table || !GetTableSourceRecord(table)) return 0;
  }
  CoordSys tableCs{};
  GetTableCoordSys(table, &tableCs);
  // Decided once for the whole run: it selects the direct or the two-step conversion for each row.
  const bool sameSystem = CoordSysIdentical(&tableCs, &s->cs);
  // From here on there is no early return: failures clear ok and fall through to the release at
  // the end.
  if (!AcquireTable(table)) return 0;
  s->created = s->skipped = 0;
  ObjectHandle handle = nullptr;
  ObjectRecord *point = nullptr;
  // One point object serves the whole run and is refilled for each row. If it cannot be made, ok
  // keeps the loop from starting.
  int ok = NewObject(&handle, &point, kObjPoint, 0);
  const std::int32_t rows = GetTableRowCount(table);
  for (std::int32_t r = 1; ok && r <= rows; ++r) {
    const std::int32_t id = RowNumberToRowId(table, r);
    // Such rows are counted neither as created nor as skipped.
    if (id <= 0 || !FetchRowById(table, id)) continue;
    char type[32] = "";
    if (GetRowObjectTypeName(table, type, sizeof type, nullptr) && !s->overwrite) {
      ++s->skipped;
      continue;
    }
    double x = 0, y = 0;
    if (!EvaluateColumnAsNumber(&table->columns[s->xColumn], &x) ||
        !EvaluateColumnAsNumber(&table->columns[s->yColumn], &y) || !std::isfinite(x) || !std::isfinite(y)) {
      // Clears errors the evaluation may have left, so that one bad row neither stops the run nor
      // leaves them pending.
      ClearErrors();
      ++s->skipped;
      continue;
    }
    // Scaling comes before any conversion, so the products must be in the units of the chosen
    // system: -98750 with a scale of 0.001 becomes -98.75.
    DblPoint at{x * s->xScale, y * s->yScale};
    IntPoint p{};
    if (sameSystem) {
      CoordsToIntPoints(&at, &p, &tableCs, 1);
    } else {
      DatumBlock datum{};
      DblPoint geo{};
      // This call fills the datum block that the next one needs to bring the geographic position
      // into the table's system, so the order matters.
      CoordsToGeographicDatum(&at, &geo, &s->cs, 1, &datum);
      GeographicToIntPoints(&geo, &p, &tableCs, 1, &datum);
    }
    SetPointObject(point, &p, &s->symbol);
    // A point's bounds are the point itself; they are set anew each time because the object is
    // reused.
    point->mbr = IntRect{p.x, p.y, p.x, p.y};
    if (!StoreRowObject(table, id, point, 0, nullptr, 0)) {
      // Ends the run as failed, but points stored in earlier rows are not taken back here.
      ok = 0;
      break;
    }
    ++s->created;
  }
  if (handle) FreeObject(&handle);
  ReleaseTable(table);
  return ok;
}

namespace {

// Both vectors run parallel to what the dialog lists: entry i of the table list is tables[i], and
// entry i of either column list is column columns[i]. With numeric columns 2 and 5 listed, entry 1
// means column 5.
struct PointsDialogState {
  CreatePointsSettings *settings;
  std::vector<TableRecord *> tables;
  std::vector<int> columns;
};

bool PointsTable(const TableRecord *t) {
  // Only visible, ordinary base tables that were not opened read-only are offered, since the run
  // writes into their rows.
  return t && !t->hidden && t->storageClass == kClassBase && t->tableType == kTableOrdinary && !t->openedReadOnly;
}

void FillColumnLists(FwObject dialog, PointsDialogState *st) {
  CreatePointsSettings *s = st->settings;
  st->columns.clear();
  NameArray xs{}, ys{};
  int xAt = -1, yAt = -1;
  const char *xName = LoadResString(kMsgXColumnName), *yName = LoadResString(kMsgYColumnName);
  for (int c = 0; s->table && c < s->table->columnCount; ++c) {
    const ColumnInfo &info = s->table->columns[c];
    if (!s->allColumns && !IsNumericTag(info.type)) continue;
    // The size before the push is the position this column is about to get in the list, not its
    // index in the table. The first match wins.
    if (xAt < 0 && StringsEqualNoCase(info.name, xName)) xAt = static_cast<int>(st->columns.size());
    if (yAt < 0 && StringsEqualNoCase(info.name, yName)) yAt = static_cast<int>(st->columns.size());
    st->columns.push_back(c);
    AppendNameToArray(&xs, info.name);
    AppendNameToArray(&ys, info.name);
  }
  FillComboFromArray(dialog, kCtlX, &xs);
  FillComboFromArray(dialog, kCtlY, &ys);
  if (xAt < 0) xAt = 0;
  // Without a column of the expected name, Y avoids the first entry if X is there and a second
  // exists; with a single entry both lists select it.
  if (yAt < 0) yAt = xAt == 0 && st->columns.size() > 1 ? 1 : 0;
  SetComboSelection(dialog, kCtlX, xAt);
  SetComboSelection(dialog, kCtlY, yAt);
}

void TableChosen(FwObject dialog, PointsDialogState *st) {
  CreatePointsSettings *s = st->settings;
  const int at = GetComboSelection(dialog, kCtlTable);
  s->table = at >= 0 && at < static_cast<int>(st->tables.size()) ? st->tables[static_cast<std::size_t>(at)] : nullptr;
  if (!s->csChosen) {
    // The table's own system; one that cannot be mapped yet takes the session's.
    if (!s->table || !GetTableSourceRecord(s->table) || !GetTableCoordSys(s->table, &s->cs)) GetCurrentCoordSys(&s->cs);
  }
  const bool two = TableHasTwoNumericColumns(s->table);
  // With fewer than two numeric columns the filtered lists could not offer a pair, so all columns
  // are shown and the box is disabled. This has to precede FillColumnLists, which reads the flag.
  if (!two) s->allColumns = 1;
  FwObject all = GetControlWindow(dialog, kCtlAllColumns);
  SetCtlChecked(all, s->allColumns);
  EnableWin(all, two ? 1 : 0);
  FillColumnLists(dialog, st);
}

bool ReadScale(FwObject dialog, int control, double *out) {
  char text[64] = "";
  GetDialogText(dialog, control, text, sizeof text);
  char *end = nullptr;
  const double v = std::strtod(text, &end);
  while (end && *end == ' ') ++end;
  // The whole text must be one finite number, with trailing blanks allowed: "2.5 " passes, while
  // "2.5x" and an empty field do not. On failure the output keeps its old value and the focus
  // returns to the field.
  if (!end || end == text || *end || !std::isfinite(v)) {
    PostError(4, kMsgNotANumber, text, nullptr);
    ReportErrors(0);
    FocusDialogControl(dialog, control);
    return false;
  }
  *out = v;
  return true;
}

int PointsDialogProc(FwObject dialog, FwEvent *event) {
  auto *st = static_cast<PointsDialogState *>(GetWinData(dialog));
  CreatePointsSettings *s = st->settings;
  switch (event->code) {
    case kFwEventCreate: {
      CenterDialog(dialog);
      NameArray names{};
      for (TableRecord *t = FirstOpenTable(0); t; t = t->next)
        if (PointsTable(t)) {
          st->tables.push_back(t);
          AppendNameToArray(&names, t->name);
        }
      FillComboFromArray(dialog, kCtlTable, &names);
      SetComboSelection(dialog, kCtlTable, 0);
      char text[64];
      // Fifteen significant digits show 0.1 as 0.1; seventeen would bring out its binary rounding.
      std::snprintf(text, sizeof text, "%.15g", s->xScale);
      SetDialogText(dialog, kCtlXScale, text);
      std::snprintf(text, sizeof text, "%.15g", s->yScale);
      SetDialogText(dialog, kCtlYScale, text);
      SetCtlChecked(GetControlWindow(dialog, kCtlOverwrite), s->overwrite);
      // Comes last because it reads the selection made in the table list above.
      TableChosen(dialog, st);
      break;
    }
    case kFwEventCommand:
      switch (event->param) {
        case kCtlTable: TableChosen(dialog, st); break;
        case kCtlAllColumns:
          s->allColumns = IsCtlChecked(GetControlWindow(dialog, kCtlAllColumns));
          FillColumnLists(dialog, st);
          break;
        case kCtlSymbol: {
          std::uint32_t changed = 0;
          PickSymbolStyle(&s->symbol, &changed, 0xFFFFFFFFu, 0);
          break;
        }
        case kCtlProjection: {
          int changed = 0;
          // Confirming without a change leaves csChosen alone, so the system keeps following the
          // table.
          if (PickCoordSys(&s->cs, 0, &changed) && changed) s->csChosen = 1;
          break;
        }
        case kFwOk: {
          if (!s->table) break;
          // A bad X scale ends the check, so only one message appears, and the dialog stays open
          // for correction.
          if (!ReadScale(dialog, kCtlXScale, &s->xScale) || !ReadScale(dialog, kCtlYScale, &s->yScale)) break;
          const int x = GetComboSelection(dialog, kCtlX), y = GetComboSelection(dialog, kCtlY);
          const int n = static_cast<int>(st->columns.size());
          // Also catches empty lists, where n is 0 and no position is valid.
          if (x < 0 || x >= n || y < 0 || y >= n) break;
          s->xColumn = st->columns[static_cast<std::size_t>(x)];
          s->yColumn = st->columns[static_cast<std::size_t>(y)];
          s->overwrite = IsCtlChecked(GetControlWindow(dialog, kCtlOverwrite));
          // The dialog closes whether or not the run succeeds; done alone carries the outcome.
          if (RunCreatePoints(s)) s->done = 1;
          CloseDialogWindow(dialog);
          break;
        }
        case kFwCancel: CloseDialogWindow(dialog); break;
        default: break;
      }
      break;
    default:
      break;
  }
  return 0;
}

int RunCreatePointsCommand() {
  bool any = false;
  for (TableRecord *t = FirstOpenTable(0); t; t = t->next)
    if (PointsTable(t)) any = true;
  // Checked before the dialog opens, so its table list has at least one entry.
  if (!any) {
    PostError(4, kMsgNoTableTakesPoints, nullptr, nullptr);
    return 0;
  }
  // Set up on the first call and kept while the program runs.
  static CreatePointsSettings remembered = [] {
    CreatePointsSettings s;
    s.symbol.code = 34;
    s.symbol.color = 0xFF0000;
    s.symbol.pointSize = 12;
    return s;
  }();
  CreatePointsSettings settings = remembered;
  settings.table = nullptr;
  settings.csChosen = 0;
  settings.done = 0;
  PointsDialogState state{&settings, {}, {}};
  RunDialog(kDialogKindModal, kCreatePointsDialog, kDialogStyle, PointsDialogProc, &state);
  // OK alone sets xColumn, and it is not remembered, so a cancelled dialog answers 1, while a
  // failed run whose table is still set answers 0.
  if (!settings.done) return settings.table && settings.xColumn >= 0 ? 0 : 1;
  remembered.xScale = settings.xScale;
  remembered.yScale = settings.yScale;
  remembered.symbol = settings.symbol;
  remembered.overwrite = settings.overwrite;
  char text[256];
  std::snprintf(text, sizeof text, LoadResString(kMsgPointsMade), static_cast<long>(settings.created),
                static_cast<long>(settings.skipped));
  ShowMessage("%s", text);
  return 1;
}

int CreatePointsMenuCommand(long id) {
  if (id == kCmdCreatePoints) return RunCreatePointsCommand();
  // A separate value, so that a command belonging to another handler is not mistaken for a failed
  // run.
  return kMenuCommandNotMine;
}

}  // namespace

void InstallCreatePointsCommand() { AddMenuCommandHandler(CreatePointsMenuCommand); }

}  // namespace cv
