// Modify Thematic Map and the customise, order and ranges dialogs answered by scripts: OK
// runs the Set Shade and Set Legend statements that give the map exactly what the dialogs
// showed (the Set Shade text is the one the theme writes back), an unchanged theme runs
// only Set Legend, Cancel runs nothing and leaves the theme as it was; the column count,
// the range count and the default-theme pair are checked; the preview is drawn off screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "settings/default_directories.h"
#include "foundation/error_stack.h"
#include "themes/theme_template_file.h"
#include "themes/theme_templates.h"
#include "render/fonts.h"
#include "language/expressions/expression_text.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/graphics/graphics.h"
#include "render/symbols.h"
#include "test_support.h"
#include "themes/theme_dialogs.h"
#include "themes/theme_record.h"
#include "themes/theme_statement_writer.h"
#include "windows/registry/window_registry.h"

namespace {

constexpr unsigned kCustomiseDlg = 5080;
constexpr unsigned kOrderDlg = 5082;
constexpr unsigned kRangesDlg = 5090;
constexpr unsigned kChooseDlg = 6630;

std::vector<std::string> g_customiseEcho;
void CustomiseEcho(const char *text) { g_customiseEcho.push_back(text); }

int CustomiseRun(const std::string &text, unsigned *error = nullptr) {
  cv::ClearErrors();
  cv::SetErrorReportMode(2);
  const int ok = cv::RunStatementQuiet(text.c_str(), 0);
  if (error) *error = cv::GetErrorStack()->postCount ? cv::GetErrorStack()->entries[0].id : 0;
  cv::ClearErrors();
  return ok;
}

cv::FwDialogScript CustomiseScript(unsigned id, const std::vector<cv::FwScriptStep> &steps) {
  cv::FwDialogScript script{id, steps};
  script.strict = true;
  return script;
}

class ThemeCustomise : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::InitUserFolders();
    cv::SetScreenResolution(96, 96);
    cv::InitFonts();
    cv::LoadVectorSymbols();
    ASSERT_EQ(CustomiseRun("Open Table \"" + cvtest::FixturePath("us/states.tab") + "\""), 1);
    ASSERT_EQ(CustomiseRun("Map From states"), 1);
    ASSERT_EQ(CustomiseRun("Shade 1 With area_sqdeg Ranges 0 : 5 Brush (2, 16711680, 16777215), "
                           "5 : 20 Brush (2, 65280, 16777215), 20 : 100 Brush (2, 255, 16777215), "
                           "100 : 400 Brush (2, 65535, 16777215)"),
              1);
    previous_ = cv::SetStatementEchoSink(CustomiseEcho);
  }
  void TearDown() override {
    cv::SetStatementEchoSink(previous_);
    cv::ClearScriptedDialogs();
    cv::CloseAllAppWindows();
    cv::CloseAllTables();
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
  cv::FwObject Map() { return cv::GetTopWindowOfType(cv::kWinMap); }
  cv::ThemeRecord *ThemeAt(int index) {
    cv::LayerRecord *layer = cv::GetMapLayer(cv::GetMapRecord(Map()), index);
    return layer ? layer->theme : nullptr;
  }
  // The theme of layer 1 as statements: what a change must show.
  std::string ThemeText(int index = 0) {
    std::string text;
    EXPECT_EQ(cv::WriteShadeStatement(Map(), ThemeAt(index), index, cv::kThemeCommandForm, 1, &text), 1);
    return text + cv::ThemeSetLegendText(Map(), ThemeAt(index), index + 1, false);
  }
  // Modify Thematic Map through Run Menu Command with the scripts in the order the dialogs
  // open; the statements it echoed.
  std::vector<std::string> Modify(const std::vector<cv::FwDialogScript> &scripts, int expect = 1) {
    g_customiseEcho.clear();
    for (const auto &s : scripts) cv::PushScriptedDialog(s);
    EXPECT_EQ(CustomiseRun("Run Menu Command 308"), expect);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u) << "a dialog did not open";
    return g_customiseEcho;
  }
  cv::StatementEchoSink previous_ = nullptr;
};

bool CustomiseStartsWith(const std::string &text, const std::string &head) {
  if (text.size() < head.size()) return false;
  for (std::size_t i = 0; i < head.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(head[i]))) return false;
  return true;
}

// OK after changes in the ranges dialog and the legend settings: Set Shade with the new
// ranges, then Set Legend; the map's theme is the one those statements describe.
TEST_F(ThemeCustomise, OkRunsTheStatementsOfWhatTheDialogsShow) {
  const auto echoed = Modify({CustomiseScript(kCustomiseDlg, {cv::FwPress(7), cv::FwValue(10, "on"), cv::FwType(20, "2"),
                                                             cv::FwPress(1)}),
                              CustomiseScript(kRangesDlg, {cv::FwValue(5, "Equal Ranges"), cv::FwValue(6, "3"),
                                                           cv::FwPress(1), cv::FwPress(1)})});
  ASSERT_EQ(echoed.size(), 2u);   // Set Shade, Set Legend
  const std::string window = std::to_string(static_cast<long long>(Map()));
  EXPECT_TRUE(CustomiseStartsWith(echoed[0], "Set Shade Window " + window + " 1 Ranges ")) << echoed[0];
  EXPECT_TRUE(CustomiseStartsWith(echoed[1], "Set Legend Window " + window + " Layer 1")) << echoed[1];
  cv::ThemeRecord *t = ThemeAt(0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->rangeCount, 3);
  EXPECT_EQ(cv::GetLegendOrder(t), 1);
  EXPECT_EQ(cv::GetLegendColumns(t), 2);
  // The statements run are those the theme writes back: nothing was lost between them.
  EXPECT_EQ(echoed[0] + echoed[1], ThemeText());
  // Equal ranges over the data, from the smallest state to the largest (Alaska).
  double lo = 0, hi = 0, lo2 = 0, hi2 = 0;
  ASSERT_TRUE(cv::GetBinBounds(t, 1, &lo, &hi));
  ASSERT_TRUE(cv::GetBinBounds(t, 3, &lo2, &hi2));
  EXPECT_LE(lo, 0.1);
  EXPECT_GE(hi2, 282.9);
  EXPECT_NEAR(hi - lo, hi2 - lo2, 1.5);
}

TEST_F(ThemeCustomise, CancelRunsNothingAndKeepsTheTheme) {
  const std::string before = ThemeText();
  const auto echoed = Modify({CustomiseScript(kCustomiseDlg, {cv::FwPress(7), cv::FwValue(10, "on"), cv::FwType(20, "2"),
                                                             cv::FwValue(19, "on"), cv::FwPress(2)}),
                              CustomiseScript(kRangesDlg, {cv::FwValue(6, "3"), cv::FwPress(1), cv::FwPress(1)})});
  EXPECT_TRUE(echoed.empty());
  EXPECT_EQ(ThemeText(), before);
  EXPECT_EQ(ThemeAt(0)->rangeCount, 4);
}

