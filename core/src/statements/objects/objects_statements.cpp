// The Objects statements: "Objects" and an operation word. The handlers read the source
// and output tables and the Data clause (how the columns of the rows an operation writes
// are filled) and hand them to the object operations over rows (object_processing.h).
#include <string>
#include <vector>

#include "language/clauses/clause_parsers.h"
#include "tables/edits/edit_store.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/mbstring.h"
#include "language/expressions/name_binding.h"
#include "objects/object_operations.h"
#include "objects/object_processing.h"
#include "tables/open_tables.h"
#include "queries/queries.h"
#include "tables/edits/row_edit.h"
#include "tables/row_id_list.h"
#include "foundation/message_ids.h"
#include "statements/objects/object_statements_internal.h"
#include "statements/tables/table_statements_internal.h"
#include "language/lexer/token.h"

namespace cv {

// Reads the clauses of each Objects statement token by token into row lists, option blocks and a
// FieldUpdateList, then passes them to one operation call. DispatchObjectsStatement chooses the
// handler from the word after "objects" and keeps it inside a TableOperationScope. In compile mode
// the same parsing runs without touching tables, selection or editing target, and each handler
// returns 1 before its operation. Order counts where Into and Data are both given: Data columns
// are resolved at once against the output table known so far. The table lookups post their own
// errors, so their callers only return 0.
TableRecord *FindStatementTable(const char *name) {
  if (CompareNoCase(name, "Selection") == 0) {
    TableRecord *t = GetSelectionTable();
    if (!t || SelectedRowCount() == 0) {
      PostError(4, kMsgProcNothingSelected, nullptr, nullptr);
      return nullptr;
    }
    return t;
  }
  TableRecord *t = FindTable(name);
  if (!t) PostTableNotOpen(kMsgTableNotOpen, name);
  return t;
}

namespace {

// A table named in the statement that keeps rows of its own.
TableRecord *ResolveSourceTable(const char *name) {
  // A failed lookup has already posted its error; only the storage test below posts one of its
  // own.
  TableRecord *t = FindStatementTable(name);
  if (!t) return nullptr;
  if (!GetTableSourceRecord(t)) {
    PostError(4, kMsgTableHasNoStorage, name, nullptr);
    return nullptr;
  }
  return t;
}

// In compile mode the tables named are not looked for (an earlier statement of the text
// may open them), nor the selection and the editing target: the clauses are only read.
int ParseTableClause(TableRecord **out) {
  char name[kTableNameSize];
  if (!ParseTableName(name)) return 0;
  *out = nullptr;
  // Success with a null table, so a caller must test for compile mode before it uses the pointer.
  if (IsCompileMode()) return 1;
  *out = ResolveSourceTable(name);
  return *out != nullptr;
}

// "From" t: the table, and whether it was named as the selection.
int ParseFromClause(TableRecord **out, int *selection) {
  char name[kTableNameSize];
  if (!ParseTableName(name)) return 0;
  *selection = CompareNoCase(name, "Selection") == 0;
  *out = nullptr;
  if (IsCompileMode()) return 1;
  *out = ResolveSourceTable(name);
  return *out != nullptr;
}

// The rows of a From table (every row, even when the table is the selection's), or,
// without one or with "From Selection", the selected rows.
int SourceRows(TableRecord *from, int fromSelection, OperationRows *rows) {
  if (IsCompileMode()) return 1;
  // With "From Selection" the table is set as well, so the flag and not the pointer decides
  // between all rows and the selected ones.
  if (from && !fromSelection) return GetAllOperationRows(from, rows);
  if (!GetSelectedOperationRows(rows)) {
    PostError(4, kMsgProcNothingSelected, nullptr, nullptr);
    return 0;
  }
  return 1;
}

// The aggregate word at the current token, 0 when there is none (or it is not allowed).
std::uint16_t DataAggregateWord(int aggregatesAllowed) {
  if (!aggregatesAllowed) return IsKeyword(kKwProportion) ? kDataProportion : 0;
  if (aggregatesAllowed == kDataItemsIsogram)
    return IsKeyword(kKwDrivevalue) ? kDataDriveValue : IsKeyword(kKwDriveunit) ? kDataDriveUnit : 0;
  // These ids serve both as the keyword looked for and as the aggregate code returned, while
  // Proportion, DriveValue and DriveUnit above are mapped from a keyword to a separate code.
  for (std::uint16_t id : {kDataWtAvg, kDataCount, kDataSum, kDataMin,
                           kDataMax, kDataAvg})
    if (IsKeyword(id)) return id;
  return 0;
}

// Returns 0 with nothing consumed when the token is not Into, 1 after "Into Target", and -1 when
// another word follows Into. Callers test for a negative result, as 0 is not an error.
int IntoTarget() {
  if (!IsKeyword(kKwInto)) return 0;
  NextToken();
  return ExpectKeyword(kKwTarget) ? 1 : -1;
}

// The selected rows the operation works on (none in compile mode).
int SelectedRows(OperationRows *rows, unsigned message, const char *argument) {
  // The row list stays as constructed, which is enough for parsing because ParseDataItems does not
  // look into its tables in compile mode.
  if (IsCompileMode()) return 1;
  if (GetSelectedOperationRows(rows)) return 1;
  PostError(4, message, argument, nullptr);
  return 0;
}

// ---- Combine ----------------------------------------------------------------------------------

int RunObjectsCombine() {
  OperationRows rows;
  if (!SelectedRows(&rows, kMsgProcNothingSelected, nullptr)) return 0;
  TableRecord *target = nullptr;
  std::int32_t targetRow = 0;
  FieldUpdateList fields;
  // Clauses may come in either order and may repeat. The loop ends at the first word it does not
  // know and leaves that token unread.
  for (;;) {
    if (IsKeyword(kKwInto)) {
      if (IntoTarget() < 0) return 0;
      // The clause has been consumed by now, so parsing can go on to a Data clause without an
      // editing target.
      if (IsCompileMode()) continue;
      // The combined object goes into one row, so the editing target must be exactly one.
      if (GetEditTargetCount() != 1 || !GetEditTargetTableId()) {
        PostError(4, kMsgProcTargetNotOne, nullptr, nullptr);
        return 0;
      }
      target = GetEditTargetTableId();
      RowIdCursor c{};
      // The argument 1 starts the walk at the first id. The count was checked to be 1, so no
      // second call is needed.
      targetRow = RowIdListNext(GetEditTargetRows(), 1, &c);
    } else if (IsKeyword(kKwData)) {
      NextToken();
      // Columns belong to the target's table once Into Target has been read, otherwise to the
      // selection's table. The expressions read the selected rows in both cases.
      if (!ParseDataItems(target ? target : rows.table, rows.table, &fields, 1)) return 0;
    } else {
      break;
    }
  }
  if (IsCompileMode()) return 1;
  // Without Into Target the target is null and the row 0, which is how the operation learns that
  // no target was named.
  return RunCombineOperation(&rows, target, targetRow, &fields);
}

// ---- Disaggregate -----------------------------------------------------------------------------

int RunObjectsDisaggregate() {
  TableRecord *from = nullptr, *into = nullptr;
  int fromSelection = 0;
  // From is accepted only as the first clause, because the rows must be known before a Data clause
  // can bind its expressions to their table.
  if (IsKeyword(kKwFrom)) {
    NextToken();
    if (!ParseFromClause(&from, &fromSelection)) return 0;
  }
  OperationRows rows;
  if (!SourceRows(from, fromSelection, &rows)) return 0;
  FieldUpdateList fields;
  DisaggregateOptions options;
  for (;;) {
    if (IsKeyword(kKwInto)) {
      NextToken();
      if (!ExpectKeyword(kKwTable) || !ParseTableClause(&into)) return 0;
    } else if (IsKeyword(kKwData)) {
      NextToken();
      // A Data clause placed before Into Table is checked against the source table's columns,
      // since into is still null then.
      if (!ParseDataItems(into ? into : rows.table, rows.table, &fields, 0)) return 0;
    } else if (IsKeyword(kKwAll) || IsKeyword(kKwCollection)) {
      const bool all = IsKeyword(kKwAll);
      NextToken();
      // The first of the two words wins: "All Collection" leaves allParts at 1 and collectionParts
      // at 0, posts the warning and goes on parsing. In compile mode both flags may be set, which
      // does no harm because the options are then not used.
      if (((all && options.collectionParts) || (!all && options.allParts)) && !IsCompileMode()) {
        PostError(1, kMsgProcAllAndCollection, nullptr, nullptr);  // the second is ignored
      } else if (all) {
        options.allParts = 1;
      } else {
        options.collectionParts = 1;
      }
    } else {
      break;
    }
  }
  if (IsCompileMode()) return 1;
  return RunDisaggregateOperation(&rows, into, &fields, options);
}

// ---- Offset and Move --------------------------------------------------------------------------

int ParseOffsetClause(OffsetOptions *o, int *angleGiven) {
  NextToken();  // past "angle"
  if (!ParseDoubleClause(&o->angle)) return 0;
  if (!ExpectKeyword(kKwDistance)) return 0;
  if (!ParseDoubleClause(&o->distance)) return 0;
  // The units parser writes a 16-bit value, so the unit passes through a local of that width,
  // starting from the one already in the options.
  std::int16_t units = static_cast<std::int16_t>(o->units);
  if (!ParseUnitsClause(kUnitKindDistance, &units)) return 0;
  o->units = units;
  // The value -1 stands for a type that was not set and becomes method 0 below.
  std::int16_t type = -1;
  if (!ParseDistanceTypeClause(&type)) return 0;
  o->method = type < 0 ? 0 : type;
  *angleGiven = 1;
  return 1;
}

// A method the table's coordinate system does not allow is corrected, with a warning
// when the statement asked for it.
void CheckOffsetMethod(TableRecord *table, OffsetOptions *o, int typeGiven) {
  CoordSys cs{};
  // Without a coordinate system to judge by, the method is left as parsed.
  if (!table || !GetTableCoordSys(table, &cs)) return;
  const bool nonEarth = cs.projectionType == kProjNonEarth;
  const bool lonLat = cs.projectionType == kProjLongLat;
  // Method 1 is Cartesian and 0 spherical. A longitude/latitude table turns 1 into 0 and a
  // non-earth table turns 0 into 1; under other projections both methods pass unchanged.
  if (o->method == 1 && lonLat) {
    if (typeGiven) PostError(1, kMsgCartesianNotPossible, nullptr, nullptr);
    o->method = 0;
  } else if (o->method == 0 && nonEarth) {
    if (typeGiven) PostError(1, kMsgSphericalNotPossible, nullptr, nullptr);
    o->method = 1;
  }
}

// Serves both Offset (move 0) and Move (move 1). Into and Data are recognized for Offset only; in
// a Move those words end the clause loop.
int RunObjectsOffset(int move) {
  OperationRows rows;
  if (!SelectedRows(&rows, kMsgProcNothingSelected, nullptr)) return 0;
  TableRecord *into = nullptr;
  FieldUpdateList fields;
  OffsetOptions options;
  // Set before the clauses are read, because ParseOffsetClause takes this value as its starting
  // unit.
  options.units = GetUnitsInForce(kUnitKindDistance);
  int angleGiven = 0;
  for (;;) {
    if (!move && IsKeyword(kKwInto)) {
      NextToken();
      if (!ExpectKeyword(kKwTable) || !ParseTableClause(&into)) return 0;
    } else if (IsKeyword(kKwAngle)) {
      if (!ParseOffsetClause(&options, &angleGiven)) return 0;
    } else if (!move && IsKeyword(kKwData)) {
      NextToken();
      if (!ParseDataItems(into ? into : rows.table, rows.table, &fields, 1)) return 0;
    } else {
      break;
    }
  }
  // Angle is required for both statements. The test stands before the compile mode return so that
  // a missing clause is also reported when the text is only checked.
  if (!angleGiven) {
    ReportSyntaxError(kKwAngle);
    return 0;
  }
  if (IsCompileMode()) return 1;
  // Type was given when the method is not the spherical default.
  CheckOffsetMethod(rows.table, &options, options.method != 0);
  // Move changes the selected rows themselves, so the operation gets the in-place flag and no
  // output table.
  options.inPlace = move;
  return RunOffsetOperation(&rows, move ? nullptr : into, &fields, options);
}

// ---- Pline Split ------------------------------------------------------------------------------

int RunObjectsPline() {
  if (!ExpectKeyword(kKwSplit) || !ExpectKeyword(kKwAt) || !ExpectKeyword(kKwNode)) return 0;
  std::int32_t node = 0;
  // The node number is part of the fixed opening "Split At Node n", so it is read before the
  // optional Into and Data clauses.
  if (!ParseLongClause(&node)) return 0;
  OperationRows rows;
  if (!SelectedRows(&rows, kMsgProcSplitOneRow, nullptr)) return 0;
  TableRecord *into = nullptr;
  FieldUpdateList fields;
  for (;;) {
    if (IsKeyword(kKwInto)) {
      NextToken();
      if (!ExpectKeyword(kKwTable) || !ParseTableClause(&into)) return 0;
    } else if (IsKeyword(kKwData)) {
      NextToken();
      if (!ParseDataItems(into ? into : rows.table, rows.table, &fields, 0)) return 0;
    } else {
      break;
    }
  }
  if (IsCompileMode()) return 1;
  // The statement counts nodes from 1 and the operation from 0: "At Node 3" passes 2.
  return RunPlineSplitOperation(&rows, into, &fields, node - 1);
}

// ---- Enclose ----------------------------------------------------------------------------------

int RunObjectsEnclose() {
  OperationRows rows;
  if (!SelectedRows(&rows, kMsgProcNothingSelected, nullptr)) return 0;
  TableRecord *into = nullptr;
  int region = 0;
  for (;;) {
    if (IsKeyword(kKwInto)) {
      NextToken();
      if (!ExpectKeyword(kKwTable) || !ParseTableClause(&into)) return 0;
    } else if (IsKeyword(kKwRegion)) {
      NextToken();
      // Region is a bare word without an argument, so repeating it changes nothing.
      region = 1;
    } else {
      break;
    }
  }
  if (IsCompileMode()) return 1;
  return RunEncloseOperation(&rows, into, region);
}

// ---- Split, Erase, Intersect, Overlay -----------------------------------------------------------

int RunObjectsCut(unsigned keyword) {
  const bool check = IsCompileMode();
  // Two row sets are involved: the selected rows are the cutters, and the rows of the editing
  // target are what gets cut. The target is checked first because the Data clause needs its table.
  TableRecord *target = check ? nullptr : GetEditTargetTableId();
  if (!check && (!target || !GetEditTargetRows() || GetEditTargetCount() == 0)) {
    PostError(4, kMsgProcNoTarget, nullptr, nullptr);
    return 0;
  }
  OperationRows cutters;
  if (!SelectedRows(&cutters, kMsgProcNothingSelected, nullptr)) return 0;
  FieldUpdateList fields;
  for (;;) {
    if (IsKeyword(kKwInto)) {
      if (IntoTarget() < 0) return 0;  // the target is the only place results go
    } else if (IsKeyword(kKwData)) {
      NextToken();
      // The target's table is both written and read, so an expression sees the values of the row
      // being cut and not those of a cutter.
      if (!ParseDataItems(target, target, &fields, 0)) return 0;
    } else {
      break;
    }
  }
  if (check) return 1;
  OperationRows targets;
  targets.table = target;
  // The target ids are copied into a list of the operation's own, so the editor's target list
  // itself is not handed over.
  if (!RowIdListCreate(&targets.rows)) return 0;
  RowIdCursor c{};
  // The argument 1 starts the walk and 0 continues it with the same cursor; an id that is not
  // positive ends it.
  for (std::int32_t id = RowIdListNext(GetEditTargetRows(), 1, &c); id > 0;
       id = RowIdListNext(GetEditTargetRows(), 0, &c))
    RowIdListAdd(&targets.rows, id);
  // Split, Erase, Intersect and Overlay share all the parsing above, and the keyword alone tells
  // the operation which of them to perform.
  return RunRowTopologyOperation(&cutters, &targets, &fields, keyword);
}

// Create Cutter [Into Target]: the selected lines make a cutter region in the editing
// target's table.
int RunCreateCutter() {
  NextToken();  // past "cutter"
  while (IsKeyword(kKwInto))
    if (IntoTarget() < 0) return 0;  // the target's table is the only place it goes
  if (IsCompileMode()) return 1;
  // The target is tested before the selection, so when both are lacking the error is about the
  // target.
  TableRecord *target = GetEditTargetTableId();
  if (!target || !GetEditTargetRows() || GetEditTargetCount() == 0) {
    PostError(4, kMsgProcNoTarget, nullptr, nullptr);
    return 0;
  }
  OperationRows lines;
  if (!GetSelectedOperationRows(&lines)) {
    PostError(4, kMsgProcNothingSelected, nullptr, nullptr);
    return 0;
  }
  std::vector<std::int32_t> targets;
  RowIdCursor c{};
  for (std::int32_t id = RowIdListNext(GetEditTargetRows(), 1, &c); id > 0;
       id = RowIdListNext(GetEditTargetRows(), 0, &c))
    targets.push_back(id);
  return RunCreateCutterOperation(&lines, target, targets);
}

// ---- Check and Clean ------------------------------------------------------------------------------

// "Gap" area [Units u]: the area must be greater than 0.
int ParseGapClause(CheckSettings *settings) {
  NextToken();  // past "gap"
  if (!ParseDoubleClause(&settings->gapArea)) return 0;
  // The negated comparison also refuses a NaN, along with 0 and negative areas. The value is not
  // judged in compile mode.
  if (!(settings->gapArea > 0) && !IsCompileMode()) {
    PostError(4, kMsgProcGapArea, nullptr, nullptr);
    return 0;
  }
  std::int16_t units = kUnitSqMile;
  // Units is optional here; without it the area takes the area unit in force at the time of the
  // statement.
  if (IsKeyword(kKwUnits)) {
    if (!ParseUnitsClause(kUnitKindArea, &units)) return 0;
  } else {
    units = static_cast<std::int16_t>(GetUnitsInForce(kUnitKindArea));
  }
  settings->gapUnits = units;
  settings->gaps = 1;
  return 1;
}

// Serves both Check (clean 0) and Clean (clean 1). Clean takes only Gap and Overlap after From;
// Into, SelfInt, Pen and Brush end its clause loop.
int RunObjectsCheckOrClean(int clean) {
  TableRecord *from = nullptr, *into = nullptr;
  int fromSelection = 0;
  if (IsKeyword(kKwFrom)) {
    NextToken();
    if (!ParseFromClause(&from, &fromSelection)) return 0;
  }
  CheckSettings settings;
  // Must run before the loop, which overwrites only what the statement names; styles left out keep
  // these initial values.
  InitCheckSettings(&settings);
  for (;;) {
    if (!clean && IsKeyword(kKwInto)) {
      NextToken();
      if (!ExpectKeyword(kKwTable) || !ParseTableClause(&into)) return 0;
    } else if (!clean && IsKeyword(kKwSelfint)) {
      NextToken();
      settings.selfIntersections = 1;
      // Symbol counts only directly after SelfInt. Elsewhere it ends the loop.
      if (IsKeyword(kKwSymbol) && !ParseSymbolClause(&settings.symbol)) return 0;
    } else if (IsKeyword(kKwGap) || IsKeyword(kKwOverlap)) {
      const bool gap = IsKeyword(kKwGap);
      if (gap) {
        if (!ParseGapClause(&settings)) return 0;
      } else {
        NextToken();
        settings.overlaps = 1;
      }
      // Clean has no styles to read, so the Pen and Brush part is for Check alone.
      if (clean) continue;
      // The references lead into the settings of the clause just read, so a Pen or Brush belongs
      // to the Gap or Overlap before it. Pen has to come before Brush: a Pen after the Brush is
      // not taken and ends the outer loop.
      PenStyle &pen = gap ? settings.gapPen : settings.overlapPen;
      BrushStyle &brush = gap ? settings.gapBrush : settings.overlapBrush;
      if (IsKeyword(kKwPen) && !ParsePenClause(&pen)) return 0;
      if (IsKeyword(kKwBrush) && !ParseBrushClause(&brush)) return 0;
    } else {
      break;
    }
  }
  // Nothing asked is a statement cut short, not a check that finds nothing.
  if (!settings.selfIntersections && !settings.overlaps && !settings.gaps) {
    ReportSyntaxError(kKwOverlap);
    return 0;
  }
  OperationRows rows;
  // No clause above needs the rows' table, so they are collected last and a syntax error is
  // reported before an empty selection.
  if (!SourceRows(from, fromSelection, &rows)) return 0;
  if (IsCompileMode()) return 1;
  return clean ? RunCleanOperation(&rows, settings) : RunCheckOperation(&rows, into, settings);
}

// ---- Snap -------------------------------------------------------------------------------------------

int RunObjectsSnap() {
  TableRecord *from = nullptr;
  int fromSelection = 0;
  if (IsKeyword(kKwFrom)) {
    NextToken();
    if (!ParseFromClause(&from, &fromSelection)) return 0;
  }
  SnapSettings s;
  // Each group has a unit of its own, and all start from the units in force: distance for
  // Tolerance and Thin, area for Cull.
  s.toleranceUnits = s.thinUnits = GetUnitsInForce(kUnitKindDistance);
  s.cullUnits = GetUnitsInForce(kUnitKindArea);
  // Takes the 16-bit result of the units parser into an int setting, which stays unchanged when
  // parsing fails.
  auto units = [](int kind, int *out) {
    std::int16_t u = static_cast<std::int16_t>(*out);
    if (!ParseUnitsClause(kind, &u)) return 0;
    *out = u;
    return 1;
  };
  for (;;) {
    if (IsKeyword(kKwTolerance)) {
      NextToken();
      // The keyword alone turns the step on; a distance left out keeps the value SnapSettings was
      // constructed with.
      s.tolerance = 1;
      // Reads this group's words in any order, a repeated one replacing the earlier value. The
      // first other word returns control to the outer loop, which starts another group or stops.
      // Units therefore belongs to the group it stands in: after Tolerance it sets toleranceUnits,
      // after Thin it sets thinUnits.
      for (;;) {
        if (IsKeyword(kKwNode)) {
          NextToken();
          if (!ParseDoubleClause(&s.nodeDistance)) return 0;
        } else if (IsKeyword(kKwVector)) {
          NextToken();
          if (!ParseDoubleClause(&s.vectorDistance)) return 0;
        } else if (IsKeyword(kKwUnits)) {
          if (!units(kUnitKindDistance, &s.toleranceUnits)) return 0;
        } else {
          break;
        }
      }
    } else if (IsKeyword(kKwThin)) {
      NextToken();
      s.thin = 1;
      for (;;) {
        if (IsKeyword(kKwBend)) {
          NextToken();
          if (!ParseDoubleClause(&s.bend)) return 0;
        } else if (IsKeyword(kKwDistance)) {
          NextToken();
          if (!ParseDoubleClause(&s.thinDistance)) return 0;
        } else if (IsKeyword(kKwUnits)) {
          if (!units(kUnitKindDistance, &s.thinUnits)) return 0;
        } else {
          break;
        }
      }
    } else if (IsKeyword(kKwCull)) {
      NextToken();
      s.cull = 1;
      // Area and Units are also independent of order here, so the unit may be given before the
      // number it applies to.
      for (;;) {
        if (IsKeyword(kKwArea)) {
          NextToken();
          if (!ParseDoubleClause(&s.cullArea)) return 0;
        } else if (IsKeyword(kKwUnits)) {
          if (!units(kUnitKindArea, &s.cullUnits)) return 0;
        } else {
          break;
        }
      }
    } else {
      break;
    }
  }
  if (!s.tolerance && !s.thin && !s.cull) {
    ReportSyntaxError(kKwTolerance);
    return 0;
  }
  OperationRows rows;
  if (!SourceRows(from, fromSelection, &rows)) return 0;
  // From here on tables are changed. The metadata is written first, and only when a From clause
  // was given ("From Selection" included); a failed write ends the statement before anything is
  // snapped.
  if (IsCompileMode()) return 1;
  // The settings go with the table whatever the run then finds to snap.
  if (from && !WriteSnapSettingsMetadata(rows.table, s)) return 0;
  return RunSnapOperation(&rows, s);
}

// The kind of table operation (the undo command's text) of each Objects statement.
int ObjectsOperationKind(std::uint16_t word) {
  // The kind is chosen before the word is known to be valid, because the scope opens before the
  // handler runs. Enclose, Check and unknown words all take the default.
  switch (word) {
    case kKwCombine: return kOperationCombine;
    case kKwExplode:
    case kKwDisaggregate: return kOperationDisaggregate;
    case kKwOffset:
    case kKwMove: return kOperationMove;
    case kKwPline: return kOperationPolylineSplit;
    case kKwSplit: return kOperationSplit;
    case kKwErase: return kOperationErase;
    case kKwIntersect: return kOperationEraseOutside;
    case kKwOverlay: return kOperationOverlayNodes;
    case kKwClean: return kOperationClean;
    case kKwSnap: return kOperationSnap;
    default: return kOperationConvert;
  }
}

// Each case steps past its word, so a handler starts at its first clause. RunObjectsCut gets the
// word as an argument because the current token no longer shows it. An unknown word is not
// consumed.
int RunObjectsWord(std::uint16_t word) {
  switch (word) {
    case kKwCombine: NextToken(); return RunObjectsCombine();
    case kKwExplode:
    case kKwDisaggregate: NextToken(); return RunObjectsDisaggregate();
    case kKwOffset: NextToken(); return RunObjectsOffset(0);
    case kKwMove: NextToken(); return RunObjectsOffset(1);
    case kKwPline: NextToken(); return RunObjectsPline();
    case kKwEnclose: NextToken(); return RunObjectsEnclose();
    case kKwSplit:
    case kKwErase:
    case kKwIntersect:
    case kKwOverlay: NextToken(); return RunObjectsCut(word);
    case kKwCheck: NextToken(); return RunObjectsCheckOrClean(0);
    case kKwClean: NextToken(); return RunObjectsCheckOrClean(1);
    case kKwSnap: NextToken(); return RunObjectsSnap();
    default: ReportSyntaxError(kKwCombine); return 0;
  }
}

int DispatchObjectsStatement(int) {
  NextToken();  // past "objects"
  // When the statement ends after "objects" the word is 0, which falls to the default of
  // RunObjectsWord and is reported as a syntax error.
  const std::uint16_t word = HasCurrentToken() ? CurrentKeyword() : 0;
  // Every row the statement deletes, writes or appends is one table operation: one undo.
  TableOperationScope operation(ObjectsOperationKind(word));
  // The handler runs while the argument is evaluated, so its rows are written inside the scope,
  // and End receives the result that tells success from failure.
  return operation.End(RunObjectsWord(word));
}

}  // namespace

// "Data" col = expr | aggregate(expr) [, ...], after the keyword. The columns are those
// of writeTable, the expressions read the rows of bindTable.
int ParseDataItems(TableRecord *writeTable, TableRecord *bindTable, FieldUpdateList *list,
                   int aggregatesAllowed, TableRecord *secondBind, ColumnRedirect redirect,
                   void *redirectContext) {
  // Bare names are the bind table's columns, then the second's; alias.column may name
  // any open table.
  auto ParseBoundExpression = [secondBind, redirect, redirectContext](TableRecord *table, MemHandle *code) {
    // The qualified name reaches the namespace function, which this lambda hides. Without a second
    // table the redirect is not used.
    if (!secondBind || IsCompileMode()) return cv::ParseBoundExpression(table, code);
    *code = nullptr;
    std::uint16_t cls = 0;
    if (!ParseExpressionCode(code, &cls) || !*code) {
      // A failed parse may leave a handle behind, and it is freed here so the caller has nothing
      // to release.
      if (*code) ffree2(code);
      return 0;
    }
    std::vector<void *> tables;
    // The order of this list is the order of preference: a column that both tables have is taken
    // from the bind table. The tests against table and secondBind keep either from being listed
    // twice.
    if (table) tables.push_back(table);
    if (secondBind != table) tables.push_back(secondBind);
    for (TableRecord *o = FirstOpenTable(0); o; o = o->next)
      if (o != table && o != secondBind) tables.push_back(o);
    if (!ResolveExpressionNamesRedirected(static_cast<int>(tables.size()), tables.data(), code, redirect,
                                          redirectContext)) {
      ffree2(code);
      return 0;
    }
    return 1;
  };
  const bool check = IsCompileMode();
  for (;;) {
    char column[kTableNameSize];
    if (!ParseTableName(column)) return 0;
    // Stays -1 in compile mode. Entries are still appended then, but the handlers return before
    // they use the list.
    int index = -1;
    if (check) {
      // Only read: the columns are those of a table the run finds.
    } else if (!FindColumn(writeTable, column, &index) || index == kColumnObject ||
               index == kColumnRowId) {
      // The object and RowID pseudo-columns can be found by name but not filled this way, so they
      // get the same error as an unknown column.
      PostError(4, kMsgColumnNotFound, column, writeTable->name);
      return 0;
    }
    // Only the success of GetSingleColumnRef matters; ref and col are not used afterwards. It
    // requires the column's code to be a plain reference to one column, so a computed column is
    // refused.
    void *ref = nullptr;
    std::uint8_t col = 0;
    if (check) {
      // As above.
    } else if (!writeTable->columns[index].code ||
        !GetSingleColumnRef(static_cast<const ExpressionCode *>(writeTable->columns[index].code), &ref, &col)) {
      PostError(4, kMsgColumnNotWritable, column, nullptr);
      return 0;
    }
    if (!check && writeTable->access != kAccessWritable) {
      PostError(4, kMsgReadOnlyColumn, column, nullptr);
      return 0;
    }
    if (!ExpectKeyword(kKwEqualSign)) return 0;
    // Looked for before any expression is parsed, so an allowed aggregate word wins over a column
    // of the same name. A word not allowed here gives 0 and is read as the start of an expression.
    const std::uint16_t aggregate = DataAggregateWord(aggregatesAllowed);
    FieldUpdateEntry entry;
    entry.column = index;
    entry.aggregate = aggregate;
    entry.role = kRoleValue;
    if (aggregate == kDataDriveValue || aggregate == kDataDriveUnit) {
      // The band's value or unit, given by the run: nothing to evaluate ("()" may follow).
      NextToken();
      if (IsKeyword(kKwOpenParen)) {
        NextToken();
        if (!ExpectKeyword(kKwCloseParen)) return 0;
      }
      list->entries.push_back(entry);
    } else if (aggregate) {
      NextToken();
      if (!ExpectKeyword(kKwOpenParen)) return 0;
      // Count accepts only "*", so its entry carries no expression, and the cleanup below tests
      // the handle before freeing it.
      if (aggregate == kDataCount) {
        if (!ExpectKeyword(kKwTimes)) return 0;
      } else if (!ParseBoundExpression(bindTable, &entry.code)) {
        return 0;
      }
      MemHandle weight = nullptr;
      if (aggregate == kDataWtAvg) {
        if (!ExpectKeyword(kKwComma)) {
          if (entry.code) ffree2(&entry.code);
          return 0;
        }
        if (!ParseBoundExpression(bindTable, &weight)) {
          // Until an entry is pushed its code belongs to this function, so each failure after the
          // first expression must free it.
          ffree2(&entry.code);
          return 0;
        }
      }
      if (!ExpectKeyword(kKwCloseParen)) {
        if (entry.code) ffree2(&entry.code);
        if (weight) ffree2(&weight);
        return 0;
      }
      list->entries.push_back(entry);
      // A weighted average takes two entries for the same column. WtAvg(Price, Qty) into column 3
      // adds Price with kDataWtAvg and kRoleValue, then Qty with kDataSum and kRoleWeight. The
      // list can thus be longer than the number of columns named.
      if (aggregate == kDataWtAvg) {
        FieldUpdateEntry w;
        w.column = index;
        w.code = weight;
        w.aggregate = kDataSum;
        w.role = kRoleWeight;
        list->entries.push_back(w);
      }
    } else {
      if (!ParseBoundExpression(bindTable, &entry.code)) return 0;
      list->entries.push_back(entry);
    }
    // Without a comma the clause is finished, and the current token is left for the calling
    // handler's loop, which may find another clause there.
    if (!IsKeyword(kKwComma)) return 1;
    NextToken();
  }
}

// Create Cutter is reached through the Create table and not through DispatchObjectsStatement, so
// it opens its own operation scope.
int RunCreateCutterStatement(int) {
  TableOperationScope operation(kOperationConvert);
  return operation.End(RunCreateCutter());
}

void InstallObjectsStatements() {
  const struct {
    DispatchTable table;
    std::uint16_t keyword;
    StatementHandler handler;
  } handlers[] = {
      {kDispatchMain, kKwObjects, DispatchObjectsStatement},
      {kDispatchCreate, kKwObject, RunCreateObjectAsStatement},
      {kDispatchCreate, kKwCutter, RunCreateCutterStatement},
      {kDispatchMain, kKwNearest, RunNearestStatement},
      {kDispatchMain, kKwFarthest, RunNearestStatement},
  };
  // All of these are registered as parsing in compile mode, so a handler added to the list must
  // read its clauses and return without acting when IsCompileMode is true.
  for (const auto &h : handlers)
    RegisterStatementHandler(h.table, h.keyword, h.handler, kHandlerParsesInCompileMode);
}

}  // namespace cv
