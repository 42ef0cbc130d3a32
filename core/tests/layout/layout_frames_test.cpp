// Frames of a layout: Create Frame naming a window by its title or From Window, what a
// frame shows matching the window it frames pixel for pixel, the placeholders in each
// window kind's colour while contents are off, frames that follow their window's changes,
// and frames of a closed window left empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "foundation/error_stack.h"
#include "layout_support.h"
#include "windows/layout/layout_window.h"
#include "object_handle.h"
#include "platform/graphics/graphics.h"
#include "render/fonts.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "test_support.h"
#include "output/window_export.h"
#include "windows/registry/window_registry.h"

namespace {
namespace layout_frames_test {

using layouttest::EvalTextQuiet;
using layouttest::RunStatement;

class LayoutFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    layouttest::PrepareDrawing();
    folder_ = cvtest::FreshFolder("layout-frames");
    const std::string states = cvtest::CopyFixtureTable("us/states", folder_);
    ASSERT_EQ(RunStatement("Open Table \"" + states + "\" As states"), 1);
    ASSERT_EQ(RunStatement("Map From states Width 4 Units \"in\" Height 3 Units \"in\""), 1);
    map_ = cv::GetTopWindowOfType(cv::kWinMap);
    ASSERT_NE(map_, 0);
    ASSERT_EQ(RunStatement("Browse * From states Width 4 Units \"in\" Height 3 Units \"in\""), 1);
    browser_ = cv::GetTopWindowOfType(cv::kWinBrowser);
    ASSERT_EQ(RunStatement("Layout Width 6 Units \"in\" Height 5 Units \"in\""), 1);
    layout_ = layouttest::FrontLayout();
    ASSERT_EQ(RunStatement("Set CoordSys Layout Units \"in\""), 1);
  }
  void TearDown() override {
    cv::CloseAllAppWindows();
    RunStatement("Close All");
    cv::ClearErrors();
  }
  // The frames of the layout in row order: {window key, window type}.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> Frames() {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    cv::RowCursor cursor;
    if (!cv::RowCursorOpen(&cursor, cv::GetLayoutTable(layout_))) return out;
    cv::ObjectHandle handle = nullptr;
    cv::ObjectRecord *o = nullptr;
    if (cv::NewObject(&handle, &o, cv::kObjPoint, 0)) {
      while (cv::RowCursorNext(&cursor, 1, o))
        if (o->type == cv::kObjFrame) out.push_back({o->u.frame.frameWindow, o->u.frame.frameValue513});
      cv::FreeObject(&handle);
    }
    cv::RowCursorClose(&cursor);
    return out;
  }
  std::string Title(cv::FwObject w) {
    char title[120] = "";
    int type = 0;
    cv::GetWindowTypeAndData(w, &type, nullptr);
    cv::GetWindowTitle(type, w, title, sizeof title);
    return title;
  }
  std::string folder_;
  cv::FwObject map_ = 0, browser_ = 0, layout_ = 0;
};

TEST_F(LayoutFrames, CreateFrameNamesItsWindowByTitleOrFromWindow) {
  ASSERT_EQ(RunStatement("Create Frame (1, 1) (4, 3) Title \"" + Title(map_) + "\" FillFrame On"), 1);
  ASSERT_EQ(RunStatement("Create Frame Into Window " + std::to_string(static_cast<long>(layout_)) +
                " (1, 3.5) (4, 4.5) From Window " + std::to_string(static_cast<long>(browser_))),
            1);
  ASSERT_EQ(RunStatement("Create Frame (4.5, 1) (5.5, 2) Title \"no such window\""), 1);
  const auto frames = Frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].first, cv::FrameWindowKey(map_));
  EXPECT_EQ(frames[0].second, static_cast<std::uint32_t>(cv::kWinMap));
  EXPECT_EQ(frames[1].first, cv::FrameWindowKey(browser_));
  EXPECT_EQ(frames[1].second, static_cast<std::uint32_t>(cv::kWinBrowser));
  EXPECT_EQ(frames[2].first, 0u);
  int type = 0;
  EXPECT_EQ(cv::FindFramedWindow(frames[0].first, &type), map_);
  EXPECT_EQ(type, cv::kWinMap);
  EXPECT_EQ(cv::FindFramedWindow(12345, &type), 0);
  // A frame belongs to a layout: a map window refuses one.
  unsigned error = 0;
  EXPECT_EQ(RunStatement("Create Frame Into Window " + std::to_string(static_cast<long>(map_)) + " (1, 1) (2, 2)", &error), 0);
  EXPECT_NE(error, 0u);
}

