// The document windows in the frame's document area: Tile and Cascade of the Window menu place
// the windows with their title bars and borders inside the area (tiled windows do not overlap),
// a click on a window behind makes it the front window, and a save prompt does what the user
// pressed on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "desktop_support.h"
#include "test_support.h"
#include "platform/framework/fw_menus.h"
#include "platform/framework/fw_window_services.h"
#include "platform/framework/framework_app.h"
#include "windows/browser/browser_window.h"
#include "windows/map/map_window.h"
#include "windows/registry/window_registry.h"

namespace {
namespace desktop_windows_test {

using namespace desktoptest;

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};

// The outer rectangle of a document window as shown ("at X Y W H" in the widgets' dump).
Box OuterOf(const std::string &dump, cv::FwObject window) {
  const std::string line = Line(dump, "window\t" + std::to_string(static_cast<long long>(window)) + "\t");
  Box b;
  const std::size_t at = line.find("\tat ");
  if (at != std::string::npos) std::istringstream(line.substr(at + 4)) >> b.x >> b.y >> b.w >> b.h;
  return b;
}

Box AreaOf(const std::string &dump) {
  Box b;
  std::istringstream(Line(dump, "documents\t").substr(10)) >> b.w >> b.h;
  return b;
}

bool Overlap(const Box &a, const Box &b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

std::string ReadBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(DesktopWindows, TileAndCascadePlaceTheFramedWindowsInsideTheArea) {
  const std::string folder = cvtest::FreshFolder("desktop_tile");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  std::string tiled, cascaded;
  std::vector<cv::FwObject> windows;
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    for (int i = 0; i < 3; ++i) {
      RunStatement(i == 1 ? "Browse * From states" : "Map From states");
      windows.push_back(cv::GetFrontWindow());
    }
    Dump();
    RunStatement("Run Menu Command 612");
    tiled = Dump();
    RunStatement("Run Menu Command 611");
    cascaded = Dump();
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  ASSERT_EQ(windows.size(), 3u);
  const Box area = AreaOf(tiled);
  ASSERT_GT(area.w, 200) << tiled;
  std::vector<Box> boxes;
  for (cv::FwObject w : windows) boxes.push_back(OuterOf(tiled, w));
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Box &b = boxes[i];
    SCOPED_TRACE(i);
    EXPECT_GT(b.w, 100) << tiled;
    EXPECT_GE(b.x, 0);
    EXPECT_GE(b.y, 0);
    EXPECT_LE(b.x + b.w, area.w) << tiled;
    EXPECT_LE(b.y + b.h, area.h) << tiled;
    for (std::size_t j = i + 1; j < boxes.size(); ++j) EXPECT_FALSE(Overlap(b, boxes[j])) << i << " " << j << "\n" << tiled;
  }
  // Tiled, the windows fill the area: the three cells of three windows are half its width.
  EXPECT_GE(boxes[0].w + boxes[1].w, area.w - 2) << tiled;
  // Cascaded, each window's frame is half the area, and the last stands inside it.
  for (cv::FwObject w : windows) {
    const Box b = OuterOf(cascaded, w);
    EXPECT_EQ(b.w, area.w / 2) << cascaded;
    EXPECT_EQ(b.h, area.h / 2) << cascaded;
    EXPECT_LE(b.x + b.w, area.w) << cascaded;
    EXPECT_LE(b.y + b.h, area.h) << cascaded;
  }
}

// Icons of minimised windows as the user works them: the window is restored where it stood
// (the area's placing of its icon is not its own place); a click on an icon leaves it an
// icon, and one dragged away stays an icon there; Window > Arrange Icons lines the icons up
// again along the foot of the area, one beside the other.
TEST(DesktopWindows, IconsStayIconsAndArrangeIconsLinesThemUp) {
  const std::string folder = cvtest::FreshFolder("desktop_icons");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  cv::FwObject map = 0, browser = 0;
  std::string tiled, clicked, dragged, arranged, restored, stateClicked, stateDragged, stateRestored;
  auto id = [](cv::FwObject w) { return std::to_string(static_cast<long long>(w)); };
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Map From states");
    map = cv::GetFrontWindow();
    RunStatement("Browse * From states");
    browser = cv::GetFrontWindow();
    RunStatement("Run Menu Command 612");
    tiled = Dump();
    Display()->trigger(("minimise " + id(browser)).c_str());
    Dump();
    Display()->trigger(("minimise " + id(map)).c_str());
    Dump();
    Display()->trigger(("titleclick " + id(map)).c_str());
    clicked = Dump();
    stateClicked = EvalTextQuiet("WindowInfo(" + id(map) + ", 9)");
    Display()->trigger(("windowmove " + id(map) + " 300 120").c_str());
    dragged = Dump();
    stateDragged = EvalTextQuiet("WindowInfo(" + id(map) + ", 9)");
    RunStatement("Run Menu Command 613");
    arranged = Dump();
    Display()->trigger(("restore " + id(map)).c_str());
    restored = Dump();
    stateRestored = EvalTextQuiet("WindowInfo(" + id(map) + ", 9)");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  const std::string mapLine = "window\t" + id(map) + "\t", browserLine = "window\t" + id(browser) + "\t";
  // Clicked, and dragged away, the map is still an icon, for the program as on the screen.
  EXPECT_EQ(stateClicked, "1");
  EXPECT_EQ(stateDragged, "1");
  EXPECT_NE(Line(clicked, mapLine).find("\tminimised"), std::string::npos) << clicked;
  EXPECT_NE(Line(dragged, mapLine).find("\tminimised"), std::string::npos) << dragged;
  const Box drag = OuterOf(dragged, map), clickedAt = OuterOf(clicked, map);
  EXPECT_TRUE(drag.x != clickedAt.x || drag.y != clickedAt.y) << "the drag did not move the icon\n" << dragged;
  // Arranged: both icons on the area's foot, side by side from its left edge.
  const Box area = AreaOf(arranged), first = OuterOf(arranged, map), second = OuterOf(arranged, browser);
  ASSERT_GT(first.w, 0) << arranged;
  EXPECT_EQ(first.y + first.h, area.h) << arranged;
  EXPECT_EQ(second.y + second.h, area.h) << arranged;
  EXPECT_EQ(std::min(first.x, second.x), 0) << arranged;
  EXPECT_FALSE(Overlap(first, second)) << arranged;
  EXPECT_EQ(std::abs(first.x - second.x), first.x < second.x ? first.w : second.w) << arranged;
  // Restored, the map stands where it stood before it was an icon.
  EXPECT_EQ(stateRestored, "0");
  const Box before = OuterOf(tiled, map), after = OuterOf(restored, map);
  EXPECT_EQ(std::vector<int>({after.x, after.y, after.w, after.h}), std::vector<int>({before.x, before.y, before.w, before.h}))
      << tiled << "\n" << restored;
}

// A box of a window's title bar works at the first click after a click on the bar, the
// pointer brought onto the box in one move: the window's minimise box, and the icon's
// restore box after a click on the icon.
TEST(DesktopWindows, ATitleBarsBoxTakesOneClickAfterAClickOnTheBar) {
  const std::string folder = cvtest::FreshFolder("desktop_title_boxes");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  std::string minimised, restored, minimisedDump;
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Map From states");
    const std::string map = std::to_string(static_cast<long long>(cv::GetFrontWindow()));
    RunStatement("Browse * From states");
    RunStatement("Run Menu Command 612");
    Dump();
    Display()->trigger(("titleclick " + map).c_str());
    Dump();
    Display()->trigger(("boxclick " + map + " min").c_str());
    minimisedDump = Dump();
    minimised = EvalTextQuiet("WindowInfo(" + map + ", 9)");
    Display()->trigger(("titleclick " + map).c_str());
    Dump();
    Display()->trigger(("boxclick " + map + " restore").c_str());
    Dump();
    restored = EvalTextQuiet("WindowInfo(" + map + ", 9)");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_EQ(minimised, "1") << minimisedDump;
  EXPECT_EQ(restored, "0");
}

TEST(DesktopWindows, AClickOnAWindowBehindMakesItTheFrontWindow) {
  const std::string folder = cvtest::FreshFolder("desktop_front");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  cv::FwObject map = 0, browser = 0;
  std::string frontAfter, menus;
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Map From states");
    map = cv::GetFrontWindow();
    RunStatement("Browse * From states");
    browser = cv::GetFrontWindow();
    RunStatement("Run Menu Command 612");
    Dump();
    Click(map, 20, 20);
    menus = Dump();
    frontAfter = EvalTextQuiet("FrontWindow()");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  ASSERT_NE(map, browser);
  EXPECT_EQ(frontAfter, std::to_string(static_cast<long long>(map)));
  // The menu bar is the map's: its Map menu is there, the browser's is not.
  EXPECT_NE(Line(menus, "menu\t0\t&Map"), "") << menus;
  EXPECT_EQ(Line(menus, "menu\t0\t&Browse"), "") << menus;
  EXPECT_NE(Line(menus, "window\t" + std::to_string(static_cast<long long>(map)) + "\t").find("\tactive"),
            std::string::npos)
      << menus;
}

// A graph made from a chart template brings the template graph's menu as soon as it is
// made, as it does when it comes to the front again: its items (Formatting ...) there and
// enabled, not the greyed menu of a graph made without a template.
TEST(DesktopWindows, ANewTemplateGraphBringsItsOwnMenu) {
  const std::string folder = cvtest::FreshFolder("desktop_template_graph");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  const std::string clustered = std::string(CV_BINARY_DIR) + "/share/corvane/GraphTemplates/Bar/Clustered.3tf";
  std::string made, again;
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Map From states");
    const cv::FwObject map = cv::GetFrontWindow();
    RunStatement("Graph name, area_sqdeg From states Using \"" + clustered + "\"");
    const cv::FwObject graph = cv::GetFrontWindow();
    made = Dump();
    RunStatement("Set Window " + std::to_string(static_cast<long long>(map)) + " Front");
    RunStatement("Set Window " + std::to_string(static_cast<long long>(graph)) + " Front");
    again = Dump();
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  for (const std::string *dump : {&again, &made}) {
    EXPECT_NE(Line(*dump, "menu\t1\t&Formatting...\tenabled"), "") << *dump;
    EXPECT_EQ(Line(*dump, "menu\t1\t&Chart Type..."), "") << *dump;
  }
}

// A ButtonPad button whose command follows the front window (the map tools, greyed for a
// browser) changes at once when a click brings another window to the front, not at the
// next refresh of the menus.
TEST(DesktopWindows, PadButtonsFollowTheFrontWindowAtOnce) {
  const std::string folder = cvtest::FreshFolder("desktop_pad_front");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  std::string mapFront, browserFront, mapAgain;
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Map From states");
    const cv::FwObject map = cv::GetFrontWindow();
    mapFront = Dump();
    RunStatement("Browse * From states");
    const cv::FwObject browser = cv::GetFrontWindow();
    RunStatement("Run Menu Command 612");
    Dump();
    Click(browser, 20, 40);
    browserFront = Dump();
    Click(map, 20, 20);
    mapAgain = Dump();
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  for (const char *button : {"button\tZoom In\t", "button\tGrabber\t"}) {
    EXPECT_NE(Line(mapFront, button).find("\tenabled"), std::string::npos) << mapFront;
    EXPECT_NE(Line(browserFront, button).find("\tdisabled"), std::string::npos) << browserFront;
    EXPECT_NE(Line(mapAgain, button).find("\tenabled"), std::string::npos) << mapAgain;
  }
}

// The drag-window tool on the desktop: the map pressed and the pointer let go over a layout
// window makes a frame of the map in the layout.
TEST(DesktopWindows, AMapDraggedOntoALayoutBecomesItsFrame) {
  const std::string folder = cvtest::FreshFolder("desktop_drag_layout");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  std::string before, after, front;
  cv::FwObject layout = 0;
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Layout");
    layout = cv::GetFrontWindow();
    RunStatement("Map From states");
    const cv::FwObject map = cv::GetFrontWindow();
    RunStatement("Run Menu Command 612");
    RunStatement("Run Menu Command 1734");
    Dump();
    before = EvalTextQuiet("TableInfo(WindowInfo(" + std::to_string(static_cast<long long>(layout)) + ", 10), 8)");
    // The middle of the layout's client area, in the map's client pixels.
    int rect[4];
    cv::GetWindowClientRect(layout, rect);
    cv::IntPoint drop{(rect[2] - rect[0]) / 2, (rect[3] - rect[1]) / 2};
    cv::TranslateWinPoints(layout, map, &drop, 1);
    CvdInput in{};
    in.kind = CVD_PRESS;
    in.x = 30;
    in.y = 30;
    Display()->sendInput(map, &in);
    in.kind = CVD_MOVE;
    in.held = 1;
    in.x = drop.x;
    in.y = drop.y;
    Display()->sendInput(map, &in);
    in.kind = CVD_RELEASE;
    in.held = 0;
    Display()->sendInput(map, &in);
    Dump();
    after = EvalTextQuiet("TableInfo(WindowInfo(" + std::to_string(static_cast<long long>(layout)) + ", 10), 8)");
    front = EvalTextQuiet("FrontWindow()");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_EQ(before, "0");
  EXPECT_EQ(after, "1");
  EXPECT_EQ(front, std::to_string(static_cast<long long>(layout)));
}

// Closing a table with edits nobody saved: the save prompt is a real box on the desktop, and
// what the user presses on it is done (Save writes the table, Discard drops the edits, both
// close it; Cancel keeps it open with its edits).
TEST(DesktopWindows, SavePromptDoesWhatTheUserPressed) {
  struct Case {
    const char *press;
    bool saved;
    const char *tablesAfter;
  } cases[] = {{"Save", true, "0"}, {"Discard", false, "0"}, {"Cancel", false, "1"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.press);
    const std::string folder = cvtest::FreshFolder("desktop_save_prompt");
    const std::string states = cvtest::CopyFixtureTable("us/states", folder);
    const std::string dat = states.substr(0, states.size() - 4) + ".dat";
    const std::string before = ReadBytes(dat);
    ASSERT_FALSE(before.empty());
    std::string tablesAfter, name;
    const int rc = RunOnDesktop("", [&] {
      RunStatement("Open Table \"" + states + "\" As states");
      RunStatement("Update states Set name = \"Qz\" Where RowID = 1");
      EXPECT_EQ(Display()->trigger((std::string("press ") + c.press).c_str()), 1);
      RunStatement("Close Table states Interactive");
      tablesAfter = EvalTextQuiet("NumTables()");
      if (tablesAfter == "1") {
        name = EvalTextQuiet("states.name");
        // What lets the run end without asking again.
        RunStatement("Rollback Table states");
      }
    });
    ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
    EXPECT_EQ(tablesAfter, c.tablesAfter);
    EXPECT_EQ(ReadBytes(dat) != before, c.saved);
    if (std::string(c.tablesAfter) == "1") { EXPECT_EQ(name, "Qz"); }
    cvtest::TakeShownMessages();
  }
}

// The user closes a document window from the display: its close box, and its window menu's
// Close that shows the frame's key (Ctrl+F4), go through the program as Close Window
// Interactive does; a window the program keeps (SysMenuClose Off) stays. The window before it
// comes to the front again with its menu in the bar, and every window opens inside the
// document area with the program's own icon.
TEST(DesktopWindows, CloseBoxClosesThroughTheProgramAndTheMenuBarFollows) {
  const std::string folder = cvtest::FreshFolder("desktop_close_box");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  std::string opened, kept, closed;
  std::string windowsKept, windowsClosed, front, mapId, menuCloses;
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Map From states");
    const cv::FwObject map = cv::GetFrontWindow();
    RunStatement("Browse * From states");
    const cv::FwObject browser = cv::GetFrontWindow();
    mapId = std::to_string(static_cast<long long>(map));
    opened = Dump();
    const std::string id = std::to_string(static_cast<long long>(browser));
    menuCloses = std::to_string(Display()->trigger(("closekeys " + id + " Ctrl+F4").c_str()));
    RunStatement("Set Window " + id + " SysMenuClose Off");
    EXPECT_EQ(Display()->trigger(("closebox " + id).c_str()), 1);
    kept = Dump();
    windowsKept = EvalTextQuiet("NumWindows()");
    RunStatement("Set Window " + id + " SysMenuClose On");
    EXPECT_EQ(Display()->trigger(("closebox " + id).c_str()), 1);
    Dump();
    closed = Dump();
    windowsClosed = EvalTextQuiet("NumWindows()");
    front = EvalTextQuiet("FrontWindow()");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_EQ(menuCloses, "1") << opened;
  // The Browse menu while the browser is in front, the Map menu once the map is again.
  EXPECT_FALSE(Line(opened, "menu\t0\t&Browse").empty()) << opened;
  EXPECT_TRUE(Line(opened, "menu\t0\t&Map").empty()) << opened;
  EXPECT_EQ(windowsKept, "2");
  EXPECT_EQ(windowsClosed, "1");
  EXPECT_EQ(front, mapId);
  EXPECT_FALSE(Line(closed, "menu\t0\t&Map").empty()) << closed;
  EXPECT_TRUE(Line(closed, "menu\t0\t&Browse").empty()) << closed;
}

// A new window opens inside the document area, its frame included, however small the frame
// (the statements and the tool bars below and above): made at its default size, it is cut to
// the area rather than reaching under the dock.
TEST(DesktopWindows, NewWindowFitsTheDocumentArea) {
  const std::string folder = cvtest::FreshFolder("desktop_fit");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  std::string dump;
  cv::FwObject map = 0;
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    // The frame made short: the area is lower than a new map's default 480 pixels.
    RunStatement("Set Window Frame Height 7.5");
    Dump();
    RunStatement("Map From states");
    map = cv::GetFrontWindow();
    // The area told at the display's round, the window shown cut at the next.
    Dump();
    dump = Dump();
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  const Box area = AreaOf(dump), b = OuterOf(dump, map);
  ASSERT_GT(area.h, 150) << dump;
  ASSERT_LT(area.h, 480) << dump;
  EXPECT_GT(b.h, 100) << dump;
  EXPECT_LE(b.y + b.h, area.h) << dump;
  EXPECT_LE(b.x + b.w, area.w) << dump;
}

// A table named on the command line (a file opened from the file manager) is mapped before the
// frame is shown and its document area laid out below the bars and above the statement
// window: once the area is known the map is cut to it, its lower border and corner in view.
TEST(DesktopWindows, AMapOfTheCommandLineFitsTheAreaLaidOutAfterIt) {
  const std::string folder = cvtest::FreshFolder("desktop_fit_command_line");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  std::string dump;
  cv::FwObject map = 0;
  const int rc = RunOnDesktop("\"" + states + "\"", [&] {
    map = cv::GetFrontWindow();
    // The area told at the display's round, the window shown cut at the next.
    Dump();
    dump = Dump();
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  ASSERT_NE(map, cv::FwObject{0});
  const Box area = AreaOf(dump), b = OuterOf(dump, map);
  ASSERT_GT(area.h, 150) << dump;
  EXPECT_GT(b.h, 100) << dump;
  EXPECT_LE(b.y + b.h, area.h) << dump;
  EXPECT_LE(b.x + b.w, area.w) << dump;
}

// The status bar's "Press F1 for help on this dialog." is there while a dialog is and goes with
// it.
TEST(DesktopWindows, DialogHelpHintGoesWithTheDialog) {
  std::string after;
  const int rc = RunOnDesktop("", [&] {
    Display()->trigger("dialog later 6150 close");
    RunStatement("Run Menu Command 501");
    after = Line(Dump(), "status\t");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_EQ(after.find("Press F1 for help on this dialog."), std::string::npos) << after;
}

// Options > Hide Status Bar hides the frame's status bar, and Show Status Bar brings it back.
TEST(DesktopWindows, HideStatusBarHidesIt) {
  std::string shown, hidden, again;
  const int rc = RunOnDesktop("", [&] {
    shown = Line(Dump(), "status\t");
    RunStatement("Run Menu Command 616");
    hidden = Line(Dump(), "status\t");
    RunStatement("Run Menu Command 616");
    again = Line(Dump(), "status\t");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_EQ(shown.find("\thidden"), std::string::npos) << shown;
  EXPECT_NE(hidden.find("\thidden"), std::string::npos) << hidden;
  EXPECT_EQ(again.find("\thidden"), std::string::npos) << again;
}

// An item whose text names what it does next (Hide Status Bar while the bar shows, Show
// Status Bar while it is hidden) carries no check mark: a mark beside "Hide" read as
// "hidden". A plain checkable item keeps its mark.
TEST(DesktopWindows, ToggleTextItemsShowTheirTextWithoutACheckMark) {
  const std::string dir = cvtest::FreshFolder("desktop_toggle_text");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  struct Seen {
    std::string before, after;
  };
  struct Case {
    const char *command, *before, *after;
  } cases[] = {
      {"616", "menu\t1\tHide Status &Bar\t", "menu\t1\tShow Status &Bar\t"},
      {"606", "menu\t1\tShow &Theme Legend Window\t", "menu\t1\tHide &Theme Legend Window\t"},
  };
  std::vector<Seen> seen(std::size(cases));
  std::string autoscroll;
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Map From states");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      seen[i].before = Line(Dump(), cases[i].before);
      RunStatement(std::string("Run Menu Command ") + cases[i].command);
      seen[i].after = Line(Dump(), cases[i].after);
      RunStatement(std::string("Run Menu Command ") + cases[i].command);
    }
    autoscroll = Line(Dump(), "menu\t1\tA&utoscroll\t");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].command);
    for (const std::string &line : {seen[i].before, seen[i].after}) {
      const std::vector<std::string> f = Fields(line);
      ASSERT_GE(f.size(), 5u) << line;
      EXPECT_EQ(f[4], "") << "a check mark beside " << f[2];
    }
  }
  const std::vector<std::string> f = Fields(autoscroll);
  ASSERT_GE(f.size(), 5u) << autoscroll;
  EXPECT_EQ(f[4], "checked") << autoscroll;
}

// The status bar shows a message across its width or the front window's panes, never both: a
// message covers the panes until one of them is written again, and no separator leads them.
TEST(DesktopWindows, StatusBarShowsTheMessageOrThePanes) {
  const std::string dir = cvtest::FreshFolder("desktop_status_message");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  std::string panes, message, again, chosen, closed;
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Map From states");
    panes = Line(Dump(), "status\t");
    RunStatement("StatusBar Message \"Counting the states\"");
    message = Line(Dump(), "status\t");
    RunStatement("Set Map Zoom 400 Units \"mi\"");
    again = Line(Dump(), "status\t");
    // A hint shown as a chooser opens goes when the chooser closes.
    RunStatement("StatusBar Message \"Opens tables\"");
    ASSERT_EQ(Display()->trigger("answer"), 1);
    RunStatement("Run Menu Command 102");
    chosen = Line(Dump(), "status\t");
    RunStatement("StatusBar Message \"Closing\"");
    RunStatement("Close All");
    closed = Line(Dump(), "status\t");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_EQ(panes.rfind("status\tZoom: ", 0), 0u) << panes;
  EXPECT_EQ(message.rfind("status\tCounting the states", 0), 0u) << message;
  EXPECT_EQ(message.find("Zoom: "), std::string::npos) << message;
  EXPECT_EQ(again.rfind("status\tZoom: 400 mi", 0), 0u) << again;
  EXPECT_EQ(chosen.rfind("status\tZoom: 400 mi", 0), 0u) << chosen;
  // No window left: the one pane of no window is empty.
  EXPECT_EQ(closed.rfind("status\t\t", 0), 0u) << closed;
}

// While the menus are open the status bar says what the highlighted item does: its help
// text as the message; a sub-menu's title, an item without help and the menus closing give
// the panes back; a separator shows nothing. The display's menus and the framework's menu
// highlight reach the bar alike.
TEST(DesktopWindows, TheStatusBarSaysWhatTheHighlightedMenuItemDoes) {
  const std::string dir = cvtest::FreshFolder("desktop_menu_help");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  struct Step {
    const char *trigger;   // a trigger of the display, or null for the framework's highlight
    unsigned command, flags;
    const char *shows;     // what the status line starts with ("" the panes)
  };
  const Step steps[] = {
      {"hover File/Open...", 0, 0, "Opens tables, workspaces and programs"},
      {"menuclose File", 0, 0, ""},
      {"hover File/Close All", 0, 0, "Closes every table and window"},
      {"hover File/Open Web Service", 0, 0, ""},
      {"hover File/Open Web Service/Open WMS...", 0, 0, "Opens a map layer of a web map service"},
      {"hover File/Printer Setup...", 0, 0, ""},
      {nullptr, 103, 0, "Closes a table"},
      {nullptr, 0, cv::kFwMenuSelectSeparator, "\t"},
      {nullptr, 0, cv::kFwMenuSelectPopup, ""},
      {nullptr, 112, 0, "Prints the front window"},
      {nullptr, 0, cv::kFwMenuSelectClosed, ""},
  };
  std::string panes;
  std::vector<std::string> shown;
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Map From states");
    panes = Line(Dump(), "status\t");
    for (const Step &s : steps) {
      if (s.trigger) EXPECT_EQ(Display()->trigger(s.trigger), 1) << s.trigger;
      else cv::SelectFwMenuItem(s.command, s.flags);
      shown.push_back(Line(Dump(), "status\t"));
    }
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  ASSERT_EQ(panes.rfind("status\tZoom: ", 0), 0u) << panes;
  ASSERT_EQ(shown.size(), std::size(steps));
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const Step &s = steps[i];
    const std::string what = s.trigger ? s.trigger : "highlight " + std::to_string(s.command);
    if (!s.shows[0]) EXPECT_EQ(shown[i].substr(0, panes.find('\t', 7)), panes.substr(0, panes.find('\t', 7))) << what;
    else EXPECT_EQ(shown[i].rfind(std::string("status\t") + s.shows, 0), 0u) << what << ": " << shown[i];
  }
}

// The pointer moving over the bar's menu reaches the status bar also over what the toolkit
// does not highlight: a greyed item says what it would do, a separator shows nothing, and
// neither leaves the text of the item before it there.
TEST(DesktopWindows, TheStatusBarFollowsThePointerOverGreyedMenuItems) {
  const std::string dir = cvtest::FreshFolder("desktop_menu_help_greyed");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  struct Step {
    const char *path;
    const char *shows;  // what the status line starts with
  };
  // Nothing edited: Save Table and Revert Table are greyed.
  const Step steps[] = {
      {"File/Close All", "Closes every table and window"},
      {"File/Save Table...", "Saves the changes made to tables"},
      {"File/Open...", "Opens tables, workspaces and programs"},
      {"File/Revert Table...", "Forgets the changes made to a table"},
      {"File/Close All", "Closes every table and window"},
      {"File/-", "\t"},
      {"File/Close All", "Closes every table and window"},
  };
  std::vector<std::string> shown;
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Map From states");
    Dump();
    for (const Step &s : steps) {
      EXPECT_EQ(Display()->trigger((std::string("menumove ") + s.path).c_str()), 1) << s.path;
      shown.push_back(Line(Dump(), "status\t"));
    }
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  ASSERT_EQ(shown.size(), std::size(steps));
  for (std::size_t i = 0; i < shown.size(); ++i)
    EXPECT_EQ(shown[i].rfind(std::string("status\t") + steps[i].shows, 0), 0u) << steps[i].path << ": " << shown[i];
}

}  // namespace desktop_windows_test
}  // namespace

