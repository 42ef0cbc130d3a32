// The column store of temporary columns (see temporary_columns.h).
//
// Each temporary column is one record here; the table's ColumnInfo names the record in a
// computed-source operand, so every reader of the table's columns reaches the values
// through ReadTemporaryValue, which answers the value of the table's current row id.
// Records are never freed while the program runs: a copy of a column's code (a compiled
// expression, a view column) may still name a record after its table closed, and such a
// reading must meet a dropped record and fail with a message, not freed memory. A
// dropped record keeps only its name; its values are freed at once.
//
// Dynamic columns compare the change stamps of their table and source with those seen at
// the last computation; a difference makes the next read compute the whole column again
// (the values of one row can depend on any source row).
#include <algorithm>
#include <cstring>
#include <memory>

#include "tables/structure/column_statistics.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression_text.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "tables/open_tables.h"
#include "tables/table_hooks.h"
#include "queries/query_internal.h"
#include "queries/temporary_columns.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

struct TemporaryColumn {
  std::uint8_t state = kTempColumnDropped;
  char name[kTableNameSize] = "";
  unsigned type = 0;
  int width = 0, decimals = 0;
  TableRecord *target = nullptr;  // null while detached (being made real) or dropped
  std::vector<Value> values;      // by row id; index 0 unused
  int computing = 0;
  // Dynamic columns.
  ColumnUpdateRequest request{};
  MemHandle value = nullptr, weight = nullptr;
  std::uint32_t targetStamp = 0, sourceStamp = 0;
  TemporaryColumn() = default;
  TemporaryColumn(const TemporaryColumn &) = delete;
  TemporaryColumn &operator=(const TemporaryColumn &) = delete;
  ~TemporaryColumn() {
    for (Value &v : values) FreeValue(&v);
    if (value) ffree2(&value);
    if (weight) ffree2(&weight);
  }
};

std::vector<std::unique_ptr<TemporaryColumn>> g_columns;

TemporaryColumn *Live(void *reference) {
  for (auto &c : g_columns)
    if (c.get() == reference) return c.get();
  return nullptr;
}

void FreeValues(TemporaryColumn *c) {
  for (Value &v : c->values) FreeValue(&v);
  c->values.clear();
  c->values.shrink_to_fit();
}

void ForgetSource(TemporaryColumn *c) {
  if (c->value) ffree2(&c->value);
  if (c->weight) ffree2(&c->weight);
  c->request = ColumnUpdateRequest{};
}

void Drop(TemporaryColumn *c) {
  FreeValues(c);
  ForgetSource(c);
  c->state = kTempColumnDropped;
  c->target = nullptr;
}

std::uint32_t Stamp(const TableRecord *t) {
  std::uint32_t stamp = 0;
  if (!t) return 0;
  for (int m = 0; m < t->memberCount && m < kMaxTableMembers; ++m)
    if (t->members[m]) stamp = std::max(stamp, t->members[m]->changeStamp);
  for (int m = 0; m < t->extraStorageCount && m < kMaxExtraStorages; ++m)
    if (t->extraStorages[m]) stamp = std::max(stamp, t->extraStorages[m]->changeStamp);
  for (int i = 0; i < t->sourceTableCount && i < kMaxSourceTables; ++i)
    if (t->sourceTables[i] && t->sourceTables[i] != t) stamp = std::max(stamp, Stamp(t->sourceTables[i]));
  return stamp;
}

// Stores the computed values by row id (taken from the vector).
void StoreValues(TemporaryColumn *c, std::vector<ComputedValue> *computed) {
  FreeValues(c);
  std::int32_t last = 0;
  for (const ComputedValue &v : *computed) last = std::max(last, v.row);
  c->values.assign(static_cast<std::size_t>(last) + 1, Value{});
  for (ComputedValue &v : *computed) {
    if (v.row >= 1) {
      FreeValue(&c->values[static_cast<std::size_t>(v.row)]);
      c->values[static_cast<std::size_t>(v.row)] = v.value;
    } else {
      FreeValue(&v.value);
    }
    v.value = Value{};
  }
  computed->clear();
}

