// The states of the commands of the shipped menus and ButtonPads with each kind of window
// in front, read as a user reads them: through menu items bound to every command
// (MenuItemInfoByID), in one launcher run per window. A window's own commands are enabled
// while it is in front and greyed while another is (whatever it left behind); the commands
// that follow the open tables are the same in front of every window. An item or button
// bound to an enabled command runs it as Run Menu Command does; bound to a greyed one it
// does nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace command_states_launcher_test {

// Every command the shipped menus and ButtonPads call.
std::vector<int> ShippedCommands() {
  const std::string file = cvtest::ReadWhole(CV_BINARY_DIR "/lib/corvane.MNU");
  std::set<int> ids;
  const std::regex calling("Calling ([0-9]+)");
  for (auto it = std::sregex_iterator(file.begin(), file.end(), calling); it != std::sregex_iterator(); ++it)
    ids.insert(std::stoi((*it)[1]));
  return {ids.begin(), ids.end()};
}

std::set<int> Range(int first, int last) {
  std::set<int> out;
  for (int i = first; i <= last; ++i) out.insert(i);
  return out;
}

std::set<int> Join(std::initializer_list<std::set<int>> sets) {
  std::set<int> out;
  for (const auto &s : sets) out.insert(s.begin(), s.end());
  return out;
}

std::string Listed(const std::set<int> &ids) {
  std::string out;
  for (int id : ids) out += std::to_string(id) + " ";
  return out;
}

// The commands that follow the open tables and the application, the same before every
// window: one writable table of regions open, nothing edited or selected, no server
// connection.
const std::set<int> &TableCommands() {
  static const std::set<int> ids = Join({
      Range(101, 104), {106, 108, 109, 110, 113, 115, 116, 118, 119, 125, 126},
      Range(210, 221), {301, 302, 305, 309},
      Range(401, 410), {419, 424, 425},
      Range(501, 504), Range(601, 608), {615, 616, 617},
      {1202, 1203, 1204, 1205, 1206, 1207, 1212, 1215, 1219},
      {1701, 1738, 1801, 1802, 1803},
  });
  return ids;
}

// Printing, saving as an image, mail of the window and the arrangement of windows, with a
// document window that can be printed and saved.
const std::set<int> kWindowCommands = Join({{111, 112, 114, 609}, Range(610, 613)});

struct Context {
  const char *name;
  std::string open;     // after the table is open; leaves the window in front
  std::set<int> own;    // enabled besides the table commands
  bool display = false; // needs the test display
};

std::vector<Context> Contexts(const std::string &folder) {
  const std::string bars = folder + "/bars.3tf";
  cvtest::WriteWhole(bars, "!graph template 1\nSet Graph Type Bar\n");
  // A map: its layers (Layer Control, Map Options, the views, Clone View, the clip,
  // autoscroll and digitizer switches, prisms of its regions), Select All of its layer,
  // Copy of the window, Find Address, the thematic map and legend wizards and the tools its
  // layers allow (no layer is editable: no drawing tools).
  const std::set<int> map = Join({kWindowCommands, {203, 303, 313},
                                  {307, 801, 802, 803, 805, 806, 807, 811, 815, 816, 818, 1903},
                                  Range(1702, 1708), {1710, 1722, 1733, 1734}});
  return {
      {"no window", "", {}},
      {"map", "Map From states\n", map},
      {"map with a selection", "Map From states\nSelect * From states Where fips < 10\n",
       // The selection is a query of the table: Save Query and Append Rows have two tables.
       Join({map, {117, 411, 304, 306, 311, 312, 819, 820, 821}})},
      {"browser", "Browse * From states\n", Join({kWindowCommands, {303, 702, 703, 704}})},
      {"layout", "Map From states\nLayout\n",
       Join({kWindowCommands, {303, 313}, Range(901, 904), {910},
             {1702, 1705, 1706, 1709, 1712, 1715, 1717, 1718, 1719, 1722}})},
      {"graph", "Graph fips, area_sqdeg From states\n", Join({kWindowCommands, {203}, Range(1001, 1004)})},
      {"graph of a template", "Graph name, area_sqdeg From states Using \"" + bars + "\"\n",
       Join({kWindowCommands, {203, 2002, 2003, 2004, 2005, 2007, 2008}})},
      {"legend", "Map From states\nCreate Cartographic Legend Frame From Layer 1\n",
       Join({kWindowCommands, {203, 313, 1702, 1901, 1902, 1903}})},
      {"statement window", "Open Window Lexaform\n", Join({Range(202, 205), Range(610, 613), {1101, 1102}})},
      // An assignment can be undone, and the states it changed saved or reverted (the
      // district table's own edits keep no undo: the unassigned district it was given is
      // not undone away).
      {"district browser",
       "Map From states\nCreate Redistricter states By fips With Count, Percent(area_sqdeg)\n"
       "Select * From states Where RowID = 2\nRun Menu Command 705\n",
       Join({kWindowCommands, {105, 107, 201, 313}, Range(705, 709)})},
      {"3D window", "Map From states\nCreate PrismMap From Window FrontWindow() states With area_sqdeg Scale 10000\n",
       Join({kWindowCommands, {203, 313, 1702, 1705, 1706, 1707}, Range(2101, 2107)}), true},
  };
}

