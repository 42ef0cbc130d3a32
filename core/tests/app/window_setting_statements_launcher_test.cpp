// Window and setting statements through the launcher: Update Window, Add Map ... Animate
// and Remove Map Layer Animate, Set Map Layer ... Default Zoom and Highlight, Set Window
// ... Font, Set Resolution, Set Datum Transform Version, and the Show and Hide of the tool
// windows in workspaces of the older syntax. Each does what it says or refuses with the
// reason; none says it is not available yet.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace window_setting_statements_launcher_test {

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

apptest::ProcessResult RunIn(const std::string &folder, const std::string &input) {
  return apptest::RunLauncher("-nosplash", input, apptest::OwnUserFolders(folder, folder + "/home"), folder);
}

struct Case {
  const char *name;
  std::string statements;
  std::string out;        // standard output
  std::string messages;   // the messages, without where they came from
};

TEST(WindowSettingStatements, EachRunsOrSaysWhy) {
  const std::string folder = cvtest::FreshFolder("window_setting_statements");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  const std::string open = "Open Table \"" + states + "\" As states\nMap From states\n";
  const std::string circle = "Dim o As Object\no = CreateCircle(0, 0, 100)\n";
  const std::string point =
      "Dim o As Object\nSet CoordSys Earth Projection 1, 28\no = CreatePoint(10, 50)\n"
      "Set CoordSys Earth Projection 1, 104\n";
  const std::string where = "Print Format$(CentroidX(o), \"0.0000000\") + \" \" + Format$(CentroidY(o), \"0.0000000\")\n";
  const Case cases[] = {
      {"Update Window", open + "Update Window FrontWindow()\nPrint \"painted\"\n", "painted\n", ""},
      {"Update Window of no window", "Update Window 12345\n", "", "Error: Invalid window handle (12345).\n"},
      // The nodes a circle becomes as a region: the resolution's and the closing one.
      {"Set Resolution", circle + "Print ObjectInfo(ConvertToRegion(o), 21)\nSet Resolution 20\n"
                                   "Print ObjectInfo(ConvertToRegion(o), 21)\nSet Resolution 2\n",
       "102\n22\n", ""},
      {"Set Resolution out of range", "Set Resolution 1\nSet Resolution 134217723\n", "",
       "Error: The curve resolution must lie between 2 and 134217722.\n"
       "Error: The curve resolution must lie between 2 and 134217722.\n"},
      // A parameter datum (European 1950) to WGS 84: geocentric from version 800 on, the
      // abridged formulas below.
      {"Set Datum Transform Version", point + where + "Set Datum Transform Version 700\n" + where +
                                          "Set Datum Transform Version 950\n" + where,
       "9.9988650 49.9991990\n9.9988620 49.9992000\n9.9988650 49.9991990\n", ""},
      {"Set Datum Transform without Version", "Set Datum Version 900\n", "", "Error: Unexpected word: Version\n"},
      {"Set Window Font", "Open Table \"" + states + "\" As states\nBrowse * From states\n"
                          "Set Window FrontWindow() Font (\"Arial\", 1, 12, 255)\nPrint \"set\"\n",
       "set\n", ""},
      // A map or layout takes the font as the text style of what is drawn in it.
      {"Set Window Font of a map", open + "Set Window FrontWindow() Font (\"Courier New\", 1, 14, 255)\nPrint CurrentFont()\n",
       "Font (\"Courier New\",1,14,255)\n", ""},
      {"Set Window Font of a layout", "Layout\nSet Window FrontWindow() Font (\"Arial\", 2, 9, 16711680)\nPrint CurrentFont()\n",
       "Font (\"Arial\",2,9,16711680)\n", ""},
      // Workspaces of older versions write the highlight: it is read and left aside.
      {"Set Map Layer Highlight", open + "Set Map Layer 1 Highlight Pen (2, 2, 255) Display Graphic\n"
                                         "Set Map Layer 1 Highlight Color Off\nPrint LayerInfo(FrontWindow(), 1, 1)\n",
       "states\n", ""},
  };
  for (const Case &c : cases) {
    const auto r = RunIn(folder, c.statements);
    EXPECT_EQ(r.out, c.out) << c.name << "\n" << r.err;
    EXPECT_EQ(apptest::MessageTexts(r.err), c.messages) << c.name;
    EXPECT_EQ(r.status, c.messages.empty() ? 0 : 1) << c.name;
  }
}