TEST_F(LayoutFrames, FrameShowsWhatItsWindowDraws) {
  ASSERT_EQ(RunStatement("Create Frame (1, 1) (4, 3) Pen (1, 1, 0) Title \"" + Title(map_) + "\" FillFrame On"), 1);
  // 100 pixels to the inch: the frame is pixels (100, 100) .. (400, 300).
  cv::FwObject page = layouttest::DrawLayoutImage(layout_, 0, 0, 6, 5, 600, 500);
  ASSERT_NE(page, 0);
  cv::FwObject alone = cv::CreateImageDrawTarget(600, 500);
  ASSERT_NE(alone, 0);
  const cv::IntRect rect{100, 100, 399, 299};
  ASSERT_EQ(cv::GetWindowOutputDrawer(cv::kWinMap)(map_, alone, &rect, nullptr, nullptr), 1);
  int differing = 0, ink = 0;
  for (int y = 100; y < 300; ++y)
    for (int x = 100; x < 400; ++x) {
      const std::uint32_t a = cv::GetDrawPixel(page, x, y) & 0xFFFFFF, b = cv::GetDrawPixel(alone, x, y) & 0xFFFFFF;
      differing += a != b;
      ink += b != 0xFFFFFF;
    }
  EXPECT_GT(ink, 1000);        // the states are drawn
  EXPECT_EQ(differing, 0);     // and the frame shows exactly them
  // Outside the frame the page is paper.
  EXPECT_EQ(layouttest::InkInRect(page, 0, 0, 600, 95), 0);
  EXPECT_EQ(layouttest::InkInRect(page, 405, 0, 600, 500), 0);
  cv::DestroyDrawTarget(page);
  cv::DestroyDrawTarget(alone);
}

// A theme legend window framed From Window or by its title (the legend of the map, found
// before the map whose legend title the same text is) shows the legends it draws alone,
// not the map and not an empty frame.
TEST_F(LayoutFrames, LegendWindowFrameShowsItsLegends) {
  ASSERT_EQ(RunStatement("Shade states With area_sqdeg Ranges 0 : 20 Brush (2, 255, 16777215), "
                 "20 : 400 Brush (2, 16711680, 16777215)"),
            1);
  ASSERT_EQ(RunStatement("Create Legend From Window " + std::to_string(static_cast<long>(map_))), 1);
  const cv::FwObject legend = static_cast<cv::FwObject>(std::stoll(EvalTextQuiet("FrontWindow()")));
  int legendType = 0;
  ASSERT_TRUE(cv::GetWindowTypeAndData(legend, &legendType, nullptr));
  ASSERT_EQ(legendType, cv::kWinThemeLegend);
  cv::FwObject alone = cv::CreateImageDrawTarget(600, 500);
  ASSERT_NE(alone, 0);
  const cv::IntRect rect{100, 100, 399, 299};
  ASSERT_EQ(cv::GetWindowOutputDrawer(cv::kWinThemeLegend)(legend, alone, &rect, nullptr, nullptr), 1);
  for (const std::string &how : {"From Window " + std::to_string(static_cast<long>(legend)),
                                 "Title \"" + Title(legend) + "\""}) {
    SCOPED_TRACE(how);
    ASSERT_EQ(RunStatement("Create Frame (1, 1) (4, 3) Pen (1, 1, 0) " + how), 1);
    const auto frames = Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].first, cv::FrameWindowKey(legend));
    EXPECT_EQ(frames[0].second, static_cast<std::uint32_t>(cv::kWinThemeLegend));
    cv::FwObject page = layouttest::DrawLayoutImage(layout_, 0, 0, 6, 5, 600, 500);
    ASSERT_NE(page, 0);
    int differing = 0, ink = 0;
    for (int y = 100; y < 300; ++y)
      for (int x = 100; x < 400; ++x) {
        const std::uint32_t a = cv::GetDrawPixel(page, x, y) & 0xFFFFFF, b = cv::GetDrawPixel(alone, x, y) & 0xFFFFFF;
        differing += a != b;
        ink += b != 0xFFFFFF;
      }
    EXPECT_GT(ink, 100);       // the legend's swatches and texts
    EXPECT_EQ(differing, 0);   // and the frame shows exactly them
    cv::DestroyDrawTarget(page);
    // The next way in a layout of its own.
    ASSERT_EQ(RunStatement("Layout Width 6 Units \"in\" Height 5 Units \"in\""), 1);
    layout_ = layouttest::FrontLayout();
  }
  cv::DestroyDrawTarget(alone);
}