// OK on a theme whose ranges did not change writes only the legend settings.
TEST_F(ThemeCustomise, UnchangedRangesRunOnlySetLegend) {
  const auto echoed = Modify({CustomiseScript(kCustomiseDlg, {cv::FwValue(19, "on"), cv::FwPress(1)})});
  ASSERT_EQ(echoed.size(), 1u);
  EXPECT_TRUE(CustomiseStartsWith(echoed[0], "Set Legend Window")) << echoed[0];
  EXPECT_NE(echoed[0].find("Style Size Large"), std::string::npos) << echoed[0];
  EXPECT_EQ(cv::GetLegendStyleSize(ThemeAt(0)), 1u);
}

// The column count: 1 .. the legend rows in use, whether typed or stepped; anything else
// is refused with the bounds and the count stays as it was.
TEST_F(ThemeCustomise, ColumnCountStaysWithinTheRowsInUse) {
  const int inUse = cv::CountBinsInUse(ThemeAt(0), nullptr);
  ASSERT_GE(inUse, 3);
  const std::string over = std::to_string(inUse + 1), all = std::to_string(inUse);
  const struct {
    std::vector<cv::FwScriptStep> steps;
    int columns;
    bool refused;
  } cases[] = {
      {{cv::FwType(20, "3")}, 3, false},
      {{cv::FwType(20, over)}, 1, true},
      {{cv::FwType(20, "0")}, 1, true},
      {{cv::FwType(20, all), cv::FwNotify(21, 1)}, inUse, false},   // stepping up stops at the last row
      {{cv::FwType(20, "2"), cv::FwNotify(21, 2), cv::FwNotify(21, 2)}, 1, false},
  };
  const std::string message = "Enter a whole number from 1 to " + all + ".";
  for (const auto &c : cases) {
    std::vector<cv::FwScriptStep> steps = c.steps;
    steps.push_back(cv::FwPress(1));
    Modify({CustomiseScript(kCustomiseDlg, steps)});
    const std::string shown = cvtest::TakeShownMessages();
    EXPECT_EQ(cv::GetLegendColumns(ThemeAt(0)), c.columns) << c.steps.front().text;
    EXPECT_EQ(shown.find(message) != std::string::npos, c.refused) << c.steps.front().text << ": " << shown;
    cv::SetLegendColumns(ThemeAt(0), 1);
  }
}

// The default-theme pair is never both checked; what is left checked is what OK asks for.
TEST_F(ThemeCustomise, DefaultThemeRequestsExcludeEachOther) {
  const struct {
    std::vector<cv::FwScriptStep> steps;
    int save, clear;
  } cases[] = {
      {{cv::FwValue(88, "on"), cv::FwValue(89, "on")}, 0, 1},
      {{cv::FwValue(89, "on"), cv::FwValue(88, "on")}, 1, 0},
      {{cv::FwValue(88, "on"), cv::FwValue(88, "off")}, 0, 0},
  };
  for (const auto &c : cases) {
    cv::ThemeWizardRecord record;
    record.window = Map();
    record.layerIndex = 0;
    record.theme = cv::DuplicateTheme(ThemeAt(0));
    ASSERT_NE(record.theme, nullptr);
    std::vector<cv::FwScriptStep> steps = c.steps;
    steps.push_back(cv::FwPress(1));
    cv::PushScriptedDialog(CustomiseScript(kCustomiseDlg, steps));
    EXPECT_EQ(cv::CustomiseTheme(&record), 1);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    EXPECT_EQ(record.saveAsDefault, c.save);
    EXPECT_EQ(record.clearDefault, c.clear);
    EXPECT_EQ(record.theme->saveAsDefaultTheme, c.save);
    EXPECT_EQ(record.theme->clearDefaultThemeFlag, c.clear);
    EXPECT_EQ(record.changed, 0);
    cv::FreeThemeHandle(&record.theme);
    cv::FreeThemeHandle(&record.backup);
  }
}

// With several thematic layers the theme to modify is asked for; Cancel there runs nothing.
TEST_F(ThemeCustomise, SeveralThemesAskWhichOne) {
  ASSERT_EQ(CustomiseRun("Shade 2 With name Values \"Alabama\" Brush (2, 255, 0), \"Alaska\" Brush (2, 65280, 0)"), 1);
  // The chooser lists the thematic layers from the top.
  int values = -1, themed = 0;
  for (int i = 0; i < cv::GetMapLayerCount(cv::GetMapRecord(Map())) && values < 0; ++i) {
    if (ThemeAt(i) && ThemeAt(i)->themeType == cv::kThemeValues) values = themed;
    if (ThemeAt(i)) ++themed;
  }
  ASSERT_GE(values, 0);
  Modify({CustomiseScript(kChooseDlg, {cv::FwPress(2)})});
  EXPECT_TRUE(g_customiseEcho.empty());
  cv::ThemeRecord *chosen = nullptr;
  Modify({CustomiseScript(kChooseDlg, {cv::FwSelect(4, values), cv::FwPress(5)}),
          CustomiseScript(kCustomiseDlg, {cv::FwValue(18, "on"), cv::FwPress(1)})});
  for (int i = 0; i < cv::GetMapLayerCount(cv::GetMapRecord(Map())); ++i)
    if (ThemeAt(i) && cv::GetLegendStyleSize(ThemeAt(i)) == 0) chosen = ThemeAt(i);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->themeType, cv::kThemeValues);
  EXPECT_EQ(g_customiseEcho.size(), 1u);
}

TEST_F(ThemeCustomise, ModifyNeedsAThematicLayer) {
  ASSERT_EQ(CustomiseRun("Remove Map Layer 1"), 1);
  unsigned error = 0;
  EXPECT_EQ(CustomiseRun("Run Menu Command 308", &error), 0);
  EXPECT_EQ(error, 47810u);
  ASSERT_EQ(CustomiseRun("Close Window " + std::to_string(static_cast<long long>(Map()))), 1);
  EXPECT_EQ(CustomiseRun("Run Menu Command 308", &error), 0);
  EXPECT_NE(error, 0u);
}

// A custom order set in the order dialog becomes the legend's order.
TEST_F(ThemeCustomise, OrderDialogStoresACustomOrder) {
  ASSERT_EQ(CustomiseRun("Remove Map Layer 1"), 1);
  ASSERT_EQ(CustomiseRun("Shade 1 With name Values \"Alabama\" Brush (2, 255, 0), \"Alaska\" Brush (2, 65280, 0), "
                         "\"Arizona\" Brush (2, 16711680, 0)"),
            1);
  cv::ThemeRecord *t = ThemeAt(0);
  ASSERT_EQ(t->themeType, cv::kThemeValues);
  const int first = cv::LegendPositionToRange(t, 0), second = cv::LegendPositionToRange(t, 1);
  const auto echoed = Modify({CustomiseScript(kCustomiseDlg, {cv::FwValue(12, "on"), cv::FwPress(22), cv::FwPress(1)}),
                              CustomiseScript(kOrderDlg, {cv::FwSelect(4, 1), cv::FwPress(5), cv::FwPress(1)})});
  t = ThemeAt(0);
  EXPECT_EQ(cv::GetLegendOrder(t), 0);
  EXPECT_EQ(cv::LegendPositionToRange(t, 0), second);
  EXPECT_EQ(cv::LegendPositionToRange(t, 1), first);
  ASSERT_FALSE(echoed.empty());
  EXPECT_NE(echoed.back().find("Order Custom"), std::string::npos) << echoed.back();
}

// ---- The ranges dialog ------------------------------------------------------------------------