// Computes a dynamic column again. On failure the column keeps its values, no longer
// follows its source, and 980 is posted.
int Recompute(TemporaryColumn *c) {
  if (c->computing) return 1;
  c->computing = 1;
  std::vector<ComputedValue> computed;
  c->request.target = c->target;
  c->request.column = c->name;
  const int ok = ComputeColumnValues(&c->request, c->type, &computed);
  c->computing = 0;
  if (!ok) {
    FreeComputedValues(&computed);
    ForgetSource(c);
    c->state = kTempColumnStatic;
    PostError(4, kMsgColumnUpdateFailed, c->name, nullptr);
    return 0;
  }
  StoreValues(c, &computed);
  c->targetStamp = Stamp(c->target);
  c->sourceStamp = Stamp(c->request.source);
  return 1;
}

int Stale(const TemporaryColumn *c) {
  return c->state == kTempColumnDynamic && !c->computing &&
         (Stamp(c->target) != c->targetStamp || Stamp(c->request.source) != c->sourceStamp);
}

int EmptyValue(unsigned type, Value *out) {
  if (IsNumericColumnType(type)) return SetValueFromDouble(0, type, out);
  return MakeValue(out, kTagChar, "");
}

// The value of the current row of the column's table.
int ReadTemporaryValue(void *reference, std::uint8_t, Value *out) {
  *out = Value{};
  TemporaryColumn *c = Live(reference);
  if (!c || c->state == kTempColumnDropped || !c->target) {
    PostError(4, kMsgTempColumnGone, c ? c->name : "", nullptr);
    return 0;
  }
  if (Stale(c)) Recompute(c);  // a failure keeps the values it had
  TableStorage *s = c->target->memberCount > 0 ? c->target->members[0] : nullptr;
  const std::int32_t row = s ? s->currentRowId : 0;
  if (c->computing || row < 1 || static_cast<std::size_t>(row) >= c->values.size() ||
      c->values[static_cast<std::size_t>(row)].tag == 0)
    return EmptyValue(c->type, out);
  return DuplicateValue(out, &c->values[static_cast<std::size_t>(row)]);
}

// What expression texts and result columns ask of a column: its name, type and width.
int TemporaryColumnInfo(std::uint8_t kind, void *reference, std::uint8_t column, char *name,
                        int nameSize, unsigned *type, int *width) {
  if (kind == kOperandSourceColumn) {
    if (TemporaryColumn *c = Live(reference)) {
      if (name && nameSize > 0) strcpyn(name, c->name, static_cast<std::size_t>(nameSize));
      if (type) *type = c->type;
      if (width) *width = ColumnWidthForType(c->type, c->width);
      return 1;
    }
  }
  return 0;
}

void TableClosing(TableRecord *t) {
  for (auto &p : g_columns) {
    TemporaryColumn *c = p.get();
    if (c->state == kTempColumnDropped) continue;
    if (c->target == t) {
      Drop(c);
    } else if (c->state == kTempColumnDynamic && c->request.source == t) {
      // The source goes: the column keeps what it shows now.
      if (Stale(c)) Recompute(c);
      ForgetSource(c);
      c->state = kTempColumnStatic;
    }
  }
}

TemporaryColumn *Record(const TableRecord *t, int column) {
  if (!t || column < 0 || column >= t->columnCount || !t->columns) return nullptr;
  void *ref = nullptr;
  std::uint8_t col = 0;
  const auto *code = static_cast<const ExpressionCode *>(t->columns[column].code);
  if (!code || !FindDerivedColumnRef(code, &ref, &col, 1)) return nullptr;
  TemporaryColumn *c = Live(ref);
  return c && c->target == t && c->state != kTempColumnDropped ? c : nullptr;
}

