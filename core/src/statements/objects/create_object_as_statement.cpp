// Create Object As operation From table {Into Table t | Into Variable v | Width w [Units u]
// [Type ...] | Resolution n | Data ... | Group By column | Connection n ...}: one object made
// from the table's objects, or one per value of the Group By column; an isogram's regions
// are rows, one per point and band.
#include <cstdio>
#include <string>

#include "language/clauses/clause_parsers.h"
#include "coordsys/coordsys.h"
#include "tables/edits/edit_store.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "webservices/isogram_regions.h"
#include "language/lexer/keywords.h"
#include "foundation/mbstring.h"
#include "language/expressions/name_binding.h"
#include "objects/object_operations.h"
#include "objects/object_processing.h"
#include "objects/object_values.h"
#include "tables/open_tables.h"
#include "dialogs/progress_meter.h"
#include "foundation/res_string.h"
#include "objects/topology_session.h"
#include "queries/queries.h"
#include "tables/edits/row_edit.h"
#include "foundation/message_ids.h"
#include "statements/objects/object_statements_internal.h"
#include "statements/tables/table_statements_internal.h"
#include "language/lexer/token.h"

namespace cv {

namespace {

constexpr unsigned kTextVoronoiProgress = 64500;

struct VoronoiJob {
  OperationRows *rows;
  TableRecord *output;
  FieldUpdateList *fields;
  int ok;
};

// The whole run is one step: the operation reports to the meter as it goes, and a Cancel
// makes it stop with the output as it was.
std::uint16_t VoronoiStep(ProgressState *state) {
  auto *job = static_cast<VoronoiJob *>(state->operation);
  const OperationProgress progress = MeterOperationProgress(state);
  job->ok = RunVoronoiOperation(job->rows, job->output, job->fields, nullptr, &progress);
  // A Cancel pressed while the cells were being written came too late: they are all in.
  if (job->ok) state->cancelled = 0;
  SetProgressComplete(state, job->ok || !state->cancelled ? 1 : 0);
  return 0;
}

int RunVoronoiUnderMeter(OperationRows *rows, TableRecord *output, FieldUpdateList *fields) {
  VoronoiJob job{rows, output, fields, 0};
  ProgressState state;
  InitProgressState(&state, &job, LoadResString(kTextVoronoiProgress), kProgressCancel, 100);
  const std::uint32_t done = RunProgressOperation(&state, VoronoiStep);
  if (!done && !job.ok && !GetLastErrorCode()) PostError(4, kMsgOperationCancelled, nullptr, nullptr);
  return done && job.ok ? 1 : 0;
}

}  // namespace

int ParseGroupByColumn(const char *column, const TableRecord *table, std::uint16_t op, std::uint16_t *out) {
  *out = 0;
  int index = -1;
  // Grouping by the object means nothing; RowID makes every row a group of its own,
  // which only buffers and hulls can use (a union of one object is the object).
  const bool rowIdAllowed = op == kKwBuffer || op == kKwConvexhull;
  if (!FindColumn(table, column, &index) || index == kColumnObject ||
      (index == kColumnRowId && !rowIdAllowed)) {
    PostError(4, kMsgGroupDirection, nullptr, nullptr);
    return 0;
  }
  *out = static_cast<std::uint16_t>(index == kColumnRowId ? kGroupEachRow : index + 1);
  return 1;
}

int RunCreateObjectAsStatement(int) {
  NextToken();  // past "object"
  if (!ExpectKeyword(kKwAs)) return 0;
  const std::uint16_t op = HasCurrentToken() ? CurrentKeyword() : 0;
  switch (op) {
    case kKwBuffer: case kKwMerge: case kKwUnion: case kKwIntersect: case kKwConvexhull:
    case kKwEnclose: case kKwVoronoi: case kKwIsogram:
      break;
    default: ReportSyntaxError(kKwBuffer); return 0;
  }
  NextToken();
  if (!ExpectKeyword(kKwFrom)) return 0;
  char name[kTableNameSize];
  if (!ParseTableName(name)) return 0;
  const bool fromSelection = CompareNoCase(name, "Selection") == 0;
  // In compile mode the tables, the selection and the variables are not looked at (an
  // earlier statement of the text may make them): the clauses are only read.
  const bool check = IsCompileMode();
  TableRecord *source = check ? nullptr : FindStatementTable(name);
  if (!source && !check) return 0;
  // The cells are cut to the editing target's object: it must be one.
  if (!check && op == kKwVoronoi && HasEditTarget() && GetEditTargetCount() > 1) {
    PostError(4, kMsgProcVoronoiTargets, nullptr, nullptr);
    return 0;
  }
  OperationRows rows;
  if (check) {
    // No rows.
  } else if (fromSelection) {
    if (!GetSelectedOperationRows(&rows)) {
      PostError(4, kMsgProcNothingSelected, nullptr, nullptr);
      return 0;
    }
  } else if (!GetAllOperationRows(source, &rows)) {
    PostError(1, kMsgNothingProduced, nullptr, nullptr);
    return 0;
  }
  // The expressions read the rows through their base table: the selection's own table
  // is closed when an operation replaces the selection with the rows it writes.
  TableRecord *bind = fromSelection && rows.table ? rows.table : source;
  TableRecord *output = nullptr;
  Value *array = nullptr, *slot = nullptr;
  std::uint16_t index = 0;
  int toVariable = 0, toTable = 0, widthGiven = 0, typeGiven = 0;
  FieldUpdateList fields, width;
  CreateObjectRequest request;
  IsogramRequest isogram;
  bool connectionGiven = false;
  request.operation = op;
  request.units = GetUnitsInForce(kUnitKindDistance);
  auto mixes = [&](bool variableClause) {
    if (variableClause ? toTable : toVariable) {
      PostError(4, kMsgProcIntoBoth, nullptr, nullptr);
      return true;
    }
    (variableClause ? toVariable : toTable) = 1;
    return false;
  };
  for (;;) {
    if (IsKeyword(kKwInto)) {
      NextToken();
      if (IsKeyword(kKwVariable)) {
        if (op == kKwIsogram) {
          // Its regions are rows, one per point and band.
          PostError(4, kMsgProcClauseNotAllowed, "Into Variable", nullptr);
          return 0;
        }
        if (mixes(true)) return 0;
        if (!ParseVariableRef(&array, &slot, &index, 0)) return 0;
        Value *target = check ? nullptr : FollowVariableReference(array, index, nullptr, nullptr);
        if (!check && (!target || target->tag != kTagObject)) {
          PostError(4, kMsgWrongValueType, nullptr, nullptr);
          return 0;
        }
      } else {
        if (!ExpectKeyword(kKwTable)) return 0;
        if (mixes(false)) return 0;
        if (!ParseTableName(name)) return 0;
        if (!check && !(output = FindStatementTable(name))) return 0;
      }
    } else if (IsKeyword(kKwWidth)) {
      if (op != kKwBuffer) {
        PostError(4, kMsgProcClauseNotAllowed, "Width", nullptr);
        return 0;
      }
      NextToken();
      FieldUpdateEntry e;
      std::uint16_t cls = 0;
      if (!ParseExpressionCode(&e.code, &cls) || !e.code) return 0;
      void *tables[1] = {bind};
      if (check) {
        ffree2(&e.code);
      } else if (!ResolveExpressionNames(1, tables, &e.code)) {
        ffree2(&e.code);
        return 0;
      }
      for (FieldUpdateEntry &old : width.entries)
        if (old.code) ffree2(&old.code);
      width.entries.clear();
      width.entries.push_back(e);
      std::int16_t units = static_cast<std::int16_t>(request.units);
      if (!ParseUnitsClause(kUnitKindDistance, &units)) return 0;
      request.units = units;
      std::int16_t type = -1;
      if (!ParseDistanceTypeClause(&type)) return 0;
      typeGiven = type >= 0;
      request.method = type < 0 ? 0 : type;
      widthGiven = 1;
    } else if (IsKeyword(kKwResolution)) {
      if (op != kKwBuffer) {
        PostError(4, kMsgProcClauseNotAllowed, "Resolution", nullptr);
        return 0;
      }
      NextToken();
      double n = 0;
      if (!ParseDoubleClause(&n)) return 0;
      if (check) continue;
      // The range first: a number beyond any integer is not converted to find out.
      if (!(n >= kBufferResolutionMin && n <= kBufferResolutionMax) ||
          n != static_cast<double>(static_cast<std::int32_t>(n))) {
        PostError(4, 869, std::to_string(kBufferResolutionMin).c_str(),
                  std::to_string(kBufferResolutionMax).c_str());
        char value[40];
        std::snprintf(value, sizeof value, "%g", n);
        PostError(4, kMsgClauseValueRange, "Resolution", value);
        return 0;
      }
      request.resolution = static_cast<std::int32_t>(n);
    } else if (IsKeyword(kKwData)) {
      if (mixes(false)) return 0;
      NextToken();
      if (!ParseDataItems(output ? output : bind, bind, &fields, op == kKwIsogram ? kDataItemsIsogram : 1)) return 0;
    } else if (IsKeyword(kKwConnection)) {
      if (op != kKwIsogram) {
        PostError(4, kMsgProcClauseNotAllowed, "Connection", nullptr);
        return 0;
      }
      if (connectionGiven) {
        PostError(4, kMsgProcClauseNotAllowed, "Connection", nullptr);
        return 0;
      }
      connectionGiven = true;
      NextToken();
      if (!ParseIsogramClause(&isogram)) return 0;
    } else if (IsKeyword(kKwGroup)) {
      if (op == kKwIsogram) {
        PostError(4, kMsgProcClauseNotAllowed, "Group By", nullptr);
        return 0;
      }
      if (mixes(false)) return 0;
      NextToken();
      if (!ExpectKeyword(kKwBy)) return 0;
      char column[kTableNameSize];
      if (!ParseTableName(column)) return 0;
      if (!check && !ParseGroupByColumn(column, bind, op, &request.groupColumn)) return 0;
    } else {
      break;
    }
  }
  if (op == kKwBuffer && !widthGiven) {
    ReportSyntaxError(kKwWidth);
    return 0;
  }
  if (op == kKwIsogram && !connectionGiven) {
    ReportSyntaxError(kKwConnection);
    return 0;
  }
  if (check) return 1;
  if (op == kKwIsogram) {
    TableOperationScope operation(kOperationConvert);
    return operation.End(RunIsogramRegions(isogram, &rows, output, &fields));
  }
  if (widthGiven) {
    // A method the coordinate system does not allow is corrected, with a warning when
    // the statement asked for it.
    CoordSys cs{};
    if (GetTableCoordSys(output ? output : source, &cs)) {
      if (request.method == 1 && cs.projectionType == kProjLongLat) {
        if (typeGiven) PostError(1, kMsgCartesianNotPossible, nullptr, nullptr);
        request.method = 0;
      } else if (request.method == 0 && cs.projectionType == kProjNonEarth) {
        if (typeGiven) PostError(1, kMsgSphericalNotPossible, nullptr, nullptr);
        request.method = 1;
      }
    }
  }
  request.width = &width;
  if (toVariable) {
    ObjectHandle made = nullptr;
    if (!(op == kKwVoronoi ? RunVoronoiOperation(&rows, nullptr, &fields, &made)
                           : RunCreateObjectOperation(request, &rows, nullptr, &fields, &made)))
      return 0;
    ObjectRecord *r = LockObject(made);
    Value v{};
    const int ok = MakeObjectValue(r, GetCurrentCoordSysIndex(), &v);
    UnlockObject(made);
    FreeObject(&made);
    if (!ok) return 0;
    Value *target = FollowVariableReference(array, index, nullptr, nullptr);
    if (!target) {
      FreeValue(&v);
      return 0;
    }
    FreeValue(target);
    *target = v;
    return 1;
  }
  // The rows written (and the selection's rows a result replaces) are one operation.
  TableOperationScope operation(op == kKwVoronoi ? kOperationVoronoi
                                : op == kKwBuffer ? kOperationBuffer
                                                  : kOperationConvert);
  if (op == kKwVoronoi) return operation.End(RunVoronoiUnderMeter(&rows, output, &fields));
  return operation.End(RunCreateObjectOperation(request, &rows, output, &fields, nullptr));
}

}  // namespace cv
