// A menu command whose dialog the user cancels does nothing and says nothing: the
// statement that ran it succeeds, CommandInfo's dialog flag (1) is false, and the open
// tables, the windows (what each would write to a workspace) and the selection are as
// they were. That holds for the commands of every window: maps, graphs with and without a
// template, the graph wizard, redistricting, cartographic legends and 3D windows. OK sets
// the flag; a graph command of the other kind of graph says why, once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands_support.h"
#include "settings/default_directories.h"
#include "platform/framework/framework.h"
#include "test_support.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "foundation/res_string.h"
#include "language/interpreter/interpreter.h"
#include "windows/graph/graph_window.h"
#include "windows/redistrict/redistricter.h"
#include "windows/registry/window_registry.h"

using namespace cmdtest;

namespace {

class CancelledCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
    ASSERT_EQ(RunStatement("Map From states"), 1);
    ASSERT_EQ(RunStatement("Select * From states Where name = \"Utah\""), 1);
  }
  void TearDown() override { CloseAll(); }

  // What a cancelled command must leave as it was.
  static std::string State() {
    std::string s = PrintValue("NumTables()") + "|" + PrintValue("NumWindows()") + "|" +
                    PrintValue("SelectionInfo(3)") + "|" + PrintValue("SelectionInfo(2)");
    for (int i = 1; i <= 8; ++i) s += "|" + PrintValue("TableInfo(" + std::to_string(i) + ", 1)");
    // The windows as a workspace would make them again.
    const int windows = std::atoi(PrintValue("NumAllWindows()").c_str());
    for (int i = 1; i <= windows; ++i) {
      const std::string id = "WindowID(" + std::to_string(i) + ")";
      if (PrintValue("WindowInfo(" + id + ", 3)") == "1") continue;  // the statement window
      s += "|" + PrintValue("WindowInfo(" + id + ", 15)");
    }
    return s;
  }
  // The window of a type a statement just made (or last in front).
  static long long Top(int type) { return static_cast<long long>(cv::GetTopWindowOfType(type)); }
};