int AppendColumnInfo(TableRecord *t, TemporaryColumn *c) {
  MemHandle code = nullptr;
  if (!MakeColumnExpression(&code, c, 0)) return 0;
  const auto size = static_cast<std::uint32_t>(sizeof(ColumnInfo)) * static_cast<std::uint32_t>(t->columnCount + 1);
  if (!(t->columns ? ReallocHandle(size, &t->columns, nullptr) : falloc2(size, &t->columns, nullptr))) {
    ffree2(&code);
    return 0;
  }
  ColumnInfo &info = t->columns[t->columnCount];
  std::memset(&info, 0, sizeof info);
  strcpyn(info.name, c->name, sizeof info.name);
  info.type = static_cast<std::uint8_t>(c->type);
  info.decimals = static_cast<std::int8_t>(c->decimals);
  const int width = ColumnWidthForType(c->type, c->width);
  info.width = static_cast<std::uint8_t>(width < 0 ? 0 : (width > 255 ? 255 : width));
  info.editable = 0;
  SetColumnDisplayWidth(&info);
  info.code = code;
  ++t->columnCount;
  return 1;
}

}  // namespace

int AddTemporaryColumn(TableRecord *t, const char *name, unsigned type, int width, int decimals,
                       std::vector<ComputedValue> *values, const ColumnUpdateRequest *dynamicRequest) {
  auto refuse = [&](unsigned id, const char *arg) {
    if (values) FreeComputedValues(values);
    PostError(4, id, arg, nullptr);
    return 0;
  };
  if (!t || !name) return refuse(kMsgTableNotUsable, t ? t->name : "");
  if (t->tableType != kTableOrdinary || t->storageClass != kClassBase || t->memberCount < 1 ||
      !t->members[0])
    return refuse(kMsgTableNotUsable, t->name);
  int existing = -1;
  if (FindColumn(t, name, &existing)) return refuse(kMsgColumnExists, name);
  auto record = std::make_unique<TemporaryColumn>();
  TemporaryColumn *c = record.get();
  c->state = dynamicRequest ? kTempColumnDynamic : kTempColumnStatic;
  strcpyn(c->name, name, sizeof c->name);
  c->type = type;
  c->width = width;
  c->decimals = decimals;
  c->target = t;
  if (!AppendColumnInfo(t, c)) return refuse(kMsgColumnUpdateNotAdded, name);
  if (values) StoreValues(c, values);
  if (dynamicRequest) {
    c->request = *dynamicRequest;
    c->request.valueHandle = c->request.weightHandle = nullptr;
    if (dynamicRequest->valueHandle) {
      c->value = *dynamicRequest->valueHandle;
      *dynamicRequest->valueHandle = nullptr;
    }
    if (dynamicRequest->weightHandle) {
      c->weight = *dynamicRequest->weightHandle;
      *dynamicRequest->weightHandle = nullptr;
    }
    c->request.value = static_cast<const ExpressionCode *>(c->value);
    c->request.weight = static_cast<const ExpressionCode *>(c->weight);
    c->targetStamp = Stamp(t);
    c->sourceStamp = Stamp(c->request.source);
  }
  g_columns.push_back(std::move(record));
  return 1;
}

int TableHasTemporaryColumns(const TableRecord *t) {
  if (!t) return 0;
  for (int i = 0; i < t->columnCount; ++i)
    if (Record(t, i)) return 1;
  return 0;
}

int RefuseTemporaryColumns(const char *tableName) {
  TableRecord *t = tableName ? FindTable(tableName) : nullptr;
  if (!TableHasTemporaryColumns(t)) return 0;
  PostError(4, kMsgTempColumnsBeforeRewrite, t->name, nullptr);
  return 1;
}

int IsTemporaryColumn(const TableRecord *t, int column) { return Record(t, column) ? 1 : 0; }

int GetTemporaryColumnOrigin(const TableRecord *t, int column, TemporaryColumnOrigin *out) {
  TemporaryColumn *c = Record(t, column);
  if (!c || !out) return 0;
  *out = TemporaryColumnOrigin{};
  out->name = c->name;
  out->type = c->type;
  out->width = c->width;
  out->decimals = c->decimals;
  out->state = c->state;
  if (c->state == kTempColumnDynamic) out->request = c->request;
  return 1;
}

