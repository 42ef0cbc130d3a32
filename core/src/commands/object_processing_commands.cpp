// The object-processing commands of the Objects menu. A command fills one operation
// record: the source is the selection (or a picker's choice), the target the editing
// target's table; its option dialog and the data aggregation dialog then fill in the
// rest, the statement builder composes the text, and the text runs through the
// interpreter like a typed statement (echoed to the statement window, errors kept for
// the caller). A dialog's state decides the next step: 0 stops, 1 composes, 2 goes on
// (from the data dialog: back to the options).
//
// The checks before any dialog read the objects of the selected rows, so that a command
// that cannot work stops with the reason instead of opening dialogs for nothing.
#include "commands/object_processing_commands.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands/commands_internal.h"
#include "commands/update_column_dialog.h"
#include "language/clauses/clause_parsers.h"
#include "coordsys/coordsys.h"
#include "objects/data_aggregation_dialog.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "dialogs/help.h"
#include "language/interpreter/interpreter.h"
#include "windows/dialog_helpers/list_pair_chooser.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "commands/new_table_command.h"
#include "objects/object_operations.h"
#include "objects/object_processing.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "foundation/res_string.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "tables/row_id_list.h"
#include "language/statements/statement_files.h"
#include "tables/table_versions.h"
#include "dialogs/unit_fields.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

enum CommandText : unsigned {
  kTextResolutionRange = 3089,  // ^0 minimum, ^1 maximum
  kTextNext = 3305,
  kTextOk = 5000,
  kTextNoNode = 1498,
  kTextMakeColumnEntry = 2038,  // the width list's entry that makes a column
  kTextExpressionEntry = 2041,  // the width list's entry that builds an expression
  kTextMakeColumnTitle = 2058,
};

constexpr int kNumericExpression = 8;

// Names the unit list for both option dialogs. FillUnitCombo and GetUnitComboSelection must be
// given the same set, since the selection is read back from the list that the fill made.
constexpr int kDistanceUnitSet = 4;

// Text of the last statement a command composed. StartCommand empties it and RunComposed fills it,
// so after a cancelled command it is normally empty. The cutter path also puts its Create Cutter
// text here before the split is composed.
std::string g_lastStatement;

// ---- What the commands remember per source table ------------------------------------------------

struct BufferMemory {
  // Name of the table these options were chosen for. There is one set of Buffer options, not one
  // per table: buffering table B after table A replaces A's options, and A then starts from the
  // defaults again.
  std::string source;
  double width = 1;
  std::int32_t resolution = 12;
  // 1 takes the width from the number in width, 0 takes it from expression, which may also be a
  // plain column name.
  std::int16_t widthIsValue = 1;
  // 1 when the "all" button (kBufAll) was chosen, 0 for "each" (kBufEach). The operation record's
  // oneToOne is derived as its opposite.
  std::int16_t noGrouping = 1;
  std::int32_t units = -1;
  // 0 is the spherical distance method and 1 the Cartesian one. A negative value means not chosen
  // yet, and DistanceMethodFor turns it into 0 before checking it.
  std::int32_t type = -1;
  std::string expression;
};
// Like the Buffer options, kept for one source at a time. intoTable is 1 when the offset objects
// go into the target table and 0 when the objects are moved in place.
struct OffsetMemory {
  std::string source;
  double angle = 0, distance = 1;
  std::int32_t units = -1;
  std::int16_t intoTable = 1;
  std::int32_t type = -1;
};
// Written after each run of the Disaggregate loop, cancelled or not, and reused when the next
// run's source has the same name.
struct DisaggregateMemory {
  std::string table;
  std::int16_t collection = 0;
  std::int16_t allParts = 0;
};
struct CommandMemory {
  BufferMemory buffer;
  OffsetMemory offset;
  DisaggregateMemory disaggregate;
  // Column index last picked in Combine by column. It is not tied to a table, so FillGroupColumns
  // checks it against the source's column count before using it.
  std::int32_t groupColumn = -1;
};
// One instance for the whole program, built on first use. The commands hold references into it
// while their dialogs run, and ForgetObjectCommandOptions assigns over it in place, so such
// references stay valid.
CommandMemory &Memory() {
  static CommandMemory m;
  return m;
}

// ---- Selection checks ------------------------------------------------------------------------------

// The selected rows' base table and ids; 0 (with the message) when nothing is selected.
bool SelectedRows(TableRecord **table, std::vector<std::int32_t> *ids) {
  ids->clear();
  *table = nullptr;
  const EditSelectionHooks &hooks = GetEditSelectionHooks();
  RowIdList rows = nullptr;
  // Both hooks may be unset, hence the tests before the call. A table without a row list, or the
  // reverse, counts as nothing selected.
  if (hooks.selectedRows && hooks.selectedRows(table, &rows) && rows && *table) {
    // The second argument 1 starts the walk and 0 continues it from the cursor; an id of 0 or less
    // ends it.
    RowIdCursor c{};
    for (std::int32_t id = RowIdListNext(&rows, 1, &c); id > 0; id = RowIdListNext(&rows, 0, &c))
      ids->push_back(id);
  }
  // The ids are copied by now, so the list is released here on both outcomes and callers own
  // nothing but their vector.
  if (rows) ffree2(&rows);
  if (ids->empty()) {
    PostError(4, kMsgProcNothingSelected, nullptr, nullptr);
    return false;
  }
  return true;
}

// The object types of the rows (kObjNone for a row without one).
std::vector<int> RowObjectTypes(TableRecord *table, const std::vector<std::int32_t> &ids) {
  // The result has one entry per id, in the same order, because a row that cannot be fetched still
  // adds kObjNone. RunPolylineSplitCommand relies on this when it reads entry 0 for its one row.
  std::vector<int> types;
  for (std::int32_t id : ids) {
    int type = kObjNone;
    if (FetchRowById(table, id)) {
      char name[64];
      ObjectHandle copy = nullptr;
      if (GetRowObjectTypeName(table, name, sizeof name, &copy) && copy) type = copy->type;
      // Freed whatever GetRowObjectTypeName returned, since the copy may have been handed out even
      // when its type was not taken.
      if (copy) FreeObject(&copy);
    }
    types.push_back(type);
  }
  return types;
}

// Together with IsLinear this sorts object types for the checks below: areas can cut a target,
// linear objects can become a cutter, and Disaggregate takes both.
bool IsArea(int t) { return t == kObjRegion || t == kObjRect || t == kObjRoundrect || t == kObjEllipse; }
bool IsLinear(int t) { return t == kObjLine || t == kObjArc || t == kObjPolyline; }

// Posts the reason and yields false, so a check can refuse in a single return. The commands that
// return int use it with a comma, as in "return Fail(message), 0".
bool Fail(unsigned message) {
  PostError(4, message, nullptr, nullptr);
  return false;
}

bool NoSelection() {
  PostError(4, kMsgProcNothingSelected, nullptr, nullptr);
  return false;
}

// Whether a selected row is one of the editing target's rows.
bool SelectionHoldsTarget(TableRecord *table, const std::vector<std::int32_t> &ids) {
  for (std::int32_t id : ids)
    if (IsEditTargetRow(table, id)) return true;
  return false;
}

