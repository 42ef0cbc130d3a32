// The mouse tools in a layout window, driven by the window's own mouse events: picking
// and adding to the selection, moving and sizing objects, selecting by a dragged box,
// drawing new objects and frames on the page, zooming by click and by box, and moving
// the page with the grabber.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "layout_support.h"
#include "windows/layout/layout_window.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "object_handle.h"
#include "objects/object_record.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"
#include "windows/map/object_info_dialog.h"
#include "platform/graphics/graphics.h"
#include "queries/queries.h"
#include "tables/rows/row_fetch.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace {
namespace layout_tools_test {

using layouttest::RunStatement;

struct Placed {
  int type = 0;
  cv::DblRect rect;   // inches
  bool selected = false;
  std::uint32_t frameWindow = 0;
};

class LayoutTools : public ::testing::Test {
 protected:
  void SetUp() override {
    layouttest::PrepareDrawing();
    folder_ = cvtest::FreshFolder("layout-tools");
    ASSERT_EQ(RunStatement("Layout Width 6 Units \"in\" Height 5 Units \"in\""), 1);
    layout_ = layouttest::FrontLayout();
    ASSERT_EQ(RunStatement("Set CoordSys Layout Units \"in\""), 1);
    ASSERT_EQ(RunStatement("Create Rect (1, 1) (2, 2) Brush (2, 65280, 16777215)"), 1);
    ASSERT_EQ(RunStatement("Create Rect (1.5, 1.5) (3, 3) Brush (2, 255, 16777215)"), 1);
    ASSERT_EQ(RunStatement("Create Ellipse (4, 1) (5, 2)"), 1);
    // Actual size about a known point: one page inch is as many pixels as the screen has.
    ASSERT_EQ(RunStatement("Set Layout Zoom 100 Center (3, 2.5)"), 1);
    cv::ClearSelection();
    cv::SetCurrentMapToolQuiet(cv::kToolSelect);
  }
  void TearDown() override {
    cv::SetCurrentMapToolQuiet(cv::kToolSelect);
    cv::CloseAllAppWindows();
    RunStatement("Close All");
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
  cv::LayoutRecord *L() { return cv::GetLayoutRecord(layout_); }
  cv::IntPoint Pixel(double x, double y) {
    cv::LayoutRecord *l = L();
    const cv::IntRect a = cv::LayoutViewArea(layout_, l);
    const double sx = (a.x2 - a.x1) / (l->view.x2 - l->view.x1), sy = (a.y2 - a.y1) / (l->view.y2 - l->view.y1);
    return cv::IntPoint{static_cast<std::int32_t>(std::lround(a.x1 + (x - l->view.x1) * sx)),
                        static_cast<std::int32_t>(std::lround(a.y1 + (y - l->view.y1) * sy))};
  }
  double InchesPerPixel() {
    cv::LayoutRecord *l = L();
    const cv::IntRect a = cv::LayoutViewArea(layout_, l);
    return (l->view.x2 - l->view.x1) / (a.x2 - a.x1);
  }
  void Send(std::uint32_t code, cv::IntPoint p, bool shift = false) {
    cv::WindowEvent e{};
    e.code = code;
    e.position = cv::PackToolPoint(p.x, p.y);
    e.shift = shift ? 1 : 0;
    cv::DispatchWindowEvent(layout_, &e);
  }
  void Click(double x, double y, bool shift = false) {
    const cv::IntPoint p = Pixel(x, y);
    Send(cv::kEvMouseDown, p, shift);
    Send(cv::kEvMouseUp, p, shift);
  }
  void Drag(double x1, double y1, double x2, double y2, bool shift = false) {
    const cv::IntPoint a = Pixel(x1, y1), b = Pixel(x2, y2);
    Send(cv::kEvMouseDown, a, shift);
    Send(cv::kEvMouseMove, cv::IntPoint{(a.x + b.x) / 2, (a.y + b.y) / 2}, shift);
    Send(cv::kEvMouseMove, b, shift);
    Send(cv::kEvMouseUp, b, shift);
  }
  std::vector<Placed> Objects() {
    std::vector<Placed> out;
    cv::TableRecord *t = cv::GetLayoutTable(layout_);
    cv::RowCursor cursor;
    if (!cv::RowCursorOpen(&cursor, t)) return out;
    cv::ObjectHandle handle = nullptr;
    cv::ObjectRecord *o = nullptr;
    if (cv::NewObject(&handle, &o, cv::kObjPoint, 0)) {
      while (cv::RowCursorNext(&cursor, 1, o)) {
        Placed p;
        p.type = o->type;
        p.rect = cv::DblRect{o->mbr.x1 / 1440.0, o->mbr.y1 / 1440.0, o->mbr.x2 / 1440.0, o->mbr.y2 / 1440.0};
        p.selected = cv::IsRowSelected(t, static_cast<std::int32_t>(o->rowId)) != 0;
        if (o->type == cv::kObjFrame) p.frameWindow = o->u.frame.frameWindow;
        out.push_back(p);
      }
      cv::FreeObject(&handle);
    }
    cv::RowCursorClose(&cursor);
    return out;
  }
  std::string Selected() {
    std::string s;
    for (const Placed &p : Objects()) s += p.selected ? '1' : '0';
    return s;
  }
  std::string folder_;
  cv::FwObject layout_ = 0;
};

TEST_F(LayoutTools, ClicksPickTheFrontObjectAndShiftAddsOrTakesAway) {
  struct Step {
    double x, y;
    bool shift;
    const char *selected;
  };
  const Step steps[] = {
      {1.75, 1.75, false, "010"},   // where both rectangles lie: the later one, drawn in front
      {1.2, 1.2, false, "100"},     // only the first there
      {4.5, 1.5, true, "101"},      // Shift adds the ellipse
      {1.2, 1.2, true, "001"},      // and takes the first away again
      {5.5, 4.0, false, "000"},     // a click on empty page clears the selection
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.selected);
    Click(s.x, s.y, s.shift);
    EXPECT_EQ(Selected(), s.selected);
  }
}

// A double click on an object with the select tool opens that object's dialog, the
// object alone selected (as in a map); one on the empty page opens nothing.
TEST_F(LayoutTools, ADoubleClickOpensTheObjectsDialog) {
  auto doubleClick = [&](double x, double y) {
    const cv::IntPoint p = Pixel(x, y);
    Send(cv::kEvMouseDown, p);
    Send(cv::kEvMouseUp, p);
    Send(cv::kEvDoubleClick, p);
    Send(cv::kEvMouseUp, p);
  };
  Click(1.2, 1.2);
  Click(4.5, 1.5, true);
  ASSERT_EQ(Selected(), "101");
  // The ellipse's centre moved half an inch to the right in its dialog.
  cv::PushScriptedDialog({cv::kObjectInfoEllipse, {cv::FwType(4, "5"), cv::FwPress(1)}});
  doubleClick(4.5, 1.5);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(Selected(), "001");
  const std::vector<Placed> after = Objects();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_NEAR(after[2].rect.x1, 4.5, 1e-3);
  EXPECT_NEAR(after[2].rect.x2, 5.5, 1e-3);
  cv::PushScriptedDialog({cv::kObjectInfoEllipse, {cv::FwPress(2)}});
  doubleClick(5.8, 4.0);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 1u);
  cv::ClearScriptedDialogs();
}

