// The drawing aids of the drawing tools on a small plane table: Shift makes a dragged shape
// square and a line or digitized segment horizontal, vertical or diagonal; Ctrl draws a
// shape from its centre; a polygon's
// click back on its first node closes it instead of adding a node; in stream mode the
// pointer's travel adds nodes every stream distance.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "objects/object_record.h"
#include "queries/queries.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"
#include "tool_mouse_support.h"

using namespace maptest;
namespace mouse = toolmouse;

namespace {
namespace draw_constraints_test {

class DrawConstraints : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    RunStatement("Set Drag Threshold 0.5");
    ASSERT_NO_FATAL_FAILURE(mouse::PlaneShapes("draw_constraints"));
  }
  void TearDown() override {
    cv::SetStreamMode(0);
    cv::SetCurrentMapTool(0);
    CloseAll();
  }
  static std::int32_t Rows() { return cv::GetTableRowCount(cv::FindTable("shapes")); }
  static std::vector<cv::DblPoint> Last(int *type = nullptr) { return mouse::NodeCoords("shapes", Rows(), type); }
  static double PixelSize() { return mouse::ToMap(cv::IntPoint{1, 0}).x - mouse::ToMap(cv::IntPoint{0, 0}).x; }
  mouse::ToolClock clock_;
};

TEST_F(DrawConstraints, ShiftSquaresADraggedShapeAndStraightensALine) {
  struct Case {
    unsigned command;
    double x1, y1, x2, y2;           // the drag
    double wx1, wy1, wx2, wy2;       // the object's box as stored
  };
  const Case cases[] = {
      // Nearly horizontal: horizontal.
      {1712, -80, 30, -40, 35, -80, 30, -40, 30},
      // Steep: vertical.
      {1712, -80, 20, -77, 50, -80, 20, -80, 50},
      // Between: 45 degrees, the longer side kept.
      {1712, -80, 20, -60, 35, -80, 20, -60, 40},
      // A rectangle 30 by 40 becomes 40 by 40.
      {1717, 50, 10, 80, -30, 50, -30, 90, 10},
  };
  for (const Case &c : cases) {
    cv::SetCurrentToolByCommand(c.command);
    const std::int32_t before = Rows();
    mouse::Drag(mouse::ToPixel(c.x1, c.y1), mouse::ToPixel(c.x2, c.y2), mouse::kShift);
    ASSERT_EQ(Rows(), before + 1);
    const std::vector<cv::DblPoint> nodes = Last();
    ASSERT_FALSE(nodes.empty());
    double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
    for (const cv::DblPoint &p : nodes) {
      x1 = std::min(x1, p.x), y1 = std::min(y1, p.y), x2 = std::max(x2, p.x), y2 = std::max(y2, p.y);
    }
    if (c.command == 1717) {
      x1 = std::stod(mouse::EvalOnRow("shapes", Rows(), "ObjectGeography(shapes.obj, 1)"));
      y1 = std::stod(mouse::EvalOnRow("shapes", Rows(), "ObjectGeography(shapes.obj, 2)"));
      x2 = std::stod(mouse::EvalOnRow("shapes", Rows(), "ObjectGeography(shapes.obj, 3)"));
      y2 = std::stod(mouse::EvalOnRow("shapes", Rows(), "ObjectGeography(shapes.obj, 4)"));
    }
    const double tolerance = 1.5 * PixelSize();
    EXPECT_NEAR(x1, c.wx1, tolerance) << c.command << " " << c.x2;
    EXPECT_NEAR(y1, c.wy1, tolerance) << c.command << " " << c.x2;
    EXPECT_NEAR(x2, c.wx2, tolerance) << c.command << " " << c.x2;
    EXPECT_NEAR(y2, c.wy2, tolerance) << c.command << " " << c.x2;
    // Square on the screen: the sides are equal to the pixel.
    if (c.command == 1717) { EXPECT_NEAR(x2 - x1, y2 - y1, PixelSize() / 2); }
  }
}

