// Get Info in a layout: with exactly one object selected the command is offered and opens
// the object's information dialog in the layout's paper units; what the user changes is stored
// into the object's row as one undo step, a cancelled dialog changes nothing, and a frame
// shows which window it frames and at what scale a map.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/dialog_answers.h"
#include "coordsys/coordsys.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_poll.h"
#include "foundation/error_stack.h"
#include "interchange/object_text.h"
#include "language/interpreter/interpreter.h"
#include "layout_support.h"
#include "windows/layout/layout_window.h"
#include "menus/menu_records.h"
#include "object_handle.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/framework/fw_menus.h"
#include "platform/framework/fw_window_services.h"
#include "windows/map/map_window.h"
#include "tables/rows/row_fetch.h"
#include "foundation/units.h"
#include "windows/registry/window_registry.h"
#include "test_support.h"

namespace {
namespace layout_object_info_test {

using layouttest::RunStatement;

class LayoutObjectInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    layouttest::PrepareDrawing();
    folder_ = cvtest::FreshFolder("layout-object-info");
    cv::ResetFwMenuState();
    ASSERT_EQ(RunStatement("Layout Width 8 Units \"in\" Height 6 Units \"in\""), 1);
    ASSERT_EQ(RunStatement("Set CoordSys Layout Units \"in\""), 1);
  }
  void TearDown() override {
    cv::ForgetDialogAnswers();
    cv::CloseAllAppWindows();
    RunStatement("Close All");
    cv::ResetFwMenuState();
    cv::ClearErrors();
  }
  void Refresh() {
    cv::FwObject w = layouttest::FrontLayout();
    cv::ActivateAppWindow(w);
    cv::UpdateLayoutWindowMenus(w, layouttest::FrontRecord());
  }
  // The first object's bounds in inches.
  cv::DblRect FirstRect() {
    cv::DblRect out{-1, -1, -1, -1};
    cv::RowCursor cursor;
    if (!cv::RowCursorOpen(&cursor, layouttest::FrontRecord()->table)) return out;
    cv::ObjectHandle handle = nullptr;
    cv::ObjectRecord *o = nullptr;
    if (cv::NewObject(&handle, &o, cv::kObjPoint, 0)) {
      if (cv::RowCursorNext(&cursor, 1, o))
        out = cv::DblRect{o->mbr.x1 / 1440.0, o->mbr.y1 / 1440.0, o->mbr.x2 / 1440.0, o->mbr.y2 / 1440.0};
      cv::FreeObject(&handle);
    }
    cv::RowCursorClose(&cursor);
    return out;
  }
  int Answer(const std::string &answers) {
    const std::string path = folder_ + "/answers" + std::to_string(++count_) + ".txt";
    cvtest::WriteWhole(path, answers);
    EXPECT_TRUE(cv::LoadDialogAnswersFile(path.c_str()));
    const int ok = RunStatement("Run Menu Command 207");
    EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
    cv::ForgetDialogAnswers();
    return ok;
  }
  std::string folder_;
  int count_ = 0;
};

void ExpectRect(const cv::DblRect &r, double x1, double y1, double x2, double y2) {
  EXPECT_NEAR(r.x1, x1, 1e-3);
  EXPECT_NEAR(r.y1, y1, 1e-3);
  EXPECT_NEAR(r.x2, x2, 1e-3);
  EXPECT_NEAR(r.y2, y2, 1e-3);
}

