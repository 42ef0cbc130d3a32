// The drawing tools driven by the scripted mouse on a small plane table: every tool makes
// the object it names where the pointer went (checked node by node, within a pixel), in
// the editable layer (the cosmetic layer when it is the editable one), one Undo New Object each; the
// polyline tool follows a boundary between two snapped nodes with the trace switch on;
// Backspace takes the last node back and Esc drops the nodes.
#include <gtest/gtest.h>

#include <cmath>

#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "objects/object_record.h"
#include "queries/queries.h"
#include "tables/edits/edit_store.h"
#include "tables/rows/row_fetch.h"
#include "test_support.h"
#include "tool_mouse_support.h"
#include "windows/registry/window_registry.h"
#include "windows/registry/window_snap_state.h"

using namespace maptest;
namespace mouse = toolmouse;

namespace {
namespace map_drawing_tools_test {

class MapDrawingTools : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    cv::SetCurrentMapTool(0);
    RunStatement("Set Drag Threshold 0.5");
    ASSERT_NO_FATAL_FAILURE(mouse::PlaneShapes("maptool_drawing"));
  }
  void TearDown() override {
    cv::SetCurrentMapTool(0);
    cv::SetTraceMode(0);
    CloseAll();
  }
  mouse::ToolClock clock_;
};

std::int32_t Rows(const char *table) { return cv::GetTableRowCount(cv::FindTable(table)); }

