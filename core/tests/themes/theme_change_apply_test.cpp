// A theme change made through Modify or Create Thematic Map is one change: when the Set
// Legend statement fails after the Shade statement ran, the map keeps the layers and the
// theme it had, and the table keeps its default theme.
#include <gtest/gtest.h>

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "settings/default_directories.h"
#include "themes/default_theme.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "platform/framework/fw_dialogs.h"
#include "render/symbols.h"
#include "test_support.h"
#include "themes/theme_dialogs.h"
#include "themes/theme_record.h"
#include "themes/theme_statement_writer.h"
#include "windows/registry/window_registry.h"

namespace {

// Global because the echo sink is a plain function with no context argument; RunMenu empties it
// before each command.
std::vector<std::string> g_changeApplyEcho;
void ChangeApplyEcho(const char *text) { g_changeApplyEcho.push_back(text); }

// Refuses Set Legend as a statement that cannot run would.
int ChangeApplyRefuseLegend(unsigned first, unsigned keyword) {
  // Both keywords are compared because Set Shade starts with Set too and has to get through for
  // the legend step to be the one that fails.
  if (first == cv::kKwSet && keyword == cv::kKwLegend) {
    cv::PostError(4, 47811, "1", nullptr);
    return 0;
  }
  return 1;
}

// Clears the error stack before and after the statement, so an expected failure leaves nothing
// behind for the next one. The result is the statement's own, 0 when it failed.
int ChangeApplyRun(const std::string &text) {
  cv::ClearErrors();
  cv::SetErrorReportMode(2);
  const int ok = cv::RunStatementQuiet(text.c_str(), 0);
  cv::ClearErrors();
  return ok;
}

cv::FwDialogScript ChangeApplyScript(unsigned id, const std::vector<cv::FwScriptStep> &steps) {
  cv::FwDialogScript script{id, steps};
  script.strict = true;
  return script;
}

class ThemeChangeApply : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::InitUserFolders();
    cv::InitFonts();
    cv::LoadVectorSymbols();
    const std::string folder = cvtest::FreshFolder("theme-change-apply");
    // The tests work on a copy in a fresh folder, so a default theme stored with the table stays
    // away from the shared fixture.
    const std::string path = cvtest::CopyFixtureTable("us/states", folder);
    ASSERT_EQ(ChangeApplyRun("Open Table \"" + path + "\""), 1);
    ASSERT_EQ(ChangeApplyRun("Map From states"), 1);
    previous_ = cv::SetStatementEchoSink(ChangeApplyEcho);
  }
  void TearDown() override {
    // The filter and the echo sink outlive the fixture object, so both are reset here, however the
    // test ended.
    cv::SetStatementFilter(nullptr);
    cv::SetStatementEchoSink(previous_);
    cv::ClearScriptedDialogs();
    cv::CloseAllAppWindows();
    cv::CloseAllTables();
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
  cv::FwObject Map() { return cv::GetTopWindowOfType(cv::kWinMap); }
  cv::MapWindowRecord *MapRecord() { return cv::GetMapRecord(Map()); }
  // Indexes count from 0, while statements count layers from 1: index 0 is the layer that Shade 1
  // makes. Null means no such layer or a layer without a theme.
  cv::ThemeRecord *ThemeAt(int index) {
    cv::LayerRecord *layer = cv::GetMapLayer(MapRecord(), index);
    return layer ? layer->theme : nullptr;
  }
  // Joins the Shade and Set Legend texts into one snapshot, so comparing two of them covers
  // ranges, styles and legend together. The legend text takes the layer number counted from 1,
  // hence index + 1.
  std::string ThemeText(int index) {
    std::string text;
    EXPECT_EQ(cv::WriteShadeStatement(Map(), ThemeAt(index), index, cv::kThemeCommandForm, 1, &text), 1);
    return text + cv::ThemeSetLegendText(Map(), ThemeAt(index), index + 1, false);
  }
  // Scripts are queued in the order the dialogs open. One left over means a dialog never appeared,
  // which the command's result alone would not show.
  int RunMenu(long id, const std::vector<cv::FwDialogScript> &scripts) {
    g_changeApplyEcho.clear();
    for (const auto &s : scripts) cv::PushScriptedDialog(s);
    const int ok = ChangeApplyRun("Run Menu Command " + std::to_string(id));
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u) << "a dialog did not open";
    return ok;
  }
  bool Echoed(const char *head) {
    for (const std::string &s : g_changeApplyEcho)
      if (s.size() >= std::strlen(head) && strncasecmp(s.c_str(), head, std::strlen(head)) == 0) return true;
    return false;
  }
  cv::StatementEchoSink previous_ = nullptr;
};