namespace {
namespace desktop_browser_bars {

using namespace desktoptest;

// The vertical and horizontal bars of a browser as the dump shows them: "vbar LO..HI at POS".
int BarValue(const std::string &dump, cv::FwObject window, const char *bar, int *lo = nullptr, int *hi = nullptr) {
  const std::string line = Line(dump, "bars\t" + std::to_string(static_cast<long long>(window)) + "\t");
  const std::size_t at = line.find(bar);
  if (at == std::string::npos) return -1;
  int a = 0, b = 0, v = 0;
  char dots[3] = {};
  std::istringstream in(line.substr(at + std::string(bar).size()));
  std::string word;
  in >> a >> dots[0] >> dots[1] >> b >> word >> v;
  if (lo) *lo = a;
  if (hi) *hi = b;
  return v;
}

// Whether a window's widget shows an older picture than the window's own once the display
// looked at the program again (the rows a bar scrolled to drawn, the rows before still shown).
bool ShowsAnOldPicture(cv::FwObject window) {
  return Line(Dump(), "window\t" + std::to_string(static_cast<long long>(window)) + "\t").find("picture behind") !=
         std::string::npos;
}

std::string RowAndColumn(const std::string &statements) {
  const std::size_t at = statements.find("Row ");
  return at == std::string::npos ? "Row 1 Column 0" : statements.substr(at, statements.find('\n', at) - at);
}

}  // namespace desktop_browser_bars
}  // namespace