TEST_F(LayoutTools, DraggingTheSelectionMovesEveryObjectOfIt) {
  Click(1.2, 1.2);
  Click(4.5, 1.5, true);
  ASSERT_EQ(Selected(), "101");
  Drag(1.2, 1.2, 2.2, 1.7);
  const std::vector<Placed> o = Objects();
  ASSERT_EQ(o.size(), 3u);
  const double tol = 1.5 * InchesPerPixel();
  EXPECT_NEAR(o[0].rect.x1, 2.0, tol);
  EXPECT_NEAR(o[0].rect.y1, 1.5, tol);
  EXPECT_NEAR(o[0].rect.x2 - o[0].rect.x1, 1.0, 1e-3);
  EXPECT_NEAR(o[2].rect.x1, 5.0, tol);
  EXPECT_NEAR(o[2].rect.y1, 1.5, tol);
  // The unselected rectangle stays.
  EXPECT_NEAR(o[1].rect.x1, 1.5, 1e-3);
  EXPECT_EQ(Selected(), "101");
  EXPECT_EQ(L()->modified, 1);
  // A press and release without moving moves nothing.
  Click(2.5, 2.0);
  EXPECT_NEAR(Objects()[0].rect.x1, o[0].rect.x1, 1e-9);
}

TEST_F(LayoutTools, DraggingACornerOfTheOneSelectedObjectSizesIt) {
  Click(4.5, 1.5);
  ASSERT_EQ(Selected(), "001");
  Drag(5, 2, 5.5, 3);   // the lower right corner
  const std::vector<Placed> o = Objects();
  const double tol = 1.5 * InchesPerPixel();
  EXPECT_NEAR(o[2].rect.x1, 4, tol);
  EXPECT_NEAR(o[2].rect.y1, 1, tol);
  EXPECT_NEAR(o[2].rect.x2, 5.5, tol);
  EXPECT_NEAR(o[2].rect.y2, 3, tol);
  EXPECT_EQ(o[2].type, cv::kObjEllipse);
  Drag(4, 1, 3.5, 0.5);  // the upper left one
  const std::vector<Placed> p = Objects();
  EXPECT_NEAR(p[2].rect.x1, 3.5, tol);
  EXPECT_NEAR(p[2].rect.y1, 0.5, tol);
  EXPECT_NEAR(p[2].rect.x2, 5.5, tol);
}

