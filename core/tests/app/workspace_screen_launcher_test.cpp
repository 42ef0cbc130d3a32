// A workspace names its windows' places in inches of the screen it was written on. Read on
// a smaller screen, a window that would lie wholly beyond the document area comes back
// inside it at its size; one that shows in part, and every window read on the screen it
// was written on, stays where the workspace puts it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace workspace_screen_launcher_test {

namespace fs = std::filesystem;

apptest::ProcessResult RunIn(const std::string &folder, const std::string &input) {
  return apptest::RunLauncher("-nosplash", input, apptest::OwnUserFolders(folder, folder + "/home"), folder);
}

std::string Where(const std::string &window) {
  return "Print WindowInfo(" + window + ", 1) + \" \" + Format$(WindowInfo(" + window +
         ", 6), \"0.0000\") + \" \" + Format$(WindowInfo(" + window + ", 7), \"0.0000\")\n";
}

TEST(WorkspaceScreen, WindowsComeBackWithinASmallerScreen) {
  const std::string folder = cvtest::FreshFolder("workspace_screen");
  fs::create_directories(folder + "/home");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  // Written on the default screen (1920 x 1080 at 96 dots per inch): the legend at its
  // default place in the bottom right corner, the map beyond 800 pixels, the browser
  // across that edge.
  const auto made = RunIn(folder, "Open Table \"" + states + "\" As states\n"
                                  "Browse * From states Position (7, 1) Width 3 Height 2\n"
                                  "Map From states Position (12, 0.5) Width 6 Height 4\n"
                                  "Create Legend From Window FrontWindow()\n" +
                                      Where("FrontWindow()") +
                                      "Save Workspace As \"" + folder + "/screen.wor\"\n");
  ASSERT_EQ(made.err, "");
  ASSERT_EQ(made.out, "Legend of states Map 17.3125 10.2500\n");
  const std::string readBack = "Run Application \"" + folder + "/screen.wor\"\n" + Where("FrontWindow()") +
                               Where("WindowID(1)") + Where("WindowID(2)");
  const struct {
    const char *name;
    std::string settings;  // the settings file; "" for none
    std::string out;
  } cases[] = {
      {"the same screen", "",
       "Legend of states Map 17.3125 10.2500\nstates Browser 7.0000 1.0000\nstates Map 12.0000 0.5000\n"},
      // 8.333 x 6.25 inches: the legend and the map at the area's right (and bottom) edge.
      {"a screen of 800 x 600",
       "[HKEY_LOCAL_MACHINE\\Software\\Corvane\\Corvane\\Common]\n"
       "\"ScreenWidth\"=dword:00000320\n\"ScreenHeight\"=dword:00000258\n",
       "Legend of states Map 5.7292 5.3333\nstates Browser 7.0000 1.0000\nstates Map 2.3333 0.5000\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder + "/config");
    if (!c.settings.empty()) {
      fs::create_directories(folder + "/config/corvane");
      cvtest::WriteWhole(folder + "/config/corvane/registry.txt", c.settings);
    }
    const auto r = RunIn(folder, readBack);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, c.out);
  }
}

// A legend made inside its map (the map as the next document's parent) comes back inside
// it from a workspace, at its place there: the map's picture and the workspace written
// again are as they were.
TEST(WorkspaceScreen, ALegendInsideItsMapComesBack) {
  const std::string folder = cvtest::FreshFolder("workspace_embedded_legend");
  fs::create_directories(folder + "/home");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  const auto made = RunIn(folder, "Open Table \"" + states + "\" As states\nMap From states\n"
                                  "Shade Window FrontWindow() states With area_sqdeg Ranges 0:5 Brush (2, 16777088, 0), "
                                  "5:200 Brush (2, 12582912, 0)\n"
                                  "Dim m As Integer\nm = FrontWindow()\n"
                                  "Set Next Document Parent WindowInfo(m, 12) Style 1\n"
                                  "Create Legend From Window m\n"
                                  "Set Window FrontWindow() Position (0.5, 0.25)\n"
                                  "Save Window m As \"" + folder + "/before.png\" Type \"PNG\"\n"
                                  "Save Workspace As \"" + folder + "/inside.wor\"\n");
  ASSERT_EQ(made.err, "");
  const std::string written = cvtest::ReadWhole(folder + "/inside.wor");
  EXPECT_NE(written.find("Set Next Document Parent WindowInfo(_current_map_or_graph,12) Style 1\n"
                         "Create Legend From Window _current_map_or_graph Hide\nSet Window WindowID(0)\n"
                         "  Position (0.5,0.25) Units \"in\"\n  Show\n"),
            std::string::npos)
      << written;
  const auto back = RunIn(folder, "Run Application \"" + folder + "/inside.wor\"\n"
                                  "Save Window WindowID(1) As \"" + folder + "/after.png\" Type \"PNG\"\n"
                                  "Save Workspace As \"" + folder + "/again.wor\"\n");
  ASSERT_EQ(back.err, "");
  EXPECT_EQ(cvtest::ReadWhole(folder + "/again.wor"), written);
  const std::string before = cvtest::ReadWhole(folder + "/before.png");
  ASSERT_FALSE(before.empty());
  EXPECT_TRUE(before == cvtest::ReadWhole(folder + "/after.png"));
}

// Copy and Paste of a map with its legends, one inside it and one of its own: the copy
// keeps the legends' map in a variable, which the paste runs, and makes all three again.
TEST(WorkspaceScreen, AMapWithLegendsIsCopiedAndPasted) {
  const std::string folder = cvtest::FreshFolder("workspace_legend_copy");
  fs::create_directories(folder + "/home");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  const auto r = RunIn(folder, "Open Table \"" + states + "\" As states\nMap From states\n"
                               "Shade Window FrontWindow() states With area_sqdeg Ranges 0:5 Brush (2, 16777088, 0), "
                               "5:200 Brush (2, 12582912, 0)\n"
                               "Dim m As Integer\nm = FrontWindow()\n"
                               "Set Next Document Parent WindowInfo(m, 12) Style 1\n"
                               "Create Legend From Window m\n"
                               "Create Legend From Window m\n"
                               "Set Window m Front\n"
                               "Run Menu Command 203\nRun Menu Command 204\n"
                               "Print NumWindows()\n"
                               "Print WindowInfo(FrontWindow(), 1)\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "2\nLegend of states Map\n");
}

}  // namespace workspace_screen_launcher_test
}  // namespace
