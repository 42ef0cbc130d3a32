// The check boxes of the theme dialogs, worked as a user works them: a click turns the box
// over and the dialog's result follows the box, after one click and after two; a box set to
// the state it already shows keeps it (an answers file's "set ID on" on a box that is on).
// The click comes as a press of the box and as the pointer's click on it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/framework/fw_dialogs.h"
#include "platform/framework/fw_input.h"
#include "themes/theme_dialogs.h"
#include "themes/theme_legend_dialog.h"
#include "themes/theme_record.h"

namespace {
namespace theme_dialog_check_boxes_test {

struct ThemeHolder {
  cv::ThemeRecord *theme = nullptr;
  explicit ThemeHolder(cv::ThemeRecord *t) : theme(t) {
    EXPECT_TRUE(cv::ResizeThemeBins(theme, 3));
    const char *values[] = {"north", "south", "west"};
    for (int i = 1; i <= 3; ++i) {
      cv::SetBinText(theme, i, values[i - 1]);
      cv::SetThemeRangeLabel(theme, i, values[i - 1], 0);
    }
    for (int i = 0; i <= 3; ++i) cv::SetBinShown(theme, i, 1);
  }
  ~ThemeHolder() {
    cv::ClearScriptedDialogs();
    cv::FreeThemeHandle(&theme);
  }
  ThemeHolder(const ThemeHolder &) = delete;
  ThemeHolder &operator=(const ThemeHolder &) = delete;
};

// One box of one dialog: the theme it opens on, how the dialog runs (1: OK), and what its
// result says of the box once accepted.
struct Box {
  const char *what;
  unsigned dialog;
  int id;
  std::function<cv::ThemeRecord *()> make;
  std::function<void(cv::ThemeRecord *)> prepare;   // the box's starting state
  std::function<int(cv::ThemeRecord *, cv::ThemeLegendTarget *)> run;
  std::function<bool(const cv::ThemeRecord *, const cv::ThemeLegendTarget &)> on;
  bool startsOn;
};

int RunLegend(cv::ThemeRecord *t, cv::ThemeLegendTarget *target) { return cv::RunThemeLegendDialog(t, true, target); }

const std::vector<Box> &Boxes() {
  static const std::vector<Box> boxes = {
      {"legend border", 6030, 20, cv::NewValuesTheme, [](cv::ThemeRecord *) {}, RunLegend,
       [](const cv::ThemeRecord *, const cv::ThemeLegendTarget &g) { return g.border.pattern != 1; }, false},
      {"legend displayed", 6030, 9, cv::NewValuesTheme, [](cv::ThemeRecord *t) { t->legendFlags |= cv::kLegendDisplayed; },
       RunLegend,
       [](const cv::ThemeRecord *t, const cv::ThemeLegendTarget &) { return (t->legendFlags & cv::kLegendDisplayed) != 0; },
       true},
      {"legend counts", 6030, 10, cv::NewValuesTheme, [](cv::ThemeRecord *) {}, RunLegend,
       [](const cv::ThemeRecord *t, const cv::ThemeLegendTarget &) { return cv::GetLegendCount(t) != 0; }, false},
      {"legend range shown", 6030, 15, cv::NewValuesTheme, [](cv::ThemeRecord *) {}, RunLegend,
       [](const cv::ThemeRecord *t, const cv::ThemeLegendTarget &) {
         return cv::GetBinShown(t, cv::LegendPositionToRange(t, 0)) != 0;
       },
       true},
      {"value styles replace", 6580, 9, cv::NewValuesTheme, [](cv::ThemeRecord *t) { t->styleReplace = 0; },
       [](cv::ThemeRecord *t, cv::ThemeLegendTarget *) { return cv::RunValueStylesDialog(t); },
       [](const cv::ThemeRecord *t, const cv::ThemeLegendTarget &) { return t->styleReplace != 0; }, false},
      {"value styles colour", 6580, 6, cv::NewValuesTheme, [](cv::ThemeRecord *t) { t->colorOutput = 1; },
       [](cv::ThemeRecord *t, cv::ThemeLegendTarget *) { return cv::RunValueStylesDialog(t); },
       [](const cv::ThemeRecord *t, const cv::ThemeLegendTarget &) { return t->colorOutput != 0; }, true},
      {"range styles replace", 6500, 42, cv::NewRangesTheme, [](cv::ThemeRecord *t) { t->styleReplace = 1; },
       [](cv::ThemeRecord *t, cv::ThemeLegendTarget *) { return cv::RunRangeStylesDialog(t); },
       [](const cv::ThemeRecord *t, const cv::ThemeLegendTarget &) { return t->styleReplace != 0; }, true},
  };
  return boxes;
}

// The dialog run with the steps, then OK; what the result says of the box.
bool RunBox(const Box &b, const std::vector<cv::FwScriptStep> &steps) {
  ThemeHolder h(b.make());
  b.prepare(h.theme);
  cv::ThemeLegendTarget target;
  target.offerBorder = true;
  cv::FwDialogScript script{b.dialog, steps};
  script.steps.push_back(cv::FwPress(1));
  script.strict = true;
  cv::PushScriptedDialog(script);
  EXPECT_EQ(b.run(h.theme, &target), 1) << "not accepted";
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u) << "the dialog did not open";
  return b.on(h.theme, target);
}

// The left button pressed and released in the middle of the box.
std::vector<cv::FwScriptStep> PointerClick(int id) {
  cv::FwInput press;
  press.kind = cv::kFwInputPress;
  cv::FwInput release = press;
  release.kind = cv::kFwInputRelease;
  return {cv::FwInputStep(id, press, true), cv::FwInputStep(id, release, true)};
}

TEST(ThemeDialogCheckBoxes, TheResultFollowsTheBoxAfterEachClick) {
  for (const Box &b : Boxes()) {
    SCOPED_TRACE(b.what);
    EXPECT_EQ(RunBox(b, {}), b.startsOn) << "the starting state";
    EXPECT_EQ(RunBox(b, {cv::FwPress(b.id)}), !b.startsOn) << "one press";
    EXPECT_EQ(RunBox(b, {cv::FwPress(b.id), cv::FwPress(b.id)}), b.startsOn) << "two presses";
    std::vector<cv::FwScriptStep> once = PointerClick(b.id), twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(RunBox(b, once), !b.startsOn) << "one pointer click";
    EXPECT_EQ(RunBox(b, twice), b.startsOn) << "two pointer clicks";
  }
}

TEST(ThemeDialogCheckBoxes, ABoxSetToTheStateItShowsKeepsIt) {
  for (const Box &b : Boxes()) {
    SCOPED_TRACE(b.what);
    const int shown = b.startsOn ? 1 : 0;
    EXPECT_EQ(RunBox(b, {cv::FwCheck(b.id, shown)}), b.startsOn);
    EXPECT_EQ(RunBox(b, {cv::FwCheck(b.id, 1 - shown), cv::FwCheck(b.id, 1 - shown)}), !b.startsOn);
    EXPECT_EQ(RunBox(b, {cv::FwValue(b.id, b.startsOn ? "on" : "off")}), b.startsOn);
  }
}

}  // namespace theme_dialog_check_boxes_test
}  // namespace
