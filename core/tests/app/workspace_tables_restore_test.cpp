// What a workspace keeps beyond the tables of its own files: the tables saved queries
// made (a view with its order, a grouped table, a join), the columns Add Column added
// beside a table's files, and the windows that show them, each back in a new process.
// The exit path tells a failed exit-workspace save instead of ending quietly without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "app_support.h"
#include "byte_order.h"
#include "app/preference_defaults.h"
#include "settings/preferences.h"
#include "test_support.h"

namespace {

namespace wtfs = std::filesystem;

struct WorkspaceTablesHome {
  std::string home, env;
  explicit WorkspaceTablesHome(const std::string &name) {
    home = cvtest::FreshFolder(name);
    for (const char *sub : {"config", "data", "cache", "common"}) wtfs::create_directories(home + "/" + sub);
    env = "XDG_CONFIG_HOME='" + home + "/config' XDG_DATA_HOME='" + home + "/data' XDG_CACHE_HOME='" + home +
          "/cache' XDG_DATA_DIRS='" + home + "/common'";
  }
  std::string Product() const { return home + "/data/Corvane/Corvane/"; }
  // A preference file that saves the exit workspace at the exit, without Quick Start.
  void SaveExitWorkspace() const {
    std::vector<unsigned char> record(cv::kPreferenceRecordSize, 0);
    cv::SetDefaultPreferences(record.data(), true);
    cv::PutU16(record.data() + cv::FindPreferenceSection(cv::kPrefStartup)->position + 2, 0);
    cv::PutU16(record.data() + 6, 1);
    wtfs::create_directories(Product());
    ASSERT_EQ(cv::WritePreferenceFileFresh(record.data(), (Product() + "corvane.PRF").c_str()), 1);
  }
};

// Every table's name, rows and columns, the columns' names and the first rows' values,
// then every window; the same text before the save and after the restore.
std::string WorkspaceTablesProbe(const std::string &pictures) {
  std::string s = "Print \"tables \" + NumTables()\n";
  // The columns of states (with the added one), counties, big, grouped and joined.
  const int columns[5] = {4, 4, 2, 3, 2};
  for (int t = 1; t <= 5; ++t) {
    const std::string n = std::to_string(t);
    s += "Print TableInfo(" + n + ", 1) + \" rows \" + TableInfo(" + n + ", 8) + \" columns \" + TableInfo(" + n + ", 4)";
    for (int c = 1; c <= columns[t - 1]; ++c)
      s += " + \" \" + ColumnInfo(TableInfo(" + n + ", 1), \"col" + std::to_string(c) + "\", 1)";
    s += "\n";
  }
  s += "Fetch First From big\nPrint \"big \" + big.name + \" \" + big.area_sqdeg\n"
       "Fetch Last From big\nPrint \"big last \" + big.name\n"
       "Fetch First From grouped\nPrint \"grouped \" + grouped.col1 + \" \" + grouped.col2\n"
       "Fetch First From joined\nPrint \"joined \" + joined.col1 + \" \" + joined.col2\n"
       "Fetch First From states\nPrint \"states \" + states.name + \" \" + states.ncounties\n";
  s += "Print \"windows \" + NumWindows()\n";
  for (int w = 1; w <= 3; ++w) {
    const std::string id = "WindowID(" + std::to_string(w) + ")";
    s += "Print \"window \" + WindowInfo(" + id + ", 1) + \" \" + WindowInfo(" + id + ", 3)\n";
    s += "Save Window " + id + " As \"" + pictures + std::to_string(w) + ".png\" Type \"PNG\"\n";
  }
  return s;
}

TEST(WorkspaceTablesRestore, QueriesAndAddedColumnsComeBackInANewProcess) {
  WorkspaceTablesHome home("workspace_tables");
  const std::string folder = cvtest::FreshFolder("workspace_tables_session");
  cvtest::CopyFixtureTable("us/states", folder);
  cvtest::CopyFixtureTable("us/counties", folder);
  const std::string build =
      "Open Table \"" + folder + "/states.tab\"\n"
      "Open Table \"" + folder + "/counties.tab\"\n"
      "Add Column states (ncounties Integer) From counties Set To count(*) Where fips = state_fips Dynamic\n"
      "Select name, area_sqdeg From states Where area_sqdeg > 20 Order By name Desc Into big Noselect\n"
      "Select state_fips, Count(*), Sum(area_sqdeg) From counties Group By state_fips Order By state_fips Into grouped Noselect\n"
      "Select states.name, counties.name From states, counties Where states.fips = counties.state_fips "
      "Into joined Noselect\n"
      "Browse * From big Position (0.5, 0.5) Units \"in\" Width 4 Units \"in\" Height 3 Units \"in\"\n"
      "Browse * From grouped Position (5, 0.5) Units \"in\" Width 4 Units \"in\" Height 3 Units \"in\"\n"
      "Map From big Position (0.5, 4) Units \"in\" Width 4 Units \"in\" Height 3 Units \"in\"\n";
  const std::string save = "Save Workspace As \"" + folder + "/session.wor\"\n";
  auto first = apptest::RunLauncher("", build + WorkspaceTablesProbe(folder + "/before") + save, home.env);
  ASSERT_EQ(first.status, 0) << first.err << first.out;
  const std::string text = cvtest::ReadWhole(folder + "/session.wor");
  ASSERT_FALSE(text.empty()) << first.err;
  // The queries follow the tables they read, and the column the table it comes from.
  const std::size_t counties = text.find("Open Table \"counties\"");
  const std::size_t column = text.find("Add Column states (ncounties Integer) From counties");
  const std::size_t big = text.find("Into big Noselect");
  const std::size_t browse = text.find("From big\n");
  ASSERT_NE(counties, std::string::npos) << text;
  ASSERT_NE(column, std::string::npos) << text;
  ASSERT_NE(big, std::string::npos) << text;
  ASSERT_NE(browse, std::string::npos) << text;
  EXPECT_LT(counties, column) << text;
  EXPECT_LT(column, big) << text;
  EXPECT_LT(big, browse) << text;

  auto second = apptest::RunLauncher("'" + folder + "/session.wor'", WorkspaceTablesProbe(folder + "/after"), home.env);
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, first.out) << second.err;
  EXPECT_NE(first.out.find("tables 5"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("windows 3"), std::string::npos) << first.out;
  for (const char *w : {"1", "2", "3"}) {
    const std::string a = cvtest::ReadWhole(folder + "/before" + w + ".png");
    const std::string b = cvtest::ReadWhole(folder + "/after" + w + ".png");
    EXPECT_FALSE(a.empty()) << w;
    EXPECT_TRUE(a == b) << "window " << w << " is drawn differently after the restore";
  }
}

// A column whose values were computed once cannot be added again: the save fails and
// says which column, and an earlier workspace of that name is kept.
TEST(WorkspaceTablesRestore, AColumnComputedOnceFailsTheSaveAndKeepsTheOldFile) {
  WorkspaceTablesHome home("workspace_tables_static");
  const std::string folder = cvtest::FreshFolder("workspace_tables_static_session");
  cvtest::CopyFixtureTable("us/states", folder);
  cvtest::CopyFixtureTable("us/counties", folder);
  cvtest::WriteWhole(folder + "/session.wor", "earlier\n");
  auto run = apptest::RunLauncher(
      "",
      "Open Table \"" + folder + "/states.tab\"\nOpen Table \"" + folder + "/counties.tab\"\n"
      "Add Column states (ncounties Integer) From counties Set To count(*) Where fips = state_fips\n"
      "Save Workspace As \"" + folder + "/session.wor\"\n",
      home.env);
  EXPECT_NE(run.err.find("ncounties"), std::string::npos) << run.err;
  EXPECT_EQ(cvtest::ReadWhole(folder + "/session.wor"), "earlier\n");
}

// The exit workspace cannot be written (a folder stands where the file goes): the exit
// tells it instead of ending as though the session had been kept. An exit that may ask
// asks whether to go on without it (nobody answers here: the box takes its first button,
// and the application ends).
TEST(WorkspaceTablesRestore, AFailedExitWorkspaceIsToldAtTheExit) {
  WorkspaceTablesHome home("workspace_tables_exit");
  home.SaveExitWorkspace();
  wtfs::create_directories(home.Product() + "corvane.WOR");
  const std::string data = cvtest::FreshFolder("workspace_tables_exit_data");
  cvtest::CopyFixtureTable("us/states", data);
  const std::string session = "Open Table \"" + data + "/states.tab\"\nMap From states\n";
  auto quiet = apptest::RunLauncher("", session, home.env);
  EXPECT_NE(quiet.err.find("corvane.WOR could not be saved"), std::string::npos) << quiet.err;
  EXPECT_EQ(quiet.err.find("Exit anyway"), std::string::npos) << quiet.err;
  auto asked = apptest::RunLauncher("", session + "End Corvane Interactive\n", home.env);
  EXPECT_NE(asked.err.find("corvane.WOR could not be saved"), std::string::npos) << asked.err;
  EXPECT_NE(asked.err.find("The exit workspace"), std::string::npos) << asked.err;
  EXPECT_NE(asked.err.find("Exit anyway"), std::string::npos) << asked.err;
}

// A workspace whose table was moved asks for it as it opens (the Locate dialog, answered
// here): a folder and a name with a blank, quotes and a letter beyond ASCII are found where
// the user points, and the session comes back; the answer Cancel reports the table by name,
// runs nothing more of the workspace and keeps the windows open before it.
TEST(WorkspaceTablesRestore, AMovedTableIsLocatedByTheAnswerGiven) {
  WorkspaceTablesHome home("workspace_tables_moved");
  const std::string folder = cvtest::FreshFolder("workspace_tables_moved_session");
  const std::string first = folder + "/it's \"q\" dir", moved = folder + "/moved \"q\"";
  wtfs::create_directories(first);
  const std::string name = "St\xc3\xa4" "dte";  // Städte
  for (const char *ext : {".tab", ".dat", ".map", ".id"})
    wtfs::copy_file(cvtest::FixturePath(std::string("us/states") + ext), first + "/" + name + ext);
  auto quoted = [](std::string text) {
    for (std::size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at + 2)) text.insert(at, "\"");
    return "\"" + text + "\"";
  };
  const std::string picture = "Save Window WindowID(1) As \"" + folder + "/%s.png\" Type \"PNG\"\n";
  auto probe = [&](const char *which) {
    std::string p = picture;
    p.replace(p.find("%s"), 2, which);
    return "Print \"tables \" + NumTables() + \" \" + TableInfo(1, 1) + \" windows \" + NumWindows()\n" + p;
  };
  auto saved = apptest::RunLauncher(
      "",
      "Open Table " + quoted(first + "/" + name + ".tab") + "\nMap From " + name +
          "\nSet Map Layer 1 Label With name Auto On\n" + probe("before") + "Save Workspace As \"" + folder +
          "/session.wor\"\n",
      home.env);
  ASSERT_EQ(saved.status, 0) << saved.err;
  wtfs::rename(first, moved);
  cvtest::WriteWhole(folder + "/locate.txt", "dialog 2580\nset 1152 " + quoted(moved + "/" + name + ".tab") + "\nok\n");
  auto located = apptest::RunLauncher("--answers '" + folder + "/locate.txt' '" + folder + "/session.wor'", probe("after"),
                                      home.env);
  ASSERT_EQ(located.status, 0) << located.err;
  EXPECT_EQ(located.out, saved.out);
  EXPECT_EQ(cvtest::ReadWhole(folder + "/after.png"), cvtest::ReadWhole(folder + "/before.png"));

  cvtest::WriteWhole(folder + "/cancel.txt", "dialog 2580\ncancel\n");
  cvtest::CopyFixtureTable("world/countries", folder);
  auto cancelled = apptest::RunLauncher(
      "--answers '" + folder + "/cancel.txt'",
      "Open Table \"" + folder + "/countries.tab\"\nMap From countries\nRun Application \"" + folder +
          "/session.wor\"\nPrint \"tables \" + NumTables() + \" windows \" + NumWindows()\n",
      home.env);
  EXPECT_NE(cancelled.err.find("Table " + name + " cannot be opened"), std::string::npos)
      << cancelled.err;
  EXPECT_NE(cancelled.out.find("tables 1 windows 1"), std::string::npos) << cancelled.out << cancelled.err;
}

}  // namespace