// Ctrl draws from the centre out: the press is the shape's centre (a line's middle) and the
// pointer one corner; with Shift too the square grows about the centre. The outline the
// drag shows is the shape made.
TEST_F(DrawConstraints, CtrlDrawsTheShapeFromItsCentre) {
  struct Case {
    unsigned command;
    int flags;
    double x1, y1, x2, y2;           // the drag
    double wx1, wy1, wx2, wy2;       // the object's box as stored
  };
  const Case cases[] = {
      {1717, mouse::kControl, 60, -20, 80, -40, 40, -40, 80, 0},
      // The ellipse the other way round: from its centre without Ctrl, from a corner with it.
      {1715, 0, 60, -20, 80, -40, 40, -40, 80, 0},
      {1715, mouse::kControl, 60, -20, 80, -40, 60, -40, 80, -20},
      {1718, mouse::kControl, 60, -20, 80, -40, 40, -40, 80, 0},
      {1712, mouse::kControl, -60, 30, -40, 40, -80, 20, -40, 40},
      // 20 by 30 made square (30 by 30) about the centre.
      {1717, mouse::kControl | mouse::kShift, 60, -20, 80, -50, 30, -50, 90, 10},
      // Without Ctrl the press stays a corner.
      {1717, 0, 60, -20, 80, -40, 60, -40, 80, -20},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " flags " << c.flags);
    cv::SetCurrentToolByCommand(c.command);
    const std::int32_t before = Rows();
    mouse::Drag(mouse::ToPixel(c.x1, c.y1), mouse::ToPixel(c.x2, c.y2), c.flags);
    ASSERT_EQ(Rows(), before + 1);
    double box[4];
    for (int i = 0; i < 4; ++i)
      box[i] = std::stod(mouse::EvalOnRow("shapes", Rows(), "ObjectGeography(shapes.obj, " + std::to_string(i + 1) + ")"));
    if (c.command == 1712) {
      // A line's ends, in the order drawn.
      const double x1 = std::min(box[0], box[2]), x2 = std::max(box[0], box[2]);
      const double y1 = std::min(box[1], box[3]), y2 = std::max(box[1], box[3]);
      box[0] = x1, box[1] = y1, box[2] = x2, box[3] = y2;
    }
    const double tolerance = 1.5 * PixelSize();
    EXPECT_NEAR(box[0], c.wx1, tolerance);
    EXPECT_NEAR(box[1], c.wy1, tolerance);
    EXPECT_NEAR(box[2], c.wx2, tolerance);
    EXPECT_NEAR(box[3], c.wy2, tolerance);
  }
}

TEST_F(DrawConstraints, ShiftKeepsADigitizedSegmentHorizontalFromTheLastNode) {
  cv::SetCurrentToolByCommand(1713);
  mouse::Click(mouse::ToPixel(-80, -20));
  mouse::Click(mouse::ToPixel(-60, -17), mouse::kShift);
  mouse::DoubleClick(mouse::ToPixel(-60, 10));
  const std::vector<cv::DblPoint> nodes = Last();
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_NEAR(nodes[1].y, nodes[0].y, 1e-9);
  EXPECT_NEAR(nodes[1].x, -60, PixelSize());
}

TEST_F(DrawConstraints, AClickBackOnThePolygonsFirstNodeClosesIt) {
  cv::SetCurrentToolByCommand(1714);
  const std::int32_t before = Rows();
  const cv::IntPoint a = mouse::ToPixel(50, 0);
  mouse::Click(a);
  mouse::Click(mouse::ToPixel(90, 0));
  mouse::Click(mouse::ToPixel(90, 40));
  EXPECT_EQ(cv::PointListCount(FrontMap()), 3);
  // Two pixels off the first node: inside the pick aperture, so not a node.
  mouse::DoubleClick(cv::IntPoint{a.x + 2, a.y - 2});
  ASSERT_EQ(Rows(), before + 1);
  int type = 0;
  const std::vector<cv::DblPoint> nodes = Last(&type);
  EXPECT_EQ(type, cv::kObjRegion);
  ASSERT_EQ(nodes.size(), 3u);   // the triangle
  EXPECT_NEAR(nodes[0].x, 50, PixelSize());
  EXPECT_NEAR(nodes[2].y, 40, PixelSize());
  // A second or third click near the first is kept.
  mouse::Click(a);
  mouse::Click(cv::IntPoint{a.x + 2, a.y - 2});
  EXPECT_EQ(cv::PointListCount(FrontMap()), 2);
  mouse::Key(27);
}

TEST_F(DrawConstraints, StreamModeAddsANodeEveryStreamDistance) {
  cv::SetCurrentToolByCommand(1713);
  mouse::Key('D');   // the first letter of "Digitize stream"
  ASSERT_EQ(cv::IsStreamModeOn(), 1);
  const cv::IntPoint a = mouse::ToPixel(-80, -20);
  mouse::Click(a);
  // Moves of 4 pixels: a node at every 10 pixels or more from the last one.
  for (int step = 1; step <= 10; ++step) mouse::Post(cv::kEvMouseMove, a.x + 4 * step, a.y);
  EXPECT_EQ(cv::PointListCount(FrontMap()), 4);   // the click, then at 12, 24 and 36 pixels
  // Pointer reports at the same place add nothing more.
  mouse::Post(cv::kEvMouseMove, a.x + 40, a.y);
  EXPECT_EQ(cv::PointListCount(FrontMap()), 4);
  mouse::DoubleClick(cv::IntPoint{a.x + 40, a.y + 20});
  EXPECT_EQ(Last().size(), 5u);
  mouse::Key('D');
  EXPECT_EQ(cv::IsStreamModeOn(), 0);
}

