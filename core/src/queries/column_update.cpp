// The Add Column engine: a column of the target table computed from the rows of a source
// table that match each target row.
//
// Every value is computed before anything is written, so a failing expression leaves the
// table untouched. The source is read once up front (each row's join value or object,
// objects moved into the target's coordinate system); each target row then scans those
// for its matches (bounding rectangles first for spatial matches) and only the matching
// source rows are fetched to evaluate the value and weight expressions.
//
// Proportional aggregates weight each source row by the area the two objects share: Sum
// and WtAvg by the share of the source object inside the target object, Avg by the share
// of the target object inside the source object. Where no area can be computed (a point
// or a line), the weight is 1 when the centroid of one lies inside the other region, else 0.
#include <cstring>
#include <vector>

#include "queries/column_update.h"
#include "coordsys/coordsys.h"
#include "tables/edits/edit_store.h"
#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "objects/object_operations.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "queries/queries.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "tables/structure/table_structure.h"
#include "queries/temporary_columns.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

struct SourceRow {
  std::int32_t row;
  Value key;            // kMatchColumns
  ObjectHandle object;  // spatial matches, in the target's coordinate system
};

struct SourceRows {
  std::vector<SourceRow> rows;
  ~SourceRows() {
    for (SourceRow &r : rows) {
      FreeValue(&r.key);
      if (r.object) FreeObject(&r.object);
    }
  }
};

// The current row's object of the table (a copy), or null.
ObjectHandle RowObject(TableRecord *table) {
  ObjectHandle copy = nullptr;
  char type[64];
  if (!GetRowObjectTypeName(table, type, sizeof type, &copy)) return nullptr;
  return copy;
}

int ReadSourceRows(const ColumnUpdateRequest &r, const CoordTransform *transform, SourceRows *out) {
  const std::int32_t count = GetTableRowCount(r.source);
  for (std::int32_t row = 1; row <= count; ++row) {
    if (!FetchRow(r.source, kFetchRow, row)) {
      if (GetErrorStack() && GetErrorStack()->entryCount > 0) return 0;
      continue;
    }
    SourceRow s{};
    s.row = row;
    if (r.match == kMatchColumns) {
      if (!EvaluateExpression(static_cast<const ExpressionCode *>(r.source->columns[r.sourceColumn].code),
                              &s.key))
        return 0;
    } else {
      s.object = RowObject(r.source);
      if (!s.object) continue;
      if (transform) TransformObject(s.object, transform);
    }
    out->rows.push_back(s);
  }
  return 1;
}

// The share of a's area inside b; without areas, 1 when the centroid of the one lies in
// the other region.
double ShareOf(const ObjectRecord *a, const ObjectRecord *b, const CoordSys *cs) {
  double f = 0;
  if (ComputeProportionOverlap(a, b, &f, cs)) return f;
  if (IsAreaObject(b->type) && IsCentroidWithin(a, b)) return 1;
  if (IsAreaObject(a->type) && IsCentroidWithin(b, a)) return 1;
  return 0;
}

// The empty value written where no source row matches.
int EmptyValueFor(unsigned type, Value *v) {
  if (IsNumericColumnType(type)) return SetValueFromDouble(0, kTagFloat, v);
  return MakeValue(v, kTagChar, "");
}