TEST(CommandStatesLauncher, EveryShippedCommandReadsTheStateOfTheWindowInFront) {
  const std::vector<int> commands = ShippedCommands();
  ASSERT_GT(commands.size(), 200u);
  const std::string folder = cvtest::FreshFolder("command_states");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  const char *display = std::getenv("CV_TEST_DISPLAY");
  // An item for every command, each with an ID of its own.
  std::string probe = "Create Menu \"Probe\" As ";
  for (std::size_t i = 0; i < commands.size(); ++i)
    probe += std::string(i ? ", " : "") + "\"c" + std::to_string(commands[i]) + "\" ID " + std::to_string(9000 + i) +
             " Calling " + std::to_string(commands[i]);
  probe += "\nAlter Menu Bar Add \"Probe\"\n";
  for (const Context &c : Contexts(folder)) {
    if (c.display) {
      ASSERT_TRUE(display && display[0]) << "no test display: start one with scripts/servers/xvfb.sh";
    }
    std::string input = "Open Table \"" + states + "\" As states\n" + c.open + probe;
    for (std::size_t i = 0; i < commands.size(); ++i)
      input += "Print \"" + std::to_string(commands[i]) + " \" + MenuItemInfoByID(" + std::to_string(9000 + i) + ", 1)\n";
    const std::string env = apptest::OwnUserFolders(folder, folder + "/home") + " MESA_SHADER_CACHE_DISABLE=true DISPLAY='" +
                            std::string(c.display ? display : "") + "'";
    const auto r = apptest::RunLauncher("-nosplash", input, env, folder);
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
    std::set<int> enabled, read;
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
      const std::size_t blank = line.find(' ');
      if (blank == std::string::npos) continue;
      const int id = std::stoi(line.substr(0, blank));
      read.insert(id);
      if (line.substr(blank + 1) == "T") enabled.insert(id);
    }
    ASSERT_EQ(read.size(), commands.size()) << c.name << ": " << r.out << r.err;
    const std::set<int> expected = Join({TableCommands(), c.own});
    std::set<int> missing, extra;
    for (int id : expected)
      if (!enabled.count(id)) missing.insert(id);
    for (int id : enabled)
      if (!expected.count(id)) extra.insert(id);
    EXPECT_TRUE(missing.empty() && extra.empty())
        << c.name << ": greyed but should be enabled: " << Listed(missing) << "\n  enabled but should be greyed: "
        << Listed(extra);
  }
}

// The front window's commands bound to items and buttons of the user's own: each runs what
// the command does (its dialog, cancelled for want of an answer; its result), and the same
// item with another window in front does nothing.
// The server-table commands of the shipped menu are named by what they do: one makes
// server tables mappable, the other changes a mappable table's default styles.
TEST(CommandStatesLauncher, TheServerTableCommandsAreNamedByWhatTheyDo) {
  const auto r = apptest::RunLauncher("-nosplash", "Print MenuItemInfoByHandler(415, 6)\nPrint MenuItemInfoByHandler(418, 6)\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Make Server Tables Mapp&able...\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Change Server Table &Default Styles...\n"), std::string::npos) << r.out;
}