TEST_F(LayoutObjectInfo, TheDialogChangesTheOneSelectedObjectAsOneUndoStep) {
  struct Case {
    const char *create;
    const char *answers;
    cv::DblRect after;
  };
  const Case cases[] = {
      // A new width keeps the centre.
      {"Create Rect (1, 1) (2, 2)", "dialog 3440\nset 10 3\nok\n", {0, 1, 3, 2}},
      // New bounds win.
      {"Create Rect (1, 1) (2, 2)", "dialog 3440\nset 4 0.5\nset 7 4\nok\n", {0.5, 1, 2, 4}},
      // A moved centre moves the ellipse.
      {"Create Ellipse (1, 1) (3, 2)", "dialog 3430\nset 4 4\nok\n", {3, 1, 5, 2}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.create);
    ASSERT_EQ(RunStatement("Delete From " + std::string(layouttest::FrontRecord()->table->name)), 1);
    ASSERT_EQ(RunStatement(c.create), 1);
    const cv::DblRect before = FirstRect();
    ASSERT_EQ(RunStatement("Run Menu Command 303"), 1);
    Refresh();
    EXPECT_EQ(cv::IsMenuCommandShownEnabled(207), 1);
    ASSERT_EQ(Answer(c.answers), 1);
    ExpectRect(FirstRect(), c.after.x1, c.after.y1, c.after.x2, c.after.y2);
    ASSERT_EQ(RunStatement("Run Menu Command 201"), 1);
    ExpectRect(FirstRect(), before.x1, before.y1, before.x2, before.y2);
  }
}

TEST_F(LayoutObjectInfo, CancelledOrUnchangedLeavesTheObjectAndTwoSelectedGreyTheCommand) {
  ASSERT_EQ(RunStatement("Create Rect (1, 1) (2, 2)"), 1);
  ASSERT_EQ(RunStatement("Run Menu Command 303"), 1);
  ASSERT_EQ(Answer("dialog 3440\nset 10 3\ncancel\n"), 1);
  ExpectRect(FirstRect(), 1, 1, 2, 2);
  ASSERT_EQ(Answer("dialog 3440\nok\n"), 1);
  ExpectRect(FirstRect(), 1, 1, 2, 2);

  ASSERT_EQ(RunStatement("Create Rect (3, 3) (4, 4)"), 1);
  ASSERT_EQ(RunStatement("Run Menu Command 303"), 1);
  Refresh();
  EXPECT_EQ(cv::IsMenuCommandShownEnabled(207), 0);
}

// A frame's dialog: its bounds like a rectangle's, the window it shows chosen from the
// document windows, and for a map the scale it shows the map at: a wider frame keeps
// the map's scale (the map's zoom grows with it), a scale entered sets the map's zoom.
class LayoutFrameInfo : public LayoutObjectInfo {
 protected:
  void SetUp() override {
    LayoutObjectInfo::SetUp();
    const std::string states = cvtest::CopyFixtureTable("us/states", folder_);
    ASSERT_EQ(RunStatement("Open Table \"" + states + "\" As states"), 1);
    ASSERT_EQ(RunStatement("Map From states Width 4 Units \"in\" Height 3 Units \"in\""), 1);
    map_ = cv::GetTopWindowOfType(cv::kWinMap);
    ASSERT_EQ(RunStatement("Browse * From states"), 1);
    browser_ = cv::GetTopWindowOfType(cv::kWinBrowser);
    ASSERT_EQ(RunStatement("Set Map Window " + std::to_string(static_cast<long>(map_)) + " Zoom 1000 Units \"mi\""), 1);
    cv::ActivateAppWindow(layout_ = FindLayout());
  }
  static cv::FwObject FindLayout() { return cv::GetTopWindowOfType(cv::kWinLayout); }
  std::string Title(cv::FwObject w) {
    char title[120] = "";
    int type = 0;
    cv::GetWindowTypeAndData(w, &type, nullptr);
    cv::GetWindowTitle(type, w, title, sizeof title);
    return title;
  }
  double MapZoomMiles() {
    const cv::MapWindowRecord *map = cv::GetMapRecord(map_);
    if (!map) return -1;
    cv::DblPoint centre{};
    double zoom = 0;
    cv::GetMapCentreZoom(map, &centre, &zoom);
    cv::ConvertUnits(&zoom, cv::kUnitMile, zoom, map->distanceFormat.unit);
    return zoom;
  }
  std::uint32_t FirstFrameWindow() {
    std::uint32_t key = 0xFFFFFFFF;
    cv::RowCursor cursor;
    if (!cv::RowCursorOpen(&cursor, layouttest::FrontRecord()->table)) return key;
    cv::ObjectHandle handle = nullptr;
    cv::ObjectRecord *o = nullptr;
    if (cv::NewObject(&handle, &o, cv::kObjPoint, 0)) {
      if (cv::RowCursorNext(&cursor, 1, o) && o->type == cv::kObjFrame) key = o->u.frame.frameWindow;
      cv::FreeObject(&handle);
    }
    cv::RowCursorClose(&cursor);
    return key;
  }
  void SelectOnlyFrame(const std::string &create) {
    ASSERT_EQ(RunStatement("Delete From " + std::string(layouttest::FrontRecord()->table->name)), 1);
    ASSERT_EQ(RunStatement(create), 1);
    ASSERT_EQ(RunStatement("Run Menu Command 303"), 1);
    Refresh();
    EXPECT_EQ(cv::IsMenuCommandShownEnabled(207), 1);
  }
  cv::FwObject map_ = 0, browser_ = 0, layout_ = 0;
};