// A browser shows both scroll bars over the strips its grid leaves them; they follow the rows
// and columns shown, and the thumb dragged, an arrow and the trough pressed scroll the grid.
TEST(DesktopWindows, ABrowsersScrollBarsFollowAndScrollIt) {
  using namespace desktop_browser_bars;
  using namespace desktoptest;
  const std::string folder = cvtest::FreshFolder("desktop_browser_bars");
  const std::string countries = cvtest::CopyFixtureTable("world/countries", folder);
  std::string shown, moved, dragged, arrowed, paged;
  int lo = 0, hi = 0, hlo = 0, hhi = 0, first = -1, afterSet = -1, afterDrag = -1, horizontal = -1;
  // What the grid shows after each use of a bar, against the rows it says it shows.
  bool staleDragged = true, staleStepped = true, staleArrowed = true, stalePaged = true;
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + countries + "\" As countries");
    RunStatement("Browse * From countries Width 4 Units \"in\" Height 3 Units \"in\"");
    const auto window = static_cast<cv::FwObject>(std::stoll(EvalTextQuiet("FrontWindow()")));
    std::string dump = Dump();
    shown = Line(dump, "bars\t");
    first = BarValue(dump, window, "vbar ", &lo, &hi);
    horizontal = BarValue(dump, window, "hbar ", &hlo, &hhi);
    RunStatement("Set Browse Row 50");
    afterSet = BarValue(Dump(), window, "vbar ");
    RunStatement("Set Browse Row 1");
    Dump();
    const std::string id = std::to_string(static_cast<long long>(window));
    // The thumb, just below the upper arrow, dragged half way down the bar.
    Display()->trigger(("bardrag " + id + " vertical 8 24 8 120").c_str());
    dump = Dump();
    afterDrag = BarValue(dump, window, "vbar ");
    dragged = RowAndColumn(EvalTextQuiet("WindowInfo(FrontWindow(), 15)"));
    staleDragged = ShowsAnOldPicture(window);
    // The lower arrow, at the bar's foot above the corner: one row down.
    const std::string vbars = Line(Dump(), "bars\t" + id + "\t");
    const std::size_t vsize = vbars.find('x', vbars.find("(", vbars.find("vbar ")));
    const int barHeight = vsize == std::string::npos ? 0 : std::atoi(vbars.c_str() + vsize + 1);
    Display()->trigger(("bardrag " + id + " vertical 8 " + std::to_string(barHeight - 4) + " 8 " +
                        std::to_string(barHeight - 4)).c_str());
    staleStepped = ShowsAnOldPicture(window);
    RunStatement("Set Browse Row 1");
    Dump();
    Display()->trigger(("bardrag " + id + " vertical 8 4 8 4").c_str());  // the upper arrow: nothing above
    // The right arrow of the horizontal bar, at its right end.
    const std::string bars = Line(Dump(), "bars\t" + id + "\t");
    const std::size_t size = bars.find(' ', bars.find("(", bars.find("hbar ")));
    const int barWidth = size == std::string::npos ? 0 : std::atoi(bars.c_str() + size + 1);
    Display()->trigger(("bardrag " + id + " horizontal " + std::to_string(barWidth - 4) + " 8 " +
                        std::to_string(barWidth - 4) + " 8").c_str());
    arrowed = RowAndColumn(EvalTextQuiet("WindowInfo(FrontWindow(), 15)"));
    staleArrowed = ShowsAnOldPicture(window);
    Dump();
    Display()->trigger(("bardrag " + id + " vertical 8 200 8 200").c_str());  // the trough below the thumb
    paged = RowAndColumn(EvalTextQuiet("WindowInfo(FrontWindow(), 15)"));
    stalePaged = ShowsAnOldPicture(window);
  });
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(first, 1) << shown;
  EXPECT_EQ(lo, 1) << shown;
  EXPECT_GT(hi, 100) << shown;
  EXPECT_EQ(horizontal, 0) << shown;
  EXPECT_GT(hhi, 0) << shown;
  EXPECT_EQ(afterSet, 50) << shown;
  EXPECT_GT(afterDrag, 20) << shown;
  EXPECT_EQ(dragged, "Row " + std::to_string(afterDrag) + " Column 0");
  EXPECT_EQ(arrowed, "Row 1 Column 1");
  EXPECT_NE(paged, "Row 1 Column 1");
  EXPECT_NE(paged.find("Column 1"), std::string::npos) << paged;
  // Each bar's action shows the rows and columns it scrolled to, not those shown before.
  EXPECT_FALSE(staleDragged) << "the thumb dragged";
  EXPECT_FALSE(staleStepped) << "the lower arrow";
  EXPECT_FALSE(staleArrowed) << "the right arrow";
  EXPECT_FALSE(stalePaged) << "the trough";
}