// The value of one target row over its matching source rows.
int ComputeRowValue(const ColumnUpdateRequest &r, const SourceRows &sources, const Value *key,
                    const ObjectRecord *object, const CoordSys *cs, unsigned type, Value *out) {
  const bool spatial = r.match != kMatchColumns;
  const bool proportional = r.proportional && spatial;
  double s = 0, w = 0, best = 0;
  long n = 0;
  bool haveFirst = false;
  for (const SourceRow &src : sources.rows) {
    if (spatial) {
      if (!ObjectMBRsOverlap(src.object, object) ||
          !TestSpatialRelation(src.object, object, static_cast<unsigned>(r.match)))
        continue;
    } else {
      int order = 1;
      if (!CompareValues(key, &src.key, &order, 0) || order != 0) continue;
    }
    ++n;
    if (r.aggregate == kColumnAggCount) continue;
    if (!FetchRow(r.source, kFetchRow, src.row)) return 0;
    Value v{};
    if (!EvaluateExpression(r.value, &v)) return 0;
    if (r.aggregate == kColumnAggNone) {
      *out = v;
      return 1;
    }
    double x = 0;
    const int numeric = ValueToDouble(&v, &x);
    FreeValue(&v);
    if (!numeric) return 0;
    switch (r.aggregate) {
      case kColumnAggSum:
        s += proportional ? ShareOf(src.object, object, cs) * x : x;
        break;
      case kColumnAggMin:
        if (!haveFirst || x < best) best = x;
        haveFirst = true;
        break;
      case kColumnAggMax:
        if (!haveFirst || x > best) best = x;
        haveFirst = true;
        break;
      case kColumnAggAvg:
        if (proportional) {
          const double f = ShareOf(object, src.object, cs);
          s += f * x;
          w += f;
        } else {
          s += x;
        }
        break;
      case kColumnAggWtAvg: {
        Value wv{};
        double weight = 0;
        if (!r.weight || !EvaluateExpression(r.weight, &wv)) return 0;
        const int ok = ValueToDouble(&wv, &weight);
        FreeValue(&wv);
        if (!ok) return 0;
        if (proportional) weight *= ShareOf(src.object, object, cs);
        s += x * weight;
        w += weight;
        break;
      }
      default:
        return 0;
    }
  }
  double result = 0;
  switch (r.aggregate) {
    case kColumnAggCount: result = static_cast<double>(n); break;
    case kColumnAggSum: result = s; break;
    case kColumnAggMin:
    case kColumnAggMax: result = best; break;
    case kColumnAggAvg: result = proportional ? (w != 0 ? s / w : 0) : (n ? s / static_cast<double>(n) : 0); break;
    case kColumnAggWtAvg: result = w != 0 ? s / w : s; break;
    default: break;
  }
  if (n == 0 && r.aggregate != kColumnAggCount) return EmptyValueFor(type, out);
  return SetValueFromDouble(result, IsNumericColumnType(type) ? type : kTagFloat, out);
}

using Computed = ComputedValue;

struct ComputedRows {
  std::vector<Computed> rows;
  ~ComputedRows() { FreeComputedValues(&rows); }
};

int ComputeColumn(const ColumnUpdateRequest &r, unsigned type, std::vector<Computed> *out) {
  CoordSys targetCs{}, sourceCs{};
  CoordTransform transform;
  const CoordTransform *moveSource = nullptr;
  if (r.match != kMatchColumns) {
    if (!r.target->objectMember || !GetTableCoordSys(r.target, &targetCs)) {
      PostError(4, kMsgColumnUpdateNoObjects, r.target->name, nullptr);
      return 0;
    }
    if (!r.source->objectMember || !GetTableCoordSys(r.source, &sourceCs)) {
      PostError(4, kMsgColumnUpdateNoObjects, r.source->name, nullptr);
      return 0;
    }
    InitCoordTransform(&transform, &sourceCs, &targetCs);
    if (!TransformIsIdentity(&transform)) moveSource = &transform;
  }
  SavedRow savedTarget{}, savedSource{};
  SaveCurrentRow(&savedTarget, r.target);
  SaveCurrentRow(&savedSource, r.source);
  SourceRows sources;
  int ok = ReadSourceRows(r, moveSource, &sources);
  const std::int32_t count = ok ? GetTableRowCount(r.target) : 0;
  for (std::int32_t row = 1; ok && row <= count; ++row) {
    if (!FetchRow(r.target, kFetchRow, row)) continue;
    Value key{};
    ObjectHandle object = nullptr;
    if (r.match == kMatchColumns) {
      ok = EvaluateExpression(static_cast<const ExpressionCode *>(r.target->columns[r.targetColumn].code), &key);
    } else {
      object = RowObject(r.target);
    }
    Computed c{};
    c.row = row;
    if (ok) {
      if (r.match != kMatchColumns && !object) ok = EmptyValueFor(type, &c.value);
      else ok = ComputeRowValue(r, sources, &key, object, &targetCs, type, &c.value);
    }
    FreeValue(&key);
    if (object) FreeObject(&object);
    if (ok) out->push_back(c);
    else FreeValue(&c.value);
  }
  RestoreCurrentRow(&savedTarget);
  RestoreCurrentRow(&savedSource);
  return ok;
}

TableStorage *WritableBase(TableRecord *t) {
  if (!t || t->tableType != kTableOrdinary || t->storageClass != kClassBase || !t->ownsMembers ||
      t->memberCount < 1 || !t->members[0]) {
    PostError(4, kMsgTableNotUsable, t ? t->name : "", nullptr);
    return nullptr;
  }
  if (t->access == kAccessReadOnly || t->members[0]->access == kAccessReadOnly) {
    PostError(4, kMsgTableNotUsable, t->name, nullptr);
    PostTableReadOnlyReason(t);
    return nullptr;
  }
  return t->members[0];
}