// On the screen a legend frame shows its legend at the layout's zoom, as its map frame
// shows the map and as the page prints: at a quarter of the size the legend takes a
// quarter of the room, not its whole window's size cut off at the frame's edges. So for a
// theme legend and for a cartographic one.
TEST_F(LayoutFrames, ALegendFrameOnTheScreenFollowsTheZoom) {
  ASSERT_EQ(RunStatement("Shade states With area_sqdeg Ranges 0 : 20 Brush (2, 255, 16777215), "
                 "20 : 400 Brush (2, 16711680, 16777215)"),
            1);
  const std::string map = std::to_string(static_cast<long>(map_));
  for (const std::string &make : {"Create Legend From Window " + map,
                                  "Create Cartographic Legend From Window " + map + " Frame From Layer 1"}) {
    SCOPED_TRACE(make);
    ASSERT_EQ(RunStatement(make), 1);
    const cv::FwObject legend = static_cast<cv::FwObject>(std::stoll(EvalTextQuiet("FrontWindow()")));
    // A layout of its own for each legend.
    ASSERT_EQ(RunStatement("Layout Width 6 Units \"in\" Height 5 Units \"in\""), 1);
    layout_ = layouttest::FrontLayout();
    ASSERT_EQ(RunStatement("Create Frame Into Window " + std::to_string(static_cast<long>(layout_)) +
                  " (0, 0) (4, 3) Pen (1, 1, 0) Brush (2, 16777215, 16777215) From Window " +
                  std::to_string(static_cast<long>(legend))),
              1);
    ASSERT_EQ(RunStatement("Set Layout Window " + std::to_string(static_cast<long>(layout_)) + " Frame Contents On"), 1);
    cv::LayoutRecord *l = cv::GetLayoutRecord(layout_);
    ASSERT_NE(l, nullptr);
    const double screen = cv::ScreenResolutionY() > 0 ? cv::ScreenResolutionY() : 96.0;
    // The widest inked column of the frame at a number of pixels to the inch.
    auto inkWidth = [&](int perInch) {
      const int w = 4 * perInch, h = 3 * perInch;
      l->zoom = perInch / screen;
      cv::FwObject target = cv::CreateImageDrawTarget(w, h);
      if (!target) return -1;
      cv::DrawLayoutContents(layout_, l, target, cv::IntRect{0, 0, w, h}, cv::DblRect{0, 0, 4, 3}, cv::kLayoutDrawScreen);
      int right = -1;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          if ((cv::GetDrawPixel(target, x, y) & 0xFFFFFF) != 0xFFFFFF) right = std::max(right, x);
      cv::DestroyDrawTarget(target);
      return right + 1;
    };
    const int full = inkWidth(static_cast<int>(screen)), quarter = inkWidth(static_cast<int>(screen / 4));
    ASSERT_GT(full, 20);
    EXPECT_LT(full, 4 * static_cast<int>(screen)) << "the legend fills its frame at full size";
    EXPECT_NEAR(static_cast<double>(quarter) / full, 0.25, 0.1) << full << " " << quarter;
  }
}

