// The theme row cache. An entry is keyed on everything its results depend on: the table
// (and its row count), a fingerprint of the theme's definition (kind, expressions' code,
// bins' bounds, Ignore value, selection rows) and the system's table change stamp, which
// every edit and commit of any table moves on. A theme changed in place (Set Shade) so gets
// new results; one whose bins only change their styles keeps them. An expression that reads
// a program variable is not followed when the variable changes: the map shows it after the
// next change of the theme or the rows.
#include "themes/theme_row_cache.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "foundation/memory_handle.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "tables/row_id_list.h"
#include "themes/theme_bins.h"
#include "themes/theme_drawing.h"
#include "themes/theme_record.h"
#include "foundation/value.h"

namespace cv {

// A named namespace: ThemeCacheEntry, which a header declares, holds these.
namespace theme_row_cache_parts {

// Per-row theme results are worked out on demand: a lookup builds a CacheKey from the present
// state of theme and table, EntryFor finds or makes the entry with that key, and the caller fills
// whatever the entry still lacks. Bins and numbers fill one row at a time as rows are asked for,
// while chart rows are built in one pass over the table. The entries sit in one static cache,
// where the least recently used makes way for a new one. Whoever holds an entry's shared pointer
// can go on using it after that.
enum class CacheKind { kBins, kCharts, kNumbers };

// A running 64-bit hash: each byte is xored in and the product wraps, so the order of the Add
// calls matters as much as their content.
struct Fingerprint {
  std::uint64_t h = 1469598103934665603ull;
  void Bytes(const void *p, std::size_t n) {
    const auto *b = static_cast<const unsigned char *>(p);
    for (std::size_t i = 0; i < n; ++i) {
      h ^= b[i];
      h *= 1099511628211ull;
    }
  }
  template <typename T>
  void Add(const T &v) {
    Bytes(&v, sizeof v);
  }
  // The tag goes in first, so equal payloads of different kinds hash differently. Dates and times
  // are added field by field, which keeps padding bytes out of the hash. A value of a kind not
  // listed here adds its tag alone.
  void AddValue(const Value &v) {
    Add(v.tag);
    double d = 0;
    if (IsStringTag(v.tag)) {
      const char *text = GetValueString(&v);
      if (text) Bytes(text, std::strlen(text));
    } else if (v.tag == kTagDate) {
      Add(v.u.date.year);
      Add(v.u.date.month);
      Add(v.u.date.day);
    } else if (v.tag == kTagTime) {
      Add(v.u.time.hour);
      Add(v.u.time.minute);
      Add(v.u.time.second);
      Add(v.u.time.milliseconds);
    } else if (v.tag == kTagDateTime) {
      Add(v.u.dateTime.date.year);
      Add(v.u.dateTime.date.month);
      Add(v.u.dateTime.date.day);
      Add(v.u.dateTime.time.hour);
      Add(v.u.dateTime.time.minute);
      Add(v.u.dateTime.time.second);
      Add(v.u.dateTime.time.milliseconds);
    } else if (IsNumberTag(v.tag) && ValueToDouble(&v, &d)) {
      Add(d);
    } else if (v.tag == kTagLogical) {
      Add(v.u.logical);
    }
  }
};

std::uint64_t ThemeFingerprint(const ThemeRecord *t, CacheKind kind) {
  Fingerprint f;
  f.Add(static_cast<int>(kind));
  f.Add(t->themeType);
  f.Add(t->exprCount);
  for (int i = 0; t->exprs && i < t->exprCount; ++i) {
    const MemHandle code = t->exprs[i].code;
    if (code) f.Bytes(code, HandleSize(&t->exprs[i].code));
  }
  // Bounds count for bin results only, so moving a bound leaves the chart and number entries
  // matching. The loop runs to rangeCount inclusive because bin 0 exists besides the numbered
  // ranges.
  if (kind == CacheKind::kBins) {
    f.Add(t->rangeCount);
    for (int i = 0; t->bins && i <= t->rangeCount; ++i) {
      f.AddValue(t->bins[i].minValue);
      f.AddValue(t->bins[i].maxValue);
    }
  }
  const bool ignoring = (t->rangeFlags & kRangeIgnoreSet) != 0;
  f.Add(ignoring);
  // With the flag off, a leftover ignoreValue stays out of the hash and cannot cause a miss.
  if (ignoring) f.AddValue(t->ignoreValue);
  const void *selection = t->selectionRows;
  f.Add(selection);
  if (t->selectionRows) f.Add(RowIdListCount(&t->selectionRows));
  return f.h;
}

struct CacheKey {
  CacheKind kind;
  const TableRecord *table;
  std::int32_t rows;
  std::uint64_t fingerprint;
  std::uint32_t stamp;
  // The defaulted comparison takes in every member, so a field added to the key takes part in
  // matching by itself.
  bool operator==(const CacheKey &) const = default;
};

}  // namespace theme_row_cache_parts

using namespace theme_row_cache_parts;

struct ThemeCacheEntry {
  CacheKey key;
  // The cache clock at the last lookup that returned this entry; the smallest one is replaced
  // first.
  std::uint64_t used = 0;
  std::vector<std::int32_t> bins;     // by row id; -2 not yet known
  std::vector<double> numbers;        // by row id
  std::vector<std::uint8_t> known;    // by row id: 0 unknown, 1 a number, 2 none
  std::vector<ThemeChartRow> charts;
  // Needed apart from charts, because a finished pass may leave that vector empty.
  bool chartsBuilt = false;
};

namespace {

using CacheEntry = ThemeCacheEntry;

constexpr std::size_t kCacheEntries = 8;
// Row ids above this are not kept (a view's ids can be sparse); such rows are evaluated
// at every paint.
constexpr std::int32_t kMostRowsKept = 50000000;

struct Cache {
  std::vector<std::shared_ptr<CacheEntry>> entries;
  std::uint64_t clock = 0;
};

Cache &TheCache() {
  static Cache cache;
  return cache;
}

// A lookup hashes the whole theme definition, then compares keys one by one. Entries with outdated
// keys are not removed here; they stop matching and age out. With 8 entries last used at 3 to 10,
// a miss replaces the one at 3.
std::shared_ptr<CacheEntry> EntryFor(const ThemeRecord *theme, TableRecord *table, CacheKind kind) {
  const CacheKey key{kind, table, GetTableRowCount(table), ThemeFingerprint(theme, kind), CurrentTableChangeStamp()};
  Cache &c = TheCache();
  ++c.clock;
  for (auto &e : c.entries)
    if (e->key == key) {
      e->used = c.clock;
      return e;
    }
  auto fresh = std::make_shared<CacheEntry>();
  fresh->key = key;
  fresh->used = c.clock;
  // Copied before fresh is moved into the cache, since fresh is null afterwards.
  std::shared_ptr<CacheEntry> out = fresh;
  if (c.entries.size() < kCacheEntries) {
    c.entries.push_back(std::move(fresh));
  } else {
    auto oldest = c.entries.begin();
    for (auto it = c.entries.begin(); it != c.entries.end(); ++it)
      if ((*it)->used < (*oldest)->used) oldest = it;
    *oldest = std::move(fresh);
  }
  return out;
}

// A null code, a failed evaluation, a value that does not convert and an infinity or NaN all give
// 0, with the errors cleared so that one bad row leaves no message behind.
double ExpressionNumber(const ExpressionCode *code) {
  Value v{};
  double d = 0;
  if (!code || !EvaluateExpression(code, &v) || !ValueToDouble(&v, &d) || !std::isfinite(d)) {
    d = 0;
    ClearErrors();
  }
  FreeValue(&v);
  return d;
}

// Fetches the row first because the theme is evaluated against it. A row that cannot be fetched or
// evaluated gives -1, which the cache keeps like any other bin.
int EvaluateBin(const ThemeRecord *theme, TableRecord *table, std::int32_t rowId) {
  if (!FetchRowById(table, rowId)) return -1;
  Value value{};
  int bin = -1;
  if (EvaluateThemeForRow(theme, table, rowId, &value)) {
    bin = FindThemeBin(theme, &value);
    if (bin < 0 || bin > theme->rangeCount) bin = -1;
  }
  FreeValue(&value);
  return bin;
}

}  // namespace

namespace {

// The -2 marker separates a row not yet tried from one known to have no bin (-1), so unstyled rows
// are not evaluated again.
int BinOfRow(CacheEntry *e, const ThemeRecord *theme, TableRecord *table, std::int32_t rowId) {
  if (rowId > kMostRowsKept) return EvaluateBin(theme, table, rowId);
  const auto at = static_cast<std::size_t>(rowId);
  // Sized for the whole table at first use, so a paint does not grow the vector row by row. With
  // 100 rows, row 5 gives 101 slots; a sparse id of 150 gives 151. Slot 0 stays unused, as ids
  // start at 1.
  if (e->bins.size() <= at) e->bins.resize(std::max<std::size_t>(at + 1, static_cast<std::size_t>(e->key.rows) + 1), -2);
  if (e->bins[at] == -2) e->bins[at] = EvaluateBin(theme, table, rowId);
  return e->bins[at];
}

}  // namespace

int CachedThemeRowBin(const ThemeRecord *theme, TableRecord *table, std::int32_t rowId) {
  if (!theme || !table || rowId < 1) return -1;
  // The temporary shared pointer lives to the end of the statement, so the raw pointer holds good
  // throughout the call.
  return BinOfRow(EntryFor(theme, table, CacheKind::kBins).get(), theme, table, rowId);
}

// The key is checked only here: later changes to theme or table go unnoticed by this object, so it
// should last no longer than one paint. Both pointers are kept unowned and must outlive it.
ThemeRowBins::ThemeRowBins(const ThemeRecord *theme, TableRecord *table) : theme_(theme), table_(table) {
  if (theme && table) entry_ = EntryFor(theme, table, CacheKind::kBins);
}

int ThemeRowBins::Bin(std::int32_t rowId) {
  if (!entry_ || rowId < 1) return -1;
  return BinOfRow(entry_.get(), theme_, table_, rowId);
}

// The output counts only when true is returned.
bool CachedThemeRowNumber(const ThemeRecord *theme, TableRecord *table, std::int32_t rowId, double *number) {
  if (!theme || !table || rowId < 1 || !number) return false;
  auto evaluate = [&](double *out) {
    if (!FetchRowById(table, rowId)) return false;
    Value value{};
    // The tag is tested before converting, so a value of another kind counts as none even if it
    // could be turned into a number.
    bool ok = EvaluateThemeForRow(theme, table, rowId, &value) && IsNumberTag(value.tag) && ValueToDouble(&value, out);
    FreeValue(&value);
    return ok;
  };
  if (rowId > kMostRowsKept) return evaluate(number);
  const std::shared_ptr<CacheEntry> e = EntryFor(theme, table, CacheKind::kNumbers);
  const auto at = static_cast<std::size_t>(rowId);
  // Both vectors grow together, so the size of known vouches for numbers too.
  if (e->known.size() <= at) {
    const std::size_t n = std::max<std::size_t>(at + 1, static_cast<std::size_t>(e->key.rows) + 1);
    e->known.resize(n, 0);
    e->numbers.resize(n, 0);
  }
  if (e->known[at] == 0) {
    double d = 0;
    // Failure is stored as 2, so a row without a number is evaluated just once.
    e->known[at] = evaluate(&d) ? 1 : 2;
    e->numbers[at] = d;
  }
  *number = e->numbers[at];
  return e->known[at] == 1;
}

// The returned pointer leads into the cache entry and does not keep it alive: it holds until the
// entry is replaced or the cache cleared, so use it before further lookups.
const std::vector<ThemeChartRow> *CachedThemeChartRows(const ThemeRecord *theme, TableRecord *table) {
  if (!theme || !table) return nullptr;
  // A graduated theme uses its first expression alone, whatever exprCount says.
  const int exprs = theme->themeType == kThemeGraduated ? 1 : theme->exprCount;
  if (exprs < 1 || !theme->exprs) return nullptr;
  const std::shared_ptr<CacheEntry> e = EntryFor(theme, table, CacheKind::kCharts);
  if (e->chartsBuilt) return &e->charts;
  RowCursor cursor;
  if (!RowCursorOpen(&cursor, table)) return nullptr;
  ObjectHandle handle = nullptr;
  ObjectRecord *o = nullptr;
  // One scratch object serves the whole pass, refilled by the cursor for each row. Failing here or
  // at the cursor leaves chartsBuilt false, so the next call tries again.
  if (!NewObject(&handle, &o, kObjPoint, 0)) {
    RowCursorClose(&cursor);
    return nullptr;
  }
  e->charts.clear();
  while (RowCursorNext(&cursor, 1, o)) {
    ThemeChartRow row;
    row.rowId = static_cast<std::int32_t>(o->rowId);
    // Rows outside the selection or without a centroid drop out before the fetch and the
    // expressions, which saves that work.
    if (theme->selectionRows && !RowIdListContains(&theme->selectionRows, row.rowId)) continue;
    if (!GetObjectCentroid(o, &row.centroid)) continue;
    if (!FetchRowById(table, row.rowId)) continue;
    row.values.resize(static_cast<std::size_t>(exprs));
    for (int i = 0; i < exprs; ++i)
      row.values[static_cast<std::size_t>(i)] = ExpressionNumber(static_cast<const ExpressionCode *>(theme->exprs[i].code));
    e->charts.push_back(std::move(row));
  }
  FreeObject(&handle);
  RowCursorClose(&cursor);
  e->chartsBuilt = true;
  return &e->charts;
}

// Entries still held by a ThemeRowBins survive until it goes; pointers from CachedThemeChartRows
// do not.
void ClearThemeRowCache() { TheCache().entries.clear(); }

}  // namespace cv
