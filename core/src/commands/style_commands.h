// The style commands of the Options menu: line (501), region (502), symbol (503) and text
// style (504). Each opens its style picker preset with the styles the selected objects
// have in common (an attribute they do not share shown as mixed), and what the user sets
// becomes part of the current drawing styles and of every selected object that has that
// kind of style; attributes the user left alone stay as each object had them. The text
// style command with a browser in front changes the browser's font instead.
#pragma once

#include <cstdint>

#include "render/style_clause.h"

namespace cv {

// The styles of the selected objects for the kinds in mask: the first object having a
// kind gives its value, *mixed gets the bits of the attributes a later object differs
// in. Kinds no selected object has keep the current styles. The number of objects read.
int CollectSelectionStyles(StyleSet *styles, StyleChangeMask mask, StyleChangeMask *mixed);
// Restyles the selected objects by the changed attributes; 1 when every object that
// needed it was stored (a failure is posted and stops the walk).
int ApplyStylesToSelection(const StyleSet &styles, StyleChangeMask changed);

// The commands; 1 when done (cancelled included), 0 on failure.
int RunStyleCommand(long id);
void InstallStyleCommands();

}  // namespace cv