TEST_F(ThemeCustomise, RangesDialogCountIsBounded) {
  for (const char *typed : {"1", "17", "x"}) {
    cv::ThemeRecord *copy = cv::DuplicateTheme(ThemeAt(0));
    ASSERT_NE(copy, nullptr);
    cv::PushScriptedDialog(CustomiseScript(kRangesDlg, {cv::FwType(6, typed), cv::FwPress(1)}));
    EXPECT_EQ(cv::RunRangesDialog(copy), 1) << typed;   // nothing pending: OK closes
    EXPECT_EQ(copy->rangeCount, 4) << typed;
    const std::string shown = cvtest::TakeShownMessages();
    EXPECT_EQ(shown.find("from 2 to 16") != std::string::npos, std::string(typed) != "x") << typed << ": " << shown;
    cv::FreeThemeHandle(&copy);
  }
}

// An answer that ends with OK after a change (a batch run's) takes the recalculated ranges;
// one that goes on after it (a user looking at them) keeps the dialog open for its OK or
// Cancel.
TEST_F(ThemeCustomise, RangesDialogLastOkTakesTheRecalculatedRanges) {
  const struct {
    std::vector<cv::FwScriptStep> steps;
    int result, ranges;
  } cases[] = {
      {{cv::FwValue(6, "3"), cv::FwPress(1)}, 1, 3},
      {{cv::FwValue(5, "Equal Ranges"), cv::FwPress(1)}, 1, 4},
      {{cv::FwValue(6, "6"), cv::FwPress(1), cv::FwPress(2)}, 0, 4},
      {{cv::FwValue(6, "6"), cv::FwPress(1), cv::FwPress(1)}, 1, 6},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.steps.size());
    cv::ThemeRecord *copy = cv::DuplicateTheme(ThemeAt(0));
    ASSERT_NE(copy, nullptr);
    cv::PushScriptedDialog(CustomiseScript(kRangesDlg, c.steps));
    EXPECT_EQ(cv::RunRangesDialog(copy), c.result);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    EXPECT_EQ(copy->rangeCount, c.ranges);
    if (c.result) { EXPECT_GT(copy->bins[1].rowCount + copy->bins[2].rowCount, 0) << "the ranges were counted"; }
    cv::FreeThemeHandle(&copy);
  }
}

// Custom bounds typed for the selected range land in that range; Cancel keeps the old ones.
TEST_F(ThemeCustomise, RangesDialogCustomBounds) {
  for (bool ok : {true, false}) {
    cv::ThemeRecord *copy = cv::DuplicateTheme(ThemeAt(0));
    ASSERT_NE(copy, nullptr);
    // Typed bounds are pending until recalculated; OK then takes them.
    std::vector<cv::FwScriptStep> steps = {cv::FwValue(5, "Custom"), cv::FwSelect(11, 1), cv::FwType(14, "7.5"),
                                           cv::FwType(16, "30"), cv::FwPress(1)};
    steps.push_back(cv::FwPress(ok ? 1 : 2));
    cv::PushScriptedDialog(CustomiseScript(kRangesDlg, steps));
    EXPECT_EQ(cv::RunRangesDialog(copy), ok ? 1 : 0);
    double lo = 0, hi = 0;
    ASSERT_TRUE(cv::GetBinBounds(copy, 2, &lo, &hi));
    EXPECT_DOUBLE_EQ(lo, ok ? 7.5 : 5) << ok;
    EXPECT_DOUBLE_EQ(hi, ok ? 30 : 20) << ok;
    EXPECT_EQ(static_cast<int>(copy->rangeMethod), ok ? static_cast<int>(cv::kRangeCustom) : static_cast<int>(ThemeAt(0)->rangeMethod));
    cv::FreeThemeHandle(&copy);
  }
}

// The quantile combo's "Expression..." composes the quantile over the theme's table: an
// accepted expression is what the ranges are weighed by, and it is there again, chosen,
// when the dialog opens next; a cancelled one leaves the choice before.
TEST_F(ThemeCustomise, RangesDialogQuantileExpression) {
  auto quantile = [](const cv::ThemeRecord *t) {
    char text[cv::kExprTextArea] = "";
    unsigned type = 0;
    int width = 0;
    if (!t->quantileExpr ||
        !cv::ExpressionToText(static_cast<const cv::ExpressionCode *>(t->quantileExpr), &type, &width, text, sizeof text, 0))
      return std::string("(none)");
    return std::string(text);
  };
  cv::ThemeRecord *copy = cv::DuplicateTheme(ThemeAt(0));
  ASSERT_NE(copy, nullptr);
  const struct {
    std::vector<cv::FwScriptStep> ranges, expression;
    const char *quantile;
  } cases[] = {
      // Accepted: the typed expression, recalculated by the last OK.
      {{cv::FwValue(5, "Quantile"), cv::FwValue(10, "Expression..."), cv::FwPress(1)},
       {cv::FwType(7, "area_sqdeg*2"), cv::FwPress(1)}, "area_sqdeg*2"},
      // Opened again: the expression stands chosen; a new count keeps it.
      {{cv::FwValue(6, "3"), cv::FwPress(1)}, {}, "area_sqdeg*2"},
      // Cancelled: the choice before stays.
      {{cv::FwValue(10, "fips"), cv::FwValue(10, "Expression..."), cv::FwPress(1)}, {cv::FwPress(2)}, "fips"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.quantile);
    cv::PushScriptedDialog(CustomiseScript(kRangesDlg, c.ranges));
    if (!c.expression.empty()) cv::PushScriptedDialog(CustomiseScript(3570, c.expression));
    EXPECT_EQ(cv::RunRangesDialog(copy), 1) << cvtest::TakeShownMessages();
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    EXPECT_EQ(static_cast<int>(copy->rangeMethod), static_cast<int>(cv::kRangeQuantile));
    EXPECT_EQ(quantile(copy), c.quantile);
  }
  cv::FreeThemeHandle(&copy);
}

TEST_F(ThemeCustomise, RangesDialogRows) {
  cv::ThemeRecord *t = cv::DuplicateTheme(ThemeAt(0));
  ASSERT_NE(t, nullptr);
  t->dataRowCount = 8;
  const int counts[] = {1, 2, 3, 1};
  for (int i = 0; i < 4; ++i) t->bins[i + 1].rowCount = counts[i];
  std::vector<std::string> rows;
  cv::RangesDialogRows(t, false, &rows);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], "0\t5\t13%\t1");   // 12.5 rounds away from zero
  EXPECT_EQ(rows[2], "20\t100\t38%\t3");
  t->dataRowCount = 0;
  cv::RangesDialogRows(t, false, &rows);
  EXPECT_EQ(rows[1], "5\t20\t0%\t2");
  cv::RangesDialogRows(t, true, &rows);   // pending: the bounds alone, or one line
  const bool custom = t->rangeMethod == cv::kRangeCustom;
  EXPECT_EQ(rows.size(), custom ? 4u : 1u);
  if (custom) {
    EXPECT_EQ(rows[3], "100\t400");
  }
  t->rangeMethod = cv::kRangeQuantile;
  cv::RangesDialogRows(t, true, &rows);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], "Press Recalc to compute the ranges again.");
  cv::FreeThemeHandle(&t);
}