TEST_F(LayoutFrames, PlaceholdersTakeTheColourOfTheirWindowKind) {
  ASSERT_EQ(RunStatement("Create Frame (0.5, 0.5) (2.5, 2.5) Title \"" + Title(map_) + "\""), 1);
  ASSERT_EQ(RunStatement("Create Frame (3, 0.5) (5, 2.5) Title \"" + Title(browser_) + "\""), 1);
  ASSERT_EQ(RunStatement("Create Frame (0.5, 3) (2.5, 4.5) Brush (2, 65280, 16777215)"), 1);
  ASSERT_EQ(RunStatement("Set Layout Frame Contents Off"), 1);
  cv::LayoutRecord *l = cv::GetLayoutRecord(layout_);
  cv::FwObject target = cv::CreateImageDrawTarget(600, 500);
  cv::DrawLayoutContents(layout_, l, target, cv::IntRect{0, 0, 600, 500}, cv::DblRect{0, 0, 6, 5},
                         cv::kLayoutDrawScreen);
  struct Probe {
    int x, y;
    std::uint32_t colour;
  } probes[] = {
      {60, 60, 0xFF0000},    // map: red
      {310, 60, 0x0000FF},   // browser: blue
      {60, 310, 0x00FF00},   // an empty frame keeps its own brush (green here)
  };
  for (const Probe &p : probes) {
    SCOPED_TRACE(p.x * 1000 + p.y);
    EXPECT_EQ(cv::GetDrawPixel(target, p.x, p.y) & 0xFFFFFF, p.colour);
  }
  EXPECT_TRUE(l->drawnFrames.empty());
  // With contents on, the map frame shows the map instead.
  ASSERT_EQ(RunStatement("Set Layout Frame Contents On"), 1);
  cv::ClearDrawTarget(target, 0xFFFFFF);
  cv::DrawLayoutContents(layout_, l, target, cv::IntRect{0, 0, 600, 500}, cv::DblRect{0, 0, 6, 5},
                         cv::kLayoutDrawScreen);
  EXPECT_NE(cv::GetDrawPixel(target, 60, 60) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(l->drawnFrames.size(), 2u);
  cv::DestroyDrawTarget(target);
}

TEST_F(LayoutFrames, FramesFollowTheirWindowAndEmptyWhenItCloses) {
  ASSERT_EQ(RunStatement("Create Frame (1, 1) (4, 3) Title \"" + Title(map_) + "\" FillFrame On"), 1);
  ASSERT_EQ(RunStatement("Set Layout Frame Contents On"), 1);
  auto picture = [&]() {
    cv::FwObject t = cv::GetOffscreenTarget(layout_);
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    cv::GetDrawTargetSize(t, &w, &h);
    for (int y = 0; y < h; y += 2)
      for (int x = 0; x < w; x += 2) px.push_back(cv::GetDrawPixel(t, x, y));
    return px;
  };
  const auto before = picture();
  ASSERT_EQ(RunStatement("Set Map Window " + std::to_string(static_cast<long>(map_)) + " Zoom 500 Units \"mi\""), 1);
  EXPECT_NE(picture(), before);  // the layout drew the map's new view
  // So does a frame of a cartographic legend when the legend changes.
  ASSERT_EQ(RunStatement("Create Cartographic Legend From Window " + std::to_string(static_cast<long>(map_)) +
                         " Frame From Layer 1 Title \"States\""),
            1);
  const cv::FwObject legend = cv::GetTopWindowOfType(cv::kWinCartLegend);
  ASSERT_NE(legend, 0);
  ASSERT_EQ(RunStatement("Create Frame Into Window " + std::to_string(static_cast<long>(layout_)) +
                         " (4.2, 1) (5.8, 4) From Window " + std::to_string(static_cast<long>(legend))),
            1);
  // And a frame of the map's theme legend when the theme's legend changes.
  const std::string map = std::to_string(static_cast<long>(map_));
  ASSERT_EQ(RunStatement("Shade states With area_sqdeg Ranges 0 : 20 Brush (2, 255, 16777215), "
                         "20 : 400 Brush (2, 16711680, 16777215)"),
            1);
  ASSERT_EQ(RunStatement("Create Legend From Window " + map), 1);
  const std::string themeLegend = EvalTextQuiet("FrontWindow()");
  ASSERT_EQ(RunStatement("Create Frame Into Window " + std::to_string(static_cast<long>(layout_)) +
                         " (1, 3.2) (4, 4.8) From Window " + themeLegend),
            1);
  const std::string cart = "Alter Cartographic Frame Window " + std::to_string(static_cast<long>(legend));
  for (const std::string &change : {cart + " Id 1 Title \"All the states of the union\"",
                                    cart + " Id 1 Border Pen (3, 2, 255)",
                                    "Set Legend Window " + map + " Layer 1 Title \"Area in square degrees\""}) {
    SCOPED_TRACE(change);
    const auto legendBefore = picture();
    ASSERT_EQ(RunStatement(change), 1);
    EXPECT_NE(picture(), legendBefore);
  }
  ASSERT_EQ(RunStatement("Close Window " + std::to_string(static_cast<long>(map_))), 1);
  // The map's frame, and the legends' whose legends went with their map, are empty.
  const auto frames = Frames();
  ASSERT_EQ(frames.size(), 3u);
  for (const auto &frame : frames) {
    EXPECT_EQ(frame.first, 0u);
    EXPECT_EQ(frame.second, 0u);
  }
  // An empty frame draws its label, never the map's red placeholder.
  cv::FwObject page = layouttest::DrawLayoutImage(layout_, 0, 0, 6, 5, 600, 500);
  int red = 0;
  for (int y = 100; y < 300; ++y)
    for (int x = 100; x < 400; ++x) red += (cv::GetDrawPixel(page, x, y) & 0xFFFFFF) == 0xFF0000;
  EXPECT_EQ(red, 0);
  EXPECT_GT(layouttest::InkInRect(page, 110, 180, 390, 220), 0);  // the label
  cv::DestroyDrawTarget(page);
}

// Closing a framed window empties its frame but is no edit of the user's: Undo afterwards
// neither takes the object made last away nor ties the frame to the window that is gone.
TEST_F(LayoutFrames, UndoAfterAFramedWindowClosesLosesNoObject) {
  ASSERT_EQ(RunStatement("Create Frame (1, 1) (4, 3) Title \"" + Title(map_) + "\""), 1);
  ASSERT_EQ(RunStatement("Create Rect (4.5, 3.5) (5.5, 4.5)"), 1);
  ASSERT_EQ(RunStatement("Close Window " + std::to_string(static_cast<long>(map_))), 1);
  cv::MakeWindowFront(layout_);
  RunStatement("Run Menu Command 201");
  cv::ClearErrors();
  int rects = 0, frames = 0;
  cv::RowCursor cursor;
  ASSERT_TRUE(cv::RowCursorOpen(&cursor, cv::GetLayoutTable(layout_)));
  cv::ObjectHandle handle = nullptr;
  cv::ObjectRecord *o = nullptr;
  ASSERT_TRUE(cv::NewObject(&handle, &o, cv::kObjPoint, 0));
  while (cv::RowCursorNext(&cursor, 1, o)) {
    rects += o->type == cv::kObjRect;
    if (o->type == cv::kObjFrame) {
      ++frames;
      EXPECT_EQ(o->u.frame.frameWindow, 0u);
    }
  }
  cv::FreeObject(&handle);
  cv::RowCursorClose(&cursor);
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(rects, 1);
}

// A layout behind another window keeps showing what its frames' windows draw when one of
// them changes: a new layout's frames show contents always, unless the layout is told to
// show them only while it is in front; then the frame is the map's placeholder, labelled
// with the map's title, until the layout comes to the front again.
TEST_F(LayoutFrames, ALayoutBehindShowsItsMapAfterTheMapChanges) {
  ASSERT_EQ(RunStatement("Create Frame (1, 1) (4, 3) Title \"" + Title(map_) + "\" FillFrame On"), 1);
  cv::LayoutRecord *l = cv::GetLayoutRecord(layout_);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->frameContents, cv::kFrameContentsOn);
  // The frame's pixels in the layout's own picture, and how many of them are the map's
  // placeholder red.
  auto frameArea = [&](int *red, int *ink) {
    *red = *ink = 0;
    cv::FwObject t = cv::GetOffscreenTarget(layout_);
    const cv::IntRect area = cv::LayoutViewArea(layout_, l);
    const double sx = (area.x2 - area.x1) / (l->view.x2 - l->view.x1);
    const double sy = (area.y2 - area.y1) / (l->view.y2 - l->view.y1);
    const int x1 = area.x1 + static_cast<int>((1 - l->view.x1) * sx) + 3;
    const int x2 = area.x1 + static_cast<int>((4 - l->view.x1) * sx) - 3;
    const int y1 = area.y1 + static_cast<int>((1 - l->view.y1) * sy) + 3;
    const int y2 = area.y1 + static_cast<int>((3 - l->view.y1) * sy) - 3;
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x) {
        const std::uint32_t c = cv::GetDrawPixel(t, x, y) & 0xFFFFFF;
        *red += c == 0xFF0000;
        *ink += c != 0xFFFFFF && c != 0xFF0000;
      }
    return (x2 - x1) * (y2 - y1);
  };
  const std::string browser = std::to_string(static_cast<long>(browser_));
  const std::string counties = cvtest::CopyFixtureTable("us/counties", folder_);
  ASSERT_EQ(RunStatement("Open Table \"" + counties + "\" As counties"), 1);
  const std::string map = std::to_string(static_cast<long>(map_));
  struct Case {
    const char *contents;  // "" for the layout's own setting
    bool placeholder;
  } cases[] = {{"", false}, {"On", false}, {"Active", true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.contents);
    if (*c.contents) {
      ASSERT_EQ(RunStatement(std::string("Set Layout Window ") + std::to_string(static_cast<long>(layout_)) +
                             " Frame Contents " + c.contents), 1);
    }
    ASSERT_EQ(RunStatement("Set Window " + browser + " Front"), 1);
    ASSERT_NE(cv::GetFrontWindow(), layout_);
    // The map changes while the layout is behind.
    ASSERT_EQ(RunStatement("Add Map Window " + map + " Layer counties"), 1);
    int red = 0, ink = 0;
    const int all = frameArea(&red, &ink);
    if (c.placeholder) {
      EXPECT_GT(red, all / 2);
      EXPECT_GT(ink, 20);   // the placeholder's label: the map's title
    } else {
      EXPECT_EQ(red, 0);
      EXPECT_GT(ink, all / 20);   // the states and counties
    }
    ASSERT_EQ(RunStatement("Remove Map Window " + map + " Layer counties"), 1);
  }
  // Brought to the front, the layout shows the map in place of the placeholder.
  ASSERT_EQ(RunStatement("Set Window " + std::to_string(static_cast<long>(layout_)) + " Front"), 1);
  int red = 0, ink = 0;
  const int all = frameArea(&red, &ink);
  EXPECT_EQ(red, 0);
  EXPECT_GT(ink, all / 20);
}

