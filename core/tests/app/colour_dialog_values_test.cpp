// The colour dialog's values: RGB to HSV and back on the dialog's scales (hue 0..239,
// saturation and value 0..240), grey keeping the hue it had, typed fields brought into
// range, and the spin buttons' steps.
#include <gtest/gtest.h>

#include "app/colour_dialog_values.h"

namespace {
namespace colour_dialog_values_test {

using namespace cv;

TEST(ColourDialogValues, RgbToHsv) {
  const struct {
    std::uint32_t colour;
    // The hue comes back unchanged only for black, grey and white, which have none of their own.
    // The coloured rows pass 9, a hue none of them expects, so a result that merely echoed it
    // would fail.
    int currentHue;
    // Fractions are dropped: 0xFF8080 has saturation 127 * 240 / 255 = 119.5, expected as 119.
    int hue, saturation, value;
  } cases[] = {
      {0xFF0000, 9, 0, 240, 240},    {0x00FF00, 9, 80, 240, 240},  {0x0000FF, 9, 160, 240, 240},
      {0xFFFF00, 9, 40, 240, 240},   {0x00FFFF, 9, 120, 240, 240}, {0xFF00FF, 9, 200, 240, 240},
      {0xFF8000, 9, 20, 240, 240},   {0x000000, 77, 77, 0, 0},     {0x808080, 77, 77, 0, 120},
      {0xFFFFFF, 5, 5, 0, 240},      {0x800000, 9, 0, 240, 120},   {0xFF8080, 9, 0, 119, 240},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ColourToHsv240(c.colour, c.currentHue), PackHsv(c.hue, c.saturation, c.value)) << std::hex << c.colour;
}

// Dropped fractions make the round trip inexact: 0x808080 has value 120, and 120 * 255 / 240 =
// 127.5 comes back as 0x7F7F7F.
TEST(ColourDialogValues, HsvToRgb) {
  const struct {
    int hue, saturation, value;
    // Hue 239 is one step short of red, so a little blue remains: 255 / 40 = 6.4, giving 6.
    std::uint32_t colour;
  } cases[] = {
      {0, 240, 240, 0xFF0000},   {40, 240, 240, 0xFFFF00}, {80, 240, 240, 0x00FF00}, {120, 240, 240, 0x00FFFF},
      {160, 240, 240, 0x0000FF}, {200, 240, 240, 0xFF00FF}, {20, 240, 240, 0xFF7F00}, {0, 0, 120, 0x7F7F7F},
      {239, 240, 240, 0xFF0006}, {0, 240, 0, 0x000000},     {100, 0, 240, 0xFFFFFF},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Hsv240ToColour(PackHsv(c.hue, c.saturation, c.value)), c.colour) << c.hue << " " << c.saturation << " " << c.value;
}

TEST(ColourDialogValues, FieldsAndSpins) {
  const struct {
    ColourField field;
    const char *text;
    // Empty, negative, non-numeric or overflowing text gives the field's highest value, not zero:
    // "-1" in blue becomes 255.
    int value;
  } typed[] = {
      {kFieldRed, "300", 255}, {kFieldRed, "12", 12},      {kFieldGreen, "abc", 255}, {kFieldBlue, "-1", 255},
      {kFieldHue, "240", 239}, {kFieldHue, "239", 239},    {kFieldSaturation, "241", 240},
      {kFieldValue, " 7 ", 7}, {kFieldValue, "", 240},     {kFieldRed, "99999999999999999999", 255},
  };
  for (const auto &t : typed) EXPECT_EQ(ClampColourField(t.field, t.text), t.value) << t.text;
  // Hue is a circle, so a step past either end wraps round.
  EXPECT_EQ(StepColourField(kFieldHue, 239, 1), 0);
  EXPECT_EQ(StepColourField(kFieldHue, 0, -1), 239);
  // Saturation, value and red have real ends, so a step beyond leaves them where they are.
  EXPECT_EQ(StepColourField(kFieldSaturation, 240, 1), 240);
  EXPECT_EQ(StepColourField(kFieldValue, 0, -1), 0);
  EXPECT_EQ(StepColourField(kFieldRed, 255, 1), 255);
  EXPECT_EQ(StepColourField(kFieldBlue, 10, 1), 11);
}

}  // namespace colour_dialog_values_test
}  // namespace
