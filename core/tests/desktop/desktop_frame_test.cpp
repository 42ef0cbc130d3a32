// The desktop on Qt's offscreen platform: the frame with the menus of the shipped menu file and
// their states, a map window shown with the pixels Save Window writes, a click of the select
// tool selecting what it falls on, and a ButtonPad's button choosing its tool.
#include <gtest/gtest.h>

#include <cstdlib>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "desktop_support.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "platform/graphics/graphics.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace {
namespace desktop_frame_test {

using namespace desktoptest;

std::string StatesTable(const std::string &name) {
  const std::string dir = cvtest::FreshFolder(name);
  return cvtest::CopyFixtureTable("us/states", dir);
}

TEST(DesktopFrame, FrameAndMenusOfTheMenuFileFollowTheCommands) {
  const std::string states = StatesTable("desktop_menus");
  std::string before, after, frame, pads;
  const int rc = RunOnDesktop("", [&] {
    before = Dump();
    RunStatement("Open Table \"" + states + "\" As states");
    after = Dump();
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_EQ(Line(before, "frame\t"), "frame\tCorvane\tshown") << before;
  // The bar's menus in the menu file's order.
  std::vector<std::string> bar;
  for (std::size_t at = 0; (at = before.find("\nmenu\t0\t", at)) != std::string::npos; ++at)
    bar.push_back(before.substr(at + 8, before.find('\t', at + 8) - at - 8));
  ASSERT_GE(bar.size(), 8u) << before;
  EXPECT_EQ(bar.front(), "&File");
  EXPECT_EQ(bar.back(), "&Help");
  // Items with their accelerators; a command that needs a table follows the tables open.
  struct Case {
    const char *item;
    const char *beforeState, *afterState;
  } cases[] = {
      {"menu\t1\t&Open...\t", "menu\t1\t&Open...\tenabled\t\tCtrl+O", "menu\t1\t&Open...\tenabled\t\tCtrl+O"},
      {"menu\t1\t&Close Table...\t", "menu\t1\t&Close Table...\tdisabled\t\t", "menu\t1\t&Close Table...\tenabled\t\t"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Line(before, c.item), c.beforeState) << before;
    EXPECT_EQ(Line(after, c.item), c.afterState) << after;
  }
  // The standard pads as tool bars, their buttons with icons and tooltips.
  for (const char *pad : {"pad\tMain\tshown\t", "pad\tDrawing\tshown\t", "pad\tTools\tshown\t"})
    EXPECT_NE(Line(before, pad), "") << pad << "\n" << before;
  EXPECT_NE(Line(before, "window\t7\t7\tStatements\tshown"), "") << before;
}

TEST(DesktopFrame, MapWindowShowsWhatSaveWindowWrites) {
  const std::string states = StatesTable("desktop_map_pixels");
  const std::string picture = cvtest::TempDir() + "/desktop_map.png";
  std::vector<std::uint32_t> shown, saved;
  int sw = 0, sh = 0, pw = 0, ph = 0;
  bool grabbed = false;
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Map From states");
    RunStatement("Set Window FrontWindow() Width 5 Units \"in\" Height 3 Units \"in\"");
    Dump();
    const cv::FwObject map = cv::GetFrontWindow();
    std::vector<std::uint32_t> pixels(4096 * 4096);
    grabbed = Display()->grab(map, pixels.data(), static_cast<int>(pixels.size()), &sw, &sh) != 0;
    pixels.resize(static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh));
    shown = pixels;
    RunStatement("Save Window FrontWindow() As \"" + picture + "\" Type \"PNG\"");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  ASSERT_TRUE(grabbed);
  const cv::FwObject png = cv::LoadPngDrawTarget(picture.c_str());
  ASSERT_NE(png, 0);
  cv::GetDrawTargetSize(png, &pw, &ph);
  ASSERT_EQ(sw, pw);
  ASSERT_EQ(sh, ph);
  EXPECT_EQ(sw, 480);
  int differing = 0, coloured = 0;
  for (int y = 0; y < ph; ++y)
    for (int x = 0; x < pw; ++x) {
      const std::uint32_t p = cv::GetDrawPixel(png, x, y) & 0xFFFFFF;
      if (p != 0xFFFFFF) ++coloured;
      if (p != shown[static_cast<std::size_t>(y) * static_cast<std::size_t>(sw) + static_cast<std::size_t>(x)]) ++differing;
    }
  cv::DestroyDrawTarget(png);
  EXPECT_GT(coloured, pw * ph / 50);  // the states are drawn
  EXPECT_EQ(differing, 0);
}

TEST(DesktopFrame, SelectToolClickSelectsAndPadButtonChoosesItsTool) {
  const std::string states = StatesTable("desktop_select");
  std::string selected, name, toolAfterButton, dump;
  int toolBefore = -1, toolAfter = -1;
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Map From states");
    RunStatement("Set Map Center (-98.4, 38.5) Zoom 400 Units \"mi\"");
    Dump();
    const cv::FwObject map = cv::GetFrontWindow();
    int rect[4];
    cv::GetWindowClientRect(map, rect);
    toolBefore = cv::GetCurrentMapTool();
    Click(map, (rect[2] - rect[0]) / 2, (rect[3] - rect[1]) / 2);
    selected = EvalTextQuiet("SelectionInfo(3)");
    name = EvalTextQuiet("Selection.name");
    Dump();
    // The Zoom In button of the Main pad: the tool of map windows becomes Zoom In, and the
    // pad shows it chosen.
    EXPECT_EQ(Display()->trigger("button Main/Zoom In"), 1);
    toolAfter = cv::GetCurrentMapTool();
    dump = Dump();
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_EQ(toolBefore, 0);
  EXPECT_EQ(selected, "1");
  EXPECT_EQ(name, "Kansas");
  EXPECT_EQ(toolAfter, 10);
  EXPECT_EQ(Line(dump, "button\tZoom In\t"), "button\tZoom In\tenabled\tchecked\ticon") << dump;
  EXPECT_EQ(Line(dump, "button\tSelect\t"), "button\tSelect\tenabled\t\ticon") << dump;
}

// The standard pads start docked in the frame's tool bar area, as ButtonPadInfo says. A pad
// the program floats shows floating, its buttons in the rows of its width (the
// Drawing pad two wide), as ButtonPadInfo says; its window sized as the window manager's
// border does makes the pad wider in whole buttons; fixed again it shows docked.
TEST(DesktopFrame, AFloatingPadShowsFloatingInTheRowsOfItsWidth) {
  std::string docked, floating, sized, fixed;
  std::string floatingInfo, dockedInfo, widthAfter, widthBefore;
  const int rc = RunOnDesktop("", [&] {
    // Docked in the tool bar area at the first start, as the program has it.
    docked = Line(Dump(), "pad\tDrawing\t");
    dockedInfo = EvalTextQuiet("ButtonPadInfo(\"Drawing\", 1)");
    RunStatement("Alter ButtonPad \"Drawing\" Float Width 2 Position (5, 2) Units \"in\" Show");
    floating = Line(Dump(), "pad\tDrawing\t");
    floatingInfo = EvalTextQuiet("ButtonPadInfo(\"Drawing\", 1)");
    widthBefore = EvalTextQuiet("ButtonPadInfo(\"Drawing\", 2)");
    const std::vector<std::string> f = Fields(floating);
    if (f.size() > 4) {
      const int w = std::atoi(f[4].c_str()), h = std::atoi(f[4].substr(f[4].find('x') + 1).c_str());
      // Two buttons wider and as high as it takes.
      EXPECT_EQ(Display()->trigger(("padsize " + std::to_string(w + 48) + " " + std::to_string(h / 2) + " Drawing").c_str()), 1);
    }
    sized = Line(Dump(), "pad\tDrawing\t");
    widthAfter = EvalTextQuiet("ButtonPadInfo(\"Drawing\", 2)");
    RunStatement("Alter ButtonPad \"Drawing\" Fixed");
    fixed = Line(Dump(), "pad\tDrawing\t");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_EQ(docked, "pad\tDrawing\tshown\tdocked");
  EXPECT_EQ(dockedInfo, "F");
  EXPECT_EQ(floatingInfo, "T");
  EXPECT_EQ(widthBefore, "2");
  const std::vector<std::string> f = Fields(floating);
  ASSERT_EQ(f.size(), 6u) << floating;
  EXPECT_EQ(f[3], "floating");
  EXPECT_EQ(f[5], "row 2") << floating;
  EXPECT_EQ(widthAfter, "4");
  const std::vector<std::string> g = Fields(sized);
  ASSERT_EQ(g.size(), 6u) << sized;
  EXPECT_EQ(g[5], "row 4") << sized;
  EXPECT_GT(std::atoi(g[4].c_str()), std::atoi(f[4].c_str())) << floating << " -> " << sized;
  EXPECT_EQ(fixed, "pad\tDrawing\tshown\tdocked");
}

// The statement window shows what was typed into it and, in the order they ran, the
// statements the menus composed for the user (what a dialog or a menu item did can be read
// there and typed again).
TEST(DesktopFrame, TheStatementWindowShowsTheStatementsTheMenusRan) {
  std::string dump;
  const int rc = RunOnDesktop("", [&] {
    EXPECT_EQ(Display()->trigger("type Print 1"), 1);
    // With no window to frame, Window > New Layout Window makes the layout at once (the
    // menus brought up to date first, as the loop does between two events).
    Dump();
    EXPECT_EQ(Display()->trigger("menu Window/New Layout Window..."), 1);
    // A statement of several lines that the writers end with a line break shows its lines
    // and no empty one after them.
    cv::EchoStatementText("Set Map\r\n  Layer 1\r\n");
    dump = Dump();
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_EQ(Line(dump, "text\t7\t"), "text\t7\tPrint 1\\nLayout\\nSet Map\\n  Layer 1\\n") << dump;
}

// Options > Hide and Show Lexaform Window hide and show the statement window at the frame's
// foot, and the item says what it would do to the window as it stands: the window is shown
// at the start, so the item offers to hide it. Shown again it takes the keys. The statements
// that open and close the window act on the same window, and the item follows them.
TEST(DesktopFrame, TheOptionsItemHidesAndShowsTheStatementWindow) {
  struct Step {
    const char *action;  // a menu item chosen, or a statement typed into the window
    bool shown;
  } steps[] = {
      {nullptr, true},
      {"menu Options/Hide Lexaform Window", false},
      {"menu Options/Show Lexaform Window", true},
      {"type Close Window Lexaform", false},
      {"Open Window Lexaform", true},
      {"Set Window Lexaform Hide", false},
      {"Set Window Lexaform Show", true},
  };
  std::vector<std::string> windows, items;
  const int rc = RunOnDesktop("", [&] {
    for (const Step &step : steps) {
      if (step.action && (std::strncmp(step.action, "menu ", 5) == 0 || std::strncmp(step.action, "type ", 5) == 0)) {
        EXPECT_EQ(Display()->trigger(step.action), 1) << step.action;
      } else if (step.action) {
        EXPECT_EQ(RunStatement(step.action), 1) << step.action;
      }
      const std::string dump = Dump();
      windows.push_back(Line(dump, "window\t7\t7\t"));
      items.push_back(Line(dump, "menu\t1\tHide Le&xaform Window") + "|" +
                      Line(dump, "menu\t1\tShow Le&xaform Window"));
    }
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  ASSERT_EQ(windows.size(), std::size(steps));
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const Step &step = steps[i];
    const std::string label = step.action ? step.action : "start";
    EXPECT_EQ(windows[i].find(step.shown ? "\tshown" : "\thidden") != std::string::npos, true)
        << label << "\n" << windows[i];
    // The item offers the other state, and one of the two texts only is on the menu.
    const std::string offered = step.shown ? "Hide Le&xaform Window" : "Show Le&xaform Window";
    const std::string other = step.shown ? "Show Le&xaform Window" : "Hide Le&xaform Window";
    EXPECT_NE(items[i].find(offered), std::string::npos) << label << "\n" << items[i];
    EXPECT_EQ(items[i].find(other), std::string::npos) << label << "\n" << items[i];
  }
  // Shown from the menu, the window's line has the focus.
  EXPECT_NE(windows[2].find("\tfocus"), std::string::npos) << windows[2];
}

// The boxes on the desktop carry their captions and buttons from the resource file: a note
// and a question the product's name, an error its own caption.
TEST(DesktopFrame, MessageBoxesShowTheirCaptionsAndButtons) {
  const struct Case {
    const char *press, *line, *box;
  } cases[] = {
      {"OK", "Note \"Said\"", "box\tCorvane\tOK"},
      {"Go", "Print Ask(\"Go on?\", \"Go\", \"Stop\")", "box\tCorvane\tGo\tStop"},
      {"OK", "Close Table nosuchtable", "box\tError\tOK"},
  };
  std::vector<std::string> boxes;
  const int rc = RunOnDesktop("", [&] {
    for (const Case &c : cases) {
      EXPECT_EQ(Display()->trigger((std::string("press ") + c.press).c_str()), 1);
      EXPECT_EQ(Display()->trigger((std::string("type ") + c.line).c_str()), 1);
      boxes.push_back(Line(Dump(), "box\t"));
    }
  });
  ASSERT_NE(rc, -97);  // the failed statement makes the run's result an error
  ASSERT_EQ(boxes.size(), std::size(cases));
  for (std::size_t i = 0; i < boxes.size(); ++i) EXPECT_EQ(boxes[i], cases[i].box) << cases[i].line;
}

// A statement typed into the statement window that fails says what failed and no more: it
// came from the window, not from the run's standard input (which a desktop started from a
// menu does not read), so its message names no "standard input" line, also when the run's
// input is not a terminal. Each line typed is named so in none of the cases.
TEST(DesktopFrame, AStatementTypedIntoTheWindowIsNotNamedAsStandardInput) {
  std::vector<std::string> shown;
  const int rc = RunOnDesktop("", [&] {
    for (const char *line : {"Browse * From nosuchtable", "Print 1 +", "Close Table nosuchtable"}) {
      cvtest::TakeShownMessages();
      // The box that says so is answered as the user would answer it.
      EXPECT_EQ(Display()->trigger("press OK"), 1);
      EXPECT_EQ(Display()->trigger((std::string("type ") + line).c_str()), 1);
      Dump();
      shown.push_back(cvtest::TakeShownMessages());
    }
  });
  ASSERT_NE(rc, -97);
  ASSERT_EQ(shown.size(), 3u);
  for (const std::string &text : shown) {
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find("standard input"), std::string::npos) << text;
  }
  EXPECT_NE(shown[0].find("nosuchtable"), std::string::npos) << shown[0];
}

// Undoing an edit keeps the commands that need an open table as the tables have them: the
// Window menu still makes browsers, maps and graphs of the table the undo went back in.
TEST(DesktopFrame, UndoKeepsTheCommandsOfTheOpenTables) {
  const std::string states = StatesTable("desktop_undo_menus");
  std::vector<std::string> edited, undone;
  const char *items[] = {"menu\t1\tNew &Browser Window", "menu\t1\tNew &Map Window", "menu\t1\tNew &Graph Window"};
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Map From states");
    RunStatement("Set Map Layer 1 Editable On");
    RunStatement("Select * From states Where name = \"Texas\"");
    RunStatement("Set Target On");
    RunStatement("Select * From states Where name = \"Oklahoma\"");
    RunStatement("Objects Erase Into Target");
    std::string dump = Dump();
    for (const char *item : items) edited.push_back(Line(dump, item));
    EXPECT_EQ(Display()->trigger("menu Edit/Undo Erase"), 1);
    dump = Dump();
    for (const char *item : items) undone.push_back(Line(dump, item));
    RunStatement("Rollback Table states");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  for (std::size_t i = 0; i < edited.size(); ++i) {
    EXPECT_NE(edited[i].find("\tenabled\t"), std::string::npos) << edited[i];
    EXPECT_EQ(undone[i], edited[i]);
  }
}

}  // namespace desktop_frame_test
}  // namespace