TEST_F(LayoutTools, ADraggedBoxSelectsWhatLiesWhollyInIt) {
  struct Case {
    int tool;
    double x1, y1, x2, y2;
    const char *selected;
  };
  const Case cases[] = {
      {cv::kToolSelect, 0.5, 0.5, 3.2, 3.2, "110"},
      {cv::kToolSelect, 0.5, 0.5, 2.5, 2.5, "100"},            // the second pokes out
      {cv::kToolMarqueeSelect, 3.8, 0.8, 5.2, 2.2, "001"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.selected);
    cv::SetCurrentMapToolQuiet(c.tool);
    Drag(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Selected(), c.selected);
  }
}

TEST_F(LayoutTools, DrawingToolsMakeObjectsOnThePage) {
  struct Case {
    int tool, type;
  };
  const Case cases[] = {{cv::kToolRect, cv::kObjRect},
                        {cv::kToolRoundRect, cv::kObjRoundrect},
                        {cv::kToolEllipse, cv::kObjEllipse},
                        {cv::kToolLine, cv::kObjLine}};
  const double tol = 1.5 * InchesPerPixel();
  std::size_t count = Objects().size();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    cv::SetCurrentMapToolQuiet(c.tool);
    // A click alone draws nothing.
    Click(3.5, 3.5);
    ASSERT_EQ(Objects().size(), count);
    Drag(4, 4.5, 3, 3.5);
    const std::vector<Placed> o = Objects();
    ASSERT_EQ(o.size(), count + 1);
    ++count;
    EXPECT_EQ(o.back().type, c.type);
    EXPECT_NEAR(o.back().rect.x1, 3, tol);
    EXPECT_NEAR(o.back().rect.y1, 3.5, tol);
    EXPECT_NEAR(o.back().rect.x2, 4, tol);
    EXPECT_NEAR(o.back().rect.y2, 4.5, tol);
  }
  EXPECT_EQ(L()->modified, 1);
}