TEST_F(MapDrawingTools, EveryToolMakesTheObjectItNamesWhereThePointerWent) {
  struct Case {
    unsigned command;
    std::vector<std::pair<double, double>> points;   // a drag from the first to the second; clicks
    int type;
    std::vector<std::pair<double, double>> nodes;    // expected nodes (empty: the box below)
    double x1, y1, x2, y2;                           // expected box
  };
  const Case cases[] = {
      {1711, {{-80, 60}}, cv::kObjPoint, {{-80, 60}}, -80, 60, -80, 60},
      {1712, {{-80, 60}, {-40, 70}}, cv::kObjLine, {}, -80, 60, -40, 70},
      {1717, {{50, -20}, {80, -55}}, cv::kObjRect, {}, 50, -55, 80, -20},
      {1718, {{50, -20}, {80, -55}}, cv::kObjRoundrect, {}, 50, -55, 80, -20},
      // An ellipse grows from its centre: the press.
      {1715, {{50, -20}, {80, -55}}, cv::kObjEllipse, {}, 20, -55, 80, 15},
      {1713, {{-80, -20}, {-60, -10}, {-40, -20}}, cv::kObjPolyline, {{-80, -20}, {-60, -10}, {-40, -20}}, -80, -20, -40, -10},
      {1714, {{50, 20}, {90, 20}, {90, 60}, {50, 60}}, cv::kObjRegion, {{50, 20}, {90, 20}, {90, 60}, {50, 60}}, 50, 20, 90, 60},
  };
  const double px = 200.0 / FrontMapRecord()->clientWidth;
  for (const Case &c : cases) {
    cv::SetCurrentToolByCommand(c.command);
    const std::int32_t before = Rows("shapes");
    const bool multi = c.type == cv::kObjPolyline || c.type == cv::kObjRegion;
    if (c.points.size() == 1) {
      mouse::Click(mouse::ToPixel(c.points[0].first, c.points[0].second));
    } else if (!multi) {
      mouse::Drag(mouse::ToPixel(c.points[0].first, c.points[0].second), mouse::ToPixel(c.points[1].first, c.points[1].second));
    } else {
      for (std::size_t i = 0; i + 1 < c.points.size(); ++i) mouse::Click(mouse::ToPixel(c.points[i].first, c.points[i].second));
      const cv::IntPoint last = mouse::ToPixel(c.points.back().first, c.points.back().second);
      EXPECT_EQ(Rows("shapes"), before) << c.command;   // nothing until the double-click
      mouse::DoubleClick(last);
    }
    ASSERT_EQ(Rows("shapes"), before + 1) << c.command;
    const std::int32_t row = cv::RowNumberToRowId(cv::FindTable("shapes"), before + 1);
    int type = 0;
    const std::vector<cv::DblPoint> nodes = mouse::NodeCoords("shapes", row, &type);
    EXPECT_EQ(type, c.type) << c.command;
    if (!c.nodes.empty()) {
      ASSERT_EQ(nodes.size(), c.nodes.size()) << c.command;
      for (std::size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_NEAR(nodes[i].x, c.nodes[i].first, px) << c.command << " node " << i;
        EXPECT_NEAR(nodes[i].y, c.nodes[i].second, px) << c.command << " node " << i;
      }
    }
    const std::string box = mouse::EvalOnRow("shapes", row,
                                      "Str$(ObjectGeography(shapes.obj, 1)) + \" \" + Str$(ObjectGeography(shapes.obj, 2)) + \" \" + "
                                      "Str$(ObjectGeography(shapes.obj, 3)) + \" \" + Str$(ObjectGeography(shapes.obj, 4))");
    if (c.type == cv::kObjRect || c.type == cv::kObjRoundrect || c.type == cv::kObjEllipse) {
      EXPECT_NEAR(std::stod(mouse::EvalOnRow("shapes", row, "ObjectGeography(shapes.obj, 1)")), c.x1, px) << c.command;
      EXPECT_NEAR(std::stod(mouse::EvalOnRow("shapes", row, "ObjectGeography(shapes.obj, 2)")), c.y1, px) << c.command;
      EXPECT_NEAR(std::stod(mouse::EvalOnRow("shapes", row, "ObjectGeography(shapes.obj, 3)")), c.x2, px) << c.command;
      EXPECT_NEAR(std::stod(mouse::EvalOnRow("shapes", row, "ObjectGeography(shapes.obj, 4)")), c.y2, px) << c.command;
    }
    if (c.type == cv::kObjLine) {
      EXPECT_NEAR(std::stod(mouse::EvalOnRow("shapes", row, "ObjectGeography(shapes.obj, 1)")), c.x1, px);
      EXPECT_NEAR(std::stod(mouse::EvalOnRow("shapes", row, "ObjectGeography(shapes.obj, 2)")), c.y1, px);
      EXPECT_NEAR(std::stod(mouse::EvalOnRow("shapes", row, "ObjectGeography(shapes.obj, 3)")), c.x2, px);
      EXPECT_NEAR(std::stod(mouse::EvalOnRow("shapes", row, "ObjectGeography(shapes.obj, 4)")), c.y2, px);
    }
    EXPECT_STREQ(cv::UndoCommandText(), "Undo New Object") << c.command << " " << box;
  }
  // The arc: a quarter of the ellipse whose corner the drag began at.
  cv::SetCurrentToolByCommand(1716);
  mouse::Drag(mouse::ToPixel(50, 20), mouse::ToPixel(80, 50));
  const std::int32_t arcRow = cv::RowNumberToRowId(cv::FindTable("shapes"), Rows("shapes"));
  int type = 0;
  mouse::NodeCoords("shapes", arcRow, &type);
  EXPECT_EQ(type, cv::kObjArc);
  // The circle of radius 30 about (50, 50), from the bottom (270 degrees, where the drag
  // began) counter-clockwise to the right (0 degrees, where it ended).
  const double px2 = 3 * 200.0 / FrontMapRecord()->clientWidth;
  const double want[4] = {20, 20, 80, 80};
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(std::stod(mouse::EvalOnRow("shapes", arcRow, "Str$(ObjectGeography(shapes.obj, " + std::to_string(i + 1) + "))")),
                want[i], px2) << i;
  EXPECT_NEAR(std::stod(mouse::EvalOnRow("shapes", arcRow, "Str$(ObjectGeography(shapes.obj, 5))")), 270, 1);
  EXPECT_NEAR(std::fmod(std::stod(mouse::EvalOnRow("shapes", arcRow, "Str$(ObjectGeography(shapes.obj, 6))")), 360), 0, 1);
  // Undo takes the last one away.
  ASSERT_EQ(cv::RunUndoCommand(), 1);
  mouse::NodeCoords("shapes", arcRow, &type);
  EXPECT_EQ(type, 0);
}