// A single row without an object, or with a frame, refuses the whole selection. An editing target
// is optional here, but when there is one it must be exactly one object: with 2 target objects the
// command stops, with none set intoTarget keeps its initial value.
bool CombineCheck(ObjectOperationRecord *r) {
  TableRecord *table = nullptr;
  std::vector<std::int32_t> ids;
  if (!SelectedRows(&table, &ids)) return false;
  for (int t : RowObjectTypes(table, ids))
    if (t == kObjNone || t == kObjFrame) return Fail(kMsgCombineType);
  if (HasEditTarget() && GetEditTargetTableId()) {
    if (GetEditTargetCount() != 1) return Fail(kMsgProcTargetNotOne);
    r->intoTarget = 1;
  }
  return true;
}

// The target is tested before the selection, so with neither set the user hears about the missing
// target first. On success intoTarget is 1; on failure the reason has been posted and the record
// is unchanged.
bool TargetCheck(ObjectOperationRecord *r) {
  if (!HasEditTarget() || !GetEditTargetTableId() || GetEditTargetCount() == 0) return Fail(kMsgProcNoTarget);
  TableRecord *table = nullptr;
  std::vector<std::int32_t> ids;
  if (!SelectedRows(&table, &ids)) return false;
  // The same row cannot be both the thing that cuts and the thing being cut, so one shared row is
  // enough to stop the command.
  if (SelectionHoldsTarget(table, ids)) return Fail(kMsgProcTargetType);
  for (int t : RowObjectTypes(table, ids)) {
    // The accepted types depend on the operation. A selected polyline passes for kOpSplitCutter
    // and is refused for kOpErase; a region is the other way round.
    if (r->kind == kOpSplitCutter) {
      if (!IsLinear(t)) return Fail(kMsgProcCutterLineType);
    } else if (!IsArea(t)) {
      return Fail(kMsgNotAnAreaForCutting);
    }
  }
  r->intoTarget = 1;
  return true;
}

// Accepts lines, areas, points, multipoints and collections. Everything else stops the command,
// including a selected row that has no object.
bool DisaggregateCheck() {
  TableRecord *table = nullptr;
  std::vector<std::int32_t> ids;
  if (!SelectedRows(&table, &ids)) return false;
  for (int t : RowObjectTypes(table, ids))
    if (!(IsLinear(t) || IsArea(t) || t == kObjPoint || t == kObjMultipoint || t == kObjCollection))
      return Fail(kMsgProcDisaggregateType);
  return true;
}

// Zero or one target object is accepted. Only rows whose object is a single point are counted, and
// other types are ignored rather than refused: 3 points and a region pass, while 2 points and 5
// regions do not. A multipoint row adds nothing to the count.
bool VoronoiCheck() {
  if (HasEditTarget() && GetEditTargetCount() > 1) return Fail(kMsgProcVoronoiTargets);
  TableRecord *table = nullptr;
  std::vector<std::int32_t> ids;
  if (!SelectedRows(&table, &ids)) return false;
  int points = 0;
  for (int t : RowObjectTypes(table, ids))
    if (t == kObjPoint) ++points;
  return points >= 3 || Fail(kMsgProcVoronoiFewPoints);
}

// One frame among the selected rows refuses them all. Rows without an object are not refused here.
bool BufferCheck() {
  TableRecord *table = nullptr;
  std::vector<std::int32_t> ids;
  if (!SelectedRows(&table, &ids)) return false;
  for (int t : RowObjectTypes(table, ids))
    if (t == kObjFrame) return Fail(kMsgFrameNotBuffered);
  return true;
}

// ---- Common steps ----------------------------------------------------------------------------------

// The source from the selection and the target from the editing target (or the source).
bool TablesFromWindow(ObjectOperationRecord *r) {
  // Must succeed before a command reads r->source, as the callers use its name straight away.
  // Without an editing target the target is the source itself, so the results go to the table the
  // selection came from; RunOffsetCommand compares the two to decide whether moving is possible.
  const EditSelectionHooks &hooks = GetEditSelectionHooks();
  r->source = hooks.selectionBaseTable ? hooks.selectionBaseTable() : nullptr;
  if (!r->source) return NoSelection();
  r->useSelection = 1;
  r->target = GetEditTargetTableId() ? GetEditTargetTableId() : r->source;
  return true;
}

// Counts 0 for a null table, which is what a picker leaves as the target of a table still to be
// made. The option dialogs use the count to label their button Next or OK.
std::int32_t EditableColumnCount(const TableRecord *t) {
  std::int32_t n = 0;
  for (int c = 0; t && c < t->columnCount; ++c)
    if (t->columns[c].editable) ++n;
  return n;
}

// Before the data step: the structures compared, the column settings made. Without
// columns the statement is composed at once.
void DataStep(ObjectOperationRecord *r, unsigned dialogTemplate) {
  // A command may come through here several times with the same record, once for each return from
  // the data dialog, so the state of the previous pass is cleared first.
  r->currentColumn = 0;
  r->literalError = 0;
  r->dataBegun = 0;
  CompareOperationStructures(r, r->source, r->target, DataSlotOfKind(r->kind));
  // No settings means there is no column to ask about. State 1 is set by hand because no dialog
  // will set it: RunComposed runs the text in that state alone, and the command loops end on
  // anything but 2.
  if (!AllocateColumnSettings(r)) {
    r->dialogState = 1;
    r->dataClause = 0;
    BuildObjectOperationStatement(r);
    return;
  }
  RunDataAggregationStep(dialogTemplate, r);
}

// Runs the composed statement; 1 when it succeeded.
int RunComposed(ObjectOperationRecord *r) {
  // Any state but 1 gives an empty text, so a cancelled command can still pass through Finish:
  // nothing runs and 0 is returned. A text composed on an earlier pass is ignored in the same way.
  g_lastStatement = r->dialogState == 1 ? r->statement : std::string();
  if (g_lastStatement.empty()) return 0;
  // What the dialogs refused on the way was shown there; the statement's own errors
  // are the ones left for the caller.
  ClearErrors();
  return RunStatementText(g_lastStatement.c_str(), 0);
}

// The front map's own distance unit comes first; without a map record the unit in force for the
// session is used.
int DefaultDistanceUnit() {
  if (MapWindowRecord *map = GetMapRecord(GetTopWindowOfType(1))) return map->distanceFormat.unit;
  return GetUnitsInForce(kUnitKindDistance);
}

// The distance method allowed by the table's system (and whether each one is).
int DistanceMethodFor(const TableRecord *t, int wanted, int *sphericalAllowed, int *cartesianAllowed) {
  CoordSys cs{};
  // Both methods count as allowed until the coordinate system says otherwise, so a null table or
  // one without a system restricts nothing. CheckDistanceMethod gets the method by address and may
  // change it: a wanted value of -1 enters as 0, and the result is what the caller must store.
  int method = wanted < 0 ? 0 : wanted;
  *sphericalAllowed = *cartesianAllowed = 1;
  if (t && GetTableCoordSys(t, &cs)) CheckDistanceMethod(&method, &cs, sphericalAllowed, cartesianAllowed, 1);
  return method;
}

// Takes the field only when the whole text is one finite number; trailing blanks are allowed. "12
// " gives 12, while "12 km", an empty field and "1e999" are refused. On refusal *out is left as it
// was.
bool ReadNumber(FwObject dialog, int id, double *out) {
  char text[128] = "";
  GetWinText(GetControlWindow(dialog, id), text, sizeof text);
  char *end = nullptr;
  // strtod sets errno on a range error but does not clear it, so an ERANGE left by an earlier call
  // would make a good number look bad.
  errno = 0;
  const double d = std::strtod(text, &end);
  while (end && *end == ' ') ++end;
  if (!text[0] || !end || *end || errno == ERANGE || !std::isfinite(d)) return false;
  *out = d;
  return true;
}