// Writes the values into the column as pending edits of the table.
int WriteValues(TableRecord *t, int column, const std::vector<Computed> &rows) {
  TableStorage *s = WritableBase(t);
  if (!s) return 0;
  for (const Computed &c : rows) {
    ColumnAssignment a{};
    a.column = column;
    a.kind = kAssignConstant;
    a.value = c.value;
    if (!UpdateRows(t, s, &a, 1, c.row, 0, 0)) return 0;
  }
  return 1;
}

// The values as a new column of the table's files will hold them (cut, rounded, converted),
// in place; 0 (posted) when the column cannot hold one of them.
int FitNewColumnValues(const TableRecord *t, const char *name, unsigned type, int width,
                       int decimals, std::vector<Computed> *rows) {
  const TableStorage *s = t && t->memberCount > 0 ? t->members[0] : nullptr;
  if (!s) return 0;
  FieldDef f{};
  strcpyn(f.name, name, sizeof f.name);
  f.type = static_cast<decltype(f.type)>(type);
  f.width = static_cast<decltype(f.width)>(width);
  f.decimals = static_cast<decltype(f.decimals)>(decimals);
  for (Computed &c : *rows) {
    if (!c.value.tag) continue;
    Value fitted{};
    if (!FitValueToColumn(s, f, c.value, &fitted)) return 0;
    FreeValue(&c.value);
    c.value = fitted;
  }
  return 1;
}

}  // namespace

int UpdateColumnFromTable(const ColumnUpdateRequest *request) {
  if (!request || !request->target || !request->source || !request->column) return 0;
  const ColumnUpdateRequest &r = *request;
  if (!WritableBase(r.target)) return 0;
  if (r.source->tableType != kTableOrdinary) {
    PostError(4, kMsgTableNotUsable, r.source->name, nullptr);
    return 0;
  }
  int existing = -1;
  const bool exists = FindColumn(r.target, r.column, &existing) && existing >= 0 &&
                      existing < r.target->columnCount;
  const unsigned type = exists ? r.target->columns[existing].type : r.type;
  if (r.aggregate != kColumnAggNone && !IsNumericColumnType(type)) {
    PostError(4, kMsgColumnUpdateNeedsNumber, r.column, nullptr);
    return 0;
  }
  if (exists && IsTemporaryColumn(r.target, existing)) {
    PostError(4, kMsgTempColumnReadOnly, r.column, nullptr);
    return 0;
  }
  if (r.dynamic && !exists) {
    // Dynamic columns are computed in no fixed order: one may not read another.
    char name[kTableNameSize] = "";
    if (ExpressionUsesDynamicColumn(r.value, name, sizeof name) ||
        ExpressionUsesDynamicColumn(r.weight, name, sizeof name)) {
      PostError(4, kMsgDynamicColumnSource, name, nullptr);
      return 0;
    }
  }
  ComputedRows rows;
  if (!ComputeColumn(r, type, &rows.rows)) {
    PostError(4, kMsgColumnUpdateFailed, r.column, nullptr);
    return 0;
  }
  if (exists) {
    if (!WriteValues(r.target, existing, rows.rows)) {
      PostError(4, kMsgColumnUpdateFailed, r.column, nullptr);
      return 0;
    }
    return 1;
  }
  // A new column lives beside the table until Commit Table makes it part of the files; it
  // holds from the start what the files will hold.
  if (!FitNewColumnValues(r.target, r.column, r.type, r.width, r.decimals, &rows.rows)) {
    PostError(4, kMsgColumnUpdateFailed, r.column, nullptr);
    return 0;
  }
  if (!AddTemporaryColumn(r.target, r.column, r.type, r.width, r.decimals, &rows.rows,
                          r.dynamic ? &r : nullptr)) {
    PostError(4, kMsgColumnUpdateNotAdded, r.column, nullptr);
    return 0;
  }
  return 1;
}

void FreeComputedValues(std::vector<ComputedValue> *values) {
  if (!values) return;
  for (ComputedValue &c : *values) FreeValue(&c.value);
  values->clear();
}

int ComputeColumnValues(const ColumnUpdateRequest *request, unsigned type,
                        std::vector<ComputedValue> *out) {
  if (!request || !request->target || !request->source || !out) return 0;
  return ComputeColumn(*request, type, out) &&
         FitNewColumnValues(request->target, request->column, type, request->width,
                            request->decimals, out);
}