TEST_F(CancelledCommands, CancelRunsNothingAndSaysNothing) {
  // The windows the commands work on: a map, a graph of its own settings and one made with
  // a template, a cartographic legend, a prism map and a redistricting (its browser).
  enum Front { kMap, kGraph, kKitGraph, kKitSeries, kLegend, kPrism, kRedistrict, kTarget };
  const struct {
    long command;
    unsigned dialog;
    std::vector<cv::FwScriptStep> steps;
    Front front;
  } cases[] = {
      {103, 2520, {cv::FwPress(cv::kFwCancel)}, kMap},                           // File > Close Table
      {409, 2610, {cv::FwPress(cv::kFwCancel)}, kMap},                           // Table > Delete Table
      {410, 2630, {cv::FwPress(cv::kFwCancel)}, kMap},                           // Table > Rename Table
      {302, 3700, {cv::FwType(6, "fips > 40"), cv::FwPress(cv::kFwCancel)}, kMap},  // Query > SQL Select
      {405, 6100, {cv::FwPress(cv::kFwCancel)}, kMap},                           // Table > Update Column
      {404, 2560, {cv::FwPress(cv::kFwCancel)}, kMap},                           // Table Structure
      {309, 3670, {cv::FwPress(cv::kFwCancel)}, kMap},                           // Calculate Statistics
      {1606, 1910, {cv::FwPress(cv::kFwCancel)}, kMap},                          // Objects > Buffer
      {301, 3500, {cv::FwType(5, "fips > 40"), cv::FwPress(cv::kFwCancel)}, kMap},  // Query > Select
      {1625, 0, {}, kMap},                                                       // Objects > Rotate
      {413, 6410, {cv::FwPress(cv::kFwCancel)}, kMap},                           // Raster > Modify Registration
      {1001, 1300, {cv::FwPress(cv::kFwCancel)}, kGraph},                        // Graph > Chart Type
      {1002, 1340, {cv::FwPress(cv::kFwCancel)}, kGraph},                        // Graph > Label Axis
      {1003, 1340, {cv::FwPress(cv::kFwCancel)}, kGraph},                        // Graph > Value Axis
      {1004, 1500, {cv::FwPress(cv::kFwCancel)}, kGraph},                        // Graph > Series
      {2008, 2582, {cv::FwPress(cv::kFwCancel)}, kGraph},                        // Save as Template
      {603, 3561, {cv::FwPress(cv::kFwCancel)}, kMap},                           // Graph > Create Graph
      {2002, 1300, {cv::FwPress(cv::kFwCancel)}, kKitGraph},                     // Chart Options
      {2003, 1500, {cv::FwPress(cv::kFwCancel)}, kKitSeries},                    // Series Options
      {2004, 1340, {cv::FwPress(cv::kFwCancel)}, kKitGraph},                     // Grids and Scales
      {2005, 2005, {cv::FwPress(cv::kFwCancel)}, kKitGraph},                     // Titles
      {2006, 2006, {cv::FwPress(cv::kFwCancel)}, kKitGraph},                     // 3D View
      {2007, 3200, {cv::FwPress(cv::kFwCancel)}, kKitGraph},                     // Formatting
      {2008, 2582, {cv::FwPress(cv::kFwCancel)}, kKitGraph},                     // Save as Template
      {615, 1100, {cv::FwPress(cv::kFwCancel)}, kMap},                           // New Redistricting
      {709, 6760, {cv::FwPress(cv::kFwCancel)}, kRedistrict},                    // Redistrict > Options
      {708, 0, {}, kTarget},                                                     // Delete Target District
      {1902, 6840, {cv::FwPress(cv::kFwCancel)}, kLegend},                       // Legend > Properties
      {1901, 6830, {cv::FwPress(cv::kFwCancel)}, kLegend},                       // Frame Properties
      {1903, 6800, {cv::FwPress(cv::kFwCancel)}, kMap},                          // Create Legend
      {818, 7503, {cv::FwPress(cv::kFwCancel)}, kMap},                           // Create Prism Map
      {2102, 7504, {cv::FwPress(cv::kFwCancel)}, kPrism},                        // 3D Window > Properties
      {2107, 7502, {cv::FwPress(cv::kFwCancel)}, kPrism},                        // 3D Window > View
  };
  long long windows[8] = {};
  windows[kMap] = Top(cv::kWinMap);
  // Two images, so that the raster command asks which one.
  const std::string folder = cvtest::FreshFolder("cancelled_images");
  for (const char *name : {"one", "two"}) {
    const std::string image = folder + "/" + name + ".tif";
    cvtest::WriteWhole(image, cvtest::ReadWhole(std::string(CV_SOURCE_DIR) + "/core/tests/rasters/data/grey.tif"));
    ASSERT_EQ(RunStatement("Register Table \"" + image + "\" Type \"Raster\" ControlPoints (0, 0) (0, 0), (10, 0) (10, 0), "
                           "(0, 10) (0, 10) CoordSys Earth Projection 1, 104 Into \"" + folder + "/" + name + ".tab\""),
              1);
    ASSERT_EQ(RunStatement("Open Table \"" + folder + "/" + name + ".tab\""), 1);
  }
  ASSERT_EQ(RunStatement("Select * From states Where fips < 10 Into few NoSelect"), 1);
  ASSERT_EQ(RunStatement("Graph name, area_sqdeg, fips From few"), 1);
  windows[kGraph] = Top(cv::kWinGraph);
  // The templates the graph wizard offers: one folder of one template.
  std::filesystem::create_directories(folder + "/templates/basic");
  const std::string look = folder + "/templates/basic/bars.3tf";
  cvtest::WriteWhole(look, "!graph template 1\nSet Graph Type Bar Rotated Off\n");
  cv::SetDefaultDirectory(71, (folder + "/templates/").c_str());
  ASSERT_EQ(RunStatement("Graph name, area_sqdeg, fips From few Using \"" + look + "\""), 1);
  windows[kKitGraph] = windows[kKitSeries] = Top(cv::kWinGraph);
  cv::ActivateAppWindow(static_cast<cv::FwObject>(windows[kMap]));
  ASSERT_EQ(RunStatement("Create Cartographic Legend Frame From Layer 1"), 1);
  windows[kLegend] = Top(cv::kWinCartLegend);
  ASSERT_EQ(RunStatement("Create PrismMap From Window " + std::to_string(windows[kMap]) + " states With area_sqdeg"), 1);
  windows[kPrism] = Top(cv::kWin3DMap);
  for (const auto &c : cases) {
    SCOPED_TRACE("Run Menu Command " + std::to_string(c.command));
    if ((c.front == kRedistrict || c.front == kTarget) && !windows[kRedistrict]) {
      // The redistricting, once New Redistricting was seen to start none.
      cv::ActivateAppWindow(static_cast<cv::FwObject>(windows[kMap]));
      std::string why;
      ASSERT_EQ(RunStatement("Create Redistricter states By name With Count", nullptr, &why), 1) << why;
      windows[kRedistrict] = windows[kTarget] = static_cast<long long>(cv::GetRedistrictSession());
      ASSERT_NE(windows[kRedistrict], 0);
    }
    cv::ActivateAppWindow(static_cast<cv::FwObject>(windows[c.front]));
    ASSERT_EQ(static_cast<long long>(cv::GetFrontWindow()), windows[c.front]);
    if (c.front == kKitSeries) {
      // A series of the chart selected, as a click on one of its bars selects it.
      cv::GraphWindowRecord *g = cv::GetGraphRecord(cv::GetFrontWindow());
      ASSERT_NE(g, nullptr);
      g->selectedItem = cv::kKitSeries;
      g->selectedSeries = 1;
    }
    if (c.front == kTarget) {
      ASSERT_TRUE(cv::SetTargetDistrict(cv::FindDistrictByName("Alabama")));
      cv::PushScriptedAnswer(1);  // its question answered Cancel
    }
    const std::string before = State();
    // Cancelled by the user: Cancel pressed, or the dialog closed with no answer.
    if (c.dialog) Script(c.dialog, c.steps);
    ASSERT_EQ(RunStatement("Set Command Info 1 To \"not set\""), 1) << "the flag is this command's";
    unsigned error = 0;
    std::string text;
    EXPECT_EQ(RunStatement("Run Menu Command " + std::to_string(c.command), &error, &text), 1);
    EXPECT_EQ(error, 0u) << text;
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u) << "the dialog did not open";
    EXPECT_EQ(cv::ScriptedAnswersLeft(), 0u) << "the question was not asked";
    EXPECT_EQ(PrintValue("CommandInfo(1)"), "F");
    EXPECT_EQ(State(), before);
    cvtest::TakeShownMessages();
    if (c.front == kKitSeries) cv::GetGraphRecord(cv::GetFrontWindow())->selectedItem = cv::kKitNone;
    cv::ClearScriptedDialogs();
    cv::ClearScriptedAnswers();
  }
}