// Shows up to ten significant digits without trailing zeros: 12 appears as "12" and one third as
// "0.3333333333". A longer value is therefore rounded once the dialog reads its own text back.
void SetNumber(FwObject dialog, int id, double d) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", d);
  SetWinText(GetControlWindow(dialog, id), text);
}

FwObject Ctl(FwObject dialog, int id) { return GetControlWindow(dialog, id); }

// ---- Buffer options (1910) -------------------------------------------------------------------------

enum BufferControl : int {
  // The values are the control numbers of the dialog template and have to change together with it.
  kBufWidth = 4, kBufUnits = 5, kBufResolution = 6, kBufColumn = 7, kBufByValue = 8, kBufByColumn = 9,
  kBufEach = 10, kBufAll = 11, kBufBack = 12, kBufHelp = 13, kBufSpherical = 15, kBufCartesian = 16,
};

// Lives in RunBufferCommand for the whole command, across all openings of the dialog. The record
// is borrowed; the allowed flags and the column list are refreshed before each opening.
struct BufferDialog {
  ObjectOperationRecord *r;
  int sphericalAllowed = 1, cartesianAllowed = 1;
  // 0 when the command began with the picker. It decides whether the Back button shows, since from
  // a window there is no picker to go back to.
  int fromWindow = 1;
  std::vector<std::string> numericColumns;
  std::string shownWidth;  // the width column or expression the list shows
};

// Recognizes an action entry by its text rather than its position, because the same test is
// applied to the list's items, to the text standing in the combo and to the remembered width.
bool IsWidthListAction(const char *text) {
  return std::strcmp(text, LoadResString(kTextExpressionEntry)) == 0 ||
         std::strcmp(text, LoadResString(kTextMakeColumnEntry)) == 0;
}

// The width list: the source's numeric columns, then the two entries that build an
// expression and make a new column; the text shown is the width chosen so far.
void FillWidthList(FwObject dialog, BufferDialog *d, const std::string &shown) {
  FwObject combo = Ctl(dialog, kBufColumn);
  ClearList(combo);
  for (const std::string &c : d->numericColumns) AddListItem(combo, -1, c.c_str());
  AddListItem(combo, -1, LoadResString(kTextExpressionEntry));
  AddListItem(combo, -1, LoadResString(kTextMakeColumnEntry));
  // The text is set directly instead of selecting an item, because an expression is not among the
  // items. With nothing chosen yet the first numeric column is selected, and without numeric
  // columns the text is left blank.
  if (!shown.empty()) SetWinText(combo, shown.c_str());
  else if (!d->numericColumns.empty()) SetListSel(combo, 0, 1);
  else SetWinText(combo, "");
}

// One of the width list's two action entries chosen: the Expression dialog over the
// source (a numeric result), or the Update Column dialog adding a numeric column to the
// source; what either gives becomes the width. Cancelled, the width shown before stays.
void WidthListActionChosen(FwObject dialog, BufferDialog *d) {
  FwObject combo = Ctl(dialog, kBufColumn);
  const int i = GetListSelIndex(combo);
  if (i < 0) return;
  char text[256] = "";
  GetListItemText(combo, i, text, sizeof text);
  // A plain column needs no dialog. Remembering it here is what lets a later cancelled action
  // return to it.
  if (!IsWidthListAction(text)) {
    d->shownWidth = text;
    return;
  }
  std::string made;
  TableRecord *source = d->r->source;
  if (source && std::strcmp(text, LoadResString(kTextExpressionEntry)) == 0) {
    char expression[256] = "";
    // The expression editor opens on the width shown so far, so an existing expression can be
    // edited further. For example, a chosen column POP is offered as the starting text.
    if (!IsWidthListAction(d->shownWidth.c_str()))
      std::snprintf(expression, sizeof expression, "%s", d->shownWidth.c_str());
    TableRecord *tables[1] = {source};
    if (EditExpression(expression, sizeof expression, tables, 1, kNumericExpression) && expression[0])
      made = expression;
  } else if (source) {
    std::string column;
    if (RunUpdateColumnDialog(source->name, kValueNumeric, &column, kTextMakeColumnTitle) && !column.empty()) {
      made = column;
      // Added to the list at once so that the refill below offers it. RunBufferCommand rebuilds
      // the list from the table before the next opening.
      d->numericColumns.push_back(column);
    }
  }
  if (!made.empty()) d->shownWidth = made;
  // Done on cancel as well: the combo is showing the action entry at this point and has to be put
  // back to the width in force.
  FillWidthList(dialog, d, d->shownWidth);
}

// Leaves just the input of the chosen way enabled, the number field or the column list. It must
// follow every change of the two buttons.
void BufferEnable(FwObject dialog) {
  const bool byValue = IsCtlChecked(Ctl(dialog, kBufByValue)) != 0;
  EnableWin(Ctl(dialog, kBufWidth), byValue);
  EnableWin(Ctl(dialog, kBufColumn), !byValue);
}

// Reads what parses; with strict, a bad resolution keeps the dialog open (0).
int ReadBufferOptions(FwObject dialog, BufferDialog *d, bool strict) {
  // OK reads strictly and Back does not. Without strict the result is 1 in every case, and a
  // number that does not parse or is out of range leaves the record's earlier value. With strict a
  // failing field gets the focus, and fields read before it have already been stored.
  ObjectOperationRecord *r = d->r;
  double width = 0;
  const bool byValue = IsCtlChecked(Ctl(dialog, kBufByValue)) != 0;
  if (byValue && strict) {
    // OK: a width that is no number, or none the statement takes, shows the range and
    // keeps the dialog, rather than buffering by the width read before.
    if (!GetDialogDoubleInRange(dialog, kBufWidth, &width, -2147483648.0, 2147483647.0)) {
      SetFwFocus(Ctl(dialog, kBufWidth));
      return 0;
    }
    r->width = width;
  } else if (byValue && ReadNumber(dialog, kBufWidth, &width) && width >= -2147483648.0 && width <= 2147483647.0) {
    r->width = width;
  }
  double resolution = 0;
  // These are starting values; GetBufferResolutionLimits gets their addresses and can replace
  // them. With limits of 3 and 500, a resolution of 12 passes, 12.5 fails because it is not whole,
  // and 2 fails as too small.
  std::int32_t minimum = 3, maximum = 500, defaultValue = 12;
  GetBufferResolutionLimits(0, &minimum, &maximum, &defaultValue);
  const bool resolutionOk = ReadNumber(dialog, kBufResolution, &resolution) && resolution == std::floor(resolution) &&
                            resolution >= minimum && resolution <= maximum;
  if (resolutionOk) r->resolution = static_cast<std::int32_t>(resolution);
  else if (strict) {
    PostError(4, kTextResolutionRange, std::to_string(minimum).c_str(), std::to_string(maximum).c_str());
    ReportErrors(0);
    SetFwFocus(Ctl(dialog, kBufResolution));
    return 0;
  }
  r->widthIsValue = byValue ? 1 : 0;
  if (!byValue) {
    char expression[256] = "";
    GetWinText(Ctl(dialog, kBufColumn), expression, sizeof expression);
    // OK needs a width to buffer by: an action entry left standing, or nothing, is none.
    if (strict && (!expression[0] || IsWidthListAction(expression))) {
      PostError(4, kMsgBadName, expression, nullptr);
      ReportErrors(0);
      SetFwFocus(Ctl(dialog, kBufColumn));
      return 0;
    }
    // On Back an action entry may still be standing in the combo. It is not a width, so the
    // expression stored before is kept.
    if (!IsWidthListAction(expression)) r->widthExpression = expression;
  }
  r->widthUnits = GetUnitComboSelection(dialog, kBufUnits, kDistanceUnitSet);
  // Compared with the record before being stored, because the call below inverts a flag: it must
  // happen once per real change. Pressing OK twice with the same grouping leaves the flag alone.
  const std::int16_t noGrouping = IsCtlChecked(Ctl(dialog, kBufAll)) ? 1 : 0;
  // The other grouping makes other rows: the remembered column choices do not apply.
  if (noGrouping != r->noGrouping) InvertRememberedStructuresFlag();
  r->noGrouping = noGrouping;
  r->oneToOne = noGrouping ? 0 : 1;
  r->widthType = IsCtlChecked(Ctl(dialog, kBufCartesian)) ? 1 : 0;
  return 1;
}

