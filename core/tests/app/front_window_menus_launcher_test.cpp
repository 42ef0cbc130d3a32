// The frame's document windows as a user works them with keys and the Window menu, in batch
// runs: Ctrl+F4 closes the window in front as Close Window Interactive does (a changed layout
// asks first), the menu bar's window-specific menu follows the window in front (its
// accelerators act only while it is there), the Window menu checks the front window, Tile
// and Cascade restore a maximised window before they arrange, and the Map menu starts the
// thematic map wizard (F9) and names it on the map's shortcut menu.
#include <gtest/gtest.h>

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
                     "Create Frame Into Window FrontWindow() (1, 1) (5, 4) From Window WindowID(1)\n"
                     "@key Ctrl+F4\n"
                     "Print NumWindows()\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "2\n") << r.err;
  EXPECT_NE(r.err.find("\"Close Layout\" was cancelled"), std::string::npos) << r.err;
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

}  // namespace front_window_menus_launcher_test
}  // namespace
