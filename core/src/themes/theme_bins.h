// Theme bins and the rows of a theme: whether a row takes part in a theme, the walks over
// its rows (all rows, a row-id list, or a key index), the order of the bins, and the bin
// that holds a value.
#pragma once

#include <cstdint>

#include "tables/column_key.h"
#include "tables/row_id_list.h"
#include "themes/theme_record.h"
#include "foundation/value.h"

namespace cv {

struct KeyLookup;
struct TableRecord;

// -1 when value lies below the bin, 0 when the bin holds it, 1 when it lies above. A range
// holds its minimum but not its maximum, except the last range (isLast), which holds both;
// a single-value bin (maxValue empty) holds exactly its minValue.
int CompareValueToBin(const Value *value, const ThemeBin *bin, int isLast);

// The 1-based bin (1..count of bins[1..count]; bins[0] is the rest) that holds value, 0 when
// none does. Linear tests bins in order; otherwise a binary search over sorted bins.
std::int32_t FindThemeRange(const ThemeBin *bins, int count, const Value *value, int linear);
// The same on a theme: a linear search for individual values whose bins were not computed
// from the data (in no defined order), a binary one for every other theme.
std::int32_t FindThemeBin(const ThemeRecord *theme, const Value *value);

// Sort order of bins: minimum values, then maximum values, then address.
int CompareThemeBins(const ThemeBin *a, const ThemeBin *b);
// Puts each range's bounds in order and sorts bins[1..count] (bins[0] stays first). 1.
int SortThemeBins(ThemeBin *bins, int count);

// Whether a row takes part in the theme: in its selection rows (when it has them), its key
// not an empty date or time, and not equal to the ignore value. key may be null (only the
// selection is checked).
int ThemeRowQualifies(const ThemeRecord *theme, std::int32_t rowId, const IndexKey *key);
// The same test on a value already evaluated (no row-id check).
int ThemeValueQualifies(const ThemeRecord *theme, const Value *value);

// One step of a key-index walk (operations of LookupRowsByKey) that skips rows which do
// not qualify, continuing in the same direction. The row number found, 0 at the end.
std::int32_t ThemeIndexStep(const ThemeRecord *theme, KeyLookup *lookup, int operation, const IndexKey *search,
                            IndexKey *key);

// A walk over the rows of a table, or over a row-id list. The caller owns the walk state,
// so walks may nest or interleave.
struct ThemeRowWalk {
  RowIdCursor cursor;
  std::int32_t lastId = -1;
};
// One step: positions the table on the next row (first: on the first). done is set at the
// end (with a list also when the row fetched is the list's last). The fetch's result, or
// 1 when a list is exhausted.
int ThemeRowListStep(ThemeRowWalk *walk, int first, TableRecord *table, const RowIdList *list, int *done);

}  // namespace cv