// The result travels in r->dialogState, which RunBufferCommand reads after the dialog closes: OK
// sets 1, Cancel 0 and Back 2. The fields are filled from the record, so on a return from a later
// step they show what was chosen before.
int BufferOptionsProc(FwObject dialog, FwEvent *event) {
  auto *d = static_cast<BufferDialog *>(GetWinData(dialog));
  if (!d) return 0;
  ObjectOperationRecord *r = d->r;
  if (event->code == kFwEventCreate) {
    SetNumber(dialog, kBufWidth, r->width);
    SetNumber(dialog, kBufResolution, r->resolution);
    FillUnitCombo(dialog, kBufUnits, kDistanceUnitSet, r->widthUnits, r->widthUnits);
    d->shownWidth = r->widthExpression;
    FillWidthList(dialog, d, d->shownWidth);
    // Filling the list has selected the first column when no width was remembered. shownWidth is
    // brought in line so that cancelling an action entry returns to that column and not to a
    // blank.
    if (d->shownWidth.empty() && !d->numericColumns.empty()) d->shownWidth = d->numericColumns[0];
    SetCtlChecked(Ctl(dialog, kBufByValue), r->widthIsValue ? 1 : 0);
    SetCtlChecked(Ctl(dialog, kBufByColumn), r->widthIsValue ? 0 : 1);
    SetCtlChecked(Ctl(dialog, kBufEach), r->noGrouping ? 0 : 1);
    SetCtlChecked(Ctl(dialog, kBufAll), r->noGrouping ? 1 : 0);
    SetCtlChecked(Ctl(dialog, kBufSpherical), r->widthType ? 0 : 1);
    SetCtlChecked(Ctl(dialog, kBufCartesian), r->widthType ? 1 : 0);
    EnableWin(Ctl(dialog, kBufSpherical), d->sphericalAllowed);
    EnableWin(Ctl(dialog, kBufCartesian), d->cartesianAllowed);
    ShowWin(Ctl(dialog, kBufBack), d->fromWindow ? 0 : 1);
    // Says Next when the target has editable columns, because the data step will then have
    // something to ask, and OK otherwise.
    SetWinText(Ctl(dialog, 1), LoadResString(EditableColumnCount(r->target) ? kTextNext : kTextOk));
    BufferEnable(dialog);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kFwOk:
      // Leaving the switch without closing keeps the dialog open for the user to correct the
      // field.
      if (!ReadBufferOptions(dialog, d, true)) break;
      r->dialogState = 1;
      CloseDialogWindow(dialog);
      break;
    case kFwCancel:
      r->dialogState = 0;
      CloseDialogWindow(dialog);
      break;
    case kBufBack:
      // Stored even though the user is leaving, so that picking the same source again brings these
      // options back.
      ReadBufferOptions(dialog, d, false);
      r->dialogState = 2;
      CloseDialogWindow(dialog);
      break;
    case kBufByValue:
    case kBufByColumn:
      // The two buttons are set explicitly from the one that was clicked, so one of the pair is on
      // and the other off. The grouping and method pairs below work the same way.
      SetCtlChecked(Ctl(dialog, kBufByValue), event->param == kBufByValue);
      SetCtlChecked(Ctl(dialog, kBufByColumn), event->param == kBufByColumn);
      BufferEnable(dialog);
      break;
    case kBufColumn:
      if (event->a == kFwNotifySelChange) WidthListActionChosen(dialog, d);
      break;
    case kBufEach:
    case kBufAll:
      SetCtlChecked(Ctl(dialog, kBufEach), event->param == kBufEach);
      SetCtlChecked(Ctl(dialog, kBufAll), event->param == kBufAll);
      break;
    case kBufSpherical:
    case kBufCartesian:
      // A method ruled out for the source's coordinate system cannot be chosen, even if a command
      // event arrives for its button.
      if (!IsWinEnabled(Ctl(dialog, event->param))) break;
      SetCtlChecked(Ctl(dialog, kBufSpherical), event->param == kBufSpherical);
      SetCtlChecked(Ctl(dialog, kBufCartesian), event->param == kBufCartesian);
      break;
    case kBufHelp:
      ShowHelpById(1, GetCurrentDialogId());
      break;
    default:
      break;
  }
  return 0;
}

// ---- Offset and Move options (6275) ----------------------------------------------------------------

enum OffsetControl : int {
  kOffAngle = 4, kOffDistance = 5, kOffUnits = 6, kOffOffset = 7, kOffMove = 8, kOffSpherical = 9,
  kOffCartesian = 10, kOffHelp = 11,
};

// moveAllowed is set by RunOffsetCommand: 1 when target and source are the same table. The dialog
// reads it both for enabling the Move button and for judging its state.
struct OffsetDialog {
  ObjectOperationRecord *r;
  int sphericalAllowed = 1, cartesianAllowed = 1;
  int moveAllowed = 1;
};

