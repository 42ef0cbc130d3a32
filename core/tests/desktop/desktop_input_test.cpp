// The display's pointer and keys on Qt's offscreen platform, entering through the framework's
// one door of input: a menu's accelerator typed in a map window runs its command, the middle
// button scrolls the map, a right click's shortcut menu runs the item chosen (and a menu
// dismissed is closed), a right click on a ButtonPad opens the Toolbars dialog, a zoom drag
// shows its rubber band and the tools show their cursors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "desktop_support.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "windows/events/pan_scroll.h"
#include "queries/queries.h"
#include "menus/shortcut_menus.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace {
namespace desktop_input_test {

using namespace desktoptest;

std::string StatesTable(const std::string &name) {
  const std::string dir = cvtest::FreshFolder(name);
  return cvtest::CopyFixtureTable("us/states", dir);
}

// The states' map with Kansas in the middle of a 5 by 3 inch window; its size in pixels.
// The statements typed into the statement window.
cv::FwObject KansasMap(const std::string &states, int *width, int *height) {
  for (const std::string &statement :
       {"Open Table \"" + states + "\" As states", std::string("Map From states"),
        std::string("Set Window FrontWindow() Width 5 Units \"in\" Height 3 Units \"in\""),
        std::string("Set Map Center (-98.4, 38.5) Zoom 400 Units \"mi\"")})
    EXPECT_EQ(Display()->trigger(("type " + statement).c_str()), 1);
  Dump();
  const cv::FwObject map = cv::GetFrontWindow();
  int rect[4];
  cv::GetWindowClientRect(map, rect);
  *width = rect[2] - rect[0];
  *height = rect[3] - rect[1];
  return map;
}

void Send(cv::FwObject window, int kind, int x, int y, int button = 0, bool held = false) {
  CvdInput in{};
  in.kind = kind;
  in.x = x;
  in.y = y;
  in.button = button;
  in.held = held ? 1 : 0;
  Display()->sendInput(window, &in);
}

void Key(cv::FwObject window, int key, bool ctrl) {
  CvdInput in{};
  in.kind = CVD_KEY;
  in.key = key;
  in.ctrl = ctrl ? 1 : 0;
  Display()->sendInput(window, &in);
}

TEST(DesktopInput, AcceleratorAndMiddleButtonReachTheMapThroughTheFramework) {
  const std::string states = StatesTable("desktop_input_keys");
  std::uint32_t selected = 0, afterCtrlW = 0;
  bool scrolling = false, scrollingAfter = true;
  const int rc = RunOnDesktop("", [&] {
    int w = 0, h = 0;
    const cv::FwObject map = KansasMap(states, &w, &h);
    Click(map, w / 2, h / 2);
    selected = cv::SelectedRowCount();
    Dump();
    // Ctrl+W is Unselect All's accelerator: the framework runs it before the map sees the key.
    Key(map, 'w', true);
    afterCtrlW = cv::GetSelectionTable() ? cv::SelectedRowCount() : 0;
    // The middle button scrolls the map while it is held and the pointer moved away.
    Send(map, CVD_PRESS, w / 2, h / 2, 2);
    scrolling = cv::IsPanScrollOn();
    Send(map, CVD_MOVE, w / 2 + 80, h / 2, 2, true);
    Send(map, CVD_RELEASE, w / 2 + 80, h / 2, 2);
    scrollingAfter = cv::IsPanScrollOn();
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_EQ(selected, 1u);
  EXPECT_EQ(afterCtrlW, 0u);
  EXPECT_TRUE(scrolling);
  EXPECT_FALSE(scrollingAfter);
}

// Alt and a menu title's letter typed in a window reach the frame as a key when the toolkit
// holds another window active (its Alt shortcuts then do not match): the menu opens all the
// same, as it does for a user whose window manager moved the focus first.
TEST(DesktopInput, AltAndAMenuTitlesLetterInAWindowOpenThatMenu) {
  const std::string states = StatesTable("desktop_input_alt");
  std::string before, after, other;
  const int rc = RunOnDesktop("", [&] {
    int w = 0, h = 0;
    const cv::FwObject map = KansasMap(states, &w, &h);
    before = Dump();
    CvdInput in{};
    in.kind = CVD_KEY;
    in.key = 'w';
    in.alt = 1;
    Display()->sendInput(map, &in);
    after = Dump();
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_EQ(Line(before, "open menu\t"), "") << before;
  EXPECT_EQ(Line(after, "open menu\t"), "open menu\t&Window") << after;
}

TEST(DesktopInput, ShortcutMenuRunsTheItemChosenAndClosesWhenDismissed) {
  const std::string states = StatesTable("desktop_input_shortcut");
  std::uint32_t selected = 0, afterChoice = 0;
  bool openAfterDismiss = true, openAfterChoice = true;
  const int rc = RunOnDesktop("", [&] {
    int w = 0, h = 0;
    const cv::FwObject map = KansasMap(states, &w, &h);
    Click(map, w / 2, h / 2);
    selected = cv::SelectedRowCount();
    Dump();
    // Esc on the menu: nothing runs, and the menu is not left open.
    Display()->trigger("choose");
    Click(map, w / 2, h / 2, 1);
    openAfterDismiss = cv::IsShortcutMenuOpen();
    Display()->trigger("choose Unselect All");
    Click(map, w / 2, h / 2, 1);
    openAfterChoice = cv::IsShortcutMenuOpen();
    afterChoice = cv::GetSelectionTable() ? cv::SelectedRowCount() : 0;
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_EQ(selected, 1u);
  EXPECT_FALSE(openAfterDismiss);
  EXPECT_FALSE(openAfterChoice);
  EXPECT_EQ(afterChoice, 0u);
}

// While a shortcut menu is open the status bar says what the highlighted item does, as
// the bar's menus do: the item's own help text, else what the same command says in the
// bar's menus; an item without either, a sub-menu's title and the menu closing give the
// panes back.
TEST(DesktopInput, TheStatusBarSaysWhatTheHighlightedShortcutItemDoes) {
  const std::string states = StatesTable("desktop_input_shortcut_help");
  struct Case {
    const char *item;
    const char *shows;  // what the status line starts with ("" the panes)
  };
  // Nothing selected: Unselect All and Browse Selection are greyed, and say all the same.
  const Case builtIn[] = {
      {"Unselect All", "Empties the selection"},
      {"Layer Control...", "Sets the layers of the map"},
      {"Browse Selection", ""},
      {"Redraw Window", "Draws the front window again"},
      {"Browse Selection", ""},
      {"Redraw Window", "Draws the front window again"},
  };
  const Case owned[] = {
      {"Unselect All", "Forgets the picked states"},
      {"More", ""},
      {"Layer Control...", "Sets the layers of the map"},
  };
  std::string panes, first, second, closed;
  const int rc = RunOnDesktop("", [&] {
    int w = 0, h = 0;
    const cv::FwObject map = KansasMap(states, &w, &h);
    panes = Line(Dump(), "status\t");
    std::string hovers;
    for (const Case &c : builtIn) hovers += std::string(hovers.empty() ? "" : "|") + c.item;
    EXPECT_EQ(Display()->trigger(("popuphover " + hovers).c_str()), 1);
    Display()->trigger("choose");
    Click(map, w / 2, h / 2, 1);
    first = Dump();
    closed = Line(first, "status\t");
    EXPECT_EQ(RunStatement("Create Menu \"Map More\" As \"&Redraw\" Calling 610"), 1);
    EXPECT_EQ(RunStatement("Create Menu \"Map Shortcut\" ID 17 As \"&Unselect All\" HelpMsg \"Forgets the "
                           "picked states\" Calling 304, \"&More\" As \"Map More\", \"&Layer Control...\" Calling 801"),
              1);
    hovers.clear();
    for (const Case &c : owned) hovers += std::string(hovers.empty() ? "" : "|") + c.item;
    EXPECT_EQ(Display()->trigger(("popuphover " + hovers).c_str()), 1);
    Display()->trigger("choose");
    Click(map, w / 2, h / 2, 1);
    second = Dump();
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  ASSERT_EQ(panes.rfind("status\tZoom: ", 0), 0u) << panes;
  const std::string paneField = panes.substr(0, panes.find('\t', 7));
  // The dump's hover lines, in the order of the hovers: the item, then the status line.
  auto check = [&](const std::string &dump, const Case *cases, std::size_t count) {
    const std::vector<std::string> lines = LinesStarting(dump, "popup hover\t");
    ASSERT_EQ(lines.size(), count) << dump;
    for (std::size_t i = 0; i < count; ++i) {
      const Case &c = cases[i];
      const std::string start = std::string("popup hover\t") + c.item + "\t";
      ASSERT_EQ(lines[i].rfind(start, 0), 0u) << lines[i];
      const std::string status = lines[i].substr(start.size());
      if (!c.shows[0]) EXPECT_EQ(status.substr(0, status.find('\t', 7)), paneField) << c.item;
      else EXPECT_EQ(status.rfind(std::string("status\t") + c.shows, 0), 0u) << c.item << ": " << status;
    }
  };
  check(first, builtIn, std::size(builtIn));
  check(second, owned, std::size(owned));
  // Dismissed: the panes again.
  EXPECT_EQ(closed.substr(0, closed.find('\t', 7)), paneField) << closed;
}

TEST(DesktopInput, RightClickOnAButtonPadOpensTheToolbarsDialog) {
  const std::string folder = cvtest::FreshFolder("desktop_input_pad");
  const std::string answers = folder + "/answers.txt";
  // The dialog's answer hides the Main pad.
  cvtest::WriteWhole(answers, "dialog 5022\nset 5 Main\nset 10 off\nok\n");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  std::string before, after;
  int tool = -1;
  const int rc = RunOnDesktop("--answers \"" + answers + "\"", [&] {
    int w = 0, h = 0;
    const cv::FwObject map = KansasMap(states, &w, &h);
    // Kansas selected: the commands follow the front map.
    Click(map, w / 2, h / 2);
    before = Dump();
    // A left click on a pad's button chooses its tool through the pad's window.
    EXPECT_EQ(Display()->trigger("click Main/Zoom In"), 1);
    tool = cv::GetCurrentMapTool();
    EXPECT_EQ(Display()->trigger("rightclick Drawing/Line"), 1) << before;
    after = Dump();
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_EQ(tool, 10);
  EXPECT_EQ(Line(before, "pad\tMain\t"), "pad\tMain\tshown\tdocked") << before;
  EXPECT_EQ(Line(after, "pad\tMain\t"), "pad\tMain\thidden\tdocked") << after;
}

TEST(DesktopInput, ZoomDragShowsItsRubberBandAndToolsTheirCursors) {
  const std::string states = StatesTable("desktop_input_zoom");
  std::vector<std::uint32_t> plain, dragging;
  std::string selectCursor, zoomCursor;
  double zoomBefore = 0, zoomAfter = 0;
  int w = 0, h = 0;
  const int rc = RunOnDesktop("", [&] {
    const cv::FwObject map = KansasMap(states, &w, &h);
    auto grab = [&](std::vector<std::uint32_t> *out) {
      Dump();
      out->assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 2, 0);
      int gw = 0, gh = 0;
      Display()->grab(map, out->data(), static_cast<int>(out->size()), &gw, &gh);
      out->resize(static_cast<std::size_t>(gw) * static_cast<std::size_t>(gh));
    };
    Click(map, w / 2, h / 2);
    Send(map, CVD_MOVE, w / 2, h / 2);
    selectCursor = Line(Dump(), "window\t" + std::to_string(static_cast<long long>(map)) + "\t");
    EXPECT_EQ(Display()->trigger("click Main/Zoom In"), 1);
    Send(map, CVD_MOVE, w / 2 + 1, h / 2);
    zoomCursor = Line(Dump(), "window\t" + std::to_string(static_cast<long long>(map)) + "\t");
    const cv::MapWindowRecord *record = cv::GetMapRecord(map);
    zoomBefore = record->view.x2 - record->view.x1;
    grab(&plain);
    Send(map, CVD_PRESS, 100, 80);
    Send(map, CVD_MOVE, 150, 120, 0, true);
    Send(map, CVD_MOVE, 200, 160, 0, true);
    grab(&dragging);
    Send(map, CVD_RELEASE, 200, 160);
    Dump();
    zoomAfter = record->view.x2 - record->view.x1;
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  ASSERT_EQ(plain.size(), dragging.size());
  ASSERT_GT(w, 200);
  // The outline from (100, 80) to (200, 160) is drawn over the map while the button is held:
  // the pixels on its edges changed, those inside and outside it did not.
  int onOutline = 0, elsewhere = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
      if (plain[i] == dragging[i]) continue;
      // Within two pixels of the rectangle's edges.
      const bool inOuter = x >= 98 && x <= 202 && y >= 78 && y <= 162;
      const bool inInner = x >= 102 && x <= 198 && y >= 82 && y <= 158;
      ++(inOuter && !inInner ? onOutline : elsewhere);
    }
  EXPECT_GT(onOutline, 300);
  EXPECT_EQ(elsewhere, 0);
  // The release zoomed to the rectangle, 100 by 80 of the window's pixels, fitted whole.
  const double share = std::max(100.0 / w, 80.0 / h);
  EXPECT_NEAR(zoomAfter, zoomBefore * share, zoomBefore * share * 0.02);
  // The select tool's arrow, the zoom tool's magnifier.
  EXPECT_NE(selectCursor.find("\tcursor arrow"), std::string::npos) << selectCursor;
  EXPECT_NE(zoomCursor.find("\tcursor zoom in"), std::string::npos) << zoomCursor;
}

// A drag of the pan tool keeps what stayed in view and draws only the strips it uncovered:
// what the window shows then is what drawing the whole new view gives.
TEST(DesktopInput, PanKeepsWhatStaysInViewAndDrawsTheRest) {
  const std::string states = StatesTable("desktop_input_pan");
  std::vector<std::uint32_t> panned, whole;
  double centreBefore = 0, centreAfter = 0, degreesPerPixel = 0;
  int w = 0, h = 0, rowsPanned = -1, rowsWhole = -1;
  const int rc = RunOnDesktop("", [&] {
    const cv::FwObject map = KansasMap(states, &w, &h);
    Click(map, w / 2, h / 2);  // Kansas selected: its highlight moves too
    EXPECT_EQ(Display()->trigger("click Main/Grabber"), 1);
    const cv::MapWindowRecord *record = cv::GetMapRecord(map);
    centreBefore = (record->view.x1 + record->view.x2) / 2;
    degreesPerPixel = (record->view.x2 - record->view.x1) / w;
    auto grab = [&](std::vector<std::uint32_t> *out) {
      Dump();
      out->assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 2, 0);
      int gw = 0, gh = 0;
      Display()->grab(map, out->data(), static_cast<int>(out->size()), &gw, &gh);
      out->resize(static_cast<std::size_t>(gw) * static_cast<std::size_t>(gh));
    };
    Send(map, CVD_PRESS, 200, 150);
    for (int k = 1; k <= 4; ++k) Send(map, CVD_MOVE, 200 + 15 * k, 150 - 8 * k, 0, true);
    Send(map, CVD_RELEASE, 260, 118);
    centreAfter = (record->view.x1 + record->view.x2) / 2;
    rowsPanned = cv::GetMapLayer(record, 0)->mostRowsDrawn;
    grab(&panned);
    cv::RedrawMapWindow(map);
    rowsWhole = cv::GetMapLayer(record, 0)->mostRowsDrawn;
    grab(&whole);
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  // The map moved 60 pixels to the right: its centre 60 pixels' worth to the west.
  EXPECT_NEAR(centreBefore - centreAfter, 60 * degreesPerPixel, degreesPerPixel / 4);
  // Only the states the uncovered strips meet were read and drawn.
  EXPECT_GT(rowsPanned, 0);
  EXPECT_LT(rowsPanned, rowsWhole);
  ASSERT_EQ(panned.size(), whole.size());
  ASSERT_FALSE(panned.empty());
  int differing = 0;
  for (std::size_t i = 0; i < panned.size(); ++i)
    if (panned[i] != whole[i]) ++differing;
  // Edges smoothed across a strip's border may differ in a shade.
  EXPECT_LE(differing, static_cast<int>(panned.size() / 200)) << differing << " of " << panned.size();
}

// While the pan tool drags, the picture drawn so far moves with the pointer: the window
// shows it shifted by the pixels dragged before the button is let go.
TEST(DesktopInput, ThePictureFollowsThePanDrag) {
  const std::string states = StatesTable("desktop_input_pan_follows");
  std::vector<std::uint32_t> plain, dragging;
  int w = 0, h = 0;
  const int rc = RunOnDesktop("", [&] {
    const cv::FwObject map = KansasMap(states, &w, &h);
    EXPECT_EQ(Display()->trigger("click Main/Grabber"), 1);
    auto grab = [&](std::vector<std::uint32_t> *out) {
      Dump();
      out->assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 2, 0);
      int gw = 0, gh = 0;
      Display()->grab(map, out->data(), static_cast<int>(out->size()), &gw, &gh);
      out->resize(static_cast<std::size_t>(gw) * static_cast<std::size_t>(gh));
    };
    grab(&plain);
    Send(map, CVD_PRESS, 200, 150);
    for (int k = 1; k <= 4; ++k) Send(map, CVD_MOVE, 200 + 10 * k, 150 + 5 * k, 0, true);
    grab(&dragging);
    Send(map, CVD_RELEASE, 240, 170);
    Dump();
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  ASSERT_EQ(plain.size(), dragging.size());
  ASSERT_GT(w, 100);
  int inked = 0, differing = 0;
  for (int y = 20; y < h; ++y)
    for (int x = 40; x < w; ++x) {
      const std::uint32_t was = plain[static_cast<std::size_t>(y - 20) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x - 40)];
      const std::uint32_t now = dragging[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
      if ((was & 0xFFFFFF) != 0xFFFFFF) ++inked;
      if ((was & 0xFFFFFF) != (now & 0xFFFFFF)) ++differing;
    }
  EXPECT_GT(inked, 400);   // the state lines
  EXPECT_LE(differing, inked / 20) << differing;
}

// The radius a selection drags, as the status bar's first pane shows it ("Radius: 100 mi"):
// -1 when it shows none.
double ShownRadius(const std::string &dump) {
  std::smatch m;
  const std::string status = Line(dump, "status\t");
  return std::regex_search(status, m, std::regex("Radius: ([0-9.]+) mi")) ? std::stod(m[1].str()) : -1;
}

// While the radius tool is dragged the status bar shows the radius, growing with the drag, in
// the map's distance unit (the map is 400 miles across); at the release it shows the zoom
// again. The marquee's drag shows no radius.
TEST(DesktopInput, ARadiusDragShowsItsRadiusInTheStatusBar) {
  const std::string states = StatesTable("desktop_input_radius");
  struct Look {
    std::string before, near, far, after;
  };
  Look radius, marquee;
  const int rc = RunOnDesktop("", [&] {
    int w = 0, h = 0;
    const cv::FwObject map = KansasMap(states, &w, &h);
    for (auto [command, look] : {std::pair{"1703", &radius}, std::pair{"1722", &marquee}}) {
      RunStatement(std::string("Run Menu Command ") + command);
      look->before = Dump();
      Send(map, CVD_PRESS, w / 2, h / 2);
      Send(map, CVD_MOVE, w / 2 + w / 8, h / 2, 0, true);
      look->near = Dump();
      Send(map, CVD_MOVE, w / 2 + w / 4, h / 2, 0, true);
      look->far = Dump();
      Send(map, CVD_RELEASE, w / 2 + w / 4, h / 2);
      look->after = Dump();
    }
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_EQ(ShownRadius(radius.before), -1) << Line(radius.before, "status\t");
  // An eighth of the map's width is about 50 miles, a quarter about 100.
  EXPECT_NEAR(ShownRadius(radius.near), 50, 8) << Line(radius.near, "status\t");
  EXPECT_NEAR(ShownRadius(radius.far), 100, 15) << Line(radius.far, "status\t");
  EXPECT_EQ(ShownRadius(radius.after), -1) << Line(radius.after, "status\t");
  EXPECT_NE(Line(radius.after, "status\t").find("Zoom: 400 mi"), std::string::npos) << Line(radius.after, "status\t");
  for (const std::string *d : {&marquee.before, &marquee.near, &marquee.far, &marquee.after})
    EXPECT_EQ(ShownRadius(*d), -1) << Line(*d, "status\t");
}

// A key that comes after the work's last poll for a break, and before the program waits
// again, reaches the window at once: the keys held while the work ran go before it, in the
// order they came. Typed with the text tool: "H", "e" held, then "l", "l", "o" at once.
TEST(DesktopInput, KeysHeldWhileTheProgramWorkedGoBeforeTheKeysAfterThem) {
  const std::string states = StatesTable("desktop_input_held_keys");
  std::string typed;
  int held = 0;
  const int rc = RunOnDesktop("", [&] {
    int w = 0, h = 0;
    const cv::FwObject map = KansasMap(states, &w, &h);
    RunStatement("Set Map Layer 1 Editable On");
    RunStatement("Run Menu Command 1709");
    Click(map, w / 2, h / 2);
    Key(map, 'H', false);
    held = Display()->trigger(("hold key " + std::to_string(map) + " e").c_str());
    for (int key : {'l', 'l', 'o'}) Key(map, key, false);
    RunStatement("Run Menu Command 1701");
    RunStatement("Fetch Last From states");
    typed = EvalTextQuiet("ObjectInfo(states.obj, 3)");
    RunStatement("Rollback Table states");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  ASSERT_EQ(held, 1);
  EXPECT_EQ(typed, "Hello");
}

// A region drawn by the pointer in a map shown in another projection than its table's (a
// conic map over the states in degrees): once selected, its corner handles stand at the
// corners of the square the user drew, not round its stored box's corners converted one by
// one (those stand well outside it in a conic map).
TEST(DesktopInput, HandlesOfARegionInAConicMapStandAtTheCornersDrawn) {
  const std::string states = StatesTable("desktop_input_handles");
  cv::IntRect box{};
  int selected = 0;
  const int rc = RunOnDesktop("", [&] {
    int w = 0, h = 0;
    const cv::FwObject map = KansasMap(states, &w, &h);
    RunStatement("Set Map CoordSys Earth Projection 9, 62, \"m\", -96, 23, 20, 60, 0, 0");
    RunStatement("Set Map Center (-98.4, 38.5) Zoom 8000 Units \"mi\"");
    RunStatement("Set Map Layer 1 Editable On");
    const int x1 = w / 8, y1 = h / 8, x2 = w / 8 + 80, y2 = h / 8 + 80;
    RunStatement("Run Menu Command 1714");
    Click(map, x1, y1);
    Click(map, x2, y1);
    Click(map, x2, y2);
    Click(map, x1, y2);
    Send(map, CVD_DOUBLE_CLICK, x1, y2);
    Send(map, CVD_RELEASE, x1, y2);
    RunStatement("Run Menu Command 1701");
    RunStatement("Select * From states Where RowID = " + EvalTextQuiet("TableInfo(states, 8)"));
    selected = cv::GetSelectionHandles(map, nullptr, &box, nullptr);
    RunStatement("Rollback Table states");
    box.x1 -= x1;
    box.y1 -= y1;
    box.x2 -= x2;
    box.y2 -= y2;
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  ASSERT_EQ(selected, 1);
  for (int off : {box.x1, box.y1, box.x2, box.y2})
    EXPECT_LE(std::abs(off), 1) << box.x1 << " " << box.y1 << " " << box.x2 << " " << box.y2;
}

}  // namespace desktop_input_test
}  // namespace