// Modify: Set Shade ran with three equal ranges, Set Legend failed: the layer keeps its
// four ranges and its legend.
TEST_F(ThemeChangeApply, ModifyKeepsTheThemeWhenSetLegendFails) {
  ASSERT_EQ(ChangeApplyRun("Shade 1 With area_sqdeg Ranges 0 : 5 Brush (2, 16711680, 16777215), "
                           "5 : 20 Brush (2, 65280, 16777215), 20 : 100 Brush (2, 255, 16777215), "
                           "100 : 400 Brush (2, 65535, 16777215)"),
            1);
  const std::string before = ThemeText(0);
  const int layers = cv::GetMapLayerCount(MapRecord());
  cv::SetStatementFilter(ChangeApplyRefuseLegend);
  // Button 7 opens the ranges dialog. There the first press of 1 recalculates the three ranges and
  // the second accepts them; the last press of 1 in 5080 is its OK.
  EXPECT_EQ(RunMenu(308, {ChangeApplyScript(5080, {cv::FwPress(7), cv::FwValue(19, "on"), cv::FwPress(1)}),
                          ChangeApplyScript(5090, {cv::FwValue(5, "Equal Ranges"), cv::FwValue(6, "3"), cv::FwPress(1),
                                                   cv::FwPress(1)})}),
            0);
  cv::SetStatementFilter(nullptr);
  // Without this check the test would also pass if the command had stopped before changing
  // anything, with no theme to restore.
  EXPECT_TRUE(Echoed("Set Shade")) << "the first statement ran";
  EXPECT_EQ(cv::GetMapLayerCount(MapRecord()), layers);
  ASSERT_NE(ThemeAt(0), nullptr);
  EXPECT_EQ(ThemeAt(0)->rangeCount, 4);
  EXPECT_EQ(ThemeText(0), before);
}

// Create: Shade made the layer, Set Legend failed: the new layer is taken out again.
TEST_F(ThemeChangeApply, WizardLeavesNoLayerWhenSetLegendFails) {
  const int layers = cv::GetMapLayerCount(MapRecord());
  cv::SetStatementFilter(ChangeApplyRefuseLegend);
  EXPECT_EQ(RunMenu(307, {ChangeApplyScript(5050, {cv::FwValue(8, "on"), cv::FwPress(5)}),
                          ChangeApplyScript(5060, {cv::FwValue(9, "area_sqdeg"), cv::FwPress(5)}),
                          ChangeApplyScript(5080, {cv::FwPress(1)})}),
            0);
  cv::SetStatementFilter(nullptr);
  EXPECT_TRUE(Echoed("Shade Window")) << "the first statement ran";
  EXPECT_EQ(cv::GetMapLayerCount(MapRecord()), layers);
  // The layer count alone would miss a theme left behind on a layer that was there before.
  for (int i = 0; i < cv::GetMapLayerCount(MapRecord()); ++i) EXPECT_EQ(ThemeAt(i), nullptr) << i;
}

// The table's default theme is stored only with an accepted, applied change: not when
// Set Legend fails, not on Cancel; on OK it is.
TEST_F(ThemeChangeApply, DefaultThemeOnlyWithTheWholeChange) {
  ASSERT_EQ(ChangeApplyRun("Shade 1 With area_sqdeg Ranges 0 : 5 Brush (2, 16711680, 16777215), "
                           "5 : 400 Brush (2, 65280, 16777215)"),
            1);
  // Shade put its thematic layer at index 0, so the layer it was made from is now at index 1.
  cv::TableRecord *table = cv::GetMapLayer(MapRecord(), 1)->table;
  ASSERT_NE(table, nullptr);
  // Cancel (button 2) still returns 1, because the command itself did not fail, yet it stores
  // nothing. The storing case has to stay last: the table keeps its default theme afterwards, and
  // a later case expecting none would fail.
  const struct {
    bool refuseLegend;
    int button;
    int result;
    bool stored;
  } cases[] = {{true, 1, 0, false}, {false, 2, 1, false}, {false, 1, 1, true}};
  for (const auto &c : cases) {
    cv::SetStatementFilter(c.refuseLegend ? ChangeApplyRefuseLegend : nullptr);
    EXPECT_EQ(RunMenu(308, {ChangeApplyScript(5080, {cv::FwValue(88, "on"), cv::FwPress(c.button)})}), c.result)
        << c.button << c.refuseLegend;
    cv::SetStatementFilter(nullptr);
    // A bin count above 0 is the sign that the table has a default theme.
    EXPECT_EQ(cv::GetDefaultThemeBinCount(table) > 0, c.stored) << c.button << c.refuseLegend;
  }
}

}  // namespace
