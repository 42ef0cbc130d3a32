// The frame's document windows as a user works them with keys and the Window menu, in batch
// runs: Ctrl+F4 closes the window in front as Close Window Interactive does (a changed layout
// asks first), the menu bar's window-specific menu follows the window in front (its
// accelerators act only while it is there), the Window menu checks the front window, Tile
// and Cascade restore a maximised window before they arrange, the Map menu starts the
// thematic map wizard (F9) and names it on the map's shortcut menu, Undo follows the edits,
// and the shipped menus hold the items and keys a user looks for.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace front_window_menus_launcher_test {

apptest::ProcessResult RunWith(const std::string &name, const std::string &statements) {
  const std::string folder = cvtest::FreshFolder(name);
  const std::string table = cvtest::CopyFixtureTable("us/states", folder);
  const std::string input = "Open Table \"" + table + "\" As states\n" + statements;
  return apptest::RunLauncher("-nosplash", input, apptest::OwnUserFolders(folder, folder + "/home"), folder);
}

TEST(FrontWindowMenus, CtrlF4ClosesTheFrontDocumentWindowOnly) {
  const auto r = RunWith("front_menus_close",
                     "Map From states\n"
                     "Browse * From states\n"
                     "@key Ctrl+F4\n"
                     "Print NumWindows() + \" \" + WindowInfo(WindowID(1), 3)\n"
                     "Set Window WindowID(1) Front\n"
                     "Set Window WindowID(1) SysMenuClose Off\n"
                     "@key Ctrl+F4\n"
                     "Print NumWindows()\n"
                     "Set Window WindowID(1) SysMenuClose On\n"
                     "@key Ctrl+F4\n"
                     "Print NumWindows()\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // The browser went; the map, kept from the user's close, stayed until it could close.
  EXPECT_EQ(r.out, "1 1\n1\n0\n") << r.err;
}

TEST(FrontWindowMenus, CtrlF4AsksBeforeAChangedLayoutGoes) {
  // The layout's close question is answered Cancel: the layout stays, as with Close Window
  // Interactive; Close Window without it takes the layout at once.
  const auto r = RunWith("front_menus_layout",
                     "Map From states\n"
                     "Layout\n"
                     "Set CoordSys Layout Units \"in\"\n"
                     "Create Frame Into Window FrontWindow() (1, 1) (5, 4) From Window WindowID(1)\n"
                     "@key Ctrl+F4\n"
                     "Print NumWindows()\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "2\n") << r.err;
  EXPECT_NE(r.err.find("\"Close Layout\" was cancelled"), std::string::npos) << r.err;
}

// Create Legend works on the layers of the map in front: a 3D window, a browser or a graph
// in front in between greys it only while it is there, and the map brings it back.
TEST(FrontWindowMenus, CreateLegendComesBackWithTheMap) {
  const struct {
    const char *what;
    const char *other;   // the statement that brings another window to the front
  } cases[] = {
      {"a prism map", "Create PrismMap From Window FrontWindow() states With area_sqdeg\n"},
      {"a browser", "Browse * From states\n"},
      {"a graph", "Graph name, area_sqdeg From states\n"},
  };
  for (const auto &c : cases) {
    const auto r = RunWith("front_menus_legend", std::string("Map From states\n"
                                                             "Print MenuItemInfoByHandler(1903, 1)\n") +
                                                     c.other +
                                                     "Print MenuItemInfoByHandler(1903, 1)\n"
                                                     "Set Window WindowID(1) Front\n"
                                                     "Print MenuItemInfoByHandler(1903, 1)\n");
    ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_EQ(r.out, "T\nF\nT\n") << c.what << ": " << r.err;
  }
}

TEST(FrontWindowMenus, WindowSpecificMenuFollowsTheFrontWindow) {
  // Ctrl+E is the Browse menu's New Row and Ctrl+L the Map menu's Layer Control: each key acts
  // only while its window's menu is in the bar.
  const auto r = RunWith("front_menus_follow",
                     "Map From states\n"
                     "Browse * From states\n"
                     "Print TableInfo(states, 8)\n"
                     "@key Ctrl+E\n"
                     "Print TableInfo(states, 8)\n"
                     "Note \"@browser\"\n"
                     "@key Ctrl+L\n"
                     "Set Window WindowID(1) Front\n"
                     "@key Ctrl+E\n"
                     "Print TableInfo(states, 8)\n"
                     "Note \"@map\"\n"
                     "@key Ctrl+L\n"
                     "Note \"@end\"\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "56\n57\n57\n") << r.err;
  const std::size_t browser = r.err.find("@browser"), map = r.err.find("@map"), end = r.err.find("@end");
  ASSERT_NE(browser, std::string::npos) << r.err;
  ASSERT_NE(map, std::string::npos) << r.err;
  ASSERT_NE(end, std::string::npos) << r.err;
  EXPECT_EQ(r.err.substr(browser, map - browser).find("Layer Control"), std::string::npos) << r.err;
  EXPECT_NE(r.err.substr(map, end - map).find("Layer Control"), std::string::npos) << r.err;
}

TEST(FrontWindowMenus, WindowMenuChecksTheFrontWindow) {
  const auto r = RunWith("front_menus_check",
                     "Map From states\n"
                     "Browse * From states\n"
                     "Print MenuItemInfoByHandler(620, 2) + \" \" + MenuItemInfoByHandler(621, 2)\n"
                     "Set Window WindowID(1) Front\n"
                     "Print MenuItemInfoByHandler(620, 2) + \" \" + MenuItemInfoByHandler(621, 2)\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "F T\nT F\n") << r.err;
}

TEST(FrontWindowMenus, TileAndCascadeRestoreAMaximisedWindowFirst) {
  for (const char *command : {"612", "611"}) {
    SCOPED_TRACE(command);
    const auto r = RunWith(std::string("front_menus_arrange_") + command,
                       "Map From states\n"
                       "Browse * From states\n"
                       "Map From states\n"
                       "Set Window WindowID(2) Max\n"
                       "Set Window WindowID(3) Min\n"
                       "Print WindowInfo(WindowID(2), 9) + \" \" + WindowInfo(WindowID(3), 9)\n"
                       "Run Menu Command " + std::string(command) + "\n"
                       // The maximised window is a window among the others again; the
                       // minimised one stays an icon.
                       "Print WindowInfo(WindowID(2), 9) + \" \" + WindowInfo(WindowID(3), 9)\n"
                       "Print WindowInfo(WindowID(2), 6) <> WindowInfo(WindowID(1), 6) Or "
                       "WindowInfo(WindowID(2), 7) <> WindowInfo(WindowID(1), 7)\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "2 1\n0 1\nT\n") << r.err;
  }
}

TEST(FrontWindowMenus, MapMenuStartsTheThematicMapWizard) {
  const auto r = RunWith("front_menus_theme",
                     "Map From states\n"
                     "Print MenuItemInfoByHandler(307, 5) + \" \" + MenuItemInfoByHandler(307, 1) + \" \" + "
                     "MenuItemInfoByHandler(308, 8)\n"
                     "Note \"@key\"\n"
                     "@key F9\n"
                     "Note \"@menu\"\n"
                     "@right-click 100 100\n"
                     "@choose \"Create Thematic Map...\"\n"
                     "Note \"@end\"\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "/W%120 T 308\n") << r.err;
  const std::size_t key = r.err.find("@key"), menu = r.err.find("@menu"), end = r.err.find("@end");
  ASSERT_NE(key, std::string::npos) << r.err;
  ASSERT_NE(menu, std::string::npos) << r.err;
  ASSERT_NE(end, std::string::npos) << r.err;
  // Each opened the wizard's first dialog (cancelled: the run has no answers for it).
  EXPECT_NE(r.err.substr(key, menu - key).find("was cancelled"), std::string::npos) << r.err;
  EXPECT_NE(r.err.substr(menu, end - menu).find("was cancelled"), std::string::npos) << r.err;
}

TEST(FrontWindowMenus, UndoFollowsTheEditsAtOnce) {
  // A browser cell edit: Undo is enabled at once and named after the change; Ctrl+Z undoes
  // it and the command becomes its redo.
  const auto r = RunWith("front_menus_undo",
                         "Print MenuItemInfoByHandler(201, 1)\n"
                         "Browse * From states\n"
                         "@click 200 35\n"
                         "@type \"Alabama Territory\"\n"
                         "@key Enter\n"
                         "Fetch First From states\n"
                         "Print MenuItemInfoByHandler(201, 1) + \" \" + MenuItemInfoByHandler(201, 6) + \" \" + states.name\n"
                         "@key Ctrl+Z\n"
                         "Fetch First From states\n"
                         "Print MenuItemInfoByHandler(201, 6) + \" \" + states.name\n"
                         "Rollback Table states\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "F\nT Undo Update/W^Z Alabama Territory\nRedo Update/W^Z Alabama\n") << r.err;
}

// The items of the shipped menus a user reaches by the guide's names, with their commands and
// keys: each must be in its menu as listed (a missing item or key fails here). The texts are
// those shown with one table open and no window (Copy, Paste and Undo take the texts of what
// they act on; the New Map and Browser items lose their dots for the one table).
TEST(FrontWindowMenus, ShippedMenusHoldTheirItemsAndKeys) {
  struct Item {
    const char *menu, *text, *keys;
    int command;
  } items[] = {
      {"File", "&New Table...", "/W^N", 101},        {"File", "&Open...", "/W^O", 102},
      {"File", "&Close Table...", "", 103},          {"File", "&Save Table...", "/W^S", 105},
      {"File", "Save Wor&kspace...", "", 109},       {"File", "Re&vert Table...", "", 107},
      {"File", "Open Wor&kspace...", "", 108},       {"File", "&Print...", "/W^P", 112},
      {"File", "E&xit", "/W@%115", 113},             {"Edit", "Undo", "/W^Z", 201},
      {"Edit", "Cu&t", "/W^X", 202},                 {"Edit", "Copy", "/W^C", 203},
      {"Edit", "Paste", "/W^V", 204},               {"Edit", "Cl&ear", "/W%46", 205},
      {"Query", "&Select...", "", 301},              {"Query", "Select &All", "/W^A", 303},
      {"Query", "&Unselect All", "/W^W", 304},       {"Query", "&Find...", "/W^F", 305},
      {"Query", "Find S&election", "/W^G", 306},     {"Table", "&Update Column...", "", 405},
      {"Options", "T&oolbars...", "", 605},          {"Window", "New &Browser Window", "/W%113", 601},
      {"Window", "New &Map Window", "/W%114", 602}, {"Window", "New &Layout Window...", "", 604},
      {"Window", "&Redraw Window", "/W^D", 610},     {"Window", "&Tile Windows", "", 612},
      {"Window", "&Cascade Windows", "", 611},       {"Help", "Corvane &Help Topics", "/W%112", 1206},
      {"Map", "&Layer Control...", "/W^L", 801},     {"Map", "Create &Thematic Map...", "/W%120", 307},
      {"Map", "&Modify Thematic Map...", "", 308},   {"Map", "&Change View...", "", 805},
      {"Map", "Create Le&gend...", "", 1903},        {"Map", "Map &Options...", "", 802},
      {"Browse", "&Pick Fields...", "", 704},        {"Browse", "&New Row", "/W^E", 702},
      {"Layout", "Layout &Options...", "", 901},     {"Legend", "&Properties...", "", 1902},
  };
  std::string statements, want;
  for (const Item &i : items) {
    statements += "Print MenuItemInfoByHandler(" + std::to_string(i.command) + ", 6)\n";
    want += std::string(i.text) + i.keys + "\n";
  }
  const auto r = RunWith("front_menus_items", statements);
  ASSERT_EQ(r.status, 0) << r.err;
  // Line by line: the menu, item, command and keys of any line that differs.
  std::istringstream got(r.out), expected(want);
  std::string g, e;
  for (const Item &i : items) {
    std::getline(got, g);
    std::getline(expected, e);
    // Greyed now or not: the item is the same.
    if (!g.empty() && g[0] == '(') g.erase(0, 1);
    EXPECT_EQ(g, e) << i.menu << " > " << i.text << " (command " << i.command << ", keys " << i.keys << ")";
  }
}

// Every command the program's command table runs from a menu has an item in the shipped
// menus that calls it (a missing one fails here, naming the command). Left out are those no
// menu of the file holds by nature: the recent files (150..159) and the window list
// (620..699, its overflow 614), which the menus fill in as they go; the tools, on the
// ButtonPads (17xx); the help pages on the web (1208..1214, no help of this system lives
// there); the statistics window's own copy (2301, its shortcut menu copies through 203); and
// 208, the preferences as one command, which the File menu offers as its own sub-menu
// (210..221).
TEST(FrontWindowMenus, EveryMenuCommandHasAnItem) {
  const int commands[] = {
      101,  102,  103,  104,  105,  106,  107,  108,  109,  110,  111,  112,  113,  114,  115,  116,  117,
      118,  119,  124,  125,  126,  201,  202,  203,  204,  205,  210,  211,  212,  213,  214,  215,  216,
      217,  218,  219,  220,  221,  301,  302,  303,  304,  305,  306,  307,  308,  309,  311,  312,  313,
      401,  402,  403,  404,  405,  406,  407,  408,  409,  410,  411,  413,  414,  415,  416,  417,  418,
      419,  420,  421,  422,  423,  424,  425,  426,  501,  502,  503,  504,  601,  602,  603,  604,  605,
      606,  607,  608,  609,  610,  611,  612,  613,  615,  616,  617,  702,  704,  705,  706,  707,  708,
      709,  801,  802,  805,  901,  1202, 1203, 1204, 1205, 1206, 1207, 1212, 1215, 1219, 1738, 1801, 1802,
      1803, 1804, 1805, 1806, 1807, 1808, 1809, 1810, 1902, 1903,
  };
  std::string statements;
  for (int c : commands)
    statements += "Print \"" + std::to_string(c) + " \" + MenuItemInfoByHandler(" + std::to_string(c) + ", 8)\n";
  const auto r = RunWith("front_menus_commands", statements);
  EXPECT_EQ(r.status, 0) << r.err;
  for (int c : commands) {
    const std::string line = std::to_string(c) + " " + std::to_string(c) + "\n";
    EXPECT_NE(r.out.find(line), std::string::npos) << "no menu item calls command " << c;
  }
}

// An item a program adds to a window's own menu is found by its ID whichever window is in
// front, as the program may ask of it before that window comes forward; its state is the
// front window's, as the bar shows it when the menu is there.
TEST(FrontWindowMenus, ItemsOfTheWindowMenusAreFoundByIdWithTheFrontWindowsState) {
  const auto r = RunWith("front_menus_by_id",
                         "Alter Menu \"Map\" Add \"Layers\" ID 77 Calling 801\n"
                         "Alter Menu \"Browse\" Add \"Fields\" ID 78 Calling 704\n"
                         "Map From states\n"
                         "Print MenuItemInfoByID(77, 1) + \" \" + MenuItemInfoByID(78, 1)\n"
                         "Browse * From states\n"
                         "Print MenuItemInfoByID(77, 1) + \" \" + MenuItemInfoByID(78, 1)\n"
                         "Print MenuItemInfoByID(77, 8) + \" \" + MenuItemInfoByID(78, 6)\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "T F\nF T\n801 Fields\n") << r.err;
}

}  // namespace front_window_menus_launcher_test
}  // namespace