// A map made without scroll bars shows both once Set Window ... ScrollBars On is typed; the
// thumbs stand where the view is and follow it; the right arrow pans east, the trough below
// the thumb south, the thumb dragged and let go pans once to where it was let go; Off takes
// the bars away.
TEST(DesktopWindows, AMapsScrollBarsShowWhenTurnedOnAndPanIt) {
  using namespace desktop_browser_bars;
  using namespace desktoptest;
  const std::string folder = cvtest::FreshFolder("desktop_map_bars");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  std::string before, shown, afterOff;
  int lo = 0, hi = 0, first = -1, afterPan = -1, vFirst = -1;
  // The view's centre in the map's own coordinates: each bar pans along its own axis.
  cv::DblPoint start{}, arrowed{}, paged{}, dragged{}, beforeDrag{}, previous{};
  int afterDrag = -1;
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Map From states Width 5 Units \"in\" Height 4 Units \"in\"");
    RunStatement("Set Map Center (-95, 38) Zoom 800 Units \"mi\"");
    const auto window = static_cast<cv::FwObject>(std::stoll(EvalTextQuiet("FrontWindow()")));
    const std::string id = std::to_string(static_cast<long long>(window));
    before = Line(Dump(), "bars\t" + id + "\t");
    RunStatement("Set Window FrontWindow() ScrollBars On");
    std::string dump = Dump();
    shown = Line(dump, "bars\t" + id + "\t");
    first = BarValue(dump, window, "hbar ", &lo, &hi);
    vFirst = BarValue(dump, window, "vbar ");
    RunStatement("Set Map Center (-85, 38)");
    afterPan = BarValue(Dump(), window, "hbar ");
    RunStatement("Set Map Center (-95, 38)");
    auto centre = [window] {
      cv::DblPoint c{};
      if (const cv::MapWindowRecord *map = cv::GetMapRecord(window)) cv::DblRectCenter(&map->view, &c);
      return c;
    };
    start = centre();
    const std::string bars = Line(Dump(), "bars\t" + id + "\t");
    const std::size_t size = bars.find(' ', bars.find("(", bars.find("hbar ")));
    const int barWidth = size == std::string::npos ? 0 : std::atoi(bars.c_str() + size + 1);
    Display()->trigger(("bardrag " + id + " horizontal " + std::to_string(barWidth - 4) + " 8 " +
                        std::to_string(barWidth - 4) + " 8").c_str());  // the right arrow
    arrowed = centre();
    RunStatement("Set Map Center (-95, 38)");
    Dump();
    // The vertical bar's trough near its foot, below the thumb.
    const std::string vbars = Line(Dump(), "bars\t" + id + "\t");
    const std::size_t vsize = vbars.find('x', vbars.find("(", vbars.find("vbar ")));
    const int barHeight = vsize == std::string::npos ? 0 : std::atoi(vbars.c_str() + vsize + 1);
    Display()->trigger(("bardrag " + id + " vertical 8 " + std::to_string(barHeight - 24) + " 8 " +
                        std::to_string(barHeight - 24)).c_str());
    paged = centre();
    RunStatement("Set Map Center (-95, 38)");
    Dump();
    beforeDrag = centre();
    // The thumb, taken at its middle (the track between the two arrows of the bar's
    // thickness), dragged a quarter of the bar left.
    const cv::AppWindowRecord *r = cv::GetWindowRecord(window);
    const double page = r && r->hScrollBar ? cv::GetScrollBarPage(r->hScrollBar, cv::kFwBarControl) : 0;
    const double at = BarValue(Dump(), window, "hbar ");
    const int thumb = 16 + static_cast<int>((barWidth - 32) * (at + page / 2) / (16384 + page));
    Display()->trigger(("bardrag " + id + " horizontal " + std::to_string(thumb) + " 8 " +
                        std::to_string(thumb - barWidth / 4) + " 8").c_str());
    dragged = centre();
    // One pan, where the thumb was let go: the view before it is the one the drag began at.
    if (const cv::MapWindowRecord *map = cv::GetMapRecord(window)) cv::DblRectCenter(&map->previousView, &previous);
    afterDrag = BarValue(Dump(), window, "hbar ");
    RunStatement("Set Window FrontWindow() ScrollBars Off");
    afterOff = Line(Dump(), "bars\t" + id + "\t");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_EQ(before.find("bar "), std::string::npos) << before;
  EXPECT_EQ(lo, 0) << shown;
  EXPECT_EQ(hi, 16384) << shown;
  EXPECT_GT(first, 0) << shown;
  EXPECT_LT(first, 16384) << shown;
  EXPECT_GT(vFirst, 0) << shown;
  EXPECT_GT(afterPan, first) << shown;  // the view east: the thumb right
  const double tiny = 1e-6 * std::max(1.0, std::fabs(start.x) + std::fabs(start.y));
  EXPECT_GT(arrowed.x, start.x);
  EXPECT_NEAR(arrowed.y, start.y, tiny);
  EXPECT_NEAR(paged.x, start.x, tiny);
  EXPECT_LT(paged.y, start.y);
  EXPECT_LT(dragged.x, start.x);
  EXPECT_NEAR(dragged.y, start.y, tiny);
  EXPECT_NEAR(previous.x, beforeDrag.x, tiny);
  EXPECT_NEAR(previous.y, beforeDrag.y, tiny);
  EXPECT_LT(afterDrag, first) << shown;
  EXPECT_EQ(afterOff.find("bar "), std::string::npos) << afterOff;
}

