// The Info and statistics windows and Get Info, reached as a user reaches them: the Open
// Window, Set Window and Close Window statements, the menu commands, Save Window, the
// window information function and a workspace that opens them again.
#include <gtest/gtest.h>

#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace tool_windows_launcher_test {

std::string Env(const std::string &dir) { return "HOME='" + dir + "/home' XDG_DATA_HOME= XDG_CONFIG_HOME="; }

std::string OpenStates(const std::string &dir) {
  return "Open Table \"" + cvtest::CopyFixtureTable("us/states", dir) + "\" As states\n";
}

TEST(ToolWindowsLauncher, TheInfoWindowOpensShowsARowSavesAndCloses) {
  const std::string dir = cvtest::FreshFolder("info_window_launcher");
  const std::string picture = dir + "/info.png", workspace = dir + "/info.wor";
  const std::string statements = OpenStates(dir) +
                                 "Open Window Info\n"
                                 "Print WindowInfo(1008, 11)\n"
                                 "Print WindowInfo(WindowID(1008), 3)\n"
                                 "Set Window Info Table states Rec 3\n"
                                 "Save Window 1008 As \"" + picture + "\" Type \"PNG\"\n"
                                 "Save Workspace As \"" + workspace + "\"\n"
                                 "Close Window Info\n"
                                 "Print WindowInfo(1008, 11)\n";
  auto r = apptest::RunLauncher("-nosplash", statements, Env(dir), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "T\n1008\nF\n") << r.err;
  EXPECT_GT(cvtest::ReadWhole(picture).size(), 100u);
  EXPECT_NE(cvtest::ReadWhole(workspace).find("Open Window Info"), std::string::npos);
  // The workspace opens it again.
  auto again = apptest::RunLauncher("-nosplash '" + workspace + "'", "Print WindowInfo(1008, 11)\n", Env(dir), dir);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "T\n") << again.err;
}

TEST(ToolWindowsLauncher, SetWindowInfoRefusesATableThatIsNotOpenAndOtherWindows) {
  const std::string dir = cvtest::FreshFolder("info_window_refusals");
  struct Case {
    const char *statement;
    const char *told;
  };
  const Case cases[] = {
      {"Set Window Info Table nosuch Rec 1\n", "nosuch"},
      {"Set Window Statistics Table states Rec 1\n", "Set Window"},
  };
  for (const Case &c : cases) {
    auto r = apptest::RunLauncher("-nosplash", OpenStates(dir) + c.statement + "Print WindowInfo(1008, 11)\n", Env(dir), dir);
    EXPECT_EQ(r.status, 1) << c.statement;
    EXPECT_NE(r.err.find(c.told), std::string::npos) << c.statement << r.err;
    EXPECT_EQ(r.out, "F\n") << c.statement << r.err;
  }
}

// The statistics window's command (and the Legend window's) shows the window, then hides it.
TEST(ToolWindowsLauncher, TheStatisticsCommandShowsAndHidesTheWindowWhichWritesAndSaves) {
  const std::string dir = cvtest::FreshFolder("statistics_launcher");
  const std::string picture = dir + "/statistics.png";
  const std::string statements = OpenStates(dir) +
                                 "Select * From states Where fips < 10\n"
                                 "Run Menu Command 607\n"
                                 "Print WindowInfo(1010, 11)\n"
                                 "Dim text As String\n"
                                 "text = WindowInfo(1010, 15)\n"
                                 "Print Left$(text, 22)\n"
                                 "Save Window 1010 As \"" + picture + "\" Type \"PNG\"\n"
                                 "Run Menu Command 607\n"
                                 "Print WindowInfo(1010, 11)\n"
                                 "Run Menu Command 606\n"
                                 "Print WindowInfo(1009, 11)\n"
                                 "Run Menu Command 606\n"
                                 "Print WindowInfo(1009, 11)\n";
  auto r = apptest::RunLauncher("-nosplash", statements, Env(dir), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "T\nOpen Window Statistics\nF\nT\nF\n") << r.err;
  EXPECT_GT(cvtest::ReadWhole(picture).size(), 100u);
}

// Get Info with one selected row shown by the map in front opens its object's dialog (a
// layer that may not be edited: the read-only form); the answer is used.
TEST(ToolWindowsLauncher, GetInfoOpensTheDialogOfTheSelectedObject) {
  const std::string dir = cvtest::FreshFolder("get_info_launcher");
  const std::string answers = dir + "/answers.txt";
  cvtest::WriteWhole(answers, "dialog 4420\nok\n");
  const std::string statements = OpenStates(dir) +
                                 "Map From states\n"
                                 "Select * From states Where fips = 4\n"
                                 "Run Menu Command 207\n";
  auto r = apptest::RunLauncher("-nosplash --answers '" + answers + "'", statements, Env(dir), dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

}  // namespace tool_windows_launcher_test
}  // namespace