TEST_F(LayoutFrames, AlterObjectRetargetsAFrameAndRestylesObjects) {
  ASSERT_EQ(RunStatement("Create Frame (1, 1) (4, 3) Title \"" + Title(map_) + "\""), 1);
  ASSERT_EQ(RunStatement("Create Rect (1, 3.5) (2, 4.5) Brush (2, 255, 16777215)"), 1);
  const std::string table = EvalTextQuiet("WindowInfo(FrontWindow(), 10)");
  ASSERT_EQ(RunStatement("Dim o As Object"), 1);
  struct Case {
    std::string alter;
    std::uint32_t key, type;
  } cases[] = {
      // By the window's id: the frame keeps the kind of window too.
      {"Alter Object o Info 4, " + std::to_string(static_cast<long>(browser_)), cv::FrameWindowKey(browser_), cv::kWinBrowser},
      {"Alter Object o Info 6, \"" + Title(map_) + "\"", cv::FrameWindowKey(map_), cv::kWinMap},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.alter);
    ASSERT_EQ(RunStatement("Fetch First From " + table), 1);
    ASSERT_EQ(RunStatement("o = " + table + ".obj"), 1);
    ASSERT_EQ(RunStatement(c.alter), 1);
    ASSERT_EQ(RunStatement("Update " + table + " Set Obj = o Where RowID = 1"), 1);
    const auto frames = Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].first, c.key);
    EXPECT_EQ(frames[0].second, c.type);
    // The frame's object tells its window and that window's title as it is now.
    ASSERT_EQ(RunStatement("Fetch First From " + table), 1);
    ASSERT_EQ(RunStatement("o = " + table + ".obj"), 1);
    EXPECT_EQ(EvalTextQuiet("ObjectInfo(o, 4)"), std::to_string(c.key));
    EXPECT_EQ(EvalTextQuiet("ObjectInfo(o, 6)"), Title(static_cast<cv::FwObject>(c.key)));
  }
  // The title follows the window's; a frame whose window closed tells none.
  const std::string map = std::to_string(static_cast<long>(map_));
  auto frameTitle = [&]() {
    EXPECT_EQ(RunStatement("Fetch First From " + table), 1);
    EXPECT_EQ(RunStatement("o = " + table + ".obj"), 1);
    return EvalTextQuiet("ObjectInfo(o, 6)");
  };
  ASSERT_EQ(RunStatement("Set Window " + map + " Title \"Lower 48\""), 1);
  EXPECT_EQ(frameTitle(), "Lower 48");
  ASSERT_EQ(RunStatement("Close Window " + map), 1);
  EXPECT_EQ(frameTitle(), "");
  unsigned error = 0;
  EXPECT_EQ(RunStatement("Alter Object o Info 6, \"no such window\"", &error), 0);
  EXPECT_NE(error, 0u);
  // A rectangle of the layout restyled and stored back draws in its new brush.
  ASSERT_EQ(RunStatement("Fetch Rec 2 From " + table), 1);
  ASSERT_EQ(RunStatement("o = " + table + ".obj"), 1);
  ASSERT_EQ(RunStatement("Alter Object o Info 3, MakeBrush(2, 16711680, 16711680)"), 1);
  ASSERT_EQ(RunStatement("Update " + table + " Set Obj = o Where RowID = 2"), 1);
  cv::FwObject page = layouttest::DrawLayoutImage(layout_, 0, 0, 6, 5, 600, 500);
  EXPECT_EQ(cv::GetDrawPixel(page, 150, 400) & 0xFFFFFF, 0xFF0000u);
  cv::DestroyDrawTarget(page);
}