// A maximised window is drawn at the size the area shows it: the program's window is as
// large as the widget that shows its picture, also for a workspace's window maximised while
// the frame was laid out.
TEST(DesktopWindows, AMaximisedWindowIsAsLargeAsItIsShown) {
  using namespace desktoptest;
  const std::string folder = cvtest::FreshFolder("desktop_maximised");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  const std::string wor = folder + "/max.wor";
  cvtest::WriteWhole(wor, "!Workspace\n!Version 950\n!Charset WindowsLatin1\nOpen Table \"" + states +
                              "\" As states Interactive\nMap From states\nSet Window FrontWindow() Max\n");
  std::string line, program;
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Run Application \"" + wor + "\"");
    const std::string window = EvalTextQuiet("FrontWindow()");
    Dump();
    line = Line(Dump(), "window\t" + window + "\t");
    program = EvalTextQuiet("Round(WindowInfo(FrontWindow(), 4) * 96, 1)") + "x" +
              EvalTextQuiet("Round(WindowInfo(FrontWindow(), 5) * 96, 1)") + " state " + EvalTextQuiet("WindowInfo(FrontWindow(), 9)");
  });
  ASSERT_EQ(rc, 0);
  const std::vector<std::string> f = Fields(line);
  ASSERT_GT(f.size(), 5u) << line;
  EXPECT_EQ(program, f[5] + " state 2") << line;
}

