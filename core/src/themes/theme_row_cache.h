// What a theme's expressions give each row of its base table, kept between paints: a row
// is read and evaluated once, and the map draws again from the kept results until the
// theme's definition, the table or any table's rows change. Reading the rows is what a
// thematic paint costs most; the drawing itself stays per paint.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "rect.h"

namespace cv {

struct ThemeRecord;
struct TableRecord;

// The bin the theme gives a row (ranges and individual values): 0..rangeCount, or -1 when
// the theme does not style the row (a missing value, the Ignore value, outside its rows).
int CachedThemeRowBin(const ThemeRecord *theme, TableRecord *table, std::int32_t rowId);

// The same for the rows of one paint: the theme's definition is looked up once, each row
// then costs an array read.
struct ThemeCacheEntry;
class ThemeRowBins {
 public:
  ThemeRowBins(const ThemeRecord *theme, TableRecord *table);
  int Bin(std::int32_t rowId);

 private:
  const ThemeRecord *theme_;
  TableRecord *table_;
  std::shared_ptr<ThemeCacheEntry> entry_;
};

// One row of a chart or graduated symbol theme: its object's centroid (table grid) and
// the value of each expression (errors as 0).
struct ThemeChartRow {
  std::int32_t rowId;
  IntPoint centroid;
  std::vector<double> values;
};
// Every row of the table that the theme draws a mark for (outside its selection rows
// none), in row order; null when the rows cannot be read.
const std::vector<ThemeChartRow> *CachedThemeChartRows(const ThemeRecord *theme, TableRecord *table);

// The value of a dot density theme's expression for a row; false when the theme does not
// apply to it or its value is not a number.
bool CachedThemeRowNumber(const ThemeRecord *theme, TableRecord *table, std::int32_t rowId, double *value);

// Forgets every kept result (tests; a table closing).
void ClearThemeRowCache();

}  // namespace cv