int OffsetOptionsProc(FwObject dialog, FwEvent *event) {
  auto *d = static_cast<OffsetDialog *>(GetWinData(dialog));
  if (!d) return 0;
  ObjectOperationRecord *r = d->r;
  if (event->code == kFwEventCreate) {
    SetNumber(dialog, kOffAngle, r->angle);
    SetNumber(dialog, kOffDistance, r->distance);
    FillUnitCombo(dialog, kOffUnits, kDistanceUnitSet, r->offsetUnits, r->offsetUnits);
    // A remembered "move" may not be possible with the present target. It is replaced before the
    // buttons are set, so the dialog opens on Offset.
    if (!d->moveAllowed) r->offsetIntoTable = 1;
    SetCtlChecked(Ctl(dialog, kOffOffset), r->offsetIntoTable ? 1 : 0);
    SetCtlChecked(Ctl(dialog, kOffMove), r->offsetIntoTable ? 0 : 1);
    EnableWin(Ctl(dialog, kOffMove), d->moveAllowed);
    SetCtlChecked(Ctl(dialog, kOffSpherical), r->offsetType ? 0 : 1);
    SetCtlChecked(Ctl(dialog, kOffCartesian), r->offsetType ? 1 : 0);
    EnableWin(Ctl(dialog, kOffSpherical), d->sphericalAllowed);
    EnableWin(Ctl(dialog, kOffCartesian), d->cartesianAllowed);
    const bool data = r->offsetIntoTable && EditableColumnCount(r->target);
    SetWinText(Ctl(dialog, 1), LoadResString(data ? kTextNext : kTextOk));
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kFwOk: {
      // Both numbers are read into locals first, so a bad one leaves the record untouched. The
      // angle runs from -360 to 360 and the distance from 0 to 2147483647: an angle of 361 or a
      // distance of -1 moves the focus to its field and keeps the dialog open.
      double angle = 0, distance = 0;
      if (!ReadNumber(dialog, kOffAngle, &angle) || angle < -360 || angle > 360) {
        SetFwFocus(Ctl(dialog, kOffAngle));
        break;
      }
      if (!ReadNumber(dialog, kOffDistance, &distance) || distance < 0 || distance > 2147483647.0) {
        SetFwFocus(Ctl(dialog, kOffDistance));
        break;
      }
      r->angle = angle;
      r->distance = distance;
      r->offsetUnits = GetUnitComboSelection(dialog, kOffUnits, kDistanceUnitSet);
      r->offsetIntoTable = IsCtlChecked(Ctl(dialog, kOffMove)) && d->moveAllowed ? 0 : 1;
      r->offsetType = IsCtlChecked(Ctl(dialog, kOffCartesian)) ? 1 : 0;
      // Here 2 means "go on to the data step", unlike the Buffer options, where it means Back.
      // Moving in place, or a target without editable columns, gives 1 and the statement is
      // composed directly.
      r->dialogState = r->offsetIntoTable && EditableColumnCount(r->target) ? 2 : 1;
      CloseDialogWindow(dialog);
      break;
    }
    case kFwCancel:
      r->dialogState = 0;
      CloseDialogWindow(dialog);
      break;
    case kOffOffset:
    case kOffMove: {
      // A click on Move while it is not allowed is treated as Offset. The button's label follows
      // the choice, because a move skips the data step.
      const bool move = event->param == kOffMove && d->moveAllowed;
      SetCtlChecked(Ctl(dialog, kOffOffset), !move);
      SetCtlChecked(Ctl(dialog, kOffMove), move);
      SetWinText(Ctl(dialog, 1), LoadResString(!move && EditableColumnCount(r->target) ? kTextNext : kTextOk));
      break;
    }
    case kOffSpherical:
    case kOffCartesian:
      if (!IsWinEnabled(Ctl(dialog, event->param))) break;
      SetCtlChecked(Ctl(dialog, kOffSpherical), event->param == kOffSpherical);
      SetCtlChecked(Ctl(dialog, kOffCartesian), event->param == kOffCartesian);
      break;
    case kOffHelp:
      ShowHelpById(1, GetCurrentDialogId());
      break;
    default:
      break;
  }
  return 0;
}

// ---- Disaggregate options (6270) -------------------------------------------------------------------

enum DisaggregateControl : int { kDisAll = 4, kDisCollections = 5, kDisKeepStructure = 6, kDisHelp = 7 };

// Edits the operation record directly, without a dialog structure of its own. OK gives state 2,
// since this command continues with DataStep every time.
int DisaggregateOptionsProc(FwObject dialog, FwEvent *event) {
  auto *r = static_cast<ObjectOperationRecord *>(GetWinData(dialog));
  if (!r) return 0;
  // Keeping the structure is a refinement of the "all" choice, so its box is enabled with that
  // choice and disabled for collections.
  auto enable = [&] { EnableWin(Ctl(dialog, kDisKeepStructure), IsCtlChecked(Ctl(dialog, kDisAll))); };
  if (event->code == kFwEventCreate) {
    SetCtlChecked(Ctl(dialog, kDisAll), r->collectionParts ? 0 : 1);
    SetCtlChecked(Ctl(dialog, kDisCollections), r->collectionParts ? 1 : 0);
    SetCtlChecked(Ctl(dialog, kDisKeepStructure), r->allParts ? 0 : 1);
    enable();
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kFwOk:
      r->collectionParts = IsCtlChecked(Ctl(dialog, kDisCollections)) ? 1 : 0;
      // The box holds the opposite of allParts. "All" with the box off gives 1; "all" with the box
      // on, or the collections choice, gives 0 whatever the disabled box shows.
      r->allParts = !r->collectionParts && !IsCtlChecked(Ctl(dialog, kDisKeepStructure)) ? 1 : 0;
      r->dialogState = 2;
      CloseDialogWindow(dialog);
      break;
    case kFwCancel:
      r->dialogState = 0;
      CloseDialogWindow(dialog);
      break;
    case kDisAll:
    case kDisCollections:
      SetCtlChecked(Ctl(dialog, kDisAll), event->param == kDisAll);
      SetCtlChecked(Ctl(dialog, kDisCollections), event->param == kDisCollections);
      enable();
      break;
    case kDisHelp:
      ShowHelpById(1, GetCurrentDialogId());
      break;
    default:
      break;
  }
  return 0;
}

// ---- Cutter confirmation (6250) --------------------------------------------------------------------

int CutterConfirmProc(FwObject dialog, FwEvent *event) {
  // Has nothing to set up, so just commands are handled. The caller puts dialogState to 0
  // beforehand, and OK is the one path that changes it to 1.
  auto *r = static_cast<ObjectOperationRecord *>(GetWinData(dialog));
  if (!r || event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kFwOk:
      r->dialogState = 1;
      CloseDialogWindow(dialog);
      break;
    case kFwCancel:
      r->dialogState = 0;
      CloseDialogWindow(dialog);
      break;
    case 4:
      ShowHelpById(1, GetCurrentDialogId());
      break;
    default:
      break;
  }
  return 0;
}

// ---- Source and target pickers (6260, 6265, 6300) ---------------------------------------------------

struct PickerDialog {
  // The record is borrowed. The two table lists run parallel to the combos, so a combo index is
  // also an index into its vector; entries must not be added to one without the other.
  ObjectOperationRecord *r;
  unsigned id = 0;
  std::vector<TableRecord *> sources;   // null: "Selection"
  std::vector<TableRecord *> targets;   // the first entry stands for a new table
  int groupCombo = 0;                   // 5 for Combine by column
  // These three are the control numbers of the pickers without a group column. With one, control 5
  // is the group combo and each of them moves up by one, which RunPicker sets.
  int targetCombo = 5;
  int nextButton = 6;
  int helpButton = 7;
};

bool HasSelectionOf(bool (*accept)(TableRecord *)) {
  const EditSelectionHooks &hooks = GetEditSelectionHooks();
  TableRecord *t = hooks.selectionBaseTable ? hooks.selectionBaseTable() : nullptr;
  return t && accept(t);
}

// Every column is listed in table order, so the selected index can be stored directly as
// r->groupColumn. A remembered index that does not fit falls back to the first: 5 remembered from
// another table becomes 0 for a source with 3 columns.
void FillGroupColumns(FwObject dialog, PickerDialog *d) {
  FwObject combo = Ctl(dialog, d->groupCombo);
  ClearList(combo);
  const TableRecord *s = d->r->source;
  for (int c = 0; s && c < s->columnCount; ++c) {
    char name[kTableNameSize + 8];
    MakeColumnName(s, c, name, sizeof name);
    AddListItem(combo, -1, name);
  }
  const int remembered = Memory().groupColumn;
  if (s && s->columnCount > 0) SetListSel(combo, remembered >= 0 && remembered < s->columnCount ? remembered : 0, 1);
}

// Sets source and useSelection together, as one without the other would describe the wrong rows. A
// null entry stands for the selection, whose table is asked for again here. An invalid index
// leaves the record as it was.
void TakePickedSource(FwObject dialog, PickerDialog *d) {
  const int i = GetListSelIndex(Ctl(dialog, 4));
  if (i < 0 || static_cast<std::size_t>(i) >= d->sources.size()) return;
  TableRecord *t = d->sources[static_cast<std::size_t>(i)];
  if (t) {
    d->r->source = t;
    d->r->useSelection = 0;
  } else {
    const EditSelectionHooks &hooks = GetEditSelectionHooks();
    d->r->source = hooks.selectionBaseTable ? hooks.selectionBaseTable() : nullptr;
    d->r->useSelection = 1;
  }
}

