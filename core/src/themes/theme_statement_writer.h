// The statement text of a theme: the Shade (or Set Shade) statement that makes the theme
// again, in command form (one line, run at once) or workspace form (indented lines,
// raising the workspace version where a clause needs it), followed by the settings
// comment that keeps how its ranges were made. The text grows as it needs: no part is
// ever dropped, so what is written runs back into the same theme.
#pragma once

#include <string>

#include "platform/framework/framework_app.h"
#include "foundation/value.h"

namespace cv {

struct ThemeRecord;

enum ThemeTextForm : int {
  kThemeCommandForm = 0,
  kThemeWorkspaceForm = 1,
};

// The Shade statement of any theme kind but grids, for the layer with 0-based index
// layerIndex (the base layer for Shade, the thematic layer for Set Shade), with the
// settings comment. window 0 writes no Window clause (command form); workspace form never
// writes one. In command form the theme's request to store or clear the table's default
// theme is carried out. 1 when written; 0 (posted) when the theme cannot be written.
int WriteShadeStatement(FwObject window, const ThemeRecord *theme, int layerIndex, int form, int set,
                        std::string *out);
// The settings comment alone, appended at the end of out.
void AppendThemeSettingsComment(const ThemeRecord *theme, int form, std::string *out);

// A bin value as a literal that reads back as the same value: texts quoted (inner quotes
// doubled), numbers exactly, dates and times as the integers that convert back to them,
// logicals 0 or 1. 0 for a value that has no such literal (a text too long or holding a
// line end).
int ThemeValueLiteral(const Value *value, std::string *out);

}  // namespace cv
