// A table's default theme: a ranges or individual-values theme kept as keys of the table's
// metadata under "\DefaultTheme" (so it travels in the .TAB file), stored, cleared, and
// made into a Shade statement again when the table is mapped.
//
// The stored keys are read as data, never spliced into a statement: the expression is
// compiled against the table and written back from its code, bounds must be single
// literals, styles single style clauses and the kind words small numbers. A table whose
// keys are anything else has no usable default theme.
#pragma once

#include <cstdint>
#include <string>

namespace cv {

struct ThemeRecord;
struct TableRecord;

// Stores the theme (ranges or individual values) as its base table's default theme,
// replacing any earlier one. 1 on success; 0 with an error posted when the table's
// metadata cannot be written (other kinds store nothing and answer 0).
int SaveDefaultTheme(const ThemeRecord *theme);
int SaveRangesDefaultTheme(const ThemeRecord *theme);
int SaveValuesDefaultTheme(const ThemeRecord *theme);
// Removes every key of the default theme of the theme's base table (or of table when the
// theme is null). 1 on success (also when there was none); 0 posted when it fails.
int ClearDefaultTheme(const ThemeRecord *theme, TableRecord *table);
// The number of bins of the table's default theme; 0 when it has none.
std::int32_t GetDefaultThemeBinCount(TableRecord *table);
// The Shade statement of the table's default theme for the map layer layerNumber
// (1-based). 1 with the text; 0 when the table has none or its keys do not make a theme
// (posted: 1976 with the key that is not what it should be).
int BuildDefaultThemeStatement(TableRecord *table, std::string *out, int layerNumber);
// Applies the default themes of a comma-separated list of open tables, mapped in that
// order in the front map (layer numbers counted from 1).
void ApplyDefaultThemes(const char *tableNames);

}  // namespace cv