TEST(CommandStatesLauncher, ItemsAndButtonsRunTheirEnabledCommands) {
  const std::string folder = cvtest::FreshFolder("command_states_items");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  const std::string input =
      "Open Table \"" + states + "\" As states\n"
      "Map From states\n"
      "Dim m As Integer\n"
      "m = FrontWindow()\n"
      "Create Menu \"G\" As \"LC\" ID 9101 Calling 801, \"MO\" ID 9102 Calling 802, \"CV\" ID 9103 Calling 805, "
      "\"VE\" ID 9104 Calling 807, \"CL\" ID 9105 Calling 811, \"IS\" ID 9106 Calling 311, "
      "\"UA\" ID 9107 Calling 304, \"LW\" ID 9108 Calling 1903\n"
      "Alter Menu Bar Add \"G\"\n"
      "Alter ButtonPad \"Main\" Add PushButton Icon 14 ID 9201 Calling 801\n"
      "Print MenuItemInfoByHandler(801, 1)\n"
      "Note \"@1\"\nRun Menu Command ID 9101\n"
      "Note \"@2\"\nRun Menu Command ID 9102\n"
      "Note \"@3\"\nRun Menu Command ID 9103\n"
      "Note \"@4\"\nRun Menu Command ID 9104\n"
      "Note \"@5\"\nRun Menu Command ID 9108\n"
      "Note \"@6\"\nRun Menu Command ID 9201\n"
      "Note \"@7\"\nRun Menu Command ID 9105\n"
      "Print NumWindows()\n"
      "Set Window m Front\n"
      // Nothing selected: Invert Selection and Unselect All are greyed and do nothing.
      "Run Menu Command ID 9106\n"
      "Print SelectionInfo(3)\n"
      "Select * From states Where fips < 10\n"
      "Print SelectionInfo(3)\n"
      "Run Menu Command ID 9106\n"
      "Print SelectionInfo(3)\n"
      "Run Menu Command ID 9107\n"
      "Print SelectionInfo(3)\n"
      // With a browser in front the map's commands are greyed: nothing opens.
      "Browse * From states\n"
      "Print MenuItemInfoByHandler(801, 1)\n"
      "Note \"@8\"\nRun Menu Command ID 9101\n"
      "Note \"@9\"\nRun Menu Command ID 9201\n"
      "Note \"@end\"\n";
  const auto r = apptest::RunLauncher("-nosplash", input, apptest::OwnUserFolders(folder, folder + "/home"), folder);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "T\n2\n0\n7\n49\n0\nF\n") << r.err;
  const struct {
    const char *from, *to, *says;
  } steps[] = {
      {"@1", "@2", "Dialog 1800 \"Layer Control\" was cancelled"},
      {"@2", "@3", "Dialog 3641 \"Map Options\" was cancelled"},
      {"@3", "@4", "Dialog 3580 \"Change View\" was cancelled"},
      {"@4", "@5", "Dialog 3810 \"View Entire Layer\" was cancelled"},
      {"@5", "@6", "Dialog 6800 "},
      {"@6", "@7", "Dialog 1800 \"Layer Control\" was cancelled"},
  };
  for (const auto &s : steps) {
    const std::size_t from = r.err.find(s.from), to = r.err.find(s.to);
    ASSERT_NE(from, std::string::npos) << s.from << r.err;
    ASSERT_NE(to, std::string::npos) << s.to << r.err;
    EXPECT_NE(r.err.substr(from, to - from).find(s.says), std::string::npos) << s.from << ": " << r.err;
  }
  const std::size_t greyed = r.err.find("@8");
  ASSERT_NE(greyed, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Dialog", greyed), std::string::npos) << r.err;
}

// A built command run where it has nothing to work on says why, in its own words, and the
// run fails; it never says that it is not available yet.
TEST(CommandStatesLauncher, CommandsThatCannotRunNowSayWhy) {
  const std::string folder = cvtest::FreshFolder("command_states_why");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  const std::string open = "Open Table \"" + states + "\" As states\n";
  const struct {
    std::string before;
    int command;
    const char *says;
  } cases[] = {
      {open + "Map From states\nCreate Cartographic Legend Frame From Layer 1\n", 1904,
       "Delete Frame deletes the frame picked in the legend: no frame is picked."},
      {open + "Map From states\n", 1904,
       "The legend's own commands work on the legend window in front: no legend window is in front."},
      {open + "Map From states\n", 702,
       "New Row adds a row to the table of the browser in front: no browser is in front."},
      {"", 203, "Copy copies the selection of the window in front, or the window: no window is open."},
      {open, 1903, "The legend wizard makes a legend of the map in front: no map is in front."},
  };
  for (const auto &c : cases) {
    const std::string command = std::to_string(c.command);
    const auto r = apptest::RunLauncher("-nosplash", c.before + "Run Menu Command " + command + "\n",
                                        apptest::OwnUserFolders(folder, folder + "/home"), folder);
    EXPECT_EQ(r.status, 1) << command;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << command << ": " << r.err;
    EXPECT_EQ(r.err.find("not available yet"), std::string::npos) << command << ": " << r.err;
  }
}

// Create 3D Map lifts a map's grid layers: its item is greyed before a map that shows no
// grid and enabled before one that shows a grid, also beneath other layers.
TEST(CommandStatesLauncher, Create3DMapFollowsTheGridLayersOfTheMap) {
  const std::string folder = cvtest::FreshFolder("command_states_grid");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  for (const char *f : {"heights.asc", "heights.prj"})
    cvtest::WriteWhole(folder + "/" + f,
                       cvtest::ReadWhole(std::string(CV_SOURCE_DIR) + "/core/tests/rasters/data/grid/" + f));
  const auto r = apptest::RunLauncher(
      "-nosplash",
      "Open Table \"" + states + "\" As states\n"
      "Map From states\n"
      "Print \"states \" + MenuItemInfoByHandler(817, 1)\n"
      "Register Table \"heights.asc\" Type \"GRID\" Into \"heights.tab\"\n"
      "Open Table \"heights.tab\" As heights\n"
      "Add Map Layer heights\n"
      "Print \"states over heights \" + MenuItemInfoByHandler(817, 1)\n"
      "Remove Map Layer heights\n"
      "Print \"heights removed \" + MenuItemInfoByHandler(817, 1)\n"
      "Map From heights\n"
      "Print \"heights \" + MenuItemInfoByHandler(817, 1)\n",
      "", folder);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "states F\nstates over heights T\nheights removed F\nheights T\n");
}

}  // namespace command_states_launcher_test
}  // namespace