// A window opened while the one in front is maximised is shown maximised in its turn, at
// the size of the area, and the program's window is that large: it was shown without its
// frame at its own smaller size over the map, which the area had put back at its size.
TEST(DesktopWindows, AWindowOpenedWhileAnotherIsMaximisedFillsTheArea) {
  using namespace desktoptest;
  const std::string folder = cvtest::FreshFolder("desktop_open_over_maximised");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  std::string browserLine, area, program;
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Map From states");
    RunStatement("Set Window FrontWindow() Max");
    Dump();
    RunStatement("Browse * From states");
    const std::string browser = EvalTextQuiet("FrontWindow()");
    Dump();
    const std::string dump = Dump();
    browserLine = Line(dump, "window\t" + browser + "\t");
    area = Line(dump, "documents\t");
    program = EvalTextQuiet("Round(WindowInfo(FrontWindow(), 4) * 96, 1)") + "x" +
              EvalTextQuiet("Round(WindowInfo(FrontWindow(), 5) * 96, 1)") + " state " +
              EvalTextQuiet("WindowInfo(FrontWindow(), 9)");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  const std::vector<std::string> f = Fields(browserLine);
  ASSERT_GT(f.size(), 5u) << browserLine;
  const std::vector<std::string> a = Fields(area);
  ASSERT_EQ(a.size(), 2u) << area;
  // The browser's picture fills the area, and the program draws it at that size.
  EXPECT_EQ(f[5], a[1].substr(0, a[1].find(' ')) + "x" + a[1].substr(a[1].find(' ') + 1)) << browserLine << "\n" << area;
  EXPECT_EQ(program, f[5] + " state 2") << browserLine;
}