// A frame drawn with the frame tool is offered, in its dialog, the window most worth
// framing: a map no frame shows, then a browser no frame shows, the theme legend of a framed
// map, and with every window framed the first of them. OK stores the frame with what the
// dialog changed, Cancel makes none; with no window to frame it is stored empty at once.
TEST_F(LayoutTools, TheFrameToolOffersAWindowInTheFramesDialog) {
  cv::SetCurrentMapToolQuiet(cv::CommandToTool(1719));
  cv::PushScriptedDialog({cv::kObjectInfoFrame, {cv::FwPress(2)}});
  Drag(0.5, 0.5, 0.9, 0.9);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 1u);
  cv::ClearScriptedDialogs();
  std::vector<Placed> o = Objects();
  ASSERT_EQ(o.size(), 4u);
  EXPECT_EQ(o[3].type, cv::kObjFrame);
  EXPECT_EQ(o[3].frameWindow, 0u);

  const std::string states = cvtest::CopyFixtureTable("us/states", folder_);
  ASSERT_EQ(RunStatement("Open Table \"" + states + "\" As states"), 1);
  ASSERT_EQ(RunStatement("Browse * From states"), 1);
  ASSERT_EQ(RunStatement("Map From states"), 1);
  const cv::FwObject map = cv::GetTopWindowOfType(cv::kWinMap);
  const cv::FwObject browser = cv::GetTopWindowOfType(cv::kWinBrowser);
  cv::FwObject legend = 0;
  const double tol = 1.5 * InchesPerPixel();
  struct Case {
    const char *what;
    std::vector<cv::FwScriptStep> steps;
    const cv::FwObject *shows;  // null: no frame made
    double x1, x2;             // the stored frame's sides, inches
  };
  const Case cases[] = {
      {"a map no frame shows", {cv::FwPress(1)}, &map, 3, 5},
      {"cancelled", {cv::FwPress(2)}, nullptr, 0, 0},
      {"a browser no frame shows, made narrower", {cv::FwType(10, "1.5"), cv::FwPress(1)},
       &browser, 3.25, 4.75},
      {"the theme legend of the framed map", {cv::FwPress(1)}, &legend, 3, 5},
      {"every window framed: the first in the window list", {cv::FwPress(1)},
       &browser, 3, 5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.shows == &legend) {
      ASSERT_EQ(RunStatement("Shade states With area_sqdeg Ranges 0 : 20 Brush (2, 255, 16777215), "
                             "20 : 400 Brush (2, 16711680, 16777215)"),
                1);
      ASSERT_EQ(RunStatement("Create Legend From Window " + std::to_string(static_cast<long>(map))), 1);
      legend = static_cast<cv::FwObject>(std::stoll(layouttest::EvalTextQuiet("FrontWindow()")));
      ASSERT_NE(legend, 0);
    }
    cv::ActivateAppWindow(layout_);
    cv::MakeWindowFront(layout_);
    cv::SetCurrentMapToolQuiet(cv::CommandToTool(1719));
    const std::size_t before = Objects().size();
    cv::PushScriptedDialog({cv::kObjectInfoFrame, c.steps});
    Drag(3, 3, 5, 4.5);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    cv::ClearScriptedDialogs();
    o = Objects();
    if (!c.shows) {
      EXPECT_EQ(o.size(), before);
      continue;
    }
    ASSERT_EQ(o.size(), before + 1);
    EXPECT_EQ(o.back().type, cv::kObjFrame);
    EXPECT_EQ(o.back().frameWindow, cv::FrameWindowKey(*c.shows));
    EXPECT_NEAR(o.back().rect.x1, c.x1, tol);
    EXPECT_NEAR(o.back().rect.x2, c.x2, tol);
    EXPECT_NEAR(o.back().rect.y1, 3, tol);
    EXPECT_NEAR(o.back().rect.y2, 4.5, tol);
  }
}