// A new editable table of the degrees (its map's clause after the system, such as its
// bounds) in a map of its own, 60 degrees wide about a longitude on the equator.
bool MapANewTableOfTheDegrees(const std::string &name, const std::string &mapClauses, double centerX) {
  const std::string dir = cvtest::FreshFolder(name + "_drawn");
  const std::string statements[] = {
      "Set CoordSys Earth",
      "Create Table " + name + " (name Char(10)) File \"" + dir + "/" + name + ".tab\"",
      "Create Map For " + name + " CoordSys Earth Projection 1, 104" + mapClauses,
      "Map From " + name,
      "Set Map Center (" + std::to_string(centerX) + ", 0) Zoom 60 Units \"degree\"",
      "Set Map Layer " + name + " Editable On",
  };
  for (const std::string &statement : statements)
    if (RunStatement(statement) != 1) return false;
  return true;
}

// A polygon and a polyline drawn across the 180th meridian on a map of the degrees that
// reaches past it: each is stored as drawn, its longitudes running on past 180 in the one
// object, not turned back to -180 (which would join its nodes across the whole world).
TEST_F(DrawConstraints, ShapesDrawnAcrossTheDateLineAreStoredPastIt) {
  ASSERT_TRUE(MapANewTableOfTheDegrees("pacific", "", 180));
  struct Case {
    unsigned command;
    int type;
    std::vector<cv::DblPoint> clicks;
  };
  const Case cases[] = {
      {1714, cv::kObjRegion, {{170, -10}, {190, -10}, {190, 10}, {170, 10}}},
      {1713, cv::kObjPolyline, {{165, 20}, {178, 22}, {195, 18}}},
  };
  std::int32_t row = 0;
  for (const Case &c : cases) {
    cv::SetCurrentToolByCommand(c.command);
    for (std::size_t i = 0; i + 1 < c.clicks.size(); ++i) mouse::Click(mouse::ToPixel(c.clicks[i].x, c.clicks[i].y));
    mouse::DoubleClick(mouse::ToPixel(c.clicks.back().x, c.clicks.back().y));
    ++row;
    int type = 0;
    const std::vector<cv::DblPoint> nodes = mouse::NodeCoords("pacific", row, &type);
    EXPECT_EQ(type, c.type) << c.command;
    ASSERT_EQ(nodes.size(), c.clicks.size()) << c.command;
    const double pixel = 1.5 * PixelSize();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      EXPECT_NEAR(nodes[i].x, c.clicks[i].x, pixel) << c.command << " node " << i;
      EXPECT_NEAR(nodes[i].y, c.clicks[i].y, pixel) << c.command << " node " << i;
    }
  }
  RunStatement("Rollback Table pacific");
}

// Into a table of the degrees whose bounds end at the 180th meridian, a shape drawn past
// them (with a tool or a Create statement into the window) is refused whole with the
// reason, and nothing is stored: the grid would hold its nodes on the bounds' edge and
// store another shape. A shape reaching the bounds exactly is stored as drawn.
// Whether the refusal was posted, naming the table's bounds.
bool ToldPastTheBounds() {
  for (const cvtest::PostedError &e : cvtest::PostedErrors())
    if (e.id == cv::kMsgObjectBeyondProjection && e.arg1 == "bounded" && e.arg2 == " (-180, -90) (180, 90)") return true;
  return false;
}