// The preview: a white field in a black frame, with the legend's swatches drawn inside.
TEST_F(ThemeCustomise, PreviewIsDrawnOffScreen) {
  cv::FwObject target = cv::CreateImageDrawTarget(220, 230);
  ASSERT_NE(target, 0);
  cv::ClearDrawTarget(target, 0x808080);
  ASSERT_EQ(cv::DrawThemePreview(target, ThemeAt(0)), 1);
  EXPECT_EQ(cv::GetDrawPixel(target, 0, 0) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(cv::GetDrawPixel(target, 219, 229) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(cv::GetDrawPixel(target, 218, 227) & 0xFFFFFF, 0xFFFFFFu);
  bool red = false, grey = false;
  for (int y = 1; y < 228; ++y)
    for (int x = 1; x < 219; ++x) {
      const std::uint32_t p = cv::GetDrawPixel(target, x, y) & 0xFFFFFF;
      red = red || p == 0xFF0000;
      grey = grey || p == 0x808080;
    }
  EXPECT_TRUE(red) << "the first range's swatch";
  EXPECT_FALSE(grey) << "the field is filled whole";
  cv::DestroyDrawTarget(target);
}

}  // namespace

// ---- The range styles dialog -------------------------------------------------------------------

namespace {

constexpr unsigned kRangeStylesDlg = 6500;
constexpr unsigned kRegionPickerDlg = 3300;

std::uint32_t CustomiseBrushAt(const cv::ThemeRecord *t, int bin) { return t->bins[bin].styles.brush.foreColor & 0xFFFFFF; }

// Spreading colours fills the middle ranges between the first and the last range's
// colours; OK keeps them, Cancel leaves the theme as it was.
TEST_F(ThemeCustomise, RangeStylesSpreadColours) {
  for (bool ok : {true, false}) {
    cv::ThemeRecord *copy = cv::DuplicateTheme(ThemeAt(0));
    ASSERT_NE(copy, nullptr);
    const std::uint32_t before2 = CustomiseBrushAt(copy, 2), before3 = CustomiseBrushAt(copy, 3);
    cv::PushScriptedDialog(CustomiseScript(kRangeStylesDlg, {cv::FwValue(6, "on"), cv::FwPress(ok ? 1 : 2)}));
    EXPECT_EQ(cv::RunRangeStylesDialog(copy), ok ? 1 : 0);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    if (ok) {
      EXPECT_EQ(copy->useWhat, 1);
      const std::uint32_t first = CustomiseBrushAt(copy, 1), last = CustomiseBrushAt(copy, 4);
      EXPECT_EQ(first, 0xFF0000u);
      EXPECT_EQ(last, 0x00FFFFu);
      // Each middle range lies between the ends in every component.
      for (int bin : {2, 3})
        for (int shift : {0, 8, 16}) {
          const std::uint32_t c = (CustomiseBrushAt(copy, bin) >> shift) & 0xFF;
          const std::uint32_t a = (first >> shift) & 0xFF, b = (last >> shift) & 0xFF;
          EXPECT_GE(c, std::min(a, b)) << bin;
          EXPECT_LE(c, std::max(a, b)) << bin;
        }
      EXPECT_NE(CustomiseBrushAt(copy, 2), before2);
    } else {
      EXPECT_EQ(CustomiseBrushAt(copy, 2), before2);
      EXPECT_EQ(CustomiseBrushAt(copy, 3), before3);
      EXPECT_EQ(copy->useWhat, ThemeAt(0)->useWhat);
    }
    cv::FreeThemeHandle(&copy);
  }
}

// A middle range styled by hand ends the automatic spread; the first range keeps it.
TEST_F(ThemeCustomise, RangeStylesHandStyledRanges) {
  const struct {
    int sample;       // control of the legend position picked
    int useWhatAfter;
  } cases[] = {{12, 0}, {11, 1}};
  for (const auto &c : cases) {
    cv::ThemeRecord *copy = cv::DuplicateTheme(ThemeAt(0));
    ASSERT_NE(copy, nullptr);
    const int bin = cv::LegendPositionToRange(copy, c.sample - 11);
    cv::PushScriptedDialog(CustomiseScript(kRangeStylesDlg, {cv::FwValue(6, "on"), cv::FwPress(c.sample), cv::FwPress(1)}));
    cv::PushScriptedDialog(CustomiseScript(kRegionPickerDlg, {cv::FwPick(4, 3), cv::FwPress(1)}));
    EXPECT_EQ(cv::RunRangeStylesDialog(copy), 1);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    EXPECT_EQ(copy->useWhat, c.useWhatAfter) << c.sample;
    EXPECT_EQ(copy->bins[bin].styles.brush.pattern, 4) << c.sample;
    cv::FreeThemeHandle(&copy);
  }
}

// The middle range lies strictly inside: with four ranges only 2 and 3 are offered.
TEST_F(ThemeCustomise, RangeStylesInflectionInside) {
  const struct {
    const char *value;
    int result;
  } cases[] = {{"2", 1}, {"3", 1}, {"1", 0}, {"4", 0}};
  for (const auto &c : cases) {
    cv::ThemeRecord *copy = cv::DuplicateTheme(ThemeAt(0));
    ASSERT_NE(copy, nullptr);
    // The inflection is among the controls shown by More; the choice outlives the dialog.
    cv::SetRangeStylesExpanded(false);
    cv::PushScriptedDialog(CustomiseScript(
        kRangeStylesDlg, {cv::FwValue(6, "on"), cv::FwPress(27), cv::FwValue(34, c.value), cv::FwPress(1)}));
    EXPECT_EQ(cv::RunRangeStylesDialog(copy), c.result) << c.value;
    if (c.result) {
      EXPECT_EQ(copy->spreadAt, std::atoi(c.value));
      EXPECT_TRUE(copy->spreadFlags & cv::kSpreadInflect);
    }
    cv::ClearScriptedDialogs();
    cv::FreeThemeHandle(&copy);
  }
}

// Reached from the customise dialog: the styles set there are written back by Set Shade.
TEST_F(ThemeCustomise, RangeStylesThroughModify) {
  const auto echoed = Modify({CustomiseScript(kCustomiseDlg, {cv::FwPress(8), cv::FwPress(1)}),
                              CustomiseScript(kRangeStylesDlg, {cv::FwValue(6, "on"), cv::FwPress(1)})});
  ASSERT_EQ(echoed.size(), 2u);
  EXPECT_TRUE(CustomiseStartsWith(echoed[0], "Set Shade")) << echoed[0];
  EXPECT_EQ(echoed[0] + echoed[1], ThemeText());
  EXPECT_NE(CustomiseBrushAt(ThemeAt(0), 2), 0x00FF00u);
}

}  // namespace

// ---- The individual value styles dialog --------------------------------------------------------

namespace {

constexpr unsigned kValueStylesDlg = 6580;

class ValueStyles : public ThemeCustomise {
 protected:
  void SetUp() override {
    ThemeCustomise::SetUp();
    ASSERT_EQ(CustomiseRun("Remove Map Layer 1"), 1);
    ASSERT_EQ(CustomiseRun("Shade 1 With name Values \"Alabama\" Brush (2, 255, 0), \"Alaska\" Brush (2, 65280, 0), "
                           "\"Arizona\" Brush (2, 16711680, 0)"),
              1);
    ASSERT_EQ(ThemeAt(0)->themeType, cv::kThemeValues);
  }
};

// A brush picked by hand comes back when the series option is switched off and on again;
// a double click on a row picks that value's style.
TEST_F(ValueStyles, HandSetBrushesOutliveTheSeriesOption) {
  cv::ThemeRecord *copy = cv::DuplicateTheme(ThemeAt(0));
  ASSERT_NE(copy, nullptr);
  const int series = copy->colorOutput;
  cv::PushScriptedDialog(CustomiseScript(kValueStylesDlg, {cv::FwSelect(4, 1), cv::FwNotify(4, 2), cv::FwPress(6),
                                                          cv::FwPress(6), cv::FwPress(1)}));
  cv::PushScriptedDialog(CustomiseScript(kRegionPickerDlg, {cv::FwPick(4, 3), cv::FwPress(1)}));
  EXPECT_EQ(cv::RunValueStylesDialog(copy), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(copy->colorOutput, series);
  EXPECT_EQ(copy->bins[2].styles.brush.pattern, 4);
  EXPECT_TRUE(copy->bins[2].binFlags & cv::kBinBrushSet);
  EXPECT_NE(copy->bins[1].styles.brush.pattern, 4);
  cv::FreeThemeHandle(&copy);
}

// Apply all gives every value without a fill of its own a plain one; Cancel keeps the theme.
TEST_F(ValueStyles, ApplyAllCompletesTheStyles) {
  for (bool ok : {true, false}) {
    cv::ThemeRecord *copy = cv::DuplicateTheme(ThemeAt(0));
    ASSERT_NE(copy, nullptr);
    copy->bins[0].binFlags &= ~cv::kBinBrushSet;
    copy->bins[0].styles.brush = cv::BrushStyle{5, 0x123456, 0xFFFFFF, 0};
    cv::PushScriptedDialog(CustomiseScript(kValueStylesDlg, {cv::FwValue(8, "on"), cv::FwValue(7, "on"), cv::FwPress(ok ? 1 : 2)}));
    EXPECT_EQ(cv::RunValueStylesDialog(copy), ok ? 1 : 0);
    EXPECT_EQ(copy->bins[0].styles.brush.pattern, ok ? 2 : 5);
    EXPECT_EQ(copy->bins[0].styles.brush.foreColor, ok ? 0u : 0x123456u);
    EXPECT_EQ((copy->bins[0].binFlags & cv::kBinBrushSet) != 0, ok);
    EXPECT_EQ(copy->bins[1].styles.brush.foreColor, 255u);   // set by hand: kept
    cv::FreeThemeHandle(&copy);
  }
}

TEST_F(ValueStyles, StylesThroughModify) {
  const auto echoed = Modify({CustomiseScript(kCustomiseDlg, {cv::FwPress(8), cv::FwPress(1)}),
                              CustomiseScript(kValueStylesDlg, {cv::FwPress(5), cv::FwPress(1)}),
                              CustomiseScript(kRegionPickerDlg, {cv::FwPick(4, 3), cv::FwPress(1)})});
  ASSERT_EQ(echoed.size(), 2u);
  EXPECT_TRUE(CustomiseStartsWith(echoed[0], "Set Shade")) << echoed[0];
  EXPECT_EQ(echoed[0] + echoed[1], ThemeText());
  EXPECT_EQ(ThemeAt(0)->bins[1].styles.brush.pattern, 4);
}

}  // namespace

// ---- Graduated symbol and dot density settings -------------------------------------------------

namespace {

constexpr unsigned kGraduatedDlg = 6540;
constexpr unsigned kDensityDlg = 6020;
constexpr unsigned kSymbolPickerDlg = 3310;

class KindSettings : public ThemeCustomise {
 protected:
  cv::ThemeRecord *Reshade(const std::string &clauses) {
    EXPECT_EQ(CustomiseRun("Remove Map Layer 1"), 1);
    EXPECT_EQ(CustomiseRun("Shade 1 With area_sqdeg " + clauses), 1);
    return ThemeAt(0);
  }
};

// The value of the full size must be positive; a refused value keeps the dialog open.
TEST_F(KindSettings, GraduatedValueMustBePositive) {
  cv::ThemeRecord *t = Reshade("Graduated 0 : 0 100 : 24 Symbol (34, 255, 12)");
  ASSERT_EQ(t->themeType, cv::kThemeGraduated);
  const struct {
    const char *value;
    double stored;
  } cases[] = {{"0", 100}, {"-3", 100}, {"x", 100}, {"250", 250}};
  for (const auto &c : cases) {
    cv::ThemeRecord *copy = cv::DuplicateTheme(t);
    ASSERT_NE(copy, nullptr);
    const bool refused = c.stored == 100;
    std::vector<cv::FwScriptStep> steps = {cv::FwType(5, c.value), cv::FwPress(1)};
    if (refused) steps.push_back(cv::FwPress(2));   // still open: cancelled
    cv::PushScriptedDialog(CustomiseScript(kGraduatedDlg, steps));
    EXPECT_EQ(cv::RunGraduatedSettingsDialog(copy), refused ? 0 : 1) << c.value;
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    EXPECT_EQ(copy->graduatedMaxValue, c.stored) << c.value;
    EXPECT_EQ(cvtest::TakeShownMessages().empty(), !refused) << c.value;
    cv::FreeThemeHandle(&copy);
  }
}

// A cancelled symbol picker changes nothing; the growth method is among the advanced
// settings.
TEST_F(KindSettings, GraduatedSymbolAndMethod) {
  cv::ThemeRecord *copy = cv::DuplicateTheme(Reshade("Graduated 0 : 0 100 : 24 Symbol (34, 255, 12)"));
  ASSERT_NE(copy, nullptr);
  const cv::SymbolStyle before = copy->graduatedSymbol;
  cv::SetGraduatedSettingsExpanded(false);
  cv::PushScriptedDialog(CustomiseScript(kGraduatedDlg, {cv::FwPress(4), cv::FwPress(6), cv::FwValue(12, "on"), cv::FwPress(1)}));
  cv::PushScriptedDialog(CustomiseScript(kSymbolPickerDlg, {cv::FwPress(2)}));
  EXPECT_EQ(cv::RunGraduatedSettingsDialog(copy), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(copy->graduatedSymbol.code, before.code);
  EXPECT_EQ(copy->graduatedSymbol.color, before.color);
  EXPECT_EQ(copy->graduationMethod, 32);
  int graduation = 0;
  cv::GetGraduation(copy, &graduation, nullptr);
  EXPECT_EQ(graduation, 1);
  cv::FreeThemeHandle(&copy);
}

// Dot sizes: 1..25 for squares, 2..25 for circles (a square of 1 becomes a circle of 2);
// the colour comes from the colour control.
TEST_F(KindSettings, DotDensitySettings) {
  cv::ThemeRecord *t = Reshade("Density 10 : 1");
  ASSERT_EQ(t->themeType, cv::kThemeDensity);
  ASSERT_EQ(t->dotShape, 1);
  const struct {
    std::vector<cv::FwScriptStep> steps;
    int result, shape, size;
    const char *message;
  } cases[] = {
      {{cv::FwValue(7, "on")}, 1, 0, 2, nullptr},
      {{cv::FwType(10, "25")}, 1, 1, 25, nullptr},
      {{cv::FwType(10, "26")}, 0, 1, 1, "from 1 to 25"},
      {{cv::FwValue(7, "on"), cv::FwType(10, "1")}, 0, 1, 1, "from 2 to 25"},
      {{cv::FwType(5, "0")}, 0, 1, 1, ""},
  };
  for (const auto &c : cases) {
    cv::ThemeRecord *copy = cv::DuplicateTheme(t);
    ASSERT_NE(copy, nullptr);
    copy->dotSize = 1;
    std::vector<cv::FwScriptStep> steps = c.steps;
    steps.push_back(cv::FwPress(1));
    if (!c.result) steps.push_back(cv::FwPress(2));
    cv::PushScriptedDialog(CustomiseScript(kDensityDlg, steps));
    EXPECT_EQ(cv::RunDotDensityDialog(copy), c.result);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    EXPECT_EQ(copy->dotShape, c.shape);
    EXPECT_EQ(copy->dotSize, static_cast<std::uint32_t>(c.size));
    const std::string shown = cvtest::TakeShownMessages();
    if (c.message) {
      EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
    }
    cv::FreeThemeHandle(&copy);
  }
  cv::ThemeRecord *copy = cv::DuplicateTheme(t);
  cv::PushScriptedDialog(CustomiseScript(kDensityDlg, {cv::FwPick(8, 2), cv::FwPress(1)}));
  EXPECT_EQ(cv::RunDotDensityDialog(copy), 1);
  EXPECT_EQ(copy->dotColor, 0xFF0000u);
  cv::FreeThemeHandle(&copy);
}

// Reached from the customise dialog's settings button; every kind but ranges and
// individual values is written back whenever OK is pressed.
TEST_F(KindSettings, DotDensityThroughModify) {
  Reshade("Density 10 : 1");
  const auto echoed = Modify({CustomiseScript(kCustomiseDlg, {cv::FwPress(7), cv::FwPress(1)}),
                              CustomiseScript(kDensityDlg, {cv::FwType(5, "20"), cv::FwPress(1)})});
  ASSERT_EQ(echoed.size(), 2u);
  EXPECT_TRUE(CustomiseStartsWith(echoed[0], "Set Shade")) << echoed[0];
  EXPECT_EQ(echoed[0] + echoed[1], ThemeText());
  EXPECT_EQ(ThemeAt(0)->dotValue, 20);
}

}  // namespace

// ---- Bar and pie chart styles ------------------------------------------------------------------

namespace {

constexpr unsigned kBarStylesDlg = 6060;
constexpr unsigned kPieStylesDlg = 6590;

TEST(ChartStylesGrid, PositionsOfTheNineButtons) {
  const struct {
    int index, h, v;
  } cases[] = {{0, 1, 1}, {1, 3, 1}, {2, 2, 1}, {3, 1, 3}, {4, 3, 3}, {5, 2, 3}, {6, 1, 2}, {7, 3, 2}, {8, 2, 2}};
  for (const auto &c : cases) {
    int h = 0, v = 0;
    cv::IndexToChartPosition(c.index, &h, &v);
    EXPECT_EQ(h, c.h) << c.index;
    EXPECT_EQ(v, c.v) << c.index;
    EXPECT_EQ(cv::ChartPositionToIndex(c.h, c.v), c.index);
  }
}

class ChartStyles : public ThemeCustomise {
 protected:
  cv::ThemeRecord *Reshade(const std::string &clauses) {
    EXPECT_EQ(CustomiseRun("Remove Map Layer 1"), 1);
    EXPECT_EQ(CustomiseRun("Shade 1 With area_sqdeg, fips " + clauses), 1);
    return ThemeAt(0);
  }
  int Run(cv::ThemeRecord *theme, unsigned dialog, std::vector<cv::FwScriptStep> steps, bool accepted) {
    steps.push_back(cv::FwPress(1));
    if (!accepted) steps.push_back(cv::FwPress(2));
    cv::PushScriptedDialog(CustomiseScript(dialog, steps));
    const int result = cv::RunChartStylesDialog(theme);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    return result;
  }
};

// The start angle is a whole number of degrees 0..360; half pies have none to edit.
TEST_F(ChartStyles, PieAngleAndPosition) {
  cv::ThemeRecord *t = Reshade("Pie Angle 45 Max Size 1 Units \"in\" At Value 500 Position Left Center");
  ASSERT_EQ(t->themeType, cv::kThemePie);
  const struct {
    const char *angle;
    bool accepted;
    int stored;
  } cases[] = {{"90", true, 90}, {"360", true, 360}, {"361", false, 45}, {"-1", false, 45}};
  for (const auto &c : cases) {
    cv::ThemeRecord *copy = cv::DuplicateTheme(t);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Run(copy, kPieStylesDlg, {cv::FwType(26, c.angle), cv::FwValue(18, "on")}, c.accepted), c.accepted ? 1 : 0);
    EXPECT_EQ(copy->pieAngle, c.stored) << c.angle;
    int h = 0, v = 0, h0 = 0, v0 = 0;
    cv::GetChartPosition(copy, &h, &v);
    cv::GetChartPosition(t, &h0, &v0);
    EXPECT_EQ(h, c.accepted ? 3 : h0) << c.angle;   // button 18: grid index 1
    EXPECT_EQ(v, c.accepted ? 1 : v0) << c.angle;
    cvtest::TakeShownMessages();
    cv::FreeThemeHandle(&copy);
  }
  cv::ThemeRecord *copy = cv::DuplicateTheme(t);
  cv::PushScriptedDialog(CustomiseScript(kPieStylesDlg, {cv::FwValue(9, "on"), cv::FwType(26, "10"), cv::FwPress(1)}));
  EXPECT_EQ(cv::RunChartStylesDialog(copy), 0) << "the angle of a half pie cannot be typed";
  cv::ClearScriptedDialogs();
  cv::FreeThemeHandle(&copy);
}

// Graduated side-by-side bars made stacked become graduated stacks with the value of the
// full size computed again from the rows; a frame of no fill is no frame.
TEST_F(ChartStyles, BarsStackedAndFramed) {
  cv::ThemeRecord *t = Reshade("Bar Max Size 1 Units \"in\" At Value 7 Width 0.2 Units \"in\" Frame Brush (1, 0, 0)");
  ASSERT_EQ(t->themeType, cv::kThemeBar);
  cv::ThemeRecord *copy = cv::DuplicateTheme(t);
  ASSERT_NE(copy, nullptr);
  copy->chartFlags |= cv::kChartBarFrame;
  EXPECT_EQ(Run(copy, kBarStylesDlg, {cv::FwValue(8, "on")}, true), 1);
  EXPECT_TRUE(copy->chartFlags & cv::kChartStacked);
  EXPECT_EQ((copy->chartFlags & cv::kChartGraduationMask) >> 7, 1u);
  EXPECT_GT(copy->graduatedMaxValue, 7);   // the largest sum of the two fields, two digits
  EXPECT_FALSE(copy->chartFlags & cv::kChartBarFrame);
  cv::FreeThemeHandle(&copy);
  // Sizes outside their limits keep the dialog open.
  copy = cv::DuplicateTheme(t);
  EXPECT_EQ(Run(copy, kBarStylesDlg, {cv::FwType(15, "5")}, false), 0);
  EXPECT_NE(cvtest::TakeShownMessages(), "");
  EXPECT_DOUBLE_EQ(copy->barWidth, t->barWidth);
  cv::FreeThemeHandle(&copy);
}

// A field's fill picked in the dialog reaches the map through Set Shade.
TEST_F(ChartStyles, FieldFillThroughModify) {
  Reshade("Pie Max Size 1 Units \"in\" At Value 500");
  const auto echoed = Modify({CustomiseScript(kCustomiseDlg, {cv::FwPress(8), cv::FwPress(1)}),
                              CustomiseScript(kPieStylesDlg, {cv::FwSelect(5, 1), cv::FwPress(7), cv::FwPress(1)}),
                              CustomiseScript(6170, {cv::FwPick(4, 3), cv::FwPress(1)})});
  ASSERT_EQ(echoed.size(), 2u);
  EXPECT_EQ(echoed[0] + echoed[1], ThemeText());
  EXPECT_EQ(ThemeAt(0)->exprs[1].brush.pattern, 4);
}

}  // namespace

// ---- The thematic map wizard -------------------------------------------------------------------

namespace {

constexpr unsigned kTypeStepDlg = 5050;
constexpr unsigned kFieldStepDlg = 5060;
constexpr unsigned kChartStepDlg = 5070;

TEST(ThemeWizardSteps, NextAndBack) {
  const struct {
    unsigned step;
    int type;
    unsigned next, back;
  } cases[] = {{5050, cv::kThemeRanges, 5060, 5050},  {5050, cv::kThemeBar, 5070, 5050},
               {5050, cv::kThemeGrid, 5065, 5050},    {5060, cv::kThemeValues, 5080, 5050},
               {5070, cv::kThemePie, 5080, 5050},     {5080, cv::kThemeGrid, 5080, 5065},
               {5080, cv::kThemeBar, 5080, 5070},     {5080, cv::kThemeDensity, 5080, 5060},
               {6630, cv::kThemeRanges, 6630, 6630}};
  for (const auto &c : cases) {
    EXPECT_EQ(cv::NextThemeWizardStep(c.step, c.type), c.next) << c.step << " " << c.type;
    EXPECT_EQ(cv::PreviousThemeWizardStep(c.step, c.type), c.back) << c.step << " " << c.type;
  }
}

class ThemeWizard : public ThemeCustomise {
 protected:
  void SetUp() override {
    ThemeCustomise::SetUp();
    ASSERT_EQ(CustomiseRun("Remove Map Layer 1"), 1);
  }
  // Runs Create Thematic Map with the scripts; the statements it ran.
  std::vector<std::string> Create(const std::vector<cv::FwDialogScript> &scripts) {
    g_customiseEcho.clear();
    for (const auto &s : scripts) cv::PushScriptedDialog(s);
    EXPECT_EQ(CustomiseRun("Run Menu Command 307"), 1);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u) << "a dialog did not open";
    return g_customiseEcho;
  }
};

// Each kind of theme through the wizard: the statements run are Shade and Set Legend, and
// the theme the map shows is the one that Shade statement makes when typed.
TEST_F(ThemeWizard, EachKindMakesTheThemeItsShadeStatementMakes) {
  const struct {
    int type;
    std::vector<cv::FwDialogScript> field;
  } cases[] = {
      {cv::kThemeRanges, {CustomiseScript(kFieldStepDlg, {cv::FwValue(9, "area_sqdeg"), cv::FwPress(5)})}},
      {cv::kThemeValues, {CustomiseScript(kFieldStepDlg, {cv::FwValue(9, "name"), cv::FwPress(5)})}},
      {cv::kThemeGraduated, {CustomiseScript(kFieldStepDlg, {cv::FwValue(9, "area_sqdeg"), cv::FwPress(5)})}},
      {cv::kThemeDensity, {CustomiseScript(kFieldStepDlg, {cv::FwValue(9, "area_sqdeg"), cv::FwPress(5)})}},
      {cv::kThemeBar,
       {CustomiseScript(kChartStepDlg, {cv::FwValue(7, "area_sqdeg"), cv::FwPress(8), cv::FwValue(7, "fips"),
                                        cv::FwPress(8), cv::FwPress(5)})}},
      {cv::kThemePie,
       {CustomiseScript(kChartStepDlg, {cv::FwValue(7, "fips"), cv::FwPress(8), cv::FwPress(5)})}},
  };
  for (const auto &c : cases) {
    std::vector<cv::FwDialogScript> scripts = {CustomiseScript(kTypeStepDlg, {cv::FwValue(8 + c.type, "on"), cv::FwPress(5)})};
    scripts.insert(scripts.end(), c.field.begin(), c.field.end());
    scripts.push_back(CustomiseScript(kCustomiseDlg, {cv::FwPress(1)}));
    const auto echoed = Create(scripts);
    // Shade, Set Legend and the theme's frame in the map's cartographic legend.
    ASSERT_EQ(echoed.size(), 3u) << c.type;
    EXPECT_TRUE(CustomiseStartsWith(echoed[0], "Shade Window")) << echoed[0];
    EXPECT_TRUE(CustomiseStartsWith(echoed[1], "Set Legend Window")) << echoed[1];
    EXPECT_TRUE(CustomiseStartsWith(echoed[2], "Create Cartographic Legend From Window") ||
                CustomiseStartsWith(echoed[2], "Add Cartographic Frame Window"))
        << echoed[2];
    ASSERT_NE(ThemeAt(0), nullptr) << c.type;
    EXPECT_EQ(ThemeAt(0)->themeType, c.type);
    const std::string made = ThemeText();
    // The same Shade statement typed again makes the same theme.
    ASSERT_EQ(CustomiseRun("Remove Map Layer 1"), 1);
    ASSERT_EQ(CustomiseRun(echoed[0]), 1) << echoed[0];
    ASSERT_EQ(CustomiseRun(echoed[1]), 1) << echoed[1];
    EXPECT_EQ(ThemeText(), made) << c.type;
    ASSERT_EQ(CustomiseRun("Remove Map Layer 1"), 1);
  }
}

// The chart step charts a field once: Add takes the field out of the fields offered (and
// offers the next), Remove gives it back in its place and leaves the field before it chosen.
TEST_F(ThemeWizard, TheChartStepOffersEachFieldOnce) {
  const struct {
    const char *what;
    std::vector<cv::FwScriptStep> steps;
    const char *with;
  } cases[] = {
      {"Add pressed three times", {cv::FwValue(7, "fips"), cv::FwPress(8), cv::FwPress(8), cv::FwPress(8), cv::FwPress(5)},
       "with fips, area_sqdeg pie"},
      {"removed and added again",
       {cv::FwValue(7, "fips"), cv::FwPress(8), cv::FwValue(10, "fips"), cv::FwPress(11), cv::FwValue(7, "fips"),
        cv::FwPress(8), cv::FwPress(5)},
       "with fips pie"},
      {"Remove pressed twice",
       {cv::FwValue(7, "fips"), cv::FwPress(8), cv::FwPress(8), cv::FwValue(10, "area_sqdeg"), cv::FwPress(11),
        cv::FwPress(11), cv::FwPress(8), cv::FwPress(5)},
       "with fips pie"},
  };
  for (const auto &c : cases) {
    const auto echoed = Create({CustomiseScript(kTypeStepDlg, {cv::FwValue(8 + cv::kThemePie, "on"), cv::FwPress(5)}),
                                CustomiseScript(kChartStepDlg, c.steps), CustomiseScript(kCustomiseDlg, {cv::FwPress(1)})});
    ASSERT_FALSE(echoed.empty()) << c.what;
    EXPECT_NE(echoed[0].find(c.with), std::string::npos) << c.what << ": " << echoed[0];
    ASSERT_NE(ThemeAt(0), nullptr) << c.what;
    ASSERT_EQ(CustomiseRun("Remove Map Layer 1"), 1);
  }
}

// With the default templates in the template folder, the chosen template gives the theme
// its settings and styles; the ranges are computed from the layer's data.
TEST_F(ThemeWizard, DefaultTemplatesGiveTheirSettings) {
  const std::string folder = cvtest::FreshFolder("wizard-templates") + "/";
  cv::SetDefaultDirectory(cv::kTemplateFileKind, folder.c_str());
  cv::FreeTemplateList();
  cv::InstallDefaultTemplates();
  const struct {
    int type;
    const char *name;
    const char *field;
  } cases[] = {{cv::kThemeRanges, "Region Ranges Default", "area_sqdeg"},
               {cv::kThemeValues, "Region Individual Values Default", "name"},
               {cv::kThemeDensity, "Dot Density Default", "area_sqdeg"}};
  for (const auto &c : cases) {
    const auto echoed = Create({CustomiseScript(kTypeStepDlg, {cv::FwValue(8 + c.type, "on"), cv::FwValue(16, c.name),
                                                              cv::FwPress(5)}),
                                CustomiseScript(kFieldStepDlg, {cv::FwValue(9, c.field), cv::FwPress(5)}),
                                CustomiseScript(kCustomiseDlg, {cv::FwPress(1)})});
    ASSERT_EQ(echoed.size(), 3u) << c.name;
    cv::ThemeRecord *t = ThemeAt(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->themeType, c.type);
    if (c.type != cv::kThemeDensity) {
      EXPECT_GE(t->rangeCount, 2) << c.name << ": " << echoed[0];
    }
    if (c.type == cv::kThemeRanges && t->useWhat == 1 && t->rangeCount >= 3) {
      // The template's colours are spread: the middle ranges differ from both ends.
      EXPECT_NE(CustomiseBrushAt(t, 2), CustomiseBrushAt(t, 1)) << echoed[0];
      EXPECT_NE(CustomiseBrushAt(t, 2), CustomiseBrushAt(t, t->rangeCount)) << echoed[0];
    }
    ASSERT_EQ(CustomiseRun("Remove Map Layer 1"), 1);
  }
  cv::FreeTemplateList();
}

// A template of custom ranges saved without their bounds gives the wizard its count and
// styles; the ranges themselves come from the data, so the Shade statement can be written.
TEST_F(ThemeWizard, ACustomRangesTemplateWithoutBoundsTakesTheRangesFromTheData) {
  cv::SetDefaultDirectory(cv::kTemplateFileKind, (cvtest::FreshFolder("wizard-no-bounds") + "/").c_str());
  cv::FreeTemplateList();
  cv::ThemeRecord *custom = cv::NewRangesTheme();
  ASSERT_NE(custom, nullptr);
  ASSERT_EQ(custom->rangeMethod, cv::kRangeCustom);
  ASSERT_TRUE(cv::ResizeThemeBins(custom, 3));
  for (int i = 0; i <= 3; ++i) {
    const cv::BrushStyle brush{2, 0x300000u * static_cast<std::uint32_t>(i + 1), 0xFFFFFF, 0};
    cv::SetRangeStyles(custom, i, &brush, nullptr, nullptr, nullptr);
  }
  cv::TemplateSaveOptions options;
  options.saveLegend = options.saveStyles = 1;   // no bounds
  ASSERT_TRUE(cv::WriteThemeTemplate("Three Without Bounds", options, custom));
  cv::FreeThemeHandle(&custom);
  const auto echoed = Create({CustomiseScript(kTypeStepDlg, {cv::FwValue(8 + cv::kThemeRanges, "on"),
                                                            cv::FwValue(16, "Three Without Bounds"), cv::FwPress(5)}),
                              CustomiseScript(kFieldStepDlg, {cv::FwValue(9, "area_sqdeg"), cv::FwPress(5)}),
                              CustomiseScript(kCustomiseDlg, {cv::FwPress(1)})});
  ASSERT_EQ(echoed.size(), 3u);
  cv::ThemeRecord *t = ThemeAt(0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->rangeCount, 3) << echoed[0];
  double lo = 0, hi = 0, lo3 = 0, hi3 = 0;
  ASSERT_TRUE(cv::GetBinBounds(t, 1, &lo, &hi));
  ASSERT_TRUE(cv::GetBinBounds(t, 3, &lo3, &hi3));
  EXPECT_LT(lo, hi);
  EXPECT_LE(hi, lo3);
  EXPECT_GE(hi3, 282.9) << "the last range reaches the largest state";
  const std::string made = ThemeText();
  ASSERT_EQ(CustomiseRun("Remove Map Layer 1"), 1);
  ASSERT_EQ(CustomiseRun(echoed[0]), 1) << echoed[0];
  ASSERT_EQ(CustomiseRun(echoed[1]), 1) << echoed[1];
  EXPECT_EQ(ThemeText(), made);
  cv::FreeTemplateList();
}

// Cancel at any step runs nothing; Back returns to the step before with the choices kept.
TEST_F(ThemeWizard, CancelAndBack) {
  const int layers = cv::GetMapLayerCount(cv::GetMapRecord(Map()));
  EXPECT_TRUE(Create({CustomiseScript(kTypeStepDlg, {cv::FwPress(2)})}).empty());
  EXPECT_TRUE(Create({CustomiseScript(kTypeStepDlg, {cv::FwPress(5)}),
                      CustomiseScript(kFieldStepDlg, {cv::FwValue(9, "area_sqdeg"), cv::FwPress(5)}),
                      CustomiseScript(kCustomiseDlg, {cv::FwPress(2)})})
                  .empty());
  EXPECT_EQ(cv::GetMapLayerCount(cv::GetMapRecord(Map())), layers);
  const auto echoed = Create({CustomiseScript(kTypeStepDlg, {cv::FwValue(8, "on"), cv::FwPress(5)}),
                              CustomiseScript(kFieldStepDlg, {cv::FwValue(9, "area_sqdeg"), cv::FwPress(5)}),
                              CustomiseScript(kCustomiseDlg, {cv::FwPress(4)}),
                              CustomiseScript(kFieldStepDlg, {cv::FwPress(4)}),
                              CustomiseScript(kTypeStepDlg, {cv::FwValue(13, "on"), cv::FwPress(5)}),
                              CustomiseScript(kFieldStepDlg, {cv::FwValue(9, "name"), cv::FwPress(5)}),
                              CustomiseScript(kCustomiseDlg, {cv::FwPress(1)})});
  ASSERT_EQ(echoed.size(), 3u);
  EXPECT_EQ(ThemeAt(0)->themeType, cv::kThemeValues);
}

}  // namespace
