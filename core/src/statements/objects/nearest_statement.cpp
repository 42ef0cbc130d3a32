// Nearest | Farthest [count | All] From {Table t | Variable v} To t2 Into t3
//   [Type {Spherical | Cartesian}] [Ignore [Contains] [Min d] [Max d] [Units u]] [Data ...]
// The clauses are read and checked here; the search and the rows written are the object
// processing layer's (RunNearestOperation).
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "language/clauses/clause_parsers.h"
#include "coordsys/coordsys.h"
#include "tables/edits/edit_store.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "objects/object_operations.h"
#include "objects/object_processing.h"
#include "objects/object_values.h"
#include "tables/open_tables.h"
#include "foundation/message_ids.h"
#include "statements/objects/object_statements_internal.h"
#include "statements/tables/table_statements_internal.h"
#include "language/lexer/token.h"

namespace cv {

namespace {

// A table of the statement: open and able to hold objects. In compile mode only its name
// is read (an earlier statement of the text may open it), and there is none.
int MappableTable(TableRecord **out) {
  char name[kTableNameSize];
  *out = nullptr;
  if (!ParseTableName(name)) return 0;
  if (IsCompileMode()) return 1;
  TableRecord *t = FindStatementTable(name);
  if (!t) return 0;
  CoordSys cs{};
  if (!GetTableCoordSys(t, &cs)) {
    PostError(4, kMsgTableNotUsable, t->name, nullptr);
    return 0;
  }
  *out = t;
  return 1;
}

// The from row's values for the Data clause when the from and to tables share a storage
// (one is a query over the other, or both over one table): reading the to row loads that
// storage and would replace them. The names of the from table are bound to the columns
// of a storage of its own, which takes a copy of the from row's values (the columns the
// clause names, the object, the RowID) while that row is current.
class FromRowCopy {
 public:
  explicit FromRowCopy(TableRecord *from) : from_(from) {}
  FromRowCopy(const FromRowCopy &) = delete;
  FromRowCopy &operator=(const FromRowCopy &) = delete;
  ~FromRowCopy() {
    for (Slot &slot : slots_) ffree2(&slot.code);
    if (storage_) {
      for (int i = 0; i < storage_->fieldCount; ++i) FreeValue(&storage_->fields[i].value);
      ffree2(&storage_->fields);
      ffree2(&storage_);
    }
  }

  // Whether the two tables read one storage, so that the from table needs the copy.
  static bool Needed(const TableRecord *from, const TableRecord *to) {
    if (!from || !to || from == to) return false;
    for (int i = 0; i < from->memberCount; ++i)
      for (int j = 0; j < to->memberCount; ++j)
        if (from->members[i] && from->members[i] == to->members[j]) return true;
    return false;
  }

  static int Redirect(void *context, ResolvedColumn *column) {
    return static_cast<FromRowCopy *>(context)->Bind(column);
  }

  static void Read(void *context) { static_cast<FromRowCopy *>(context)->Fill(); }

  // The copy's storage, with a field for each column the clause may name: the codes
  // bound to it must see it where it is.
  bool Prepare() {
    if (!falloc2(sizeof(TableStorage), &storage_, nullptr)) return false;
    if (!falloc2(static_cast<std::uint32_t>(kSlots * sizeof(FieldDef)), &storage_->fields, nullptr)) return false;
    storage_->fieldCount = kSlots;
    return true;
  }

 private:
  // Column numbers below those that stand for the object and the RowID.
  static constexpr int kSlots = kRowIdColumn;
  struct Slot {
    std::uint8_t source;  // the from table's column, kObjectColumn or kRowIdColumn
    MemHandle code;       // the copy's field of that column
  };