TEST_F(LayoutFrameInfo, GeometryScaleAndWindowChangeAsOneUndoStep) {
  const std::string mapFrame = "Create Frame (1, 1) (3, 2) Title \"" + Title(map_) + "\" FillFrame On";
  struct Case {
    std::string create, answers;
    cv::DblRect after;
    double zoom;  // the map's zoom afterwards, miles
  };
  const Case cases[] = {
      // A wider frame keeps the map's scale: 500 mi an inch over 4 inches.
      {mapFrame, "dialog 3490\nset 10 4\nok\n", {0, 1, 4, 2}, 2000},
      // The scale entered sets the zoom over the frame's width.
      {mapFrame, "dialog 3490\nset 14 100\nok\n", {1, 1, 3, 2}, 200},
      // Both: the scale entered over the new width.
      {mapFrame, "dialog 3490\nset 6 5\nset 14 10\nok\n", {1, 1, 5, 2}, 40},
      // A taller frame is no change of scale.
      {mapFrame, "dialog 3490\nset 11 3\nok\n", {1, 0, 3, 3}, 1000},
      // A frame of no window takes its bounds alone.
      {"Create Frame (1, 1) (3, 2) Title \"nothing\"", "dialog 3490\nset 8 4\nok\n", {3, 1, 5, 2}, 1000},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.answers);
    ASSERT_EQ(RunStatement("Set Map Window " + std::to_string(static_cast<long>(map_)) + " Zoom 1000 Units \"mi\""), 1);
    SelectOnlyFrame(c.create);
    const cv::DblRect before = FirstRect();
    ASSERT_EQ(Answer(c.answers), 1);
    ExpectRect(FirstRect(), c.after.x1, c.after.y1, c.after.x2, c.after.y2);
    EXPECT_NEAR(MapZoomMiles(), c.zoom, 1e-6 * c.zoom);
    // A new scale alone writes no row: there is no step of the frame to undo then.
    if (c.after.x1 == before.x1 && c.after.x2 == before.x2 && c.after.y1 == before.y1 && c.after.y2 == before.y2)
      continue;
    ASSERT_EQ(RunStatement("Run Menu Command 201"), 1);
    ExpectRect(FirstRect(), before.x1, before.y1, before.x2, before.y2);
  }
}