TEST_F(MapDrawingTools, WithTheCosmeticLayerEditableTheObjectGoesToTheCosmeticLayer) {
  ASSERT_EQ(RunStatement("Set Map Layer 1 Editable Off"), 1);
  ASSERT_EQ(RunStatement("Set Map Layer 0 Editable On"), 1);
  const std::int32_t before = Rows("shapes");
  cv::SetCurrentToolByCommand(1717);
  mouse::Drag(mouse::ToPixel(50, -20), mouse::ToPixel(80, -55));
  EXPECT_EQ(Rows("shapes"), before);
  cv::TableRecord *cosmetic = cv::GetMapCosmeticTable(FrontMapRecord());
  ASSERT_NE(cosmetic, nullptr);
  EXPECT_EQ(cv::GetTableRowCount(cosmetic), 1);
  // A click without a drag makes nothing.
  mouse::Click(mouse::ToPixel(20, 20));
  EXPECT_EQ(cv::GetTableRowCount(cosmetic), 1);
}

TEST_F(MapDrawingTools, ThePolylineToolTracesTheBoundaryAndBackspaceAndEscTakeNodesBack) {
  ASSERT_TRUE(cv::SetSnapThreshold(FrontMap(), 1, 6));
  mouse::Key('S');
  mouse::Key('T');
  ASSERT_EQ(cv::IsTraceModeOn(), 1);
  cv::SetCurrentToolByCommand(1713);
  const std::int32_t before = Rows("shapes");
  auto near = [](double x, double y) {
    const cv::IntPoint p = mouse::ToPixel(x, y);
    return cv::IntPoint{p.x + 2, p.y + 1};
  };
  mouse::Post(cv::kEvMouseMove, near(0, 0).x, near(0, 0).y);
  mouse::Click(near(0, 0));
  mouse::Post(cv::kEvMouseMove, near(40, 40).x, near(40, 40).y);
  mouse::Click(near(40, 40));
  // The corner (40, 0) between them came from the square's boundary.
  EXPECT_EQ(cv::PointListCount(FrontMap()), 3);
  mouse::Click(mouse::ToPixel(-40, 70));
  mouse::Key(8);
  EXPECT_EQ(cv::PointListCount(FrontMap()), 3);
  mouse::DoubleClick(mouse::ToPixel(-40, 60));
  ASSERT_EQ(Rows("shapes"), before + 1);
  const std::vector<cv::DblPoint> nodes =
      mouse::NodeCoords("shapes", cv::RowNumberToRowId(cv::FindTable("shapes"), before + 1));
  ASSERT_EQ(nodes.size(), 4u);
  const double px = 200.0 / FrontMapRecord()->clientWidth;
  const std::pair<double, double> want[] = {{0, 0}, {40, 0}, {40, 40}, {-40, 60}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(nodes[i].x, want[i].first, i < 3 ? 1e-6 : px) << i;   // snapped nodes exactly
    EXPECT_NEAR(nodes[i].y, want[i].second, i < 3 ? 1e-6 : px) << i;
  }
  // Esc drops the nodes clicked.
  mouse::Key('S');
  mouse::Click(mouse::ToPixel(-80, -40));
  mouse::Click(mouse::ToPixel(-70, -40));
  EXPECT_EQ(cv::PointListCount(FrontMap()), 2);
  mouse::Key(27);
  EXPECT_EQ(cv::PointListCount(FrontMap()), 0);
  EXPECT_EQ(Rows("shapes"), before + 1);
  // Choosing another tool drops them too, and their lines with them.
  const std::vector<std::uint32_t> clean = mouse::Pixels();
  mouse::Click(mouse::ToPixel(-80, -40));
  mouse::Click(mouse::ToPixel(-70, -30));
  EXPECT_FALSE(mouse::Pixels() == clean);
  cv::SetCurrentToolByCommand(1701);
  EXPECT_EQ(cv::PointListCount(FrontMap()), 0);
  EXPECT_TRUE(mouse::Pixels() == clean);
}