  int Bind(ResolvedColumn *column) {
    if (column->table != from_ || !storage_) return 1;
    std::size_t k = 0;
    while (k < slots_.size() && slots_[k].source != column->column) ++k;
    if (k == slots_.size()) {
      if (slots_.size() == kSlots) {
        PostError(4, kMsgExpressionTooLong, nullptr, nullptr);
        return 0;
      }
      Slot slot{column->column, nullptr};
      if (!MakeColumnExpression(&slot.code, storage_, static_cast<std::uint8_t>(k))) return 0;
      static_cast<std::uint8_t *>(slot.code)[1] = kOperandColumn;
      slots_.push_back(slot);
    }
    column->column = static_cast<std::uint8_t>(k);
    column->code = static_cast<const ExpressionCode *>(slots_[k].code);
    return 1;
  }

  void Fill() {
    // A value that cannot be read leaves its field empty, as an entry that cannot be
    // evaluated does; its message is not the run's.
    SavedErrors saved;
    SaveErrors(&saved);
    for (std::size_t k = 0; k < slots_.size(); ++k) {
      const std::uint8_t source = slots_[k].source;
      Value v{};
      int ok = 0;
      if (source == kObjectColumn) {
        v.tag = kTagRowObject;
        v.u.rowSource = from_;
        ok = GetRowObjectValue(&v);
      } else if (source == kRowIdColumn) {
        const TableBindingHooks &h = GetTableBindingHooks();
        v.tag = kTagInteger;
        v.u.integer = h.currentRowId ? h.currentRowId(from_) : from_->currentRow;
        ok = 1;
      } else if (source < from_->columnCount) {
        ok = EvaluateColumnExpression(&from_->columns[source], &v);
      }
      if (!ok) {
        FreeValue(&v);
        v = Value{};
      }
      FreeValue(&storage_->fields[k].value);
      storage_->fields[k].value = v;
    }
    RestoreErrors(&saved);
  }