TEST_F(LayoutFrameInfo, TheListChoosesTheWindowShown) {
  SelectOnlyFrame("Create Frame (1, 1) (3, 2) Title \"nothing\"");
  EXPECT_EQ(FirstFrameWindow(), 0u);
  ASSERT_EQ(Answer("dialog 3490\nset 12 \"" + Title(browser_) + "\"\nok\n"), 1);
  EXPECT_EQ(FirstFrameWindow(), cv::FrameWindowKey(browser_));
  // A map chosen in the list opens its scale; the zoom follows it.
  ASSERT_EQ(Answer("dialog 3490\nset 12 \"" + Title(map_) + "\"\nset 14 250\nok\n"), 1);
  EXPECT_EQ(FirstFrameWindow(), cv::FrameWindowKey(map_));
  EXPECT_NEAR(MapZoomMiles(), 500, 1e-3);
  ASSERT_EQ(RunStatement("Run Menu Command 201"), 1);
  EXPECT_EQ(FirstFrameWindow(), cv::FrameWindowKey(browser_));
  // A map's cartographic legend is offered too.
  ASSERT_EQ(RunStatement("Create Cartographic Legend From Window " + std::to_string(static_cast<long>(map_)) +
                         " Frame From Layer 1"),
            1);
  const cv::FwObject legend = cv::GetTopWindowOfType(cv::kWinCartLegend);
  ASSERT_NE(legend, 0);
  cv::ActivateAppWindow(layout_);
  ASSERT_EQ(Answer("dialog 3490\nset 12 \"" + Title(legend) + "\"\nok\n"), 1);
  EXPECT_EQ(FirstFrameWindow(), cv::FrameWindowKey(legend));
  // A frame of a theme legend, a window the list does not offer, keeps it through OK.
  ASSERT_EQ(RunStatement("Shade states With area_sqdeg Ranges 0 : 20 Brush (2, 255, 16777215), "
                         "20 : 400 Brush (2, 16711680, 16777215)"),
            1);
  ASSERT_EQ(RunStatement("Create Legend From Window " + std::to_string(static_cast<long>(map_))), 1);
  const cv::FwObject themeLegend = static_cast<cv::FwObject>(std::stoll(layouttest::EvalTextQuiet("FrontWindow()")));
  ASSERT_NE(themeLegend, 0);
  cv::ActivateAppWindow(layout_);
  SelectOnlyFrame("Create Frame (1, 1) (3, 2) From Window " + std::to_string(static_cast<long>(themeLegend)));
  ASSERT_EQ(FirstFrameWindow(), cv::FrameWindowKey(themeLegend));
  ASSERT_EQ(Answer("dialog 3490\nset 10 3\nok\n"), 1);
  ExpectRect(FirstRect(), 0.5, 1, 3.5, 2);
  EXPECT_EQ(FirstFrameWindow(), cv::FrameWindowKey(themeLegend));
}

TEST_F(LayoutFrameInfo, CancelChangesNeitherFrameNorMap) {
  SelectOnlyFrame("Create Frame (1, 1) (3, 2) Title \"" + Title(map_) + "\" FillFrame On");
  ASSERT_EQ(Answer("dialog 3490\nset 10 4\nset 14 3\nset 12 \"" + Title(browser_) + "\"\ncancel\n"), 1);
  ExpectRect(FirstRect(), 1, 1, 3, 2);
  EXPECT_EQ(FirstFrameWindow(), cv::FrameWindowKey(map_));
  EXPECT_NEAR(MapZoomMiles(), 1000, 1e-6);
}

// What the dialog showed when it opened, read in its first idle turn.
std::map<int, std::string> g_infoShown;
int CaptureInfoFields(cv::FwObject dialog) {
  if (!g_infoShown.empty()) return 0;
  for (int id : {4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 45, 49}) {
    char text[160] = "";
    cv::GetDialogText(dialog, id, text, sizeof text);
    g_infoShown[id] = text;
  }
  return 0;
}

// A layout made while the paper unit is the centimetre shows and takes its objects'
// geometry, a line's length and a frame's map scale in centimetres (its rulers' unit);
// the table keeps inches. Each case starts at the same object and map zoom.
class LayoutInfoInPaperUnits : public LayoutFrameInfo {
 protected:
  void SetUp() override {
    LayoutFrameInfo::SetUp();
    paper_ = cv::GetCurrentUnits(cv::kCurrentPaperUnits);
    ASSERT_EQ(RunStatement("Close Window " + std::to_string(static_cast<long>(layout_))), 1);
    ASSERT_EQ(RunStatement("Set Paper Units \"cm\""), 1);
    ASSERT_EQ(RunStatement("Layout Width 20 Units \"cm\" Height 15 Units \"cm\""), 1);
    cv::ActivateAppWindow(layout_ = FindLayout());
    cv::SetFwIdleHook(CaptureInfoFields);
  }
  void TearDown() override {
    cv::SetFwIdleHook(cv::DialogIdleHook);
    cv::ClearScriptedDialogs();
    cv::SetCurrentUnits(cv::kCurrentPaperUnits, paper_);
    LayoutFrameInfo::TearDown();
  }
  // Get Info worked by the steps; what the dialog showed on opening.
  std::map<int, std::string> Run(unsigned id, std::vector<cv::FwScriptStep> steps) {
    g_infoShown.clear();
    steps.insert(steps.begin(), cv::FwIdle(1));
    cv::FwDialogScript script{id, steps};
    script.strict = true;
    cv::PushScriptedDialog(script);
    EXPECT_EQ(RunStatement("Run Menu Command 207"), 1);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u) << "the dialog did not open";
    return g_infoShown;
  }
  // The first object's corner width and height (a rounded rectangle's), twips.
  cv::IntPoint FirstCorner() {
    cv::IntPoint out{-1, -1};
    cv::RowCursor cursor;
    if (!cv::RowCursorOpen(&cursor, layouttest::FrontRecord()->table)) return out;
    cv::ObjectHandle handle = nullptr;
    cv::ObjectRecord *o = nullptr;
    if (cv::NewObject(&handle, &o, cv::kObjPoint, 0)) {
      if (cv::RowCursorNext(&cursor, 1, o) && o->type == cv::kObjRoundrect)
        out = cv::IntPoint{o->u.roundrect.cornerWidth, o->u.roundrect.cornerHeight};
      cv::FreeObject(&handle);
    }
    cv::RowCursorClose(&cursor);
    return out;
  }
  int paper_ = cv::kUnitInch;
};