// OK or Next gives dialogState 2 and Cancel 0. Control 4 is the source list in each of the
// pickers; the other numbers come from the PickerDialog.
int SourceTargetPickerProc(FwObject dialog, FwEvent *event) {
  auto *d = static_cast<PickerDialog *>(GetWinData(dialog));
  if (!d) return 0;
  ObjectOperationRecord *r = d->r;
  if (event->code == kFwEventCreate) {
    FwObject sources = Ctl(dialog, 4), targets = Ctl(dialog, d->targetCombo);
    ClearList(sources);
    ClearList(targets);
    int pick = -1;
    for (std::size_t i = 0; i < d->sources.size(); ++i) {
      TableRecord *t = d->sources[i];
      AddListItem(sources, -1, t ? t->name : "Selection");
      if ((t == nullptr && r->useSelection) || (t && !r->useSelection && t == r->source)) pick = static_cast<int>(i);
    }
    // With nothing to choose from, the picker closes at once and counts as cancelled.
    if (d->sources.empty()) {
      r->dialogState = 0;
      CloseDialogWindow(dialog);
      return 0;
    }
    SetListSel(sources, pick < 0 ? 0 : pick, 1);
    // Must come before FillGroupColumns, which lists the columns of r->source.
    TakePickedSource(dialog, d);
    int targetPick = 0;
    for (std::size_t i = 0; i < d->targets.size(); ++i) {
      AddListItem(targets, -1, d->targets[i] ? d->targets[i]->name : "(New table)");
      // Back in the picker, the table made on the first pass is the target still.
      if (d->targets[i] && d->targets[i] == r->target && (!r->newTable || r->target == r->madeTarget))
        targetPick = static_cast<int>(i);
    }
    SetListSel(targets, targetPick, 1);
    if (d->groupCombo) FillGroupColumns(dialog, d);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = event->param;
  if (id == 4 && event->a == kFwNotifySelChange) {
    TakePickedSource(dialog, d);
    // The group columns belong to the source, so a new source needs a new list.
    if (d->groupCombo) FillGroupColumns(dialog, d);
  } else if (id == d->nextButton) {
    TakePickedSource(dialog, d);
    const int t = GetListSelIndex(Ctl(dialog, d->targetCombo));
    // Index 0 is the new table entry and -1 is no selection; both give a null target, which tells
    // RunPicker to have a table made.
    r->target = t > 0 && static_cast<std::size_t>(t) < d->targets.size() ? d->targets[static_cast<std::size_t>(t)] : nullptr;
    // A table made on an earlier pass still counts as new when chosen again. RunPicker then makes
    // no second one, because the target is not null, and Finish still zooms the map to it.
    r->newTable = !r->target || (r->madeTarget && r->target == r->madeTarget) ? 1 : 0;
    if (d->groupCombo) {
      r->groupColumn = GetListSelIndex(Ctl(dialog, d->groupCombo));
      if (r->groupColumn < 0) r->groupColumn = 0;
      // Remembered as soon as the picker is accepted, even if a later dialog is cancelled.
      Memory().groupColumn = r->groupColumn;
    }
    r->pickerUsed = 1;
    r->dialogState = 2;
    CloseDialogWindow(dialog);
  } else if (id == 2) {
    r->dialogState = 0;
    CloseDialogWindow(dialog);
  } else if (id == d->helpButton) {
    ShowHelpById(1, GetCurrentDialogId());
  }
  return 0;
}

bool PointTable(TableRecord *t) { return IsObjectColumnTable(t) && HasMapObjects(t); }
bool ObjectTable(TableRecord *t) { return IsObjectColumnTable(t) != 0; }

// The picker of a command started without a window: sources accepted by the test (the
// selection first when it qualifies), targets the writable mappable tables.
void RunPicker(unsigned dialogId, ObjectOperationRecord *r, bool (*accept)(TableRecord *), int groupCombo) {
  PickerDialog d;
  d.r = r;
  d.id = dialogId;
  // The null entry goes in first, so the selection heads the source list and is the default when
  // no earlier choice matches.
  if (HasSelectionOf(accept)) d.sources.push_back(nullptr);
  d.targets.push_back(nullptr);
  for (TableRecord *t = FirstOpenTable(0); t; t = t->next) {
    // A hidden table is offered neither as a source nor as a target.
    if (t->hidden) continue;
    if (accept(t)) d.sources.push_back(t);
    if (IsMappableWritableBaseTable(t)) d.targets.push_back(t);
  }
  // The parameter acts as a yes or no; the control numbers themselves are set here.
  if (groupCombo) {
    d.groupCombo = 5;
    d.targetCombo = 6;
    d.nextButton = 7;
    d.helpButton = 8;
  }
  // Set before each opening, because the record may still carry the 2 of the previous pass. A
  // picker closed without a choice then reads as cancelled.
  r->dialogState = 0;
  RunDialog(kDialogKindModal, dialogId, kDialogStyle, SourceTargetPickerProc, &d);
  if (r->dialogState == 2 && r->newTable && !r->target) {
    // The results go into a new empty table shaped like the source; a cancelled save
    // dialog or a table that cannot be made ends the command.
    TableRecord *made = nullptr;
    if (MakeTableShapedLike(r->source, &made)) r->target = r->madeTarget = made;
    else r->dialogState = 0;
  }
}

// ---- Runs of the commands ----------------------------------------------------------------------------

int Finish(ObjectOperationRecord *r) {
  // The common end of the commands, also of cancelled ones: RunComposed then runs nothing and
  // returns 0, while the column settings are still handed to SaveColumnSettings. The result is
  // kept aside because the zoom and the saving follow it.
  const int ok = RunComposed(r);
  if (r->newTable && r->target && r->target != r->source && r->dialogState != 0) ZoomFrontMapToTable(r->target);
  SaveColumnSettings(r);
  return ok;
}

// Must precede the checks: it clears the previous command's statement and errors, so whatever is
// found afterwards belongs to this run.
int StartCommand(ObjectOperationRecord *r, std::int16_t kind) {
  g_lastStatement.clear();
  ClearErrors();
  r->kind = kind;
  return 1;
}

}  // namespace

// Returns a reference to the live text, which the next command overwrites; copy it to keep it.
const std::string &LastObjectCommandStatement() { return g_lastStatement; }

void ForgetObjectCommandOptions() { Memory() = CommandMemory{}; }

void ZoomFrontMapToTable(TableRecord *table) {
  MapWindowRecord *map = GetMapRecord(GetTopWindowOfType(1));
  // Acts when the front map shows this table and nothing else. A map with two layers keeps its
  // view, even if one of them is the table.
  if (!map || map->layerCount != 1) return;
  auto *layer = static_cast<LayerRecord *>(static_cast<void *>(map->layers.first));
  if (!layer || layer->table != table) return;
  // The zoom is an extra after the real statement, so the errors that statement left for the
  // caller are put back over anything the zoom posted.
  SavedErrors saved;
  SaveErrors(&saved);
  RunStatementQuiet("Set Map Window FrontWindow() Zoom Entire", 0);
  RestoreErrors(&saved);
}

int RunCombineIntoTargetCommand() {
  ObjectOperationRecord r;
  StartCommand(&r, kOpCombine);
  if (!CombineCheck(&r)) return 0;
  if (!PrepareOperationTables(&r)) return NoSelection();
  // Set by hand, because this command gets its tables from PrepareOperationTables and not from
  // TablesFromWindow. There is no options dialog to return to either, so any state but 1 after
  // DataStep ends the command without a statement.
  r.useSelection = 1;
  DataStep(&r, kDataDialogCombining);
  return Finish(&r);
}

