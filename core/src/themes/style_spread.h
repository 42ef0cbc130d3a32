// Spreading styles over a series: colours and sizes graded from a first style to a last
// one, optionally bent through a middle style, as ranged themes and Create Styles use
// them. Colours are 0xRRGGBB.
#pragma once

#include <cstdint>

#include "render/style_records.h"

namespace cv {

// How a colour spread runs: mode 0 spreads red, green and blue separately, any other
// mode hue, saturation and value. Which colour: the fore colour of brushes and fonts
// (which 0 or 1) or their back colour (any other which); pens and symbols have one.
enum SpreadMode : int {
  kSpreadRgb = 0,
  kSpreadHsv = 1,
  kSpreadSizeSqrt = 0,
  kSpreadSizeEven = 16,
  kSpreadSizeLog = 32,
};

// Each component rounded to a multiple of 16 and kept within 255, packed.
std::uint32_t PackRGBQuantized(int red, int green, int blue);
// Hue in degrees (pure red gives 360), saturation and value 0..1.
void ColorToHsv(std::uint32_t colour, double *hue, double *saturation, double *value);
void HsvToRgb(double hue, double saturation, double value, std::uint32_t *colour);

// The colour of the part of a style set that tag (11 pen: the line pen, 12 brush,
// 14 symbol, 15 font) names; which chooses fore or back colour as above.
std::uint32_t GetStyleSetColor(const StyleSet *styles, int which, std::uint32_t tag);
void SetStyleSetColor(StyleSet *styles, std::uint32_t colour, int which, std::uint32_t tag);

// Fills out[0..n-1] (the part of the tag's kind of each) from first to last: out[0] is
// first's part and out[n-1] last's, unchanged; the ones between get the colour spread
// (mode: SpreadMode colour modes; inflectAt 0, or the position 1..n-1 of middle's colour).
// 1 on success, 0 for n < 1 or a tag other than 11, 12, 14, 15.
int SpreadColors(const StyleSet *first, const StyleSet *last, const StyleSet *middle, std::uint32_t tag, int n,
                 int mode, int which, int inflectAt, StyleSet *out);
// The same with the size: pen widths, symbol and font sizes (brushes have none), out[1]
// up to out[n-1] graded by the square root (0), evenly (16) or by the logarithm (32).
int SpreadSizes(const StyleSet *first, const StyleSet *last, std::uint32_t tag, int n, int mode, StyleSet *out);

}  // namespace cv
