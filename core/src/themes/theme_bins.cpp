// Theme bins and the rows of a theme: bin lookup and order, which rows take part, and the
// walks over a theme's rows. The walks keep their position in state the caller owns, so a
// walk started inside another (a recount during a drawing pass, say) leaves it intact.
#include "themes/theme_bins.h"

#include <algorithm>
#include <cstring>

#include "tables/key_lookup.h"
#include "tables/rows/row_fetch.h"

namespace cv {

namespace {

// Places values in a theme's numbered bins, keeps those bins in order and steps through the rows
// that take part in the theme. Lookup and sorting share one comparison, which gives order 0
// together with ok 0 when two values cannot be compared, so a 0 means equal only after ok has been
// tested. Bins count from 1, bins[0] stays out of both search and sort, and the binary search
// relies on bins that are already sorted. The row walks filter on a selection, on empty dates and
// on the ignore value.
int Compare(const Value *a, const Value *b, int *ok) {
  int order = 0;
  *ok = CompareValues(a, b, &order, 0);
  return *ok ? order : 0;
}

// Empty dates and times take part in no theme.
bool IsEmptyDateOrTime(const Value *v) {
  switch (v->tag) {
    case kTagDate: return v->u.date.month == 0 || v->u.date.day == 0;
    // A negative hour is the empty time, so midnight, with hour 0, still takes part.
    case kTagTime: return v->u.time.hour < 0;
    case kTagDateTime:
      return v->u.dateTime.date.month == 0 || v->u.dateTime.date.day == 0 || v->u.dateTime.time.hour < 0;
    default: return false;
  }
}

}  // namespace

int CompareValueToBin(const Value *value, const ThemeBin *bin, int isLast) {
  int ok = 0;
  const int low = Compare(value, &bin->minValue, &ok);
  if (!ok) return 1;   // not comparable: in no bin (the search moves on)
  if (low < 0) return -1;
  if (low == 0) return 0;
  // Equality with the single value was answered above, so whatever is left lies above this bin.
  if (bin->maxValue.tag == kTagNone) return 1;
  const int high = Compare(value, &bin->maxValue, &ok);
  if (!ok || high > 0) return 1;
  if (high < 0) return 0;
  // The value equals the maximum. With ranges 0 to 10 and 10 to 20, a 10 moves on to the second
  // range, while a 20 is held by the second only because it is the last.
  return isLast ? 0 : 1;
}

std::int32_t FindThemeRange(const ThemeBin *bins, int count, const Value *value, int linear) {
  if (!bins || !value || count <= 0) return 0;
  if (linear) {
    for (int i = 1; i <= count; ++i) {
      if (CompareValueToBin(value, &bins[i], i == count) == 0) return i;
    }
    return 0;
  }
  // A value that cannot be compared gives 1 at each probe, so low climbs past count and the search
  // ends with 0.
  int low = 1, high = count;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const int c = CompareValueToBin(value, &bins[middle], middle == count);
    if (c < 0) high = middle - 1;
    else if (c > 0) low = middle + 1;
    else return middle;
  }
  return 0;
}

std::int32_t FindThemeBin(const ThemeRecord *theme, const Value *value) {
  if (!theme) return 0;
  const int linear = theme->themeType == kThemeValues && theme->autoRanges == 0;
  return FindThemeRange(theme->bins, theme->rangeCount, value, linear);
}

int CompareThemeBins(const ThemeBin *a, const ThemeBin *b) {
  if (a == b) return 0;
  int ok = 0;
  int c = Compare(&a->minValue, &b->minValue, &ok);
  if (ok && c == 0 && a->maxValue.tag != kTagNone) c = Compare(&a->maxValue, &b->maxValue, &ok);
  if (ok && c != 0) return c;
  // Equal or incomparable bins fall back to their address, so two distinct bins never compare as
  // 0.
  return a < b ? -1 : 1;
}

