// The grid part of grid themes and the grid styles dialog, on the theme record (grid
// layers come with rasters): the inflection count is clamped to 2..255, editing a stop
// makes the spread an edited one and keeps the stops in order, the colours reverse,
// relief settings are bounded and need a grid that can be shaded, Cancel changes nothing,
// and the display statement says what the dialog set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/controls/colour_palette.h"
#include "foundation/error_stack.h"
#include "themes/grid_theme_part.h"
#include "platform/framework/fw_dialogs.h"
#include "test_support.h"
#include "themes/theme_dialogs.h"
#include "themes/theme_record.h"

namespace {

std::uint32_t g_gridStylesColour = 0x123456;
int GridStylesColourRunner(std::uint32_t *colour) {
  *colour = g_gridStylesColour;
  return 1;
}

class GridStyles : public ::testing::Test {
 protected:
  void SetUp() override {
    theme_ = cv::NewGridTheme();
    ASSERT_NE(theme_, nullptr);
    cv::GridThemePart *p = cv::GetGridPart(theme_);
    ASSERT_NE(p, nullptr);
    p->minValue = 0;
    p->maxValue = 200;
    cv::NormaliseGridInflections(p);
  }
  void TearDown() override {
    cv::FreeThemeHandle(&theme_);
    cv::SetColourDialogRunner(nullptr);
    cv::ClearScriptedDialogs();
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
  int Run(std::vector<cv::FwScriptStep> steps) {
    cv::FwDialogScript script{6070, steps};
    script.strict = true;
    cv::PushScriptedDialog(script);
    const int ok = cv::RunGridStylesDialog(theme_);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    return ok;
  }
  cv::GridThemePart &Part() { return *cv::GetGridPart(theme_); }
  cv::ThemeRecord *theme_ = nullptr;
};

// The count typed is clamped to 2..255; a larger count keeps the ramp's ends (the added
// stops blended towards the old last colour), a smaller one the first stops as they were.
TEST_F(GridStyles, CountIsClampedAndTheStopsKept) {
  const struct {
    const char *typed;
    std::size_t count;
    std::uint32_t last;
  } cases[] = {{"300", 255, 0x000000}, {"1", 2, 0xC0C0C0}, {"9", 9, 0x000000}, {"255", 255, 0x000000}, {"3", 3, 0x808080}};
  for (const auto &c : cases) {
    EXPECT_EQ(Run({cv::FwType(12, c.typed), cv::FwPress(1)}), 1) << c.typed;
    ASSERT_EQ(Part().inflections.size(), c.count) << c.typed;
    EXPECT_EQ(Part().inflections.front().color, 0xFFFFFFu) << c.typed;
    EXPECT_EQ(Part().inflections.back().color, c.last) << c.typed;
    EXPECT_DOUBLE_EQ(Part().inflections.back().percent, 100) << c.typed;
    Part().inflections = {{0, 0, 0xFFFFFF}, {0, 25, 0xC0C0C0}, {0, 50, 0x808080}, {0, 75, 0x404040}, {0, 100, 0}};
    cv::NormaliseGridInflections(&Part());
  }
}

// The spread of a new count by method, over a grid of 10..30: even percentages (rounded
// to whole ones) or values, or, for the edited methods, the added stops between the last
// two; fewer than two stops to place them between spread evenly; counts outside 1..255
// are refused and change nothing.
TEST(GridInflectionCount, SpreadByMethod) {
  using Stops = std::vector<double>;
  const struct {
    int method;
    Stops before;   // percentages (methods 0, 2) or values (1, 3)
    int n;
    int result;
    Stops after;
  } cases[] = {
      {0, {0, 100}, 5, 1, {0, 25, 50, 75, 100}},
      {1, {10, 30}, 3, 1, {10, 20, 30}},
      {2, {0, 50, 100}, 5, 1, {0, 50, 67, 83, 100}},
      {3, {10, 20, 30}, 5, 1, {10, 20, 23.3333333333, 26.6666666667, 30}},
      {2, {0, 40, 100}, 2, 1, {0, 40}},
      {0, {0, 100}, 1, 1, {0}},                 // one stop: nothing to divide by
      {1, {10, 30}, 1, 1, {10}},
      {2, {50}, 3, 1, {0, 50, 100}},            // one stop: spread evenly
      {3, {}, 2, 1, {10, 30}},
      {0, {0, 100}, 0, 0, {0, 100}},
      {0, {0, 100}, 256, 0, {0, 100}},
      {1, {10, 30}, -3, 0, {10, 30}},
  };
  for (const auto &c : cases) {
    cv::GridThemePart part;
    part.minValue = 10;
    part.maxValue = 30;
    part.inflectionMethod = static_cast<std::uint8_t>(c.method);
    const bool percent = cv::IsPercentMethod(c.method);
    for (std::size_t i = 0; i < c.before.size(); ++i) {
      cv::GridInflection stop;
      stop.percent = percent ? c.before[i] : (c.before[i] - 10) * 5;
      stop.value = 10 + stop.percent / 5;
      stop.color = i == 0 ? 0x0000FFu : i == 1 ? 0x00FF00u : 0xFF0000u;
      part.inflections.push_back(stop);
    }
    const std::string what = std::to_string(c.method) + " to " + std::to_string(c.n);
    EXPECT_EQ(cv::ChangeGridInflectionCount(&part, c.n, 0), c.result) << what;
    ASSERT_EQ(part.inflections.size(), c.after.size()) << what;
    for (std::size_t i = 0; i < c.after.size(); ++i) {
      const cv::GridInflection &stop = part.inflections[i];
      EXPECT_NEAR(percent ? stop.percent : stop.value, c.after[i], 1e-9) << what << " stop " << i;
      // Percent and value agree over the grid's span.
      if (c.result) { EXPECT_NEAR(stop.value, 10 + stop.percent / 5, 1e-9) << what << " stop " << i; }
    }
  }
}

// Growing 0, 50, 100 (blue, green, red) to five stops: the new stops 2 and 3 blend green
// into red at 1/3 and 2/3, rounded halves to even, and the last keeps red.
TEST(GridInflectionCount, AddedStopsBlendTheLastTwoColours) {
  cv::GridThemePart part;
  part.maxValue = 100;
  part.inflectionMethod = 2;
  part.inflections = {{0, 0, 0x0000FF}, {50, 50, 0x00FF00}, {100, 100, 0xFF0000}};
  ASSERT_EQ(cv::ChangeGridInflectionCount(&part, 5, 0), 1);
  const std::uint32_t colours[] = {0x0000FF, 0x00FF00, 0x55AA00, 0xAA5500, 0xFF0000};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(part.inflections[static_cast<std::size_t>(i)].color, colours[i]) << i;
  // Two stops, blue at 0 and red at 100: 50 is 127.5 each way, rounded to the even 128.
  cv::GridThemePart two;
  two.maxValue = 100;
  two.inflections = {{0, 0, 0x0000FF}, {100, 100, 0xFF0000}};
  EXPECT_EQ(cv::GridColorAtValue(two, 50), 0x800080u);
  EXPECT_EQ(cv::GridColorAtValue(two, 100), 0xFF0000u);
  EXPECT_EQ(cv::GridColorAtValue(two, -5), 0x0000FFu);
  // 0.5 of 1 to 2 is 1.5: to the even 2; 0.5 of 3 to 4: 3.5 to 4; of 0 to 5: 2.5 to 2.
  cv::GridThemePart odd;
  odd.maxValue = 1;
  odd.inflections = {{0, 0, 0x010300}, {1, 100, 0x020405}};
  EXPECT_EQ(cv::GridColorAtValue(odd, 0.5), 0x020402u);
}

// Editing a stop under an even spread makes it a spread set by hand, of its kind, and the
// stops stay in order.
TEST_F(GridStyles, EditingAStopMakesTheSpreadEdited) {
  const struct {
    int method;
    const char *typed;
    int methodAfter;
    double percent, value;   // of the stop typed, found again after ordering
  } cases[] = {{0, "60", 2, 60, 120}, {1, "190", 3, 95, 190}, {0, "10%", 2, 10, 20}};
  for (const auto &c : cases) {
    Part().inflectionMethod = static_cast<std::uint8_t>(c.method);
    cv::RefreshGridInflections(&Part(), 5, 0);
    EXPECT_EQ(Run({cv::FwSelect(4, 1), cv::FwType(30, c.typed), cv::FwPress(32), cv::FwPress(1)}), 1) << c.typed;
    EXPECT_EQ(Part().inflectionMethod, c.methodAfter) << c.typed;
    bool found = false;
    for (std::size_t i = 0; i < Part().inflections.size(); ++i) {
      if (i > 0) {
        EXPECT_LE(Part().inflections[i - 1].percent, Part().inflections[i].percent) << c.typed;
      }
      found = found || (Part().inflections[i].percent == c.percent && Part().inflections[i].value == c.value);
    }
    EXPECT_TRUE(found) << c.typed;
  }
}

TEST_F(GridStyles, ColoursDisplayAndStatement) {
  cv::SetColourDialogRunner(GridStylesColourRunner);
  EXPECT_EQ(Run({cv::FwPress(16), cv::FwSelect(4, 2), cv::FwPress(31), cv::FwType(8, "70"), cv::FwType(9, "30%"),
                 cv::FwType(29, "40"), cv::FwValue(7, "on"), cv::FwPress(1)}),
            1);
  ASSERT_EQ(Part().inflections.size(), 5u);
  EXPECT_EQ(Part().inflections[0].color, 0x000000u);   // reversed
  EXPECT_EQ(Part().inflections[4].color, 0xFFFFFFu);
  EXPECT_EQ(Part().inflections[2].color, 0x123456u);   // picked
  EXPECT_EQ(Part().contrast, 70);
  EXPECT_EQ(Part().brightness, 30);
  EXPECT_EQ(cv::GetGridTranslucency(theme_), 40);
  EXPECT_TRUE(Part().grayscale);
  EXPECT_EQ(cv::WriteGridDisplayClause(7, theme_, 2, false),
            "set map window 7 layer 2 inflect 5 by percent at RGB(0, 0, 0) : 0 RGB(64, 64, 64) : 25 "
            "RGB(18, 52, 86) : 50 RGB(192, 192, 192) : 75 RGB(255, 255, 255) : 100 round 0 # use 0 # "
            "contrast 70 brightness 30 alpha 153 grayscale On relief Off");
  EXPECT_EQ(cv::WriteGridDisplayClause(0, theme_, 1, true),
            "set map layer prev contrast 70 brightness 30 alpha 153 grayscale On relief Off");
}

// Relief: the box is refused while the grid can be neither shaded nor carries shading; a
// shadable grid takes bounded angles and scale, and a value out of bounds keeps the dialog.
TEST_F(GridStyles, ReliefNeedsAGridThatCanBeShadedAndBoundedValues) {
  EXPECT_EQ(Run({cv::FwValue(18, "on"), cv::FwPress(1)}), 0);   // disabled: the script cancels
  EXPECT_FALSE(Part().reliefOn);
  Part().reliefFile = true;   // only the file test holds: the box, but not the settings
  EXPECT_EQ(Run({cv::FwValue(18, "on"), cv::FwType(20, "90"), cv::FwPress(1)}), 0);
  EXPECT_FALSE(Part().reliefOn);
  Part().reliefComputable = true;
  const struct {
    const char *horizontal, *vertical, *scale;
    int result;
  } cases[] = {{"90", "30", "20", 1}, {"361", "30", "20", 0}, {"90", "-1", "20", 0}, {"90", "30", "101", 0}};
  for (const auto &c : cases) {
    std::vector<cv::FwScriptStep> steps = {cv::FwValue(18, "on"), cv::FwType(20, c.horizontal),
                                           cv::FwType(23, c.vertical), cv::FwType(26, c.scale), cv::FwPress(1)};
    if (!c.result) steps.push_back(cv::FwPress(2));
    const double before = Part().reliefHorizontal;
    EXPECT_EQ(Run(steps), c.result) << c.horizontal << c.vertical << c.scale;
    EXPECT_EQ(Part().reliefHorizontal, c.result ? 90.0 : before);
    cvtest::TakeShownMessages();
  }
  EXPECT_TRUE(Part().reliefOn);
  EXPECT_EQ(Part().reliefVertical, 30);
  EXPECT_EQ(Part().reliefScale, 20);
  EXPECT_EQ(cv::WriteReliefShadeStatement(theme_, "dem"), "relief shade grid dem horizontal 90 vertical 30 scale 20 ");
}

TEST_F(GridStyles, CancelLeavesTheTheme) {
  const std::string before = cv::WriteGridDisplayClause(0, theme_, 1, false);
  EXPECT_EQ(Run({cv::FwPress(16), cv::FwType(12, "12"), cv::FwType(8, "90"), cv::FwPress(2)}), 0);
  EXPECT_EQ(cv::WriteGridDisplayClause(0, theme_, 1, false), before);
}

}  // namespace