// Adds the columns to the table's files (a restructure), then writes and saves the values
// of their rows (the rows as numbered before the restructure, which leaves deleted rows
// out).
int AddColumnsAndFill(TableRecord *t, const FieldDef *columns, int count,
                      const std::vector<ComputedValue> *values, std::int32_t rowCountBefore) {
  TableStorage *s = WritableBase(t);
  if (!s || count < 1) return 0;
  char name[kTableNameSize];
  strcpyn(name, t->name, sizeof name);
  std::vector<FieldDef> fields(static_cast<std::size_t>(s->fieldCount + count));
  std::vector<int> positions;
  for (int i = 0; i < s->fieldCount; ++i) {
    FieldDef &f = fields[static_cast<std::size_t>(i)];
    std::memset(&f, 0, sizeof f);
    strcpyn(f.name, s->fields[i].name, sizeof f.name);
    f.type = s->fields[i].type;
    f.width = s->fields[i].width;
    f.decimals = s->fields[i].decimals;
    positions.push_back(i);
  }
  for (int k = 0; k < count; ++k) {
    FieldDef &added = fields[static_cast<std::size_t>(s->fieldCount + k)];
    std::memset(&added, 0, sizeof added);
    strcpyn(added.name, columns[k].name, sizeof added.name);
    added.type = columns[k].type;
    added.width = columns[k].width;
    added.decimals = columns[k].decimals;
    positions.push_back(-1);
  }
  // Rows keep their order; deleted rows do not come over, so live rows move up.
  std::vector<std::int32_t> newRow(static_cast<std::size_t>(rowCountBefore) + 1, 0);
  std::int32_t live = 0;
  for (std::int32_t r = 1; r <= rowCountBefore; ++r)
    if (FetchRow(t, kFetchRow, r)) newRow[static_cast<std::size_t>(r)] = ++live;
  // Every value is checked against its column before the files are rewritten: a value the
  // column cannot hold would otherwise be refused with the new column already in the files.
  for (int k = 0; k < count; ++k) {
    for (const Computed &c : values[k]) {
      if (!c.value.tag) continue;
      Value fitted{};
      if (!FitValueToColumn(s, fields[static_cast<std::size_t>(s->fieldCount + k)], c.value, &fitted))
        return 0;
      FreeValue(&fitted);
    }
  }
  if (!RestructureTable(name, fields.data(), positions.data(), static_cast<int>(fields.size()))) return 0;
  TableRecord *again = nullptr;
  if (!FindTableEntry(name, nullptr, &again, 1) || !again) return 0;
  int ok = 1;
  for (int k = 0; ok && k < count; ++k) {
    int index = -1;
    if (!FindColumn(again, columns[k].name, &index)) {
      ok = 0;
      break;
    }
    std::vector<Computed> moved;
    for (const Computed &c : values[k])
      if (c.row >= 1 && c.row <= rowCountBefore && newRow[static_cast<std::size_t>(c.row)] > 0)
        moved.push_back({newRow[static_cast<std::size_t>(c.row)], c.value});
    ok = WriteValues(again, index, moved);
  }
  TableStorage *fresh = again->members[0];
  if (ok && fresh->editStore) ok = SaveTableEdits(fresh, 0);
  if (!ok) RollbackTable(fresh);
  return ok;
}

int AddColumnWithValues(TableRecord *table, const FieldDef *column, const Value *values, int count) {
  if (!table || !column) return 0;
  if (!WritableBase(table)) return 0;
  const EditStore *store = GetEditStore(table->members[0]);
  if (store && EditStoreEntryCount(store) > 0) {
    PostError(4, 968, table->name, nullptr);
    return 0;
  }
  if (RefuseTemporaryColumns(table->name)) return 0;
  const std::int32_t rowCount = GetTableRowCount(table);
  // Values go to rows 1, 2, ... as a user counts them: live rows.
  std::vector<Computed> rows;
  int next = 0;
  for (std::int32_t r = 1; r <= rowCount && next < count; ++r)
    if (FetchRow(table, kFetchRow, r)) rows.push_back({r, values[next++]});
  if (next < count) {
    PostError(4, kMsgColumnUpdateTooManyValues, table->name, nullptr);
    return 0;
  }
  if (!AddColumnsAndFill(table, column, 1, &rows, rowCount)) {
    PostError(4, kMsgColumnUpdateNotAdded, column->name, nullptr);
    return 0;
  }
  return 1;
}

}  // namespace cv