int RunCombineByColumnCommand() {
  ObjectOperationRecord r;
  StartCommand(&r, kOpCombine);
  r.combineByColumn = 1;
  r.oneToOne = 1;
  // A return from the data dialog (2) saves the column settings and opens the picker again with
  // the same record, so the earlier source and target are preselected.
  for (;;) {
    RunPicker(kCombineByColumnDialog, &r, ObjectTable, 1);
    if (r.dialogState == 0) break;
    DataStep(&r, kDataDialogCombining);
    if (r.dialogState != 2) break;
    SaveColumnSettings(&r);
  }
  return Finish(&r);
}

int RunBufferCommand(int fromWindow) {
  ObjectOperationRecord r;
  StartCommand(&r, kOpBuffer);
  // A failed check leaves before any dialog and without Finish; its reason is already posted.
  if (fromWindow && (!BufferCheck() || !TablesFromWindow(&r))) return 0;
  BufferDialog options;
  options.r = &r;
  options.fromWindow = fromWindow;
  bool picked = fromWindow != 0;
  bool cancelled = false;
  const TableRecord *optionsOf = nullptr;  // the source the options on show were set for
  BufferMemory &m = Memory().buffer;
  for (;;) {
    if (!picked) {
      RunPicker(kBufferPickerDialog, &r, ObjectTable, 0);
      if (r.dialogState == 0) {
        cancelled = true;
        break;
      }
      picked = true;
    }
    // The options of the last Buffer of this source, else the defaults; back in the
    // options from a later step, they are the ones chosen there.
    if (r.source != optionsOf) {
      // Options are loaded when the source changes, not on each pass. Going Back and picking the
      // same table keeps what was typed, while another table gets its remembered options or the
      // defaults.
      optionsOf = r.source;
      if (m.source == r.source->name) {
        r.width = m.width, r.resolution = m.resolution, r.widthIsValue = m.widthIsValue;
        r.noGrouping = m.noGrouping, r.widthUnits = m.units, r.widthType = m.type, r.widthExpression = m.expression;
      } else {
        r.width = 1, r.resolution = 12, r.widthIsValue = 1, r.noGrouping = 1, r.widthExpression.clear();
        r.widthUnits = DefaultDistanceUnit();
        r.widthType = -1;
      }
    }
    // Repeated on each pass, as the allowed methods depend on the source's coordinate system. The
    // -1 of the defaults becomes a real method here, before the dialog shows it.
    r.widthType = DistanceMethodFor(r.source, r.widthType, &options.sphericalAllowed, &options.cartesianAllowed);
    // Rebuilt for each opening: the picker may have changed the source, and the width list can add
    // a column to it.
    options.numericColumns.clear();
    for (int c = 0; c < r.source->columnCount; ++c) {
      if (!IsNumberTag(r.source->columns[c].type)) continue;
      char name[kTableNameSize + 8];
      MakeColumnName(r.source, c, name, sizeof name);
      options.numericColumns.push_back(name);
    }
    r.oneToOne = r.noGrouping ? 0 : 1;
    r.dialogState = 0;
    RunDialog(kDialogKindModal, kBufferOptionsDialog, kDialogStyle, BufferOptionsProc, &options);
    if (r.dialogState == 0) {
      cancelled = true;
      break;
    }
    // Back from the options. Clearing picked reopens the picker; a return from the data dialog
    // further down leaves it set and so reopens the options alone.
    if (r.dialogState == 2) {
      picked = false;
      continue;
    }
    DataStep(&r, kDataDialogCombining);
    if (r.dialogState == 0) cancelled = true;
    if (r.dialogState != 2) break;
    SaveColumnSettings(&r);
  }
  // The options go with the source for its next Buffer, whatever the statement's outcome,
  // unless a dialog was cancelled.
  if (!cancelled && r.source) {
    m.source = r.source->name;
    m.width = r.width, m.resolution = r.resolution, m.widthIsValue = r.widthIsValue, m.noGrouping = r.noGrouping;
    m.units = r.widthUnits, m.type = r.widthType, m.expression = r.widthExpression;
  }
  return Finish(&r);
}

int RunOffsetCommand() {
  ObjectOperationRecord r;
  StartCommand(&r, kOpOffsetMove);
  if (!TablesFromWindow(&r)) return 0;
  OffsetDialog options;
  options.r = &r;
  OffsetMemory &m = Memory().offset;
  // A different source starts with angle 0 and distance 1, and goes into the table when an editing
  // target in another table exists. The remembered choice of move or offset is applied here and
  // corrected by the dialog if it does not fit the target.
  if (m.source == r.source->name) {
    r.angle = m.angle, r.distance = m.distance, r.offsetUnits = m.units, r.offsetIntoTable = m.intoTable;
    r.offsetType = m.type;
  } else {
    r.angle = 0, r.distance = 1, r.offsetUnits = DefaultDistanceUnit();
    r.offsetIntoTable = r.target != r.source ? 1 : 0;
    r.offsetType = -1;
  }
  r.offsetType = DistanceMethodFor(r.source, r.offsetType, &options.sphericalAllowed, &options.cartesianAllowed);
  // Moving in place works within one table only.
  options.moveAllowed = r.target == r.source;
  bool cancelled = false;
  for (;;) {
    r.dialogState = 0;
    RunDialog(kDialogKindModal, kOffsetDialog, kDialogStyle, OffsetOptionsProc, &options);
    if (r.dialogState == 0) {
      cancelled = true;
      break;
    }
    // A move, or an offset with no columns to fill, has no data step, so the statement is composed
    // here.
    if (r.dialogState == 1) {
      BuildObjectOperationStatement(&r);
      break;
    }
    DataStep(&r, kDataDialogCombining);
    if (r.dialogState == 0) cancelled = true;
    if (r.dialogState != 2) break;
    SaveColumnSettings(&r);
  }
  if (!cancelled) {
    m.source = r.source->name;
    m.angle = r.angle, m.distance = r.distance, m.units = r.offsetUnits, m.intoTable = r.offsetIntoTable;
    m.type = r.offsetType;
  }
  return Finish(&r);
}

int RunDisaggregateCommand() {
  ObjectOperationRecord r;
  StartCommand(&r, kOpDisaggregate);
  if (!DisaggregateCheck() || !TablesFromWindow(&r)) return 0;
  DisaggregateMemory &m = Memory().disaggregate;
  // For another table the record's own initial values stand.
  if (m.table == r.source->name) r.collectionParts = m.collection, r.allParts = m.allParts;
  r.oneToOne = 1;
  for (;;) {
    r.dialogState = 0;
    RunDialog(kDialogKindModal, kDisaggregateDialog, kDialogStyle, DisaggregateOptionsProc, &r);
    if (r.dialogState == 0) break;
    DataStep(&r, kDataDialogCutting);
    if (r.dialogState != 2) break;
    SaveColumnSettings(&r);
  }
  // Kept whatever the outcome, a cancelled run's included.
  m.table = r.source->name;
  m.collection = r.collectionParts;
  m.allParts = r.allParts;
  return Finish(&r);
}

