// The join found by sampling (automatic_join.h).
//
// The sample is pseudo-random but repeatable (a fixed seed), so the same tables always
// give the same join. At most 25 rows are tried, stopping at 5 read; a table from which 5
// rows cannot be read in 25 tries gives no key join. A's values are collected once per
// indexed column, so each lookup is a search in memory, whatever the size of B.
#include <cstdint>
#include <vector>

#include "queries/automatic_join.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "foundation/value.h"

namespace cv {

namespace {

constexpr int kMostTries = 25;
constexpr int kRowsWanted = 5;
// A pair's hits cannot exceed the five rows read, so a key join tolerates one sampled row of B
// without a partner in A, but not two.
constexpr int kLeastHits = 4;

// Null for anything but a base table with a member. As A this rules out both kinds of join; as B
// it rules out only the join by objects.
TableStorage *BaseMember(TableRecord *t) {
  if (!t || t->storageClass != kClassBase || t->memberCount < 1) return nullptr;
  return t->members[0];
}

bool Evaluate(TableRecord *t, int column, Value *v) {
  *v = Value{};
  return t->columns[column].code && EvaluateExpression(static_cast<const ExpressionCode *>(t->columns[column].code), v);
}

// An empty string counts as no value, so blanks in both tables never score as a match. A number
// always counts, zero included.
bool HasValue(const Value &v) { return !IsStringTag(v.tag) || ValueStringLength(&v) > 0; }

// Values that cannot be compared are unequal.
bool Equal(const Value &a, const Value &b) {
  int order = 1;
  return CompareValues(&a, &b, &order, 0) && order == 0;
}

// The values of each indexed column of A (empty lists for the others).
std::vector<std::vector<Value>> IndexedValues(TableRecord *a, const TableStorage *s) {
  std::vector<std::vector<Value>> values(static_cast<std::size_t>(a->columnCount));
  std::vector<int> indexed;
  // Both counts bound the loop because c indexes the table's columns and the storage's fields
  // alike.
  for (int c = 0; c < a->columnCount && c < s->fieldCount; ++c)
    if (s->fields[c].index) indexed.push_back(c);
  if (indexed.empty()) return values;
  const std::int32_t rows = GetTableRowCount(a);
  for (std::int32_t r = 1; r <= rows; ++r) {
    if (!FetchRow(a, kFetchRow, r)) continue;
    for (int c : indexed) {
      Value v{};
      // A kept value now belongs to the list, and KeyJoin frees it at its end; a rejected one is
      // freed here.
      if (Evaluate(a, c, &v) && HasValue(v)) values[static_cast<std::size_t>(c)].push_back(v);
      else FreeValue(&v);
    }
  }
  return values;
}

bool KeyJoin(TableRecord *a, TableRecord *b, AutomaticJoin *out) {
  const TableStorage *sa = BaseMember(a);
  if (!sa) return false;
  std::vector<std::vector<Value>> keys = IndexedValues(a, sa);
  bool any = false;
  for (const auto &k : keys) any = any || !k.empty();
  bool found = false;
  if (any) {
    // One counter per column pair, A's column first: with 3 columns in B, the pair (2, 1) is at 2
    // * 3 + 1 = 7.
    std::vector<int> hits(static_cast<std::size_t>(a->columnCount * b->columnCount), 0);
    const std::int32_t rows = GetTableRowCount(b);
    std::uint32_t seed = 12345;
    int tries = 0, read = 0;
    while (tries < kMostTries && read < kRowsWanted) {
      ++tries;
      seed = seed * 1103515245u + 12345u;
      const int r = static_cast<int>((seed >> 16) & 0x7fff);
      // Scales 0..32767 to 0..rows, rounded. With 100 rows the first draw, 21468, gives 65.5 +
      // 0.5, so row 66. A result of 0 uses up a try, and a row drawn twice counts twice, so a
      // table of under five rows can still fill the sample.
      const std::int32_t row = static_cast<std::int32_t>((static_cast<double>(r) * rows) / 32767.0 + 0.5);
      if (row < 1 || row > rows || !FetchRow(b, kFetchRow, row)) continue;
      ++read;
      for (int cb = 0; cb < b->columnCount; ++cb) {
        Value v{};
        if (!Evaluate(b, cb, &v) || !HasValue(v)) {
          FreeValue(&v);
          continue;
        }
        // The break limits a pair to one hit per sampled row, however often A repeats the value.
        for (int ca = 0; ca < a->columnCount; ++ca)
          for (const Value &k : keys[static_cast<std::size_t>(ca)])
            if (Equal(k, v)) {
              ++hits[static_cast<std::size_t>(ca * b->columnCount + cb)];
              break;
            }
        FreeValue(&v);
      }
    }
    // True only when five rows were read, even if the fifth came on the last try.
    if (tries < kMostTries || read >= kRowsWanted) {
      int best = 0;
      for (int ca = 0; ca < a->columnCount; ++ca)
        for (int cb = 0; cb < b->columnCount; ++cb) {
          const int h = hits[static_cast<std::size_t>(ca * b->columnCount + cb)];
          // Ties keep the earliest pair, by A's column and then B's. The columns may be set even
          // when best stays too low, so they mean something only with kAutoJoinColumns.
          if (h > best) {
            best = h;
            out->columnA = ca;
            out->columnB = cb;
          }
        }
      if (best >= kLeastHits) {
        out->kind = kAutoJoinColumns;
        found = true;
      }
    }
  }
  for (auto &k : keys)
    for (Value &v : k) FreeValue(&v);
  return found;
}

}  // namespace

int FindAutomaticJoin(TableRecord *a, TableRecord *b, AutomaticJoin *out) {
  *out = AutomaticJoin{kAutoJoinNone, -1, -1};
  if (!a || !b) return 0;
  SavedErrors saved{};
  SaveErrors(&saved);
  int ok = 0;
  if (AcquireTable(a)) {
    if (AcquireTable(b)) {
      ok = KeyJoin(a, b, out) ? 1 : 0;
      ReleaseTable(b);
    }
    ReleaseTable(a);
  }
  // Also reached when a table could not be acquired.
  if (!ok) {
    TableStorage *sa = BaseMember(a), *sb = BaseMember(b);
    if (sa && sb && HasObjectStore(&sa->objects) && HasObjectStore(&sb->objects)) {
      // Only A's objects decide: 10 points and 3 regions give Contains, equal counts give Within.
      out->kind = GetStorePointCount(&sa->objects) > GetStoreRegionCount(&sa->objects) ? kAutoJoinContains
                                                                                         : kAutoJoinWithin;
      ok = 1;
    }
  }
  RestoreErrors(&saved);
  return ok;
}

}  // namespace cv