// Between the clicks of the polyline and polygon tools a segment from the last node
// follows the pointer; the next click, a move on and Esc take it back off the map.
TEST_F(MapDrawingTools, ARubberSegmentFollowsThePointerFromTheLastNode) {
  const cv::IntPoint a = mouse::ToPixel(-90, 30), b = mouse::ToPixel(-50, 30), c = mouse::ToPixel(-70, 70);
  auto mid = [](cv::IntPoint p, cv::IntPoint q) { return cv::IntPoint{(p.x + q.x) / 2, (p.y + q.y) / 2}; };
  for (unsigned command : {1713u, 1714u}) {
    SCOPED_TRACE(command);
    cv::SetCurrentToolByCommand(command);
    const std::vector<std::uint32_t> clean = mouse::Pixels();
    const std::uint32_t paper = mouse::PixelAt(mid(a, b));
    mouse::Click(a);
    EXPECT_TRUE(mouse::Pixels() == clean);   // one node: no segment yet
    mouse::Post(cv::kEvMouseMove, b.x, b.y);
    EXPECT_NE(mouse::PixelAt(mid(a, b)), paper);
    mouse::Post(cv::kEvMouseMove, c.x, c.y);
    EXPECT_EQ(mouse::PixelAt(mid(a, b)), paper);
    EXPECT_NE(mouse::PixelAt(mid(a, c)), paper);
    // A click at c keeps the segment a-c as the list's own; the rubber starts again at c.
    mouse::Click(c);
    mouse::Post(cv::kEvMouseMove, b.x, b.y);
    EXPECT_NE(mouse::PixelAt(mid(c, b)), paper);
    mouse::Key(27);
    EXPECT_EQ(cv::PointListCount(FrontMap()), 0);
    EXPECT_TRUE(mouse::Pixels() == clean);
  }
}

TEST_F(MapDrawingTools, ClosingTheMapWhileNodesAreClickedLeavesNoNodesBehind) {
  cv::SetCurrentToolByCommand(1714);
  mouse::Click(mouse::ToPixel(-80, -40));
  mouse::Click(mouse::ToPixel(-70, -30));
  cv::FwObject window = FrontMap();
  ASSERT_EQ(cv::PointListCount(window), 2);
  ASSERT_EQ(RunStatement("Close Window FrontWindow()"), 1);
  cv::SetCurrentToolByCommand(1701);
  EXPECT_EQ(cv::PointListCount(window), 0);
}

// What is typed with the text tool shows on the map at once and stays shown when the map
// is drawn again while the typing goes on (a window uncovered, a selection elsewhere); the
// text goes into the table only when it is finished.
TEST_F(MapDrawingTools, TheTypedTextStaysInViewWhileTheMapIsDrawnAgain) {
  struct FontBack {
    ~FontBack() { RunStatement("Set Style Font (\"\", 0, 0, 0)"); }
  } fontBack;
  ASSERT_EQ(RunStatement("Set Style Font (\"DejaVu Sans\", 0, 16, 0)"), 1);
  const cv::IntPoint at = mouse::ToPixel(-95, 30);   // empty map, clear of the shapes
  // The pixels that are not white where the text goes.
  auto ink = [&] {
    int n = 0;
    for (int y = at.y - 5; y < at.y + 45; ++y)
      for (int x = at.x - 5; x < at.x + 180; ++x) n += mouse::PixelAt(cv::IntPoint{x, y}) != 0xFFFFFF;
    return n;
  };
  ASSERT_EQ(ink(), 0);
  const std::int32_t before = Rows("shapes");
  cv::SetCurrentToolByCommand(1709);
  mouse::Click(at);
  for (int key : {'H', 'i', 'l', 'l'}) mouse::Key(key);
  const int typed = ink();
  EXPECT_GT(typed, 20);
  struct Redraw {
    const char *what;
    void (*run)();
  };
  const Redraw redraws[] = {
      {"a paint", [] { cv::PaintMapWindow(FrontMap()); }},
      {"a changed selection", [] { RunStatement("Select * From shapes Where RowID = 1"); }},
      {"Redraw Window", [] { RunStatement("Run Menu Command 610"); }},
  };
  for (const Redraw &r : redraws) {
    SCOPED_TRACE(r.what);
    r.run();
    EXPECT_EQ(cv::IsTextTyping(), 1);
    EXPECT_EQ(ink(), typed);
  }
  EXPECT_EQ(Rows("shapes"), before);
  // Another tool finishes the text: it is an object of the editable layer now.
  cv::SetCurrentToolByCommand(1701);
  EXPECT_EQ(cv::IsTextTyping(), 0);
  EXPECT_EQ(Rows("shapes"), before + 1);
  EXPECT_GT(ink(), 20);
}

}  // namespace map_drawing_tools_test
}  // namespace