TEST_F(LayoutTools, ZoomToolsByClickAndByBoxAndTheGrabber) {
  cv::LayoutRecord *l = L();
  const double zoom = l->zoom;
  cv::SetCurrentMapToolQuiet(cv::kToolZoomIn);
  Click(3, 2.5);
  EXPECT_NEAR(l->zoom, zoom * 2, 1e-9);
  cv::SetCurrentMapToolQuiet(cv::kToolZoomOut);
  Click(3, 2.5);
  EXPECT_NEAR(l->zoom, zoom, 1e-9);
  // A box dragged with the zoom-in tool fills the view.
  cv::SetCurrentMapToolQuiet(cv::kToolZoomIn);
  Drag(2, 2, 3, 2.5);
  EXPECT_NEAR((l->view.x1 + l->view.x2) / 2, 2.5, 0.02);
  EXPECT_LE(l->view.x2 - l->view.x1, 1.02 * std::max(1.0, 0.5 * (l->view.x2 - l->view.x1) / (l->view.y2 - l->view.y1)));
  const double inZoom = l->zoom;
  EXPECT_GT(inZoom, zoom * 2);
  // The previous view is the one before the box.
  ASSERT_EQ(RunStatement("Run Menu Command 905"), 1);
  EXPECT_NEAR(l->zoom, zoom, 1e-9);
  // Zooming out by a box half the window's width halves the zoom.
  cv::SetCurrentMapToolQuiet(cv::kToolZoomOut);
  const cv::IntRect area = cv::LayoutViewArea(layout_, l);
  const int w = area.x2 - area.x1, h = area.y2 - area.y1;
  const cv::IntPoint a{area.x1 + w / 4, area.y1 + h / 4}, b{a.x + w / 2, a.y + h / 2};
  Send(cv::kEvMouseDown, a);
  Send(cv::kEvMouseMove, b);
  Send(cv::kEvMouseUp, b);
  EXPECT_NEAR(l->zoom, zoom * (w / 2) / w, 0.01 * zoom);
  // The grabber moves the page with the pointer.
  ASSERT_EQ(RunStatement("Set Layout Zoom 200 Center (3, 2.5)"), 1);
  cv::SetCurrentMapToolQuiet(cv::kToolPan);
  Drag(3, 2.5, 2.5, 2.25);
  EXPECT_NEAR((l->view.x1 + l->view.x2) / 2, 3.5, 2 * InchesPerPixel());
  EXPECT_NEAR((l->view.y1 + l->view.y2) / 2, 2.75, 2 * InchesPerPixel());
}

TEST_F(LayoutTools, ToolsALayoutDoesNotTakeActAsSelectAndOtherButtonsAreIgnored) {
  EXPECT_EQ(cv::IsLayoutToolAllowed(cv::kToolInfo), 0);
  EXPECT_EQ(cv::IsLayoutToolAllowed(cv::kToolPolyline), 1);
  cv::SetCurrentMapToolQuiet(cv::kToolInfo);
  Click(4.5, 1.5);
  EXPECT_EQ(Selected(), "001");
  // A right-button press takes nothing.
  cv::SetCurrentMapToolQuiet(cv::kToolSelect);
  cv::WindowEvent e{};
  e.code = cv::kEvMouseDown;
  e.button = 1;
  const cv::IntPoint p = Pixel(1.2, 1.2);
  e.position = cv::PackToolPoint(p.x, p.y);
  cv::DispatchWindowEvent(layout_, &e);
  e.code = cv::kEvMouseUp;
  cv::DispatchWindowEvent(layout_, &e);
  EXPECT_EQ(Selected(), "001");
  // Esc drops a drag in progress: the release then moves nothing.
  const std::vector<Placed> before = Objects();
  const cv::IntPoint a = Pixel(4.5, 1.5), b = Pixel(5, 2);
  Send(cv::kEvMouseDown, a);
  Send(cv::kEvMouseMove, b);
  cv::WindowEvent key{};
  key.code = cv::kEvKey;
  key.param1 = 27;
  cv::DispatchWindowEvent(layout_, &key);
  Send(cv::kEvMouseUp, b);
  EXPECT_NEAR(Objects()[2].rect.x1, before[2].rect.x1, 1e-9);
}