// A cartographic legend window made larger shows all of its frames: a frame added after the
// window was made, wider than the window was then, is drawn to its right border once the
// window is widened (the picture kept the window's first size, and the rest stayed white).
TEST(DesktopWindows, ALegendMadeLargerShowsAllOfItsFrames) {
  using namespace desktoptest;
  const std::string folder = cvtest::FreshFolder("desktop_legend_widened");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  int before = 0, width = 0, height = 0, beyond = 0;
  bool grabbed = false;
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Map From states");
    const std::string map = EvalTextQuiet("FrontWindow()");
    RunStatement("Shade Window " + map + " 1 With fips Ranges 0: 20 Brush (2,255,16777215), 20: 60 Brush (2,65280,16777215)");
    RunStatement("Create Cartographic Legend From Window " + map + " Frame From Layer 1");
    const std::string legend = EvalTextQuiet("FrontWindow()");
    Dump();
    RunStatement("Shade Window " + map + " 1 With name Values \"Alabama\" Brush (2,65280,16777215), "
                 "\"Commonwealth of the Northern Mariana Islands\" Brush (2,255,16777215)");
    RunStatement("Add Cartographic Frame Window " + legend + " Frame From Layer 1");
    before = std::atoi(EvalTextQuiet("Round(WindowInfo(" + legend + ", 4) * 96, 1)").c_str());
    RunStatement("Set Window " + legend + " Width 6 Units \"in\" Height 4 Units \"in\"");
    Dump();
    std::vector<std::uint32_t> pixels(4096 * 4096);
    grabbed = Display()->grab(static_cast<CvdWindow>(std::stoll(legend)), pixels.data(), static_cast<int>(pixels.size()),
                              &width, &height) != 0;
    for (int y = 0; grabbed && y < height; ++y)
      for (int x = before + 4; x < width; ++x)
        if ((pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] & 0xFFu) < 0x80u)
          ++beyond;
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  ASSERT_TRUE(grabbed);
  ASSERT_GT(before, 0);
  EXPECT_GT(width, before + 200);
  EXPECT_GT(beyond, 0) << "nothing drawn beyond the window's first " << before << " pixels";
}

// A maximised window the area takes back to its normal state, as it does when another is
// brought forward, stands at the program's own rectangle for it: a map maximised, a layout
// opened over it (maximised in its turn) and the map brought forward again; each window
// once taken back kept the size of a bare title bar (the toolkit's, of a window never shown
// at its size), which the program took for the user's.
TEST(DesktopWindows, AWindowTakenBackFromMaximisedKeepsItsSize) {
  using namespace desktoptest;
  const std::string folder = cvtest::FreshFolder("desktop_taken_back");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  std::string mapTaken, layoutTaken, layoutLine;
  const auto size = [](const std::string &window) {
    return EvalTextQuiet("WindowInfo(" + window + ", 9)") + " " +
           EvalTextQuiet("Round(WindowInfo(" + window + ", 4) * 96, 1)") + "x" +
           EvalTextQuiet("Round(WindowInfo(" + window + ", 5) * 96, 1)");
  };
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Map From states Width 4 Units \"in\" Height 3 Units \"in\"");
    const std::string map = EvalTextQuiet("FrontWindow()");
    Dump();
    RunStatement("Set Window " + map + " Max");
    Dump();
    RunStatement("Layout");
    const std::string layout = EvalTextQuiet("FrontWindow()");
    Dump();
    mapTaken = size(map);
    RunStatement("Set Window " + map + " Front");
    Dump();
    layoutTaken = size(layout);
    layoutLine = Line(Dump(), "window\t" + layout + "\t");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  // The map at the size it had before it was maximised; the layout at a size of its own,
  // which its widget shows.
  EXPECT_EQ(mapTaken, "0 384x288");
  const int width = std::atoi(layoutTaken.c_str() + 2);
  const int height = std::atoi(layoutTaken.c_str() + layoutTaken.find('x') + 1);
  EXPECT_GT(width, 150) << layoutTaken;
  EXPECT_GT(height, 150) << layoutTaken;
  const std::vector<std::string> f = Fields(layoutLine);
  ASSERT_GT(f.size(), 5u) << layoutLine;
  EXPECT_EQ("0 " + f[5], layoutTaken) << layoutLine;
}