int TemporaryColumnState(const TableRecord *t, const char *name) {
  int index = -1;
  if (!t || !name || !FindColumn(t, name, &index)) return kTempColumnDropped;
  TemporaryColumn *c = Record(t, index);
  return c ? static_cast<int>(c->state) : static_cast<int>(kTempColumnDropped);
}

int ExpressionUsesDynamicColumn(const ExpressionCode *code, char *name, int size) {
  if (!code) return 0;
  const ExpressionCode *p = code;
  std::uint8_t byte = 0;
  std::uint16_t word = 0;
  for (std::uint8_t op; (op = ReadExpressionCode(&p, &byte, &word)) != kOpEnd;) {
    if (op != kOpOperand || byte != kOperandSourceColumn) continue;
    TemporaryColumn *c = Live(ReadCodeRef(code + word));
    if (c && c->state == kTempColumnDynamic) {
      if (name && size > 0) strcpyn(name, c->name, static_cast<std::size_t>(size));
      return 1;
    }
  }
  return 0;
}

int FixTemporaryColumn(TableRecord *t, const char *name) {
  int index = -1;
  if (!t || !name || !FindColumn(t, name, &index)) return 0;
  TemporaryColumn *c = Record(t, index);
  if (!c) return 0;
  if (c->state != kTempColumnDynamic) return 1;
  if (Stale(c) && !Recompute(c)) return 0;
  ForgetSource(c);
  c->state = kTempColumnStatic;
  return 1;
}

int MakeTemporaryColumnsReal(TableRecord *t) {
  if (!TableHasTemporaryColumns(t)) return 1;
  char tableName[kTableNameSize];
  strcpyn(tableName, t->name, sizeof tableName);
  // Bring dynamic columns up to date, then take the columns off the table: the restructure
  // closes and opens the table again, and must see only the columns of its files.
  std::vector<TemporaryColumn *> moving;
  for (int i = 0; i < t->columnCount; ++i) {
    TemporaryColumn *c = Record(t, i);
    if (!c) continue;
    if (Stale(c)) Recompute(c);
    moving.push_back(c);
  }
  std::vector<FieldDef> fields;
  std::vector<std::vector<ComputedValue>> values;
  for (TemporaryColumn *c : moving) {
    FieldDef f{};
    strcpyn(f.name, c->name, sizeof f.name);
    f.type = static_cast<decltype(f.type)>(c->type);
    f.width = static_cast<decltype(f.width)>(c->width);
    f.decimals = static_cast<decltype(f.decimals)>(c->decimals);
    fields.push_back(f);
    std::vector<ComputedValue> column;
    for (std::size_t row = 1; row < c->values.size(); ++row)
      if (c->values[row].tag) column.push_back({static_cast<std::int32_t>(row), c->values[row]});
    values.push_back(std::move(column));  // borrowed: the record keeps ownership
  }
  for (int i = t->columnCount - 1; i >= 0; --i)
    if (Record(t, i)) RemoveColumnInfo(&t->columns, &t->columnCount, i);
  for (TemporaryColumn *c : moving) c->target = nullptr;
  const std::int32_t rows = GetTableRowCount(t);
  const int ok = AddColumnsAndFill(t, fields.data(), static_cast<int>(fields.size()), values.data(), rows);
  TableRecord *now = FindTable(tableName);
  if (ok) {
    for (TemporaryColumn *c : moving) Drop(c);
    return 1;
  }
  // The files are as they were: the columns go back to the table as they were.
  for (TemporaryColumn *c : moving) {
    if (now && AppendColumnInfo(now, c)) c->target = now;
    else Drop(c);
  }
  PostError(4, kMsgTempColumnsNotMadeReal, tableName, nullptr);
  return 0;
}

void InstallTemporaryColumnHooks() {
  TableEvents().tableClosing.Add(TableClosing);

  TableBindingHooks binding = GetTableBindingHooks();
  binding.readSourceColumnValue = ReadTemporaryValue;
  SetTableBindingHooks(binding);

  SetColumnOperandInfo(kOperandSourceColumn, TemporaryColumnInfo);
}

}  // namespace cv