// The animation layer is drawn over the map apart from its layers: the map counts one
// layer while it shows it, and without it (removed, or its table closed) the map is the
// picture it was.
TEST(WindowSettingStatements, TheAnimationLayerIsDrawnApartAndGoes) {
  const std::string folder = cvtest::FreshFolder("window_setting_animation");
  const std::string countries = cvtest::CopyFixtureTable("world/countries", folder);
  const std::string places = cvtest::CopyFixtureTable("world/places", folder);
  auto save = [&](const char *name) {
    return "Save Window FrontWindow() As \"" + folder + "/" + name + ".png\" Type \"PNG\" Width 4 Units \"in\" Height 2 Units \"in\"\n";
  };
  const std::string input = "Open Table \"" + countries + "\" As countries\nOpen Table \"" + places +
                            "\" As places\nMap From countries\n" + save("plain") +
                            "Add Map Layer places Animate\nPrint ZarareVave(FrontWindow(), 9)\n" + save("animated") +
                            "Remove Map Layer Animate\n" + save("removed") +
                            "Add Map Layer places Animate\nClose Table places\n" + save("closed") +
                            "Print ZarareVave(FrontWindow(), 9)\n";
  const auto r = RunIn(folder, input);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "1\n1\n");
  const std::string plain = cvtest::ReadWhole(folder + "/plain.png");
  ASSERT_FALSE(plain.empty());
  EXPECT_NE(cvtest::ReadWhole(folder + "/animated.png"), plain);
  EXPECT_EQ(cvtest::ReadWhole(folder + "/removed.png"), plain);
  EXPECT_EQ(cvtest::ReadWhole(folder + "/closed.png"), plain);
}

// Default Zoom keeps the map's view with the table: the next map of it opens there. A
// table that cannot be written keeps none and says so.
TEST(WindowSettingStatements, DefaultZoomIsKeptWithTheTable) {
  const std::string folder = cvtest::FreshFolder("window_setting_default_zoom");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  const std::string open = "Open Table \"" + states + "\" As states\nMap From states\n";
  auto first = RunIn(folder, open + "Print Round(ZarareVave(FrontWindow(), 1), 1)\nSet Map Zoom 500 Units \"mi\"\n"
                                  "Set Map Layer 1 Default Zoom\n");
  ASSERT_EQ(first.status, 0) << first.err;
  const double whole = std::atof(first.out.c_str());
  EXPECT_GT(whole, 2000);
  auto again = RunIn(folder, open + "Print Round(ZarareVave(FrontWindow(), 1), 1)\n");
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "500\n");
  const std::string fixed = cvtest::CopyFixtureTableReadOnly("us/states", cvtest::FreshFolder("window_setting_read_only"));
  const std::string before = cvtest::ReadWhole(fixed.substr(0, fixed.size() - 4) + ".map");
  auto readOnly = RunIn(folder, "Open Table \"" + fixed + "\" As fixed\nMap From fixed\nSet Map Layer 1 Default Zoom\n");
  EXPECT_EQ(readOnly.status, 1);
  EXPECT_EQ(apptest::MessageTexts(readOnly.err), "Error: Table fixed cannot be changed this way.\n");
  EXPECT_EQ(cvtest::ReadWhole(fixed.substr(0, fixed.size() - 4) + ".map"), before);
}

// The Show and Hide statements of the older syntax place and show the tool windows and the
// statement window.
TEST(WindowSettingStatements, OldWorkspacesShowAndHideTheToolWindows) {
  const std::string folder = cvtest::FreshFolder("window_setting_show_hide");
  const std::string workspace = folder + "/old.wor";
  cvtest::WriteWhole(workspace,
                     "!Workspace\n!Version 150\n!Charset WindowsLatin1\n"
                     "Show Ruler Palette\nShow Info Palette Position (1, 1) Width 3 Height 2\n"
                     "Show Legend Palette\nHide Statistics Palette\nShow Pen Palette\n"
                     "Show Command Window Width 6\nHide Info Palette\n");
  const auto r = RunIn(folder, "Run Application \"" + workspace + "\"\nPrint WindowInfo(1008, 4)\n"
                             "Print WindowInfo(1008, 5)\nPrint WindowInfo(1002, 4)\nPrint WindowInfo(1002, 5)\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.out), (std::vector<std::string>{"3", "2", "6", "1.25"})) << r.err;
}

}  // namespace window_setting_statements_launcher_test
}  // namespace