int SortThemeBins(ThemeBin *bins, int count) {
  if (!bins || count <= 0) return 1;
  for (int i = 1; i <= count; ++i) {
    ThemeBin &bin = bins[i];
    if (bin.maxValue.tag == kTagNone) continue;
    int ok = 0;
    // A range given as 20 to 10 becomes 10 to 20; unswapped, a 15 would test as below its minimum
    // and never be held.
    if (Compare(&bin.maxValue, &bin.minValue, &ok) < 0 && ok) std::swap(bin.minValue, bin.maxValue);
  }
  // Bins are sorted by value, ties by their position before the sort (a stable sort).
  std::stable_sort(bins + 1, bins + count + 1, [](const ThemeBin &a, const ThemeBin &b) {
    int ok = 0;
    int c = Compare(&a.minValue, &b.minValue, &ok);
    if (ok && c == 0 && a.maxValue.tag != kTagNone) c = Compare(&a.maxValue, &b.maxValue, &ok);
    return ok && c < 0;
  });
  return 1;
}

int ThemeValueQualifies(const ThemeRecord *theme, const Value *value) {
  if (!value) return 1;
  if (IsEmptyDateOrTime(value)) return 0;
  if (theme && (theme->rangeFlags & kRangeIgnoreSet)) {
    int order = 0;
    // A comparison that fails leaves the value in the theme.
    if (CompareSortKeys(value, &theme->ignoreValue, &order, 0) && order == 0) return 0;
  }
  return 1;
}

int ThemeRowQualifies(const ThemeRecord *theme, std::int32_t rowId, const IndexKey *key) {
  if (theme && theme->selectionRows && !RowIdListContains(&theme->selectionRows, rowId)) return 0;
  if (!key) return 1;
  return ThemeValueQualifies(theme, &key->value);
}

std::int32_t ThemeIndexStep(const ThemeRecord *theme, KeyLookup *lookup, int operation, const IndexKey *search,
                            IndexKey *key) {
  if (!lookup || operation < 1 || operation > 12) return 0;
  IndexKey scratch{};
  // The test below needs the row id and key even when the caller wants neither.
  IndexKey *out = key ? key : &scratch;
  std::int32_t row = LookupRowsByKey(lookup, operation, search, out);
  // These operations return the row as found, without testing whether it qualifies.
  if (operation == kOpFindFirst || operation >= kOpBeforeFirst) return row;
  int next = operation;
  // The skip goes on in single steps: asking for the first row again would not advance, and a
  // distinct step would pass over other rows with the same key.
  if (operation == kOpNextDistinct || operation == kOpFirst) next = kOpNext;
  else if (operation == kOpPrevDistinct || operation == kOpLast) next = kOpPrev;
  while (row && !ThemeRowQualifies(theme, out->rowId, out)) row = LookupRowsByKey(lookup, next, search, out);
  return row;
}

int ThemeRowListStep(ThemeRowWalk *walk, int first, TableRecord *table, const RowIdList *list, int *done) {
  if (done) *done = 0;
  if (!walk || !table) {
    if (done) *done = 1;
    return 0;
  }
  if (list && *list) {
    if (first) {
      walk->lastId = -1;
      RowIdListBounds(list, nullptr, &walk->lastId, nullptr);
      walk->cursor = RowIdCursor{};
    }
    const std::int32_t id = RowIdListNext(list, first, &walk->cursor);
    if (id < 0) {
      if (done) *done = 1;
      return 1;
    }
    const int result = FetchRow(table, kFetchRow, id);
    // done comes with the last row, so the caller must still use that row before it stops.
    if (done && id == walk->lastId) *done = 1;
    return result;
  }
  int pastEnd = 0;
  if (first) FetchRow(table, kFetchFirst, 0, nullptr, nullptr, &pastEnd);
  // Cleared so that only the fetch whose result is returned can end the walk.
  pastEnd = 0;
  const int result = FetchRow(table, kFetchNext, 0, nullptr, nullptr, &pastEnd);
  if (done && pastEnd) *done = 1;   // a deleted row reads as no row without ending the walk
  return result;
}

}  // namespace cv