// The points of a frame or a drawing are taken in the current coordinate system and
// converted onto the page. Points that land off the page (longitude and latitude read as
// lengths are millions of inches away) are refused: they used to be pinned to the edge of
// the layout's grid, both corners on one spot, a frame of no size saved that way too.
TEST_F(LayoutFrames, PointsOffThePageAreRefusedNotPinned) {
  const std::string layout = std::to_string(static_cast<long>(layout_));
  const std::string map = std::to_string(static_cast<long>(map_));
  struct Case {
    std::string coordsys, statement;
    bool made;
    cv::IntRect twips;  // the object's extent on the page when made
  } cases[] = {
      {"Earth", "Create Frame Into Window " + layout + " (1, 1) (4, 3) From Window " + map, false, {}},
      {"Earth", "Create Rect Into Window " + layout + " (1, 1) (2, 2)", false, {}},
      {"Earth", "Create Text Into Window " + layout + " \"x\" (1, 1) (2, 2)", false, {}},
      {"NonEarth Units \"cm\" Bounds (-100, -100) (100, 100)",
       "Create Frame Into Window " + layout + " (2.54, 2.54) (10.16, 7.62) From Window " + map, true,
       {1440, 1440, 5760, 4320}},
      {"Layout Units \"in\"", "Create Rect Into Window " + layout + " (1, 1) (2, 2)", true, {1440, 1440, 2880, 2880}},
  };
  cv::TableRecord *table = cv::GetLayoutTable(layout_);
  ASSERT_NE(table, nullptr);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.coordsys + ": " + c.statement);
    ASSERT_EQ(RunStatement("Set CoordSys " + c.coordsys), 1);
    const std::int32_t before = cv::GetTableRowCount(table);
    unsigned error = 0;
    ASSERT_EQ(RunStatement(c.statement, &error), c.made ? 1 : 0);
    if (!c.made) {
      EXPECT_EQ(error, 40402u);
      EXPECT_EQ(cv::GetTableRowCount(table), before);
      continue;
    }
    ASSERT_EQ(cv::GetTableRowCount(table), before + 1);
    cv::ObjectHandle handle = nullptr;
    cv::ObjectRecord *o = nullptr;
    ASSERT_TRUE(cv::NewObject(&handle, &o, cv::kObjPoint, 0));
    cv::RowCursor cursor;
    ASSERT_TRUE(cv::RowCursorOpen(&cursor, table));
    cv::IntRect last{};
    while (cv::RowCursorNext(&cursor, 1, o)) last = o->mbr;
    cv::RowCursorClose(&cursor);
    cv::FreeObject(&handle);
    EXPECT_EQ(std::min(std::abs(last.x1), std::abs(last.x2)), c.twips.x1);
    EXPECT_EQ(std::max(std::abs(last.x1), std::abs(last.x2)), c.twips.x2);
    EXPECT_EQ(std::min(std::abs(last.y1), std::abs(last.y2)), c.twips.y1);
    EXPECT_EQ(std::max(std::abs(last.y1), std::abs(last.y2)), c.twips.y2);
  }
}

}  // namespace layout_frames_test
}  // namespace
