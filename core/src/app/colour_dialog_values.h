// The values of the RGB and HSV colour dialog: red, green and blue 0..255; hue 0..239,
// saturation and value 0..240 (the scale of the system's colour dialogs), each packed as
// 0xRRGGBB or 0xHHSSVV. The conversions work in those scales and truncate, so a colour and
// its triple go back and forth as the dialog shows them.
#pragma once

#include <cstdint>

namespace cv {

std::uint32_t PackHsv(int hue, int saturation, int value);
// A colour's HSV triple. Grey (and black) has no hue: the current one is kept.
std::uint32_t ColourToHsv240(std::uint32_t colour, int currentHue);
std::uint32_t Hsv240ToColour(std::uint32_t hsv);

// A typed field brought into its range: a colour byte that is not a number in 0..255 is
// 255, a hue outside 0..239 is 239, a saturation or value outside 0..240 is 240.
enum ColourField : int { kFieldRed, kFieldGreen, kFieldBlue, kFieldHue, kFieldSaturation, kFieldValue };
int ClampColourField(ColourField field, const char *text);
// A spin button's step: the hue wraps round, the others stop at their ends.
int StepColourField(ColourField field, int value, int delta);

}  // namespace cv
