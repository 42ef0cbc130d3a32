// The values of a Data clause: each entry is folded over the rows of a group (the first
// row's value for a plain expression, a running number for an aggregate) and finished
// into the value written to the result row. A row whose expression cannot be evaluated
// adds nothing to that entry.
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "objects/object_processing.h"
#include "tables/open_tables.h"

namespace cv {

FieldUpdateList::~FieldUpdateList() {
  for (FieldUpdateEntry &e : entries) {
    if (e.code) ffree2(&e.code);
    FreeValue(&e.value);
  }
}

bool FieldUpdateList::HasAggregate(std::uint16_t aggregate) const {
  for (const FieldUpdateEntry &e : entries)
    if (e.aggregate == aggregate) return true;
  return false;
}

void ClearFieldUpdateValues(FieldUpdateList *list) {
  if (!list) return;
  for (FieldUpdateEntry &e : list->entries) {
    FreeValue(&e.value);
    e.accumulator = 0;
    e.hasValue = 0;
  }
}

namespace {

// Evaluates the entry's expression for the current row; 0 when it cannot.
int EvaluateEntry(const FieldUpdateEntry &e, Value *out) {
  *out = Value{};
  if (!e.code) return 0;
  // A row that cannot be evaluated only adds nothing: its message is not the run's.
  SavedErrors saved;
  SaveErrors(&saved);
  const int ok = EvaluateExpression(static_cast<const ExpressionCode *>(e.code), out);
  RestoreErrors(&saved);
  if (!ok) {
    FreeValue(out);
    *out = Value{};
  }
  return ok;
}

int EvaluateNumber(const FieldUpdateEntry &e, double *n) {
  Value v{};
  if (!EvaluateEntry(e, &v)) return 0;
  const int ok = ValueToDouble(&v, n);
  FreeValue(&v);
  return ok;
}

}  // namespace

void CompileFieldUpdates(FieldUpdateList *list, int first) {
  if (!list) return;
  auto &es = list->entries;
  for (std::size_t i = 0; i < es.size(); ++i) {
    FieldUpdateEntry &e = es[i];
    if (e.role == kRoleWeight) continue;  // folded with its WtAvg
    if (e.aggregate == kDataNone) {
      if (!first && e.hasValue) continue;  // the group's first row wins
      Value v{};
      if (!EvaluateEntry(e, &v)) continue;
      FreeValue(&e.value);
      e.value = Value{};
      DuplicateValue(&e.value, &v);
      FreeValue(&v);
      e.hasValue = 1;
      continue;
    }
    if (e.aggregate == kDataCount) {
      e.accumulator += 1;
      e.hasValue = 1;
      continue;
    }
    double n = 0;
    if (!EvaluateNumber(e, &n)) continue;
    switch (e.aggregate) {
      case kDataSum:
      case kDataAvg:
        e.accumulator += n;
        break;
      case kDataMin:
        if (!e.hasValue || e.accumulator > n) e.accumulator = n;
        break;
      case kDataMax:
        if (!e.hasValue || e.accumulator < n) e.accumulator = n;
        break;
      case kDataProportion:
        e.accumulator = n;
        break;
      case kDataWtAvg:
        if (i + 1 < es.size() && es[i + 1].role == kRoleWeight) {
          double w = 0;
          // Without a weight the row adds nothing to either sum.
          if (!EvaluateNumber(es[i + 1], &w)) continue;
          e.accumulator += n * w;
          es[i + 1].accumulator += w;
          es[i + 1].hasValue = 1;
        } else {
          e.accumulator += n;
        }
        break;
      default:
        break;
    }
    e.hasValue = 1;
  }
}

void CompileFieldUpdatesFromColumns(FieldUpdateList *list, TableRecord *table, int first) {
  if (!list || !table) return;
  auto &es = list->entries;
  for (std::size_t i = 0; i < es.size(); ++i) {
    FieldUpdateEntry &e = es[i];
    // A weighted average needs the row's weight, which only the expressions give.
    if (e.role == kRoleWeight || e.aggregate == kDataWtAvg || e.column < 0 || e.column >= table->columnCount)
      continue;
    if (e.aggregate == kDataNone && !first && e.hasValue) continue;
    Value v{};
    SavedErrors saved;
    SaveErrors(&saved);
    const int ok = EvaluateColumnExpression(&table->columns[e.column], &v);
    RestoreErrors(&saved);
    if (!ok) {
      FreeValue(&v);
      continue;
    }
    if (e.aggregate == kDataNone) {
      FreeValue(&e.value);
      e.value = Value{};
      DuplicateValue(&e.value, &v);
      FreeValue(&v);
      e.hasValue = 1;
      continue;
    }
    double n = 0;
    const int number = ValueToDouble(&v, &n);
    FreeValue(&v);
    if (e.aggregate == kDataCount) {
      e.accumulator += 1;
    } else {
      if (!number) continue;
      if (e.aggregate == kDataSum || e.aggregate == kDataAvg) e.accumulator += n;
      else if (e.aggregate == kDataMin && (!e.hasValue || e.accumulator > n)) e.accumulator = n;
      else if (e.aggregate == kDataMax && (!e.hasValue || e.accumulator < n)) e.accumulator = n;
      else if (e.aggregate == kDataProportion) e.accumulator = n;
    }
    e.hasValue = 1;
  }
}

void FinishFieldUpdates(FieldUpdateList *list, std::int32_t rowCount) {
  if (!list) return;
  auto &es = list->entries;
  for (std::size_t i = 0; i < es.size(); ++i) {
    FieldUpdateEntry &e = es[i];
    if (e.aggregate == kDataAvg && rowCount > 0) e.accumulator /= rowCount;
    if (e.aggregate == kDataWtAvg && i + 1 < es.size() && es[i + 1].role == kRoleWeight &&
        es[i + 1].accumulator != 0)
      e.accumulator /= es[i + 1].accumulator;
    if (e.aggregate != kDataNone && e.role != kRoleWeight) {
      FreeValue(&e.value);
      e.value = Value{};
      SetValueFromDouble(e.accumulator, kTagFloat, &e.value);
    }
  }
}

void ScaleProportionValues(FieldUpdateList *list, double ratio) {
  if (!list) return;
  for (FieldUpdateEntry &e : list->entries)
    if (e.aggregate == kDataProportion) {
      e.accumulator *= ratio;
      FreeValue(&e.value);
      e.value = Value{};
      SetValueFromDouble(e.accumulator, kTagFloat, &e.value);
    }
}

}  // namespace cv