// The selected objects show on the screen: a black handle at each corner of the object's
// box, where a press sizes it; the marks go with the selection, however it changes.
TEST_F(LayoutTools, TheSelectedObjectsShowHandlesAtTheirCorners) {
  // Dark pixels in the square of a handle at a page point of the window's own picture.
  auto handleAt = [&](double x, double y) {
    cv::FwObject t = cv::GetOffscreenTarget(layout_);
    if (!t) return false;
    const cv::IntPoint p = Pixel(x, y);
    int dark = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) dark += (cv::GetDrawPixel(t, p.x + dx, p.y + dy) & 0xFFFFFF) == 0;
    return dark == 9;
  };
  struct Step {
    const char *action;   // a click "x,y" (with '+' for Shift) or a statement
    const char *selected;
    bool ellipse, first;  // handles at the ellipse's and the first rectangle's corners
  };
  const Step steps[] = {
      {"4.5,1.5", "001", true, false},
      {"+1.2,1.2", "101", true, true},
      {"Run Menu Command 304", "000", false, false},   // Unselect All
      {"1.2,1.2", "100", false, true},
      {"5.5,4", "000", false, false},                  // a click on empty page
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.action);
    const std::string a = s.action;
    if (a[0] == 'R') {
      ASSERT_EQ(RunStatement(a), 1);
    } else {
      const bool shift = a[0] == '+';
      const std::string xy = shift ? a.substr(1) : a;
      Click(std::stod(xy), std::stod(xy.substr(xy.find(',') + 1)), shift);
    }
    ASSERT_EQ(Selected(), s.selected);
    // The ellipse's box corners lie off the ellipse, on white page; the first
    // rectangle's top left corner is off the second rectangle.
    for (const cv::DblPoint c : {cv::DblPoint{4, 1}, cv::DblPoint{5, 1}, cv::DblPoint{5, 2}, cv::DblPoint{4, 2}})
      EXPECT_EQ(handleAt(c.x, c.y), s.ellipse) << c.x << "," << c.y;
    EXPECT_EQ(handleAt(1, 1), s.first);
  }
  // A drawn picture for output has no marks.
  Click(4.5, 1.5);
  cv::FwObject page = layouttest::DrawLayoutImage(layout_, 0, 0, 6, 5, 600, 500);
  EXPECT_EQ(cv::GetDrawPixel(page, 400, 100) & 0xFFFFFF, 0xFFFFFFu);
  cv::DestroyDrawTarget(page);
}