// A workspace whose map was maximised opens the windows saved after it at their own places
// and sizes: made while the map filled the area, each was shown maximised by the area and
// taken back when the map was maximised again, and stayed a bare title bar (its picture
// never shown) while the program held it at its size.
TEST(DesktopWindows, AWorkspacesWindowsBehindAMaximisedMapStandAtTheirPlaces) {
  using namespace desktoptest;
  const std::string folder = cvtest::FreshFolder("desktop_behind_maximised");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  const std::string wor = folder + "/behind.wor";
  cvtest::WriteWhole(wor, "!Workspace\n!Version 950\n!Charset WindowsLatin1\nOpen Table \"" + states +
                              "\" As states Interactive\n"
                              "Map From states Position (0,0) Units \"in\" Width 4 Units \"in\" Height 3 Units \"in\" Max\n"
                              "Dim WorkspaceMaximizedWindow As Integer\nWorkspaceMaximizedWindow = FrontWindow()\n"
                              "Browse * From states Position (4.5,0.5) Units \"in\" Width 4 Units \"in\" Height 2 Units \"in\"\n"
                              "Set Window WorkspaceMaximizedWindow Front\nSet Window WorkspaceMaximizedWindow Max\n");
  std::string line, program;
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Run Application \"" + wor + "\"");
    Dump();
    const std::string browser = EvalTextQuiet("WindowID(2)");
    line = Line(Dump(), "window\t" + browser + "\t");
    program = EvalTextQuiet("WindowInfo(" + browser + ", 9)") + " " + EvalTextQuiet("Round(WindowInfo(" + browser + ", 4) * 96, 1)") +
              "x" + EvalTextQuiet("Round(WindowInfo(" + browser + ", 5) * 96, 1)");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_EQ(program, "0 384x192");
  const std::vector<std::string> f = Fields(line);
  ASSERT_GT(f.size(), 5u) << line;
  EXPECT_EQ(f[5], "384x192") << line;
}

// A workspace brings its windows forward at its end in the order they were stacked when
// it was saved: the area stacks them so, not in the order the statements made them (a map
// made first and brought forward stands above the browser made after it).
TEST(DesktopWindows, AWorkspacesWindowsAreStackedAsItBringsThemForward) {
  using namespace desktoptest;
  const std::string folder = cvtest::FreshFolder("desktop_workspace_stack");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  const std::string wor = folder + "/stack.wor";
  cvtest::WriteWhole(wor, "!Workspace\n!Version 950\n!Charset WindowsLatin1\nOpen Table \"" + states +
                              "\" As states Interactive\n"
                              "Map From states Position (0,0) Units \"in\" Width 4 Units \"in\" Height 3 Units \"in\"\n"
                              "Dim WorkspaceWindow1 As Integer\nWorkspaceWindow1 = FrontWindow()\n"
                              "Browse * From states Position (0.5,0.5) Units \"in\" Width 4 Units \"in\" Height 2 Units \"in\"\n"
                              "Dim WorkspaceWindow2 As Integer\nWorkspaceWindow2 = FrontWindow()\n"
                              "Graph name, area_sqdeg From states Position (1,1) Units \"in\" Width 4 Units \"in\" Height 2 Units \"in\"\n"
                              "Dim WorkspaceWindow3 As Integer\nWorkspaceWindow3 = FrontWindow()\n"
                              "Set Window WorkspaceWindow2 Front\nSet Window WorkspaceWindow1 Front\n"
                              "Set Window WorkspaceWindow3 Front\n");
  struct Case {
    const char *after;  // a statement run after the workspace ("" none)
    std::vector<int> order;  // the windows by WindowID, the one behind the others first
  };
  const std::vector<Case> cases = {
      {"", {2, 1, 3}},
      // One brought forward afterwards by a statement of its own goes on top.
      {"Set Window WindowID(2) Front", {1, 3, 2}},
  };
  for (const Case &c : cases) {
    std::string stacked, expected = "stacked";
    const int rc = RunOnDesktop("", [&] {
      RunStatement("Run Application \"" + wor + "\"");
      if (*c.after) RunStatement(c.after);
      for (int n : c.order) expected += "\t" + EvalTextQuiet("WindowID(" + std::to_string(n) + ")");
      stacked = Line(Dump(), "stacked");
    });
    ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
    EXPECT_EQ(stacked, expected) << c.after;
  }
}

// A browser of the selection edits its table on the desktop as the table's own browser
// does: a click in a name cell opens the edit, the typed name and Enter write the state's
// row as a pending edit.
TEST(DesktopWindows, ASelectionBrowserOpensACellEditAtTheClick) {
  using namespace desktoptest;
  const std::string folder = cvtest::FreshFolder("desktop_query_browser");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  bool opened = false, closed = false;
  std::string edited, pending;
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Select * From states Where RowID = 3");
    RunStatement("Browse * From Selection");
    const cv::FwObject browser = cv::GetFrontWindow();
    Dump();
    cv::BrowserRecord *b = cv::GetBrowserRecord(browser);
    if (!b || b->rowCount != 1) return;
    const int index = 1 - b->firstColumn;
    const int x = static_cast<int>((b->columnX[index] + b->columnX[index + 1]) / 2);
    const int y = b->grid.y1 + static_cast<int>((1 - b->firstRow + 0.5) * b->rowHeight);
    Click(browser, x, y);
    Dump();
    opened = cv::IsCellEditOpen(b) != 0;
    CvdInput in{};
    in.kind = CVD_KEY;
    for (const char *key = "Lone Star"; *key; ++key) {
      in.key = static_cast<unsigned char>(*key);
      Display()->sendInput(browser, &in);
    }
    in.key = 13;
    Display()->sendInput(browser, &in);
    Dump();
    closed = !cv::IsCellEditOpen(b);
    RunStatement("Fetch Rec 3 From states");
    edited = EvalTextQuiet("states.name");
    pending = EvalTextQuiet("TableInfo(states, 9)");
    RunStatement("Rollback Table states");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_TRUE(opened);
  EXPECT_TRUE(closed);
  EXPECT_EQ(edited, "Lone Star");
  EXPECT_EQ(pending, "T");
}