  TableRecord *from_;
  TableStorage *storage_ = nullptr;
  std::vector<Slot> slots_;
};

// The failure of a clause names it and every clause after it, as the statement reads them.
void ClauseFailed(int firstClause, const char *statement) {
  static const char *const words[] = {"From", "To", "Into"};
  for (int i = firstClause; i < 3; ++i) PostError(4, kMsgUnknownWordAfter, words[i], statement);
}

}  // namespace

int RunNearestStatement(int nearest) {
  const char *statement = nearest ? "Nearest" : "Farthest";
  NextToken();  // past the statement's word
  std::int32_t count = 1;
  if (IsKeyword(kKwAll)) {
    NextToken();
    count = -1;
  } else if (!IsKeyword(kKwFrom)) {
    if (!ParseLongClause(&count) || count < 0) {
      ClauseFailed(0, statement);
      return 0;
    }
  }
  if (!ExpectKeyword(kKwFrom)) {
    ClauseFailed(0, statement);
    return 0;
  }
  const bool check = IsCompileMode();
  TableRecord *from = nullptr;
  ObjectHandle fromObject = nullptr;
  CoordSys fromObjectCs{};
  struct FreeLater {
    ObjectHandle *h;
    ~FreeLater() {
      if (*h) FreeObject(h);
    }
  } freeFrom{&fromObject};
  if (IsKeyword(kKwVariable)) {
    Value *array = nullptr, *slot = nullptr;
    std::uint16_t index = 0;
    if (!ParseVariableRef(&array, &slot, &index, 0)) {
      ClauseFailed(0, statement);
      return 0;
    }
    Value *value = check ? nullptr : FollowVariableReference(array, index, nullptr, nullptr);
    int csIndex = 0;
    if (check) {
      // Only read.
    } else if (!value || value->tag != kTagObject || ObjectFromValue(value, &fromObject, &fromObjectCs, &csIndex)) {
      PostError(4, kMsgWrongValueType, nullptr, nullptr);
      ClauseFailed(0, statement);
      return 0;
    }
  } else {
    if (!ExpectKeyword(kKwTable)) {
      ClauseFailed(0, statement);
      return 0;
    }
    if (!MappableTable(&from)) {
      ClauseFailed(0, statement);
      return 0;
    }
  }
  TableRecord *to = nullptr, *into = nullptr;
  if (!ExpectKeyword(kKwTo) || !MappableTable(&to)) {
    ClauseFailed(1, statement);
    return 0;
  }
  if (!ExpectKeyword(kKwInto) || !MappableTable(&into)) {
    ClauseFailed(2, statement);
    return 0;
  }
  CoordSys intoCs{};
  if (into) GetTableCoordSys(into, &intoCs);
  NearestRequest request;
  request.nearest = nearest;
  request.from = from;
  request.to = to;
  request.into = into;
  request.count = count;
  // The default method suits the into table's system (cartesian on a NonEarth one).
  request.method = GetCoordSysProjection(&intoCs) == kProjNonEarth ? kMeasureCartesian : kMeasureSpherical;
  request.units = GetUnitsInForce(kUnitKindDistance);
  FieldUpdateList fields;
  request.fields = &fields;
  FromRowCopy fromCopy(from);
  const bool copyFrom = FromRowCopy::Needed(from, to);
  if (copyFrom && !fromCopy.Prepare()) return 0;
  for (;;) {
    if (IsKeyword(kKwType)) {
      std::int16_t type = -1;
      if (!ParseDistanceTypeClause(&type)) return 0;
      if (check) continue;
      if (type == kMeasureCartesian && GetCoordSysProjection(&intoCs) == kProjLongLat) {
        PostError(4, kMsgCartesianNotPossible, nullptr, nullptr);
        return 0;
      }
      if (type == kMeasureSpherical && GetCoordSysProjection(&intoCs) == kProjNonEarth) {
        PostError(4, kMsgSphericalNotPossible, nullptr, nullptr);
        return 0;
      }
      if (type >= 0) request.method = type;
    } else if (IsKeyword(kKwIgnore)) {
      NextToken();
      for (;;) {
        if (IsKeyword(kKwContains)) {
          NextToken();
          request.overlapCheck = 0;
        } else if (IsKeyword(kKwMin) || IsKeyword(kKwMax)) {
          const bool isMin = IsKeyword(kKwMin);
          NextToken();
          double d = 0;
          if (!ParseDoubleClause(&d)) return 0;
          if (check) continue;
          const double low = isMin ? 0 : std::max(0.0, request.minDistance);
          if (d < low) {
            char text[64];
            std::snprintf(text, sizeof text, "%f", d);
            PostError(4, kMsgClauseValueRange, isMin ? "Min" : "Max", text);
            return 0;
          }
          (isMin ? request.minDistance : request.maxDistance) = d;
        } else if (IsKeyword(kKwUnits)) {
          std::int16_t units = static_cast<std::int16_t>(request.units);
          if (!ParseUnitsClause(kUnitKindDistance, &units)) return 0;
          request.units = units;
        } else {
          break;
        }
      }
      if (!check && request.maxDistance >= 0 && request.minDistance > request.maxDistance) {
        char text[64];
        std::snprintf(text, sizeof text, "%f", request.maxDistance);
        PostError(4, kMsgClauseValueRange, "Max", text);
        return 0;
      }
    } else if (IsKeyword(kKwData)) {
      NextToken();
      if (!ParseDataItems(into, from ? from : to, &fields, 0, to, copyFrom ? FromRowCopy::Redirect : nullptr,
                          &fromCopy))
        return 0;
    } else {
      break;
    }
  }
  if (check || count == 0) return 1;  // nothing asked, nothing done
  if (fromObject) {
    request.fromObject = fromObject;
    request.fromObjectCs = &fromObjectCs;
  }
  if (copyFrom) {
    request.fromRowRead = FromRowCopy::Read;
    request.fromRowContext = &fromCopy;
  }
  TableOperationScope operation(kOperationConvert);
  return operation.End(RunNearestOperation(request));
}

}  // namespace cv