TEST_F(DrawConstraints, ShapesPastATablesBoundsAreRefusedWhole) {
  ASSERT_TRUE(MapANewTableOfTheDegrees("bounded", " Bounds (-180, -90) (180, 90)", 175));
  struct Case {
    unsigned command;                  // the tool, or 0 for the statement
    const char *statement;
    std::vector<cv::DblPoint> clicks;  // the tool's clicks, or the nodes the statement gives
    bool stored;
  };
  const Case cases[] = {
      {1714, "", {{170, -10}, {190, -10}, {190, 10}, {170, 10}}, false},
      {1713, "", {{165, 20}, {178, 22}, {195, 18}}, false},
      {1714, "", {{160, -10}, {175, -10}, {175, 10}, {160, 10}}, true},
      {0, "Create Region Into Window FrontWindow() 1 4 (170, 0) (190, 0) (190, 10) (170, 10)", {}, false},
      {0, "Create Line Into Window FrontWindow() (170, 0) (190, 0)", {}, false},
      {0, "Create Point Into Window FrontWindow() (185, 5)", {}, false},
      {0, "Create Rect Into Window FrontWindow() (175, 0) (185, 10)", {}, false},
      // On the bounds: nodes at 180 and at the poles stand where they are given.
      {0, "Create Pline Into Window FrontWindow() 3 (170, 0) (180, 90) (-180, -90)",
       {{170, 0}, {180, 90}, {-180, -90}}, true},
      // The same by Insert, of an object made in the session's system.
      {0, "Insert Into bounded (Obj) Values (past)", {}, false},
      {0, "Insert Into bounded (Obj) Values (world)", {{-180, -90}, {180, -90}, {180, 90}, {-180, 90}}, true},
  };
  ASSERT_EQ(RunStatement("Dim past, world As Object"), 1);
  ASSERT_EQ(RunStatement("Create Region Into Variable past 1 4 (170, 0) (190, 0) (190, 10) (170, 10)"), 1);
  ASSERT_EQ(RunStatement("Create Region Into Variable world 1 4 (-180, -90) (180, -90) (180, 90) (-180, 90)"), 1);
  std::int32_t rows = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.command ? std::to_string(c.command) : std::string(c.statement));
    cv::ClearErrors();
    unsigned error = 0;
    if (c.command) {
      cv::SetCurrentToolByCommand(c.command);
      for (std::size_t i = 0; i + 1 < c.clicks.size(); ++i) mouse::Click(mouse::ToPixel(c.clicks[i].x, c.clicks[i].y));
      mouse::DoubleClick(mouse::ToPixel(c.clicks.back().x, c.clicks.back().y));
    } else {
      EXPECT_EQ(RunStatement(c.statement, &error), c.stored ? 1 : 0);
    }
    if (!c.stored) {
      if (c.command) EXPECT_TRUE(ToldPastTheBounds());
      else EXPECT_EQ(error, static_cast<unsigned>(cv::kMsgObjectBeyondProjection));
      EXPECT_EQ(cv::GetTableRowCount(cv::FindTable("bounded")), rows);
      continue;
    }
    ASSERT_EQ(cv::GetTableRowCount(cv::FindTable("bounded")), ++rows);
    const std::vector<cv::DblPoint> nodes = mouse::NodeCoords("bounded", rows);
    ASSERT_EQ(nodes.size(), c.clicks.size());
    const double tolerance = c.command ? 1.5 * PixelSize() : 1e-6;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      EXPECT_NEAR(nodes[i].x, c.clicks[i].x, tolerance) << "node " << i;
      EXPECT_NEAR(nodes[i].y, c.clicks[i].y, tolerance) << "node " << i;
    }
  }
  // The region stored (row 1, 160 to 175) moved or reshaped past the bounds keeps its
  // nodes; a node dragged within them moves.
  const std::vector<cv::DblPoint> region = mouse::NodeCoords("bounded", 1);
  cv::SetCurrentToolByCommand(1701);
  mouse::Click(mouse::ToPixel(167, 0));
  ASSERT_EQ(mouse::OnlySelectedRow(), 1);
  struct Edit {
    const char *what;
    cv::DblPoint from, to;
    bool moves;
  };
  const Edit edits[] = {
      {"move", {167, 0}, {182, 0}, false},
      {"reshape", {175, 10}, {185, 10}, false},
      {"reshape", {175, 10}, {178, 10}, true},
  };
  for (const Edit &e : edits) {
    SCOPED_TRACE(std::string(e.what) + " to " + std::to_string(e.to.x));
    if (std::string(e.what) == "reshape" && !FrontMapRecord()->nodeEditing) {
      ASSERT_EQ(RunStatement("Run Menu Command 1601"), 1);
    }
    cv::ClearErrors();
    mouse::Drag(mouse::ToPixel(e.from.x, e.from.y), mouse::ToPixel(e.to.x, e.to.y));
    const std::vector<cv::DblPoint> nodes = mouse::NodeCoords("bounded", 1);
    ASSERT_EQ(nodes.size(), region.size());
    int moved = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      if (std::fabs(nodes[i].x - region[i].x) > 1e-9 || std::fabs(nodes[i].y - region[i].y) > 1e-9) ++moved;
      EXPECT_LE(nodes[i].x, 180 + 1e-9) << "node " << i;
    }
    EXPECT_EQ(moved, e.moves ? 1 : 0);
    if (!e.moves) {
      EXPECT_TRUE(ToldPastTheBounds());
    }
  }
  RunStatement("Rollback Table bounded");
}

}  // namespace draw_constraints_test
}  // namespace