double Number(const std::string &text) { return std::strtod(text.c_str(), nullptr); }

TEST_F(LayoutInfoInPaperUnits, FieldsShowAndTakeTheLayoutsPaperUnit) {
  EXPECT_EQ(layouttest::FrontRecord()->paperUnit, cv::kUnitCentimeter);
  const std::string mapFrame = "Create Frame (1, 1) (3, 2) Title \"" + Title(map_) + "\" FillFrame On";
  struct Case {
    std::string create;
    unsigned dialog;
    std::vector<std::pair<int, double>> shown;  // fields and the numbers they show, cm
    std::vector<cv::FwScriptStep> steps;
    cv::DblRect after;  // inches
    double zoom;        // the map's zoom afterwards, miles
    int corner = -1;    // a rounded rectangle's corner width afterwards, twips
  };
  const Case cases[] = {
      // Bounds, centre and size in centimetres; a new width keeps the centre.
      {"Create Rect (1, 1) (2, 2)", 3440, {{4, 2.54}, {7, 5.08}, {8, 3.81}, {10, 2.54}, {11, 2.54}},
       {cv::FwValue(10, "7.62")}, {0, 1, 3, 2}, 1000},
      {"Create Rect (1, 1) (2, 2)", 3440, {}, {cv::FwValue(6, "10.16")}, {1, 1, 4, 2}, 1000},
      // A line's ends and length; a new length moves its end along it.
      {"Create Line (1, 1) (3, 1)", 3400, {{4, 2.54}, {6, 7.62}, {8, 5.08}},
       {cv::FwValue(8, "2.54")}, {1, 1, 2, 1}, 1000},
      // A frame: its size, and its map's scale per centimetre of its width (1000 mi over
      // 5.08 cm); a scale entered is per centimetre too.
      {mapFrame, 3490, {{10, 5.08}, {14, 1000 / 5.08}}, {cv::FwValue(14, "100")}, {1, 1, 3, 2}, 508},
      // A wider frame keeps the scale.
      {mapFrame, 3490, {}, {cv::FwValue(10, "10.16")}, {0, 1, 4, 2}, 2000},
      // A corner radius of 1.27 cm is half an inch: corners 720 twips wide are 1440.
      {"Create RoundRect (1, 1) (3, 2) 0.5", 3450, {{12, 0.635}}, {cv::FwValue(12, "1.27")}, {1, 1, 3, 2}, 1000,
       1440},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.create);
    ASSERT_EQ(RunStatement("Set Map Window " + std::to_string(static_cast<long>(map_)) + " Zoom 1000 Units \"mi\""), 1);
    SelectOnlyFrame(c.create);
    std::vector<cv::FwScriptStep> steps = c.steps;
    steps.push_back(cv::FwPress(1));
    const std::map<int, std::string> shown = Run(c.dialog, steps);
    for (const auto &[id, value] : c.shown) {
      SCOPED_TRACE(id);
      ASSERT_EQ(shown.count(id), 1u);
      EXPECT_NEAR(Number(shown.at(id)), value, 1e-6 * value) << shown.at(id);
    }
    if (c.dialog == 3400) {
      EXPECT_EQ(shown.at(45).rfind("cm", 0), 0u) << shown.at(45);
    }
    if (c.dialog == 3490) {
      EXPECT_EQ(shown.at(49), "Map scale, 1 cm shows:");
      EXPECT_EQ(shown.at(15), "mi");
    }
    ExpectRect(FirstRect(), c.after.x1, c.after.y1, c.after.x2, c.after.y2);
    EXPECT_NEAR(MapZoomMiles(), c.zoom, 1e-6 * c.zoom);
    if (c.corner >= 0) {
      EXPECT_EQ(FirstCorner().x, c.corner);
      EXPECT_EQ(FirstCorner().y, c.corner);
    }
  }
  // A text's anchor moved 2.54 cm to the right moves the text an inch.
  SelectOnlyFrame("Create Text \"a\" (1, 1) (2, 1.5)");
  const cv::DblRect before = FirstRect();
  const std::map<int, std::string> shown = Run(3470, {cv::FwPress(2)});
  ASSERT_EQ(shown.count(6), 1u);
  EXPECT_NEAR(Number(shown.at(6)), before.x1 * 2.54, 0.2);
  char moved[64];
  std::snprintf(moved, sizeof moved, "%.10g", Number(shown.at(6)) + 2.54);
  Run(3470, {cv::FwValue(6, moved), cv::FwPress(1)});
  ExpectRect(FirstRect(), before.x1 + 1, before.y1, before.x2 + 1, before.y2);
}

