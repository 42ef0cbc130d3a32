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
        // The cartographic legend wizard: the grid's frame is in its frames list as it
        // opens; the points' is moved over with ">>".
        "dialog 6800\nitem 11 0\npress 12\npress 5\n"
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

// The wizard makes the grid of a table in a NonEarth system (its CoordSys clause carries
// the system's bounds) and shows a grid whose file has an extension of its own (".grd":
// the grid's table is named after the file, "pop").
TEST(GridThemeLauncher, NonEarthTablesAndFilesOfOtherExtensions) {
  const struct {
    const char *name, *file, *table;
    bool nonEarth;
  } cases[] = {
      {"nonearth", "v.tif", "v", true},
      {"grd", "pop.grd", "pop", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = cvtest::FreshFolder(std::string("grid_theme_") + c.name);
    std::string open;
    if (c.nonEarth) {
      open = "Create Table pts (v Float) File \"" + dir + "/pts.tab\"\n"
             "Create Map For pts CoordSys NonEarth Units \"m\" Bounds (0, 0) (1000, 1000)\n"
             "Set CoordSys Table pts\n"
             "Insert Into pts (v, obj) Values (1, CreatePoint(100, 100))\n"
             "Insert Into pts (v, obj) Values (5, CreatePoint(900, 150))\n"
             "Insert Into pts (v, obj) Values (9, CreatePoint(500, 800))\n"
             "Insert Into pts (v, obj) Values (3, CreatePoint(200, 600))\n"
             "Commit Table pts\n";
    } else {
      open = "Open Table \"" + cvtest::CopyFixtureTable("world/places", dir) + "\" As pts ReadOnly\n";
    }
    const std::string answers = dir + "/answers.txt";
    Write(answers, std::string("dialog 5050\nset 14 on\npress 5\n"
                               "dialog 5065\nset 8 pts\nset 9 ") + (c.nonEarth ? "v" : "pop") +
                       "\nset 14 \"" + dir + "/" + c.file + "\"\nset 16 20\npress 5\n"
                       "dialog 5080\nok\n");
    const auto r = apptest::RunLauncher("--answers '" + answers + "'",
                                        open + "Map From pts\n"
                                        "Run Menu Command 307\n"
                                        "Print NumTables() + \" \" + ZarareVave(FrontWindow(), 9) + \" \" + "
                                        "LayerInfo(FrontWindow(), 2, 1) + \" \" + RasterTableInfo(" + c.table + ", 3)\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    // Cell Min 20: the shorter side over 20 a cell, 20.5 rows rounded.
    EXPECT_EQ(r.out, std::string("2 2 ") + c.table + " 21\n");
    const std::string tab = cvtest::ReadWhole(dir + "/" + c.table + ".TAB");
    EXPECT_NE(tab.find(std::string("File \"") + c.file + "\""), std::string::npos) << tab;
  }
}

}  // namespace grid_theme_launcher_test
}  // namespace
