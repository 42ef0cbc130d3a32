// The layout's commands: align and distribute (the rectangles each choice leaves, and the
// command with its dialog answered), the zoom dialog composing Set Layout, actual size,
// the whole layout and the previous view, and New Layout framing one window, every window
// or none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/dialog_answers.h"
#include "foundation/error_stack.h"
#include "layout_support.h"
#include "windows/layout/layout_window.h"
#include "dialogs/window_painting.h"
#include "output/window_export.h"
#include "menus/menu_records.h"
#include "platform/framework/fw_menus.h"
#include "platform/framework/fw_window_services.h"
#include "object_handle.h"
#include "tables/rows/row_fetch.h"
#include "test_support.h"
#include "windows/tool_windows/status_bar.h"
#include "windows/registry/window_registry.h"

namespace {
namespace layout_commands_test {

using layouttest::RunStatement;

class LayoutCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    layouttest::PrepareDrawing();
    folder_ = cvtest::FreshFolder("layout-commands");
  }
  void TearDown() override {
    cv::ForgetDialogAnswers();
    cv::CloseAllAppWindows();
    RunStatement("Close All");
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
  void MakeLayoutWithThree() {
    ASSERT_EQ(RunStatement("Layout Width 6 Units \"in\" Height 5 Units \"in\""), 1);
    layout_ = layouttest::FrontLayout();
    ASSERT_EQ(RunStatement("Set CoordSys Layout Units \"in\""), 1);
    ASSERT_EQ(RunStatement("Create Rect (1, 1) (2, 2)"), 1);
    ASSERT_EQ(RunStatement("Create Rect (3, 1.5) (3.5, 3)"), 1);
    ASSERT_EQ(RunStatement("Create Ellipse (5, 0.5) (7, 1.5)"), 1);
  }
  // Each object's rectangle in inches, in row order.
  std::vector<cv::DblRect> Rects() {
    std::vector<cv::DblRect> out;
    cv::RowCursor cursor;
    if (!cv::RowCursorOpen(&cursor, cv::GetLayoutTable(layout_))) return out;
    cv::ObjectHandle handle = nullptr;
    cv::ObjectRecord *o = nullptr;
    if (cv::NewObject(&handle, &o, cv::kObjPoint, 0)) {
      while (cv::RowCursorNext(&cursor, 1, o))
        out.push_back(cv::DblRect{o->mbr.x1 / 1440.0, o->mbr.y1 / 1440.0, o->mbr.x2 / 1440.0, o->mbr.y2 / 1440.0});
      cv::FreeObject(&handle);
    }
    cv::RowCursorClose(&cursor);
    return out;
  }
  int Answer(const std::string &answers, int command) {
    const std::string path = folder_ + "/answers" + std::to_string(++count_) + ".txt";
    cvtest::WriteWhole(path, answers);
    EXPECT_TRUE(cv::LoadDialogAnswersFile(path.c_str()));
    const int ok = RunStatement("Run Menu Command " + std::to_string(command));
    EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
    cv::ForgetDialogAnswers();
    return ok;
  }
  std::string folder_;
  cv::FwObject layout_ = 0;
  int count_ = 0;
};

TEST_F(LayoutCommands, AlignAndDistributeLeaveTheRectanglesEachChoiceAsks) {
  MakeLayoutWithThree();
  struct Case {
    const char *what;
    int hAction, hRef, vAction, vRef;
    std::vector<double> x1, y1;   // each object's left and top edge afterwards, inches
  };
  const Case cases[] = {
      {"left of the selection", 1, 0, 0, 0, {1, 1, 1}, {1, 1.5, 0.5}},
      {"right of the selection", 3, 0, 0, 0, {6, 6.5, 5}, {1, 1.5, 0.5}},
      {"tops together", 0, 0, 1, 0, {1, 3, 5}, {0.5, 0.5, 0.5}},
      {"bottoms together", 0, 0, 3, 0, {1, 3, 5}, {2, 1.5, 2}},
      // 6 inches of extent less 3.5 of objects leave 1.25 between each two.
      {"spread in the selection", 4, 0, 0, 0, {1, 3.25, 5}, {1, 1.5, 0.5}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Back to where they began.
    RunStatement("Delete From " + layouttest::EvalTextQuiet("WindowInfo(FrontWindow(), 10)"));
    ASSERT_EQ(RunStatement("Create Rect (1, 1) (2, 2)"), 1);
    ASSERT_EQ(RunStatement("Create Rect (3, 1.5) (3.5, 3)"), 1);
    ASSERT_EQ(RunStatement("Create Ellipse (5, 0.5) (7, 1.5)"), 1);
    std::vector<std::int32_t> rows;
    {
      cv::RowCursor cursor;
      ASSERT_TRUE(cv::RowCursorOpen(&cursor, cv::GetLayoutTable(layout_)));
      cv::ObjectHandle handle = nullptr;
      cv::ObjectRecord *o = nullptr;
      ASSERT_TRUE(cv::NewObject(&handle, &o, cv::kObjPoint, 0));
      while (cv::RowCursorNext(&cursor, 0, o)) rows.push_back(static_cast<std::int32_t>(o->rowId));
      cv::FreeObject(&handle);
      cv::RowCursorClose(&cursor);
    }
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(cv::AlignLayoutObjects(layout_, cv::GetLayoutRecord(layout_), rows, c.hAction, c.hRef, c.vAction, c.vRef), 1);
    const auto r = Rects();
    ASSERT_EQ(r.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(r[k].x1, c.x1[k], 1.0 / 1440) << k;
      EXPECT_NEAR(r[k].y1, c.y1[k], 1.0 / 1440) << k;
    }
  }
}

TEST_F(LayoutCommands, DistributingTwoPutsTheWholeFreeSpaceBetweenThem) {
  ASSERT_EQ(RunStatement("Layout Width 6 Units \"in\" Height 5 Units \"in\""), 1);
  layout_ = layouttest::FrontLayout();
  ASSERT_EQ(RunStatement("Set CoordSys Layout Units \"in\""), 1);
  ASSERT_EQ(RunStatement("Create Rect (1, 1) (2, 2)"), 1);
  ASSERT_EQ(RunStatement("Create Rect (2.5, 1) (6, 2)"), 1);
  ASSERT_EQ(cv::AlignLayoutObjects(layout_, cv::GetLayoutRecord(layout_), {1, 2}, 4, 0, 0, 0), 1);
  const auto r = Rects();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NEAR(r[0].x1, 1, 1e-3);
  EXPECT_NEAR(r[1].x2, 6, 1e-3);
  // Spread over the layout's printable width: equal gaps at both ends and between.
  cv::LayoutRecord *l = cv::GetLayoutRecord(layout_);
  ASSERT_EQ(cv::AlignLayoutObjects(layout_, l, {1, 2}, 4, 1, 0, 0), 1);
  const auto s = Rects();
  const double left = l->page.leftMargin / 1440.0;
  const double right = (l->width - (l->page.pageWidth - l->page.printableWidth - l->page.leftMargin)) / 1440.0;
  const double gap1 = s[0].x1 - left, gap2 = s[1].x1 - s[0].x2, gap3 = right - s[1].x2;
  EXPECT_NEAR(gap1, gap2, 2.0 / 1440);
  EXPECT_NEAR(gap2, gap3, 3.0 / 1440);
}

TEST_F(LayoutCommands, AlignCommandTakesItsDialogsAnswersAndNeedsASelection) {
  MakeLayoutWithThree();
  // Nothing selected in the layout: the command says so and moves nothing.
  EXPECT_EQ(RunStatement("Run Menu Command 908"), 0);
  ASSERT_EQ(RunStatement("Select Obj From " + layouttest::EvalTextQuiet("WindowInfo(FrontWindow(), 10)")), 1);
  // Selecting made the query the front window's business; the layout is activated again.
  cv::ActivateAppWindow(layout_);
  cv::MakeWindowFront(layout_);
  ASSERT_EQ(Answer("dialog \"Align Objects\"\nset 4 Left\nset 6 Bottom\nok\n", 908), 1);
  const auto r = Rects();
  ASSERT_EQ(r.size(), 3u);
  for (const cv::DblRect &x : r) {
    EXPECT_NEAR(x.x1, 1, 1e-3);
    EXPECT_NEAR(x.y2, 3, 1e-3);
  }
  // Cancel moves nothing.
  ASSERT_EQ(Answer("dialog 1590\nset 4 Right\ncancel\n", 908), 1);
  EXPECT_NEAR(Rects()[2].x1, 1, 1e-3);
}

TEST_F(LayoutCommands, ZoomDialogAndViewCommands) {
  MakeLayoutWithThree();
  cv::LayoutRecord *l = cv::GetLayoutRecord(layout_);
  const cv::DblRect whole = l->view;
  // 900 % is more than a layout shows: 800.
  ASSERT_EQ(Answer("dialog 1560\nset 4 900\nok\n", 902), 1);
  EXPECT_DOUBLE_EQ(l->zoom, 8.0);
  ASSERT_EQ(RunStatement("Run Menu Command 903"), 1);
  EXPECT_DOUBLE_EQ(l->zoom, 1.0);
  const cv::DblRect actual = l->view;
  ASSERT_EQ(RunStatement("Run Menu Command 905"), 1);  // back to 800 %
  EXPECT_DOUBLE_EQ(l->zoom, 8.0);
  ASSERT_EQ(RunStatement("Run Menu Command 905"), 1);  // and forth again
  EXPECT_NEAR(l->view.x1, actual.x1, 1e-9);
  ASSERT_EQ(RunStatement("Run Menu Command 904"), 1);
  EXPECT_NEAR(l->view.x2 - l->view.x1, whole.x2 - whole.x1, 1e-9);
}

// A zoom that is no number shows the range the dialog takes and keeps the dialog: the
// layout keeps its zoom. A number beyond the range is taken to its nearest end.
TEST_F(LayoutCommands, AZoomThatIsNoNumberKeepsTheDialog) {
  MakeLayoutWithThree();
  cv::LayoutRecord *l = cv::GetLayoutRecord(layout_);
  const double start = l->zoom;
  for (const char *typed : {"abc", "\"\"", "x50"}) {
    SCOPED_TRACE(typed);
    cvtest::TakeShownMessages();
    Answer(std::string("dialog 1560\nset 4 ") + typed + "\nok\n", 902);
    EXPECT_NE(cvtest::TakeShownMessages().find("Enter a number from 6.25 to 800."), std::string::npos);
    EXPECT_DOUBLE_EQ(l->zoom, start);
  }
  ASSERT_EQ(Answer("dialog 1560\nset 4 -5\nok\n", 902), 1);
  EXPECT_DOUBLE_EQ(l->zoom, 0.0625);
}

// The status bar's first pane tells the zoom of the layout in front: as the layout comes
// forward and after each zoom command.
TEST_F(LayoutCommands, TheStatusBarShowsTheZoomOfTheLayoutInFront) {
  MakeLayoutWithThree();
  cv::LayoutRecord *l = cv::GetLayoutRecord(layout_);
  char expected[32];
  std::snprintf(expected, sizeof expected, "Zoom: %.0f%%", l->zoom * 100);
  EXPECT_STREQ(cv::GetStatusPaneText(0), expected);
  struct Case {
    std::string answers;
    int command;
    const char *pane;
  };
  const Case cases[] = {
      {"dialog 1560\nset 4 250\nok\n", 902, "Zoom: 250%"},
      {"", 903, "Zoom: 100%"},
      {"", 905, "Zoom: 250%"},
  };
  for (const Case &c : cases) {
    if (c.answers.empty()) ASSERT_EQ(RunStatement("Run Menu Command " + std::to_string(c.command)), 1);
    else ASSERT_EQ(Answer(c.answers, c.command), 1);
    EXPECT_STREQ(cv::GetStatusPaneText(0), c.pane) << c.command;
  }
}

TEST_F(LayoutCommands, NewLayoutFramesOneWindowEveryWindowOrNone) {
  // No window to frame: an empty layout without a dialog.
  ASSERT_EQ(RunStatement("Run Menu Command 604"), 1);
  EXPECT_EQ(layouttest::CountLayouts(), 1);
  const std::string states = cvtest::CopyFixtureTable("us/states", folder_);
  ASSERT_EQ(RunStatement("Open Table \"" + states + "\" As states"), 1);
  ASSERT_EQ(RunStatement("Map From states Width 4 Units \"in\" Height 3 Units \"in\""), 1);
  ASSERT_EQ(RunStatement("Browse * From states Width 3 Units \"in\" Height 2 Units \"in\""), 1);
  const std::string sessionSystem = layouttest::EvalTextQuiet("SessionInfo(1)");
  struct Case {
    std::string answers;
    std::size_t frames;
  } cases[] = {
      {"dialog 1570\nset 4 on\nitem 7 0\nok\n", 1},
      {"dialog 1570\nset 5 on\nok\n", 2},
      {"dialog 1570\nset 6 on\nok\n", 0},
      // A double-click on a window of the list frames it, as OK does with Frame for one window.
      {"dialog 1570\nset 6 on\n@window 7\n@double-click 20 6\n", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.answers);
    const int before = layouttest::CountLayouts();
    ASSERT_EQ(Answer(c.answers, 604), 1);
    EXPECT_EQ(layouttest::CountLayouts(), before + 1);
    layout_ = layouttest::FrontLayout();
    std::size_t frames = 0;
    cv::RowCursor cursor;
    ASSERT_TRUE(cv::RowCursorOpen(&cursor, cv::GetLayoutTable(layout_)));
    cv::ObjectHandle handle = nullptr;
    cv::ObjectRecord *o = nullptr;
    ASSERT_TRUE(cv::NewObject(&handle, &o, cv::kObjPoint, 0));
    while (cv::RowCursorNext(&cursor, 1, o)) frames += o->type == cv::kObjFrame && o->u.frame.frameWindow != 0;
    cv::FreeObject(&handle);
    cv::RowCursorClose(&cursor);
    EXPECT_EQ(frames, c.frames);
    // The frames were placed in the layout's inches; the session's system is back.
    EXPECT_EQ(layouttest::EvalTextQuiet("SessionInfo(1)"), sessionSystem);
  }
  // Cancel makes nothing.
  const int before = layouttest::CountLayouts();
  ASSERT_EQ(Answer("dialog 1570\ncancel\n", 604), 1);
  EXPECT_EQ(layouttest::CountLayouts(), before);
  EXPECT_EQ(layouttest::EvalTextQuiet("SessionInfo(1)"), sessionSystem);
}

// Frame for one window puts the frame on the first page, also for a window placed on the
// screen beyond the page's width or height: at its window's place it lay on the desk
// beside the page, where it neither shows on the page nor prints.
TEST_F(LayoutCommands, AFrameForOneWindowLiesOnThePage) {
  const std::string states = cvtest::CopyFixtureTable("us/states", folder_);
  ASSERT_EQ(RunStatement("Open Table \"" + states + "\" As states"), 1);
  struct Case {
    const char *place;
  } cases[] = {{"Position (9.5, 1) Units \"in\""}, {"Position (1, 12) Units \"in\""}, {"Position (10, 13) Units \"in\""}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.place);
    ASSERT_EQ(RunStatement(std::string("Browse * From states ") + c.place + " Width 3 Units \"in\" Height 2 Units \"in\""), 1);
    ASSERT_EQ(Answer("dialog 1570\nset 4 on\nitem 7 0\nok\n", 604), 1);
    layout_ = layouttest::FrontLayout();
    const cv::LayoutRecord *l = cv::GetLayoutRecord(layout_);
    ASSERT_NE(l, nullptr);
    const double pageWidth = l->page.pageWidth / 1440.0, pageHeight = l->page.pageHeight / 1440.0;
    std::vector<cv::DblRect> frames;
    cv::RowCursor cursor;
    ASSERT_TRUE(cv::RowCursorOpen(&cursor, cv::GetLayoutTable(layout_)));
    cv::ObjectHandle handle = nullptr;
    cv::ObjectRecord *o = nullptr;
    ASSERT_TRUE(cv::NewObject(&handle, &o, cv::kObjPoint, 0));
    while (cv::RowCursorNext(&cursor, 1, o))
      if (o->type == cv::kObjFrame)
        frames.push_back(cv::DblRect{std::min(o->mbr.x1, o->mbr.x2) / 1440.0, std::min(o->mbr.y1, o->mbr.y2) / 1440.0,
                                     std::max(o->mbr.x1, o->mbr.x2) / 1440.0, std::max(o->mbr.y1, o->mbr.y2) / 1440.0});
    cv::FreeObject(&handle);
    cv::RowCursorClose(&cursor);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_GE(frames[0].x1, 0);
    EXPECT_GE(frames[0].y1, 0);
    EXPECT_LE(frames[0].x2, pageWidth) << "the frame lies beyond the page's width";
    EXPECT_LE(frames[0].y2, pageHeight) << "the frame lies below the page";
    // Its window's size.
    EXPECT_NEAR(frames[0].x2 - frames[0].x1, 3, 0.05);
    EXPECT_NEAR(frames[0].y2 - frames[0].y1, 2, 0.05);
    ASSERT_EQ(RunStatement("Close Window FrontWindow()"), 1);
    ASSERT_EQ(RunStatement("Close Window FrontWindow()"), 1);
  }
}

// Frames of every window: windows that overlap on screen give frames side by side or one
// below the other, never one over another, each at least as large as what its window
// holds (a legend's texts whole) and all on the layout's pages. The one-window choice
// offers the legend window too.
TEST_F(LayoutCommands, NewLayoutOfEveryWindowPutsNoFrameOverAnother) {
  const std::string states = cvtest::CopyFixtureTable("us/states", folder_);
  ASSERT_EQ(RunStatement("Open Table \"" + states + "\" As states"), 1);
  ASSERT_EQ(RunStatement("Map From states Position (0.2, 0.2) Units \"in\" Width 4 Units \"in\" Height 3 Units \"in\""), 1);
  const cv::FwObject map = cv::GetTopWindowOfType(cv::kWinMap);
  ASSERT_EQ(RunStatement("Browse * From states Position (1, 1) Units \"in\" Width 3 Units \"in\" Height 2 Units \"in\""), 1);
  ASSERT_EQ(RunStatement("Shade states With area_sqdeg Ranges 0 : 20 Brush (2, 255, 16777215), "
                 "20 : 400 Brush (2, 16711680, 16777215)"),
            1);
  ASSERT_EQ(RunStatement("Create Legend From Window " + std::to_string(static_cast<long>(map))), 1);
  const cv::FwObject legend = static_cast<cv::FwObject>(std::stoll(layouttest::EvalTextQuiet("FrontWindow()")));
  ASSERT_NE(legend, 0);
  // A legend window smaller than its legends, over the browser.
  ASSERT_EQ(RunStatement("Set Window " + std::to_string(static_cast<long>(legend)) +
                 " Position (1.5, 1.5) Units \"in\" Width 0.5 Units \"in\" Height 0.5 Units \"in\""),
            1);
  int legendWidth = 0, legendHeight = 0;
  ASSERT_TRUE(cv::GetWindowOutputSize(legend, cv::kWinThemeLegend, &legendWidth, &legendHeight));
  struct Frame {
    std::uint32_t key;
    cv::IntRect r;
  };
  auto frames = [&] {
    std::vector<Frame> out;
    cv::RowCursor cursor;
    if (!cv::RowCursorOpen(&cursor, cv::GetLayoutTable(layout_))) return out;
    cv::ObjectHandle handle = nullptr;
    cv::ObjectRecord *o = nullptr;
    if (cv::NewObject(&handle, &o, cv::kObjPoint, 0)) {
      while (cv::RowCursorNext(&cursor, 1, o))
        if (o->type == cv::kObjFrame) out.push_back({o->u.frame.frameWindow, o->mbr});
      cv::FreeObject(&handle);
    }
    cv::RowCursorClose(&cursor);
    return out;
  };
  ASSERT_EQ(Answer("dialog 1570\nset 5 on\nok\n", 604), 1);
  layout_ = layouttest::FrontLayout();
  const cv::LayoutRecord *l = cv::GetLayoutRecord(layout_);
  ASSERT_NE(l, nullptr);
  const auto all = frames();
  ASSERT_EQ(all.size(), 3u);
  for (std::size_t i = 0; i < all.size(); ++i) {
    const cv::IntRect &a = all[i].r;
    EXPECT_GE(a.x1, 0);
    EXPECT_GE(a.y1, 0);
    EXPECT_LE(a.x2, l->width);
    EXPECT_LE(a.y2, l->height);
    for (std::size_t j = i + 1; j < all.size(); ++j) {
      const cv::IntRect &b = all[j].r;
      EXPECT_FALSE(a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2) << i << " over " << j;
    }
    if (all[i].key == cv::FrameWindowKey(legend)) {
      std::int16_t sx = 96, sy = 96;
      cv::GetScreenResolution(&sx, &sy);
      EXPECT_GE(a.x2 - a.x1 + 2, legendWidth * 1440 / sx);
      EXPECT_GE(a.y2 - a.y1 + 2, legendHeight * 1440 / sy);
    }
  }
  // The legend window among those one frame may show. The map brings its shown theme
  // legend along; the browser and the legend come alone.
  bool legendFramed = false;
  for (int item = 0; item < 3; ++item) {
    SCOPED_TRACE(item);
    ASSERT_EQ(Answer("dialog 1570\nset 4 on\nitem 7 " + std::to_string(item) + "\nok\n", 604), 1);
    layout_ = layouttest::FrontLayout();
    const auto one = frames();
    ASSERT_FALSE(one.empty());
    if (one[0].key == cv::FrameWindowKey(map)) {
      ASSERT_EQ(one.size(), 2u);
      EXPECT_EQ(one[1].key, cv::FrameWindowKey(legend));
      // The legend stands beside the map, not over it.
      const cv::IntRect &a = one[0].r, &b = one[1].r;
      EXPECT_FALSE(a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2) << "the legend covers the map";
    } else {
      ASSERT_EQ(one.size(), 1u);
      legendFramed = legendFramed || one[0].key == cv::FrameWindowKey(legend);
    }
  }
  EXPECT_TRUE(legendFramed);
  // The map's cartographic legends come with it too, each at its place on screen; a legend
  // hidden from view stays off the page.
  ASSERT_EQ(RunStatement("Create Cartographic Legend From Window " + std::to_string(static_cast<long>(map)) +
                         " Position (5, 1) Units \"in\" Width 2 Units \"in\" Height 2 Units \"in\" Frame From Layer 1"),
            1);
  const cv::FwObject cart = static_cast<cv::FwObject>(std::stoll(layouttest::EvalTextQuiet("FrontWindow()")));
  int cartType = 0;
  ASSERT_TRUE(cv::GetWindowTypeAndData(cart, &cartType, nullptr));
  ASSERT_EQ(cartType, cv::kWinCartLegend);
  struct Case {
    const char *legendState;
    std::vector<cv::FwObject> framed;
  } cases[] = {{"Show", {map, cart, legend}}, {"Hide", {map, cart}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.legendState);
    ASSERT_EQ(RunStatement("Set Window " + std::to_string(static_cast<long>(legend)) + " " + c.legendState), 1);
    std::string answers;
    for (int item = 0; item < 4 && answers.empty(); ++item) {
      ASSERT_EQ(Answer("dialog 1570\nset 4 on\nitem 7 " + std::to_string(item) + "\nok\n", 604), 1);
      layout_ = layouttest::FrontLayout();
      const auto one = frames();
      if (one.empty() || one[0].key != cv::FrameWindowKey(map)) continue;
      answers = "map";
      ASSERT_EQ(one.size(), c.framed.size());
      for (std::size_t i = 0; i < one.size(); ++i) EXPECT_EQ(one[i].key, cv::FrameWindowKey(c.framed[i])) << i;
      // No legend covers the map: it takes the part of the page they leave free.
      for (std::size_t i = 1; i < one.size(); ++i) {
        const cv::IntRect &a = one[0].r, &b = one[i].r;
        EXPECT_FALSE(a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2) << "legend " << i << " covers the map";
      }
    }
    EXPECT_EQ(answers, "map") << "no list item framed the map";
  }
}

// Frame for one window of a map whose legend stands where the map's frame would: the map
// takes the part of the page the legend leaves free, the legend keeps its place, and the
// legend covers none of the map (in print it hid what lay beneath it).
TEST_F(LayoutCommands, AMapsLegendStandsBesideItsMapInANewLayout) {
  const std::string states = cvtest::CopyFixtureTable("us/states", folder_);
  ASSERT_EQ(RunStatement("Open Table \"" + states + "\" As states"), 1);
  ASSERT_EQ(RunStatement("Map From states Position (0.2, 0.2) Units \"in\" Width 4 Units \"in\" Height 3 Units \"in\""), 1);
  const cv::FwObject map = cv::GetTopWindowOfType(cv::kWinMap);
  ASSERT_EQ(RunStatement("Create Cartographic Legend From Window " + std::to_string(static_cast<long>(map)) +
                         " Position (5, 4) Units \"in\" Width 2 Units \"in\" Height 2 Units \"in\" Frame From Layer 1"),
            1);
  ASSERT_EQ(RunStatement("Set Window " + std::to_string(static_cast<long>(map)) + " Front"), 1);
  ASSERT_EQ(Answer("dialog 1570\nset 4 on\nok\n", 604), 1);
  layout_ = layouttest::FrontLayout();
  std::vector<std::pair<std::uint32_t, cv::IntRect>> frames;
  cv::RowCursor cursor;
  ASSERT_TRUE(cv::RowCursorOpen(&cursor, cv::GetLayoutTable(layout_)));
  cv::ObjectHandle handle = nullptr;
  cv::ObjectRecord *o = nullptr;
  ASSERT_TRUE(cv::NewObject(&handle, &o, cv::kObjPoint, 0));
  while (cv::RowCursorNext(&cursor, 1, o))
    if (o->type == cv::kObjFrame) frames.emplace_back(o->u.frame.frameWindow, o->mbr);
  cv::FreeObject(&handle);
  cv::RowCursorClose(&cursor);
  ASSERT_EQ(frames.size(), 2u);
  ASSERT_EQ(frames[0].first, cv::FrameWindowKey(map));
  const cv::IntRect &a = frames[0].second, &b = frames[1].second;
  EXPECT_FALSE(a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2)
      << a.x1 << " " << a.y1 << " " << a.x2 << " " << a.y2 << " / " << b.x1 << " " << b.y1 << " " << b.x2 << " " << b.y2;
  // The legend keeps its place on screen (5, 4 inches); the map is no smaller than the
  // window it shows.
  EXPECT_EQ(b.x1, 5 * 1440);
  EXPECT_EQ(b.y1, 4 * 1440);
  EXPECT_GE(a.x2 - a.x1, 4 * 1440 - 2);
}

// The Edit menu in a layout: Select All takes every object, Clear deletes the selected
// ones as an edit that Undo takes back, Cut and Copy follow the selection, Paste makes a
// copied window again, and Autoscroll turns the window's setting over with its check mark.
TEST_F(LayoutCommands, EditMenuCommandsAndTheirStates) {
  MakeLayoutWithThree();
  const auto front = [&] {
    cv::ActivateAppWindow(layout_);
    cv::MakeWindowFront(layout_);
  };
  front();
  // Nothing selected yet: what works on objects is greyed, Select All is not.
  struct State {
    unsigned command;
    int enabled;
  };
  for (const State &s : {State{202, 0}, State{203, 0}, State{205, 0}, State{303, 1}, State{204, 0}, State{910, 1}})
    EXPECT_EQ(cv::IsMenuCommandShownEnabled(s.command), s.enabled) << s.command;
  EXPECT_STREQ(cv::GetFwMenuCommandText(303), "Select All");
  EXPECT_EQ(cv::IsFwMenuCommandChecked(910), 1);
  EXPECT_EQ(RunStatement("Run Menu Command 205"), 0);  // nothing to clear
  EXPECT_EQ(Rects().size(), 3u);

  ASSERT_EQ(RunStatement("Run Menu Command 303"), 1);
  EXPECT_EQ(layouttest::EvalTextQuiet("SelectionInfo(3)"), "3");
  front();
  for (unsigned command : {205u, 303u}) EXPECT_EQ(cv::IsMenuCommandShownEnabled(command), 1) << command;
  EXPECT_STREQ(cv::GetFwMenuCommandText(203), "Copy");

  EXPECT_EQ(cv::IsFwMenuGroupEnabled(1600), 0);  // the Objects commands are a map's ...
  // ... but for smoothing and conversion, which work on a layout's own objects.
  for (unsigned command : {1602u, 1603u, 1604u, 1607u}) EXPECT_EQ(cv::IsMenuCommandShownEnabled(command), 1) << command;
  // One object selected: Get Info applies.
  ASSERT_EQ(RunStatement("Select Obj From " + layouttest::EvalTextQuiet("WindowInfo(FrontWindow(), 10)") + " Where RowID = 1"), 1);
  front();
  EXPECT_EQ(cv::IsFwMenuCommandEnabled(207), 1);
  EXPECT_EQ(cv::IsMenuCommandShownEnabled(207), 1);

  // Clear of two of them; Undo brings them back.
  const std::string table = layouttest::EvalTextQuiet("WindowInfo(FrontWindow(), 10)");
  ASSERT_EQ(RunStatement("Select Obj From " + table + " Where RowID <= 2"), 1);
  front();
  ASSERT_EQ(RunStatement("Run Menu Command 205"), 1);
  EXPECT_EQ(Rects().size(), 1u);
  ASSERT_EQ(RunStatement("Run Menu Command 201"), 1);
  EXPECT_EQ(Rects().size(), 3u);

  // Autoscroll off and on again, the check mark following.
  front();
  ASSERT_EQ(RunStatement("Run Menu Command 910"), 1);
  EXPECT_EQ(cv::GetLayoutRecord(layout_)->autoscroll, 0);
  EXPECT_EQ(cv::IsFwMenuCommandChecked(910), 0);
  ASSERT_EQ(RunStatement("Run Menu Command 910"), 1);
  EXPECT_EQ(cv::GetLayoutRecord(layout_)->autoscroll, 1);
  EXPECT_EQ(cv::IsFwMenuCommandChecked(910), 1);

  // Paste with a copied window on the clipboard makes it again; the menu says so.
  ASSERT_EQ(RunStatement("Open Table \"" + cvtest::CopyFixtureTable("world/countries", folder_) + "\" As countries"), 1);
  ASSERT_EQ(RunStatement("Map From countries"), 1);
  ASSERT_EQ(RunStatement("Run Menu Command 203"), 1);  // a map with nothing selected copies the window
  const std::string windows = layouttest::EvalTextQuiet("NumWindows()");
  front();
  EXPECT_EQ(cv::IsMenuCommandShownEnabled(204), 1);
  EXPECT_STREQ(cv::GetFwMenuCommandText(204), "Paste Map Window");
  ASSERT_EQ(RunStatement("Run Menu Command 204"), 1);
  EXPECT_EQ(std::stoi(layouttest::EvalTextQuiet("NumWindows()")), std::stoi(windows) + 1);
  cv::EmptyFwClipboard();
}

// Cut, Copy and Paste of layout objects: Copy puts the selected objects on the clipboard,
// Paste adds them again where they were and selects them, Cut copies and deletes them
// (Undo brings them back), and the menu follows what is selected and on the clipboard.
TEST_F(LayoutCommands, CutCopyAndPasteOfObjects) {
  MakeLayoutWithThree();
  ASSERT_EQ(RunStatement("Create Text \"Legend\" (1, 4) (2.5, 4.4)"), 1);
  ASSERT_EQ(RunStatement("Create Frame (3, 3.5) (5, 4.5) Title \"nothing\""), 1);
  const auto front = [&] {
    cv::ActivateAppWindow(layout_);
    cv::MakeWindowFront(layout_);
  };
  cv::EmptyFwClipboard();
  front();
  EXPECT_EQ(cv::IsMenuCommandShownEnabled(204), 0);  // nothing to paste yet
  const std::vector<cv::DblRect> before = Rects();
  ASSERT_EQ(before.size(), 5u);
  const std::string table = layouttest::EvalTextQuiet("WindowInfo(FrontWindow(), 10)");
  ASSERT_EQ(RunStatement("Select Obj From " + table + " Where RowID >= 2"), 1);  // all but the first rectangle
  front();
  for (unsigned command : {202u, 203u}) EXPECT_EQ(cv::IsMenuCommandShownEnabled(command), 1) << command;
  ASSERT_EQ(RunStatement("Run Menu Command 203"), 1);
  EXPECT_TRUE(cv::HasClipboardFormat(cv::kFwClipboardNamed, "CVma"));
  EXPECT_TRUE(cv::HasClipboardFormat(cv::kFwClipboardNamed, "CVcs"));
  front();
  EXPECT_EQ(cv::IsMenuCommandShownEnabled(204), 1);
  EXPECT_STREQ(cv::GetFwMenuCommandText(204), "Paste");

  ASSERT_EQ(RunStatement("Run Menu Command 204"), 1);
  std::vector<cv::DblRect> now = Rects();
  ASSERT_EQ(now.size(), 9u);
  for (std::size_t i = 1; i < 5; ++i) {
    EXPECT_NEAR(now[i + 4].x1, before[i].x1, 1e-3) << i;
    EXPECT_NEAR(now[i + 4].y1, before[i].y1, 1e-3) << i;
    EXPECT_NEAR(now[i + 4].x2, before[i].x2, 1e-3) << i;
    EXPECT_NEAR(now[i + 4].y2, before[i].y2, 1e-3) << i;
  }
  EXPECT_EQ(layouttest::EvalTextQuiet("SelectionInfo(3)"), "4");  // the pasted objects
  ASSERT_EQ(RunStatement("Fetch Rec 8 From " + table), 1);
  EXPECT_EQ(layouttest::EvalTextQuiet("ObjectInfo(" + table + ".obj, 3)"), "Legend");

  // Cut of the pasted ones: they go, and they are on the clipboard; Undo brings them back.
  front();
  ASSERT_EQ(RunStatement("Run Menu Command 202"), 1);
  ASSERT_EQ(RunStatement("Select Obj From " + table + " Where Obj"), 1);
  EXPECT_EQ(layouttest::EvalTextQuiet("SelectionInfo(3)"), "5");
  ASSERT_EQ(RunStatement("Run Menu Command 201"), 1);
  ASSERT_EQ(RunStatement("Select Obj From " + table + " Where Obj"), 1);
  EXPECT_EQ(layouttest::EvalTextQuiet("SelectionInfo(3)"), "9");
  // Pasting what was cut adds them once more, as one edit that one Undo takes back.
  front();
  ASSERT_EQ(RunStatement("Run Menu Command 204"), 1);
  EXPECT_EQ(Rects().size(), 13u);
  ASSERT_EQ(RunStatement("Run Menu Command 201"), 1);
  EXPECT_EQ(Rects().size(), 9u);
  cv::EmptyFwClipboard();
}

// Paste of plain text into a layout: one text object of the text (a carriage return and
// line feed become a line feed, characters that cannot be printed go), centred in the view,
// taken back by Undo.
TEST_F(LayoutCommands, PastedTextBecomesATextObjectInTheMiddleOfTheView) {
  ASSERT_EQ(RunStatement("Layout Width 6 Units \"in\" Height 5 Units \"in\""), 1);
  layout_ = layouttest::FrontLayout();
  cv::ActivateAppWindow(layout_);
  cv::MakeWindowFront(layout_);
  cv::EmptyFwClipboard();
  const std::string text = "Hello\r\nworld\x01!\r\n";
  cv::SetClipboardFormatData(cv::kFwClipboardText, nullptr, text.c_str(), text.size() + 1);
  cv::UpdateLayoutWindowMenus(layout_, cv::GetLayoutRecord(layout_));
  EXPECT_EQ(cv::IsMenuCommandShownEnabled(204), 1);
  ASSERT_EQ(RunStatement("Run Menu Command 204"), 1);
  const std::vector<cv::DblRect> r = Rects();
  ASSERT_EQ(r.size(), 1u);
  const std::string table = layouttest::EvalTextQuiet("WindowInfo(FrontWindow(), 10)");
  ASSERT_EQ(RunStatement("Fetch Rec 1 From " + table), 1);
  EXPECT_EQ(layouttest::EvalTextQuiet("ObjectInfo(" + table + ".obj, 3)"), "Hello\nworld!");
  const cv::DblRect &view = cv::GetLayoutRecord(layout_)->view;
  EXPECT_NEAR((r[0].x1 + r[0].x2) / 2, (view.x1 + view.x2) / 2, 0.01);
  EXPECT_NEAR((r[0].y1 + r[0].y2) / 2, (view.y1 + view.y2) / 2, 0.01);
  EXPECT_GT(r[0].x2 - r[0].x1, r[0].y2 - r[0].y1);  // a line of text is wider than tall
  ASSERT_EQ(RunStatement("Run Menu Command 201"), 1);
  EXPECT_TRUE(Rects().empty());
  // Nothing printable: nothing is made.
  const std::string blank = "\x01\r\n";
  cv::SetClipboardFormatData(cv::kFwClipboardText, nullptr, blank.c_str(), blank.size() + 1);
  EXPECT_EQ(RunStatement("Run Menu Command 204"), 0);
  EXPECT_TRUE(Rects().empty());
  cv::EmptyFwClipboard();
}

}  // namespace layout_commands_test
}  // namespace