// The text tool types a text on the page: what is typed shows at once where the click was,
// and another tool stores it as a text object of the layout there, one object for the
// whole text.
TEST_F(LayoutTools, TheTextToolTypesATextOnThePage) {
  struct FontBack {
    ~FontBack() { RunStatement("Set Style Font (\"\", 0, 0, 0)"); }
  } fontBack;
  ASSERT_EQ(RunStatement("Set Style Font (\"DejaVu Sans\", 0, 24, 0)"), 1);
  auto ink = [&] {
    cv::FwObject t = cv::GetOffscreenTarget(layout_);
    if (!t) return -1;
    const cv::IntPoint a = Pixel(0.5, 3.9), b = Pixel(2.5, 4.8);
    int n = 0;
    for (int y = a.y; y < b.y; ++y)
      for (int x = a.x; x < b.x; ++x) n += (cv::GetDrawPixel(t, x, y) & 0xFFFFFF) != 0xFFFFFF;
    return n;
  };
  const int before = ink();
  ASSERT_EQ(before, 0);
  cv::SetCurrentMapToolQuiet(cv::kToolText);
  Click(0.6, 4.0);
  EXPECT_EQ(cv::IsTextTypingIn(layout_), 1);
  for (int key : {'N', 'o', 't', 'e', '5'}) {   // a digit types too, it does not zoom
    cv::WindowEvent e{};
    e.code = cv::kEvKey;
    e.param1 = static_cast<std::uintptr_t>(key);
    cv::DispatchWindowEvent(layout_, &e);
  }
  EXPECT_STREQ(cv::TypedText(), "Note5");
  EXPECT_GT(ink(), 20);
  EXPECT_EQ(Objects().size(), 3u);
  cv::SetCurrentMapTool(cv::kToolSelect);
  EXPECT_EQ(cv::IsTextTyping(), 0);
  const std::vector<Placed> o = Objects();
  ASSERT_EQ(o.size(), 4u);
  EXPECT_EQ(o[3].type, cv::kObjText);
  EXPECT_NEAR(o[3].rect.x1, 0.6, 0.05);
  EXPECT_GT(o[3].rect.x2, o[3].rect.x1 + 0.3);
  EXPECT_EQ(L()->modified, 1);
  EXPECT_GT(ink(), 20);
}

// A command picked from the menus while a text is being typed on the page reaches the page
// first and stores the text, whichever part of the program then runs the command (File >
// Save Workspace then writes the text the page shows). A scroll stores it too; only a Paste
// of plain text goes on typing.
TEST_F(LayoutTools, APickedCommandOrAScrollStoresTheTypedTextFirst) {
  struct Step {
    const char *what;
    std::uint32_t code;
    std::int32_t command;
    bool stores;
  } const steps[] = {
      {"Redraw Window picked", cv::kEvCommand, 610, true},
      {"Tile Windows picked", cv::kEvCommand, 612, true},
      {"a scroll", cv::kEvVScroll, 0, true},
      {"Paste of plain text", cv::kEvCommand, 204, false},
  };
  std::size_t objects = Objects().size();
  double x = 0.6;
  for (const Step &s : steps) {
    SCOPED_TRACE(s.what);
    if (s.command == 204) cv::SetClipboardFormatData(cv::kFwClipboardText, nullptr, "more", 5);
    cv::SetCurrentMapToolQuiet(cv::kToolText);
    Click(x, 4.0);
    x += 1.2;
    ASSERT_EQ(cv::IsTextTypingIn(layout_), 1);
    for (int key : {'N', 'o', 't', 'e'}) {
      cv::WindowEvent e{};
      e.code = cv::kEvKey;
      e.param1 = static_cast<std::uintptr_t>(key);
      cv::DispatchWindowEvent(layout_, &e);
    }
    // As the frame hands a menu pick on: a command event to the window in front.
    std::int32_t command = s.command;
    cv::WindowEvent e{};
    e.code = s.code;
    if (s.code == cv::kEvCommand) {
      e.param1 = cv::kEvCommand;
      e.param2 = reinterpret_cast<std::uintptr_t>(&command);
    }
    cv::DispatchWindowEvent(layout_, &e);
    EXPECT_EQ(cv::IsTextTyping(), s.stores ? 0 : 1);
    const std::vector<Placed> o = Objects();
    ASSERT_EQ(o.size(), objects + (s.stores ? 1 : 0));
    if (s.stores) { EXPECT_EQ(o.back().type, cv::kObjText); }
    objects = o.size();
    // Another tool stores what is still typed.
    cv::SetCurrentMapTool(cv::kToolSelect);
    if (!s.stores) {
      EXPECT_EQ(cv::IsTextTyping(), 0);
      ASSERT_EQ(Objects().size(), ++objects);
    }
  }
}

}  // namespace layout_tools_test
}  // namespace