// A graph command the graph in front cannot take is refused with its own reason alone,
// not with "The statement failed." after it.
TEST_F(CancelledCommands, AGraphCommandOfTheOtherKindSaysWhyOnce) {
  ASSERT_EQ(RunStatement("Select * From states Where fips < 10 Into few NoSelect"), 1);
  ASSERT_EQ(RunStatement("Graph name, area_sqdeg From few"), 1);
  const std::string look = cvtest::FreshFolder("cancelled_graphs") + "/bars.3tf";
  cvtest::WriteWhole(look, "!graph template 1\nSet Graph Type Bar\n");
  const struct {
    const char *graph;
    long command;
    unsigned error;
  } cases[] = {
      {"Graph name, area_sqdeg From few", 2002, 1477},
      {"Graph name, area_sqdeg From few", 2007, 1477},
      {"Graph name, area_sqdeg From few Using \"^\"", 1001, 1477},
      {"Graph name, area_sqdeg From few Using \"^\"", 2003, 1478},
  };
  const std::string failed = cv::LoadResString(cv::kMsgStatementFailed);
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.graph) + ": " + std::to_string(c.command));
    std::string graph = c.graph;
    if (graph.find('^') != std::string::npos) graph.replace(graph.find('^'), 1, look);
    ASSERT_EQ(RunStatement(graph), 1);
    cvtest::TakeShownMessages();
    // As typed into the statement window: what goes wrong is shown.
    cv::ClearErrors();
    EXPECT_EQ(cv::RunStatementQuiet(("Run Menu Command " + std::to_string(c.command)).c_str(), 1), 0);
    const std::string shown = cvtest::TakeShownMessages();
    EXPECT_NE(shown.find(cv::LoadResString(c.error)), std::string::npos) << shown;
    EXPECT_EQ(shown.find(failed), std::string::npos) << shown;
    cv::ClearErrors();
  }
}

TEST_F(CancelledCommands, OkSetsTheDialogFlag) {
  Script(3500, {cv::FwValue(4, "states"), cv::FwType(5, "fips > 40"), cv::FwCheck(9, 0), cv::FwPress(cv::kFwOk)});
  EXPECT_EQ(RunStatement("Run Menu Command 301"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(PrintValue("CommandInfo(1)"), "T");
}

}  // namespace
