// A grid theme as a user makes it through the launcher: the thematic map wizard's answers
// make a grid of a point table (its progress meter running between the answers), Modify
// changes it through the grid styles dialog, the cartographic legend wizard frames it, and
// the workspace saved brings it all back.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace grid_theme_launcher_test {

void Write(const std::string &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

TEST(GridThemeLauncher, WizardModifyAndWorkspace) {
  const std::string dir = cvtest::FreshFolder("grid_theme_launcher");
  const std::string places = cvtest::CopyFixtureTable("world/places", dir);
  const std::string answers = dir + "/answers.txt";
  Write(answers,
        "dialog 5050\nset 14 on\npress 5\n"
        "dialog 5065\nset 8 places\nset 9 pop\nset 14 \"" + dir + "/pop.tif\"\nset 16 40\npress 5\n"
        "dialog 5080\nok\n"
        // Modify: two stops, their colours reversed, 40 % translucent.
        "dialog 5080\npress 8\nok\n"
        "dialog 6070\nitem 12 0\npress 16\nset 29 40\nok\n"
        // The cartographic legend wizard: the points' frame and the grid's.
        "dialog 6800\nitem 11 0\npress 12\nitem 11 0\npress 12\npress 5\n"
        "dialog 6810\npress 5\ndialog 6850\nok\n");
  const std::string workspace = dir + "/grid.wor";
  auto r = apptest::RunLauncher("--answers '" + answers + "'",
                                "Open Table \"" + places + "\" As places ReadOnly\n"
                                "Map From places\n"
                                "Run Menu Command 307\n"
                                "Print NumTables()\n"
                                "Run Menu Command 308\n"
                                "Run Menu Command 1903\n"
                                "Save Workspace As \"" + workspace + "\"\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "2\n");
  const std::string saved = cvtest::ReadWhole(workspace);
  EXPECT_NE(saved.find("Map From places,pop"), std::string::npos) << saved;
  EXPECT_NE(saved.find("    Inflect 2 At\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("  Alpha 153\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("  Frame From Layer 2\n"), std::string::npos) << saved;
  // The workspace opens the grid again, shown as before.
  r = apptest::RunLauncher("", "Run Application \"" + workspace + "\"\n"
                               "Print NumTables()\n"
                               "Save Workspace As \"" + dir + "/again.wor\"\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "2\n");
  EXPECT_EQ(cvtest::ReadWhole(dir + "/again.wor"), saved);
}

}  // namespace grid_theme_launcher_test
}  // namespace
