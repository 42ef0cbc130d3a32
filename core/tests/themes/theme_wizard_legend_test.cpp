// The thematic map wizard's cartographic legend, answered by scripts: after the Shade and
// Set Legend statements it runs the statement that frames the new theme in the legend the
// legend dialog chose (a new legend behind the map, an existing legend of the map, or
// none), with the frame border the dialog gave; a shown theme legend window or a legend
// that cannot take the frame leave the map as the wizard found it.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/graphics/graphics.h"
#include "render/fonts.h"
#include "render/symbols.h"
#include "settings/default_directories.h"
#include "statement_support.h"
#include "tables/open_tables.h"
#include "legend_windows_support.h"
#include "test_support.h"
#include "themes/cart_legend.h"
#include "themes/theme_dialogs.h"
#include "themes/theme_legend.h"
#include "themes/theme_record.h"
#include "windows/map/map_window.h"
#include "windows/registry/window_registry.h"
#include "windows/tool_windows/tool_windows.h"

namespace {

std::vector<std::string> g_wizardEcho;
void WizardEcho(const char *text) { g_wizardEcho.push_back(text); }

cv::FwDialogScript WizardScript(unsigned id, const std::vector<cv::FwScriptStep> &steps) {
  cv::FwDialogScript script{id, steps};
  script.strict = true;
  return script;
}

// The statement echoed begins with the words (in any case).
bool StartsWithWords(const std::string &text, const std::string &head) {
  if (text.size() < head.size()) return false;
  for (std::size_t i = 0; i < head.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(head[i]))) return false;
  return true;
}

std::string Id(cv::FwObject w) { return std::to_string(static_cast<long long>(w)); }

class ThemeWizardLegend : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::InitUserFolders();
    cv::SetScreenResolution(96, 96);
    cv::InitFonts();
    cv::LoadVectorSymbols();
    ASSERT_EQ(cvtest::RunStatement("Open Table \"" + cvtest::FixturePath("us/states.tab") + "\""), 1);
    ASSERT_EQ(cvtest::RunStatement("Map From states"), 1);
    previous_ = cv::SetStatementEchoSink(WizardEcho);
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
  int Layers() { return cv::GetMapLayerCount(cv::GetMapRecord(Map())); }
  // A ranges theme of area_sqdeg through the wizard, the legend dialog answered by the
  // steps given (none: the dialog is not opened); the statements it echoed.
  std::vector<std::string> Create(const std::vector<cv::FwScriptStep> &legend, int expect = 1) {
    g_wizardEcho.clear();
    cv::PushScriptedDialog(WizardScript(5050, {cv::FwValue(8, "on"), cv::FwPress(5)}));
    cv::PushScriptedDialog(WizardScript(5060, {cv::FwValue(9, "area_sqdeg"), cv::FwPress(5)}));
    if (legend.empty()) {
      cv::PushScriptedDialog(WizardScript(5080, {cv::FwPress(1)}));
    } else {
      cv::PushScriptedDialog(WizardScript(5080, {cv::FwPress(9), cv::FwPress(1)}));
      cv::PushScriptedDialog(WizardScript(6030, legend));
    }
    EXPECT_EQ(cvtest::RunStatement("Run Menu Command 307"), expect);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u) << "a dialog did not open";
    return g_wizardEcho;
  }
  cv::StatementEchoSink previous_ = nullptr;
};

