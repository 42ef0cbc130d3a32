// Which parts of a range's styles reach an object (and a legend swatch) of a ranges or
// individual-values theme: the Apply setting may take only the colour or only the size of
// the range's style, and the Use setting may vary only the colour or the size of one
// common model style. Also the spread of colours or sizes over the ranges that the Use
// setting asks for.
#pragma once

#include <cstdint>

#include "render/style_records.h"

namespace cv {

struct ThemeRecord;

// Each takes the object's own style and changes the parts the theme's bin i replaces.
// Nothing changes for a bin outside 0..rangeCount.
void GetEffectiveBinBrush(const ThemeRecord *theme, int bin, BrushStyle *brush);
void GetEffectiveBinLinePen(const ThemeRecord *theme, int bin, PenStyle *pen);
void GetEffectiveBinSymbol(const ThemeRecord *theme, int bin, SymbolStyle *symbol);
void GetEffectiveBinBorderPen(const ThemeRecord *theme, int bin, PenStyle *pen);

// The colour that stands for a bin: the symbol colour of a point theme, the line pen
// colour of line and other-object themes, the brush fore colour of a region theme (over a
// white brush); 0 for a theme whose object kind is not known.
std::uint32_t GetBinSwatchColor(const ThemeRecord *theme, int bin);

// With Use Color (useWhat 1) the colours, with Use Size (2) the sizes, of bins 1..rangeCount
// spread from bin 1's style to the last bin's (bent through the base style at spreadAt when
// the inflection is on) and written into the bins' own styles, which then count as set.
// Any other useWhat spreads nothing. 1 on success; 0 for a theme without ranges or an
// object kind that has no style to spread.
int SpreadRangeStyles(ThemeRecord *theme);

}  // namespace cv