int RunVoronoiCommand(int fromWindow) {
  ObjectOperationRecord r;
  StartCommand(&r, kOpVoronoi);
  if (fromWindow) {
    if (!VoronoiCheck() || !TablesFromWindow(&r)) return 0;
  }
  r.oneToOne = 1;
  r.voronoiOneToOne = 1;
  for (;;) {
    if (!fromWindow) {
      RunPicker(kVoronoiPickerDialog, &r, PointTable, 0);
      if (r.dialogState == 0) break;
    }
    DataStep(&r, kDataDialogCombining);
    // From a window there is no picker to go back to, so a 2 ends the loop as well, and
    // RunComposed then runs nothing. From the picker form the loop starts again.
    if (r.dialogState != 2 || fromWindow) break;
    SaveColumnSettings(&r);
  }
  return Finish(&r);
}

namespace {

// The node chosen in reshape mode in the one selected row: the first of the chosen range
// (a node index of the polyline's one section), -1 when none is chosen there.
std::int32_t ChosenSplitNode() {
  TableRecord *table = nullptr;
  std::vector<std::int32_t> ids;
  const EditSelectionHooks &hooks = GetEditSelectionHooks();
  RowIdList rows = nullptr;
  // Walks the selection itself instead of calling SelectedRows, which would post an error for an
  // empty selection. Here an empty or multiple selection is simply -1, and RunPolylineSplitCommand
  // gives the message.
  if (hooks.selectedRows && hooks.selectedRows(&table, &rows) && rows && table) {
    RowIdCursor c{};
    for (std::int32_t id = RowIdListNext(&rows, 1, &c); id > 0; id = RowIdListNext(&rows, 0, &c))
      ids.push_back(id);
  }
  if (rows) ffree2(&rows);
  NodeRange range;
  if (ids.size() != 1 || !GetNodeRangeOfRow(table, ids[0], &range)) return -1;
  return range.first;
}

}  // namespace

int RunPolylineSplitCommand(std::int32_t node) {
  ObjectOperationRecord r;
  StartCommand(&r, kOpPlineSplit);
  // The node is tested first, so a missing node is reported before anything about the selection.
  // After that exactly one row must be selected and its object must be a polyline.
  if (node < 0) return Fail(kTextNoNode), 0;
  TableRecord *table = nullptr;
  std::vector<std::int32_t> ids;
  if (!SelectedRows(&table, &ids)) return 0;
  if (ids.size() != 1) return Fail(kMsgProcSplitOneRow), 0;
  if (RowObjectTypes(table, ids)[0] != kObjPolyline) return Fail(kMsgProcSplitNotPline), 0;
  if (!TablesFromWindow(&r)) return 0;
  r.node = node;
  DataStep(&r, kDataDialogCutting);
  return Finish(&r);
}

int RunTargetOperationCommand(long commandId) {
  std::int16_t kind = 0;
  switch (commandId) {
    case kCmdObjectsSplit: kind = kOpSplit; break;
    case kCmdObjectsErase: kind = kOpErase; break;
    case kCmdObjectsEraseOutside: kind = kOpIntersect; break;
    case kCmdObjectsOverlayNodes: kind = kOpOverlay; break;
    case kCmdObjectsSplitCutter: kind = kOpSplitCutter; break;
    default: return 0;
  }
  // Commands that need an editing target. Four go straight to the data step; the cutter split
  // first makes a temporary cutter row in the target table, asks for confirmation, splits by that
  // row and removes it again.
  ObjectOperationRecord r;
  StartCommand(&r, kind);
  if (!TargetCheck(&r)) return 0;
  if (!PrepareOperationTables(&r)) return NoSelection();
  r.useSelection = 1;
  TableRecord *target = r.target;
  RowIdList remembered = nullptr;
  std::int32_t cutterRow = 0;
  bool cutterFailed = false, confirmCancelled = false;
  if (kind == kOpSplitCutter) {
    // The cutter is made into the target table; the target rows are kept to be given
    // back when the split does not happen.
    RowIdListCreate(&remembered);
    RowIdCursor c{};
    for (std::int32_t id = RowIdListNext(GetEditTargetRows(), 1, &c); id > 0;
         id = RowIdListNext(GetEditTargetRows(), 0, &c))
      RowIdListAdd(&remembered, id);
    // Shown by LastObjectCommandStatement if the run stops at the cutter or its confirmation. Once
    // Finish runs, RunComposed replaces it.
    g_lastStatement = "Create Cutter Into Target";
    if (!RunStatementText(g_lastStatement.c_str(), 0)) {
      cutterFailed = true;
    } else {
      // Create Cutter selects the piece it appended to the target table.
      TableRecord *selected = nullptr;
      std::vector<std::int32_t> made;
      // The highest selected id is taken as the appended row: of ids 7 and 41 it is 41. If the
      // selection is in another table cutterRow stays 0, and nothing is deleted at the end.
      if (SelectedRows(&selected, &made) && selected == target)
        for (std::int32_t id : made) cutterRow = id > cutterRow ? id : cutterRow;
      r.dialogState = 0;
      RunDialog(kDialogKindModal, kCutterConfirmDialog, kDialogStyle, CutterConfirmProc, &r);
      confirmCancelled = r.dialogState == 0;
    }
  }
  int ok = 0;
  if (!cutterFailed && !confirmCancelled) {
    if (kind == kOpSplitCutter) {
      // The cutter row is the selection now; the split statement cuts the target by it.
      r.source = target;
      CompareOperationStructures(&r, r.source, r.target, kDataSlotCutting);
    }
    DataStep(&r, kDataDialogCutting);
    ok = Finish(&r);
  } else {
    // Finish is not reached on this path, so the column settings are handed over here.
    SaveColumnSettings(&r);
  }
  if (kind == kOpSplitCutter) {
    // The cutter is a helper and goes whether or not the split worked. The errors are saved around
    // the deletion, so the caller still sees those of the split or of Create Cutter.
    if (cutterRow > 0) {
      SavedErrors saved;
      SaveErrors(&saved);
      DeleteRow(target, cutterRow, 0, 1);
      RestoreErrors(&saved);
    }
    if (cutterFailed || confirmCancelled) {
      // Cleared first, so the target ends up as exactly the rows remembered before the cutter was
      // made.
      ClearEditTarget(target);
      AddEditTargetRows(target, &remembered);
    }
    if (remembered) ffree2(&remembered);
  }
  return ok;
}

namespace {

// Returns kMenuCommandNotMine for ids it does not know, so other handlers can be told apart from a
// command that ran and gave 0. Buffer and Voronoi each have two ids: the Objects one passes 1 and
// works on the selection, the Table one passes 0 and begins with the picker.
int RunObjectMenuCommand(long id) {
  switch (id) {
    case kCmdObjectsCombine:
      return RunCombineIntoTargetCommand();
    case kCmdObjectsBuffer:
      return RunBufferCommand(1);
    case kCmdObjectsSplit:
    case kCmdObjectsErase:
    case kCmdObjectsEraseOutside:
    case kCmdObjectsOverlayNodes:
    case kCmdObjectsSplitCutter:
      return RunTargetOperationCommand(id);
    case kCmdObjectsDisaggregate:
      return RunDisaggregateCommand();
    case kCmdObjectsVoronoi:
      return RunVoronoiCommand(1);
    case kCmdObjectsOffset:
      return RunOffsetCommand();
    case kCmdObjectsPlineSplit:
      return RunPolylineSplitCommand(ChosenSplitNode());
    case kCmdCombineByColumn:
      return RunCombineByColumnCommand();
    case kCmdTableBuffer:
      return RunBufferCommand(0);
    case kCmdTableVoronoi:
      return RunVoronoiCommand(0);
    default:
      return kMenuCommandNotMine;
  }
}

}  // namespace

void InstallObjectProcessingCommands() {
  AddMenuCommandHandler(RunObjectMenuCommand);
}

}  // namespace cv