// The legend dialog's choices and the statement they give after Shade and Set Legend.
TEST_F(ThemeWizardLegend, TheLegendDialogChoosesTheLegendAndItsBorder) {
  const std::string map = Id(Map());
  const struct {
    const char *name;
    std::vector<cv::FwScriptStep> legend;
    std::string statement;   // the third statement; empty: none
  } cases[] = {
      {"defaults", {}, "Create Cartographic Legend From Window " + map + " Behind Frame From Layer 1"},
      {"border on", {cv::FwValue(20, "on"), cv::FwPress(1)},
       "Create Cartographic Legend From Window " + map + " Behind Frame From Layer 1 Border Pen (1,2,0)"},
      {"no legend", {cv::FwValue(19, "No cartographic legend"), cv::FwValue(20, "on"), cv::FwPress(1)}, ""},
      // Cancel keeps the wizard's own choice (a new legend), whatever the dialog showed.
      {"cancelled", {cv::FwValue(19, "No cartographic legend"), cv::FwPress(2)},
       "Create Cartographic Legend From Window " + map + " Behind Frame From Layer 1"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const auto echoed = Create(c.legend);
    ASSERT_EQ(echoed.size(), c.statement.empty() ? 2u : 3u);
    EXPECT_TRUE(StartsWithWords(echoed[0], "Shade Window")) << echoed[0];
    EXPECT_TRUE(StartsWithWords(echoed[1], "Set Legend Window")) << echoed[1];
    const std::vector<cv::FwObject> legends = themetest::CartLegendWindows();
    if (c.statement.empty()) {
      EXPECT_TRUE(legends.empty());
    } else {
      EXPECT_EQ(echoed[2], c.statement);
      ASSERT_EQ(legends.size(), 1u);
      const cv::CartLegendRecord *r = cv::GetCartLegendRecord(legends[0]);
      ASSERT_NE(r, nullptr);
      ASSERT_EQ(r->frames.size(), 1u);
      EXPECT_TRUE(cv::IsCartThemeFrame(r->frames[0].get()));
      EXPECT_EQ(r->frames[0]->source, cv::GetMapLayer(cv::GetMapRecord(Map()), 0));
      EXPECT_EQ(r->frames[0]->border.pattern, c.statement.find("Border") != std::string::npos ? 2 : 1);
      // Behind the map: the map stays the front window.
      EXPECT_EQ(cv::GetFrontWindow(), Map());
    }
    for (cv::FwObject l : legends) cv::CloseAppWindow(l);
    ASSERT_EQ(cvtest::RunStatement("Remove Map Layer 1"), 1);
  }
}

// A map that has a legend already: the new theme's frame goes into it, with that legend's
// border; the combo lists it by its title, and a new legend can still be chosen.
TEST_F(ThemeWizardLegend, AnExistingLegendOfTheMapTakesTheFrame) {
  ASSERT_EQ(cvtest::RunStatement("Create Cartographic Legend From Window " + Id(Map()) +
                      " Default Frame Border Pen (2, 2, 255) Frame From Layer 1"),
            1);
  ASSERT_EQ(themetest::CartLegendWindows().size(), 1u);
  const cv::FwObject legend = themetest::CartLegendWindows()[0];
  ASSERT_EQ(cvtest::RunStatement("Set Window " + Id(Map()) + " Front"), 1);
  char title[256] = "";
  cv::GetWinText(legend, title, sizeof title);
  auto echoed = Create({});
  ASSERT_EQ(echoed.size(), 3u);
  EXPECT_EQ(echoed[2], "Add Cartographic Frame Window " + Id(legend) + " Frame From Layer 1 Border Pen (2,2,255)");
  ASSERT_EQ(themetest::CartLegendWindows().size(), 1u);
  EXPECT_EQ(cv::GetCartLegendRecord(legend)->frames.size(), 2u);
  // The same legend chosen by its title in the combo, then a new one.
  echoed = Create({cv::FwValue(19, title), cv::FwPress(1)});
  ASSERT_EQ(echoed.size(), 3u);
  EXPECT_EQ(echoed[2].rfind("Add Cartographic Frame Window " + Id(legend) + " ", 0), 0u) << echoed[2];
  EXPECT_EQ(cv::GetCartLegendRecord(legend)->frames.size(), 3u);
  // The legend of another map is not offered: the answer naming it finds no item and the
  // dialog is cancelled, the frame going where the wizard chose.
  const cv::FwObject first = Map();
  ASSERT_EQ(cvtest::RunStatement("Map From states"), 1);
  const cv::FwObject other = cv::GetTopWindowOfType(cv::kWinMap);
  ASSERT_NE(other, first);
  ASSERT_EQ(cvtest::RunStatement("Create Cartographic Legend From Window " + Id(other) + " Window Title \"Other legend\" Frame From Layer 1"), 1);
  ASSERT_EQ(cvtest::RunStatement("Set Window " + Id(first) + " Front"), 1);
  ASSERT_EQ(Map(), first);
  echoed = Create({cv::FwValue(19, "Other legend"), cv::FwPress(1)});
  ASSERT_EQ(echoed.size(), 3u);
  EXPECT_EQ(echoed[2].rfind("Add Cartographic Frame Window " + Id(legend) + " ", 0), 0u) << echoed[2];
  EXPECT_EQ(cv::GetCartLegendRecord(legend)->frames.size(), 4u);
  echoed = Create({cv::FwValue(19, "New cartographic legend"), cv::FwPress(1)});
  ASSERT_EQ(echoed.size(), 3u);
  EXPECT_EQ(echoed[2].rfind("Create Cartographic Legend From Window " + Id(Map()) + " Behind", 0), 0u) << echoed[2];
  EXPECT_EQ(themetest::CartLegendWindows().size(), 3u);
}

// With the theme legend window shown the wizard makes no cartographic legend, and the
// dialog's title reaches the theme and so the frame.
TEST_F(ThemeWizardLegend, TheShownThemeLegendWindowMeansNoCartographicLegend) {
  const cv::FwObject themeLegend = cv::CreateThemeLegendWindow();
  ASSERT_NE(themeLegend, 0);
  cv::ShowToolWindow(themeLegend, -1);
  ASSERT_TRUE(cv::IsWindowShown(themeLegend));
  EXPECT_EQ(cv::FindCartLegendForMap(Map()), cv::kNoCartLegend);
  EXPECT_EQ(Create({}).size(), 2u);
  EXPECT_TRUE(themetest::CartLegendWindows().empty());
  cv::ShowToolWindow(themeLegend, 0);
  EXPECT_EQ(cv::FindCartLegendForMap(Map()), cv::kNewCartLegend);
  ASSERT_EQ(cvtest::RunStatement("Remove Map Layer 1"), 1);
  const auto echoed = Create({cv::FwType(5, "Land area"), cv::FwType(7, "square degrees"), cv::FwPress(1)});
  ASSERT_EQ(echoed.size(), 3u);
  ASSERT_EQ(themetest::CartLegendWindows().size(), 1u);
  const cv::CartLegendRecord *r = cv::GetCartLegendRecord(themetest::CartLegendWindows()[0]);
  ASSERT_EQ(r->frames.size(), 1u);
  ASSERT_NE(r->frames[0]->source->theme, nullptr);
  EXPECT_STREQ(r->frames[0]->source->theme->legendTitle, "Land area");
  EXPECT_STREQ(r->frames[0]->source->theme->legendSubtitle, "square degrees");
}

// A map made inside a host window keeps its legend in the host: the wizard makes no
// cartographic legend for it, and the legend dialog's Displayed box (offered for such a map
// only) is the choice the new theme takes, shown or not.
TEST_F(ThemeWizardLegend, AMapInAHostWindowTakesTheDisplayedChoice) {
  const cv::FwObject host = Map();
  ASSERT_EQ(cvtest::RunStatement("Set Next Document Parent " + Id(host) + " Style 1"), 1);
  ASSERT_EQ(cvtest::RunStatement("Map From states"), 1);
  const cv::FwObject hosted = Map();
  ASSERT_NE(hosted, host);
  ASSERT_EQ(cv::GetFrontWindow(), hosted);
  EXPECT_EQ(cv::FindCartLegendForMap(hosted), cv::kNoCartLegend);
  const struct {
    const char *what;
    std::vector<cv::FwScriptStep> legend;
    int flag;
  } cases[] = {
      {"left as it is", {cv::FwPress(1)}, 1},
      {"clicked off", {cv::FwValue(9, "off"), cv::FwPress(1)}, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const auto echoed = Create(c.legend);
    ASSERT_EQ(echoed.size(), 2u);
    EXPECT_TRUE(StartsWithWords(echoed[0], "Shade Window " + Id(hosted))) << echoed[0];
    EXPECT_TRUE(StartsWithWords(echoed[1], "Set Legend Window " + Id(hosted))) << echoed[1];
    EXPECT_TRUE(themetest::CartLegendWindows().empty());
    const cv::LayerRecord *layer = cv::GetMapLayer(cv::GetMapRecord(hosted), 0);
    ASSERT_NE(layer->theme, nullptr);
    EXPECT_EQ(cv::GetLegendDisplay(layer->theme), c.flag) << echoed[1];
    ASSERT_EQ(cvtest::RunStatement("Remove Map Window " + Id(hosted) + " Layer 1"), 1);
  }
}

// The frame statement is part of the change: when the legend cannot take the frame (the
// legend window chosen is gone by Finish), the map loses the new theme again.
TEST_F(ThemeWizardLegend, ALegendThatCannotTakeTheFrameLeavesTheMapAsItWas) {
  ASSERT_EQ(cvtest::RunStatement("Create Cartographic Legend From Window " + Id(Map()) + " Frame From Layer 1"), 1);
  const cv::FwObject legend = themetest::CartLegendWindows()[0];
  ASSERT_EQ(cvtest::RunStatement("Set Window " + Id(Map()) + " Front"), 1);
  const int layers = Layers();
  // While the legend dialog is up the legend goes (a device step stands for whatever
  // closed it).
  g_wizardEcho.clear();
  cv::PushScriptedDialog(WizardScript(5050, {cv::FwValue(8, "on"), cv::FwPress(5)}));
  cv::PushScriptedDialog(WizardScript(5060, {cv::FwValue(9, "area_sqdeg"), cv::FwPress(5)}));
  cv::PushScriptedDialog(WizardScript(5080, {cv::FwPress(9), cv::FwPress(1)}));
  cv::PushScriptedDialog(WizardScript(6030, {cv::FwDevice(0, 0, 0), cv::FwPress(1)}));
  cv::SetFwDeviceHook([](cv::FwObject, const cv::FwScriptStep &) {
    for (cv::FwObject l : themetest::CartLegendWindows()) cv::CloseAppWindow(l);
    return 1;
  });
  EXPECT_EQ(cvtest::RunStatement("Run Menu Command 307"), 0);
  cv::SetFwDeviceHook(nullptr);
  ASSERT_EQ(g_wizardEcho.size(), 3u);
  EXPECT_EQ(g_wizardEcho[2].rfind("Add Cartographic Frame Window " + Id(legend), 0), 0u) << g_wizardEcho[2];
  EXPECT_EQ(Layers(), layers);
  EXPECT_EQ(cv::GetMapLayer(cv::GetMapRecord(Map()), 0)->theme, nullptr);
}

}  // namespace