// A turned text in a layout turns counter-clockwise up the page about its lower-left
// corner on the page: its bounds are the ones worked out here with y up the page, and the
// statement written for it (a workspace's) gives back the rectangle it was made from.
TEST_F(LayoutObjectInfo, ATurnedTextTurnsUpThePageAndItsStatementGivesItBack) {
  const double x0 = 2, y0 = 3.5, w = 2, h = 0.5;  // lower-left on the page, inches down it
  for (const int angle : {0, 30, 120, 200, 300}) {
    SCOPED_TRACE(angle);
    ASSERT_EQ(RunStatement("Delete From " + std::string(layouttest::FrontRecord()->table->name)), 1);
    ASSERT_EQ(RunStatement("Create Text \"Turned\" (2, 3) (4, 3.5) Angle " + std::to_string(angle)), 1);
    const double a = angle * M_PI / 180, c = std::cos(a), s = std::sin(a);
    const double ups[4][2] = {{0, 0}, {w * c, w * s}, {w * c - h * s, w * s + h * c}, {-h * s, h * c}};
    double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
    for (const auto &u : ups) {
      x1 = std::min(x1, x0 + u[0]), x2 = std::max(x2, x0 + u[0]);
      y1 = std::min(y1, y0 - u[1]), y2 = std::max(y2, y0 - u[1]);
    }
    ExpectRect(FirstRect(), x1, y1, x2, y2);
    cv::RowCursor cursor;
    ASSERT_TRUE(cv::RowCursorOpen(&cursor, layouttest::FrontRecord()->table));
    cv::ObjectHandle handle = nullptr;
    cv::ObjectRecord *o = nullptr;
    ASSERT_TRUE(cv::NewObject(&handle, &o, cv::kObjPoint, 0));
    std::string statement;
    if (cv::RowCursorNext(&cursor, 1, o))
      cv::WriteObjectText(&statement, o, &layouttest::FrontRecord()->tableCs, cv::kObjectTextStatement);
    cv::FreeObject(&handle);
    cv::RowCursorClose(&cursor);
    double ax = 0, ay = 0, bx = 0, by = 0;
    const std::size_t at = statement.find(") (");
    ASSERT_NE(at, std::string::npos) << statement;
    ASSERT_EQ(std::sscanf(statement.c_str() + statement.rfind('(', at), "(%lf,%lf) (%lf,%lf)", &ax, &ay, &bx, &by), 4)
        << statement;
    ExpectRect(cv::DblRect{std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)}, 2, 3, 4, 3.5);
  }
}

}  // namespace layout_object_info_test
}  // namespace
