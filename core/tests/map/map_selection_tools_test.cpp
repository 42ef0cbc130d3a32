// The selection, pan and zoom tools driven by the scripted mouse on maps of the fixtures:
// the marquee, radius and polygon tools select the rows whose centroids a brute-force
// search over every row finds inside the shape; the boundary tool selects what lies in a
// clicked region of another layer, only from the upper table; the pan tool moves the view
// by what was dragged (Esc puts it back); the zoom tools halve or double the width about a
// click and zoom to a dragged rectangle.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "coordsys/display_transform.h"
#include "windows/map/map_tools.h"
#include "objects/object_record.h"
#include "windows/map/map_window.h"
#include "queries/queries.h"
#include "tables/row_id_list.h"
#include "objects/object_processing.h"
#include "tables/edits/edit_store.h"
#include "tables/rows/row_fetch.h"
#include "test_support.h"
#include "tool_mouse_support.h"
#include "windows/registry/window_registry.h"

using namespace maptest;
namespace mouse = toolmouse;

namespace {
namespace map_selection_tools_test {

class MapSelectionTools : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    cv::SetCurrentMapTool(0);
    cv::ForgetLastPick();
    RunStatement("Set Drag Threshold 0.5");
    OpenFixtureTables();
  }
  void TearDown() override {
    cv::SetCurrentMapTool(0);
    CloseAll();
  }
  mouse::ToolClock clock_;
};

std::set<std::int32_t> SelectedRows() {
  std::set<std::int32_t> out;
  cv::OperationRows rows;
  if (!cv::GetSelectedOperationRows(&rows)) return out;
  cv::RowIdCursor c{};
  for (std::int32_t id = cv::RowIdListNext(&rows.rows, 1, &c); id > 0; id = cv::RowIdListNext(&rows.rows, 0, &c))
    out.insert(id);
  return out;
}

// The rows of a table whose centroids, in client pixels, pass the test.
template <typename Inside>
std::set<std::int32_t> BruteForce(const char *table, Inside inside) {
  std::set<std::int32_t> out;
  cv::TableRecord *t = cv::FindTable(table);
  cv::CoordSys cs{};
  cv::GetTableCoordSys(t, &cs);
  cv::DisplayContext ctx;
  cv::InitCoordTransform(&ctx, &FrontMapRecord()->cs, &cs);
  cv::RowCursor cursor;
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *o = nullptr;
  if (!cv::RowCursorOpen(&cursor, t) || !cv::NewObject(&h, &o, cv::kObjPoint, 0)) return out;
  for (std::int32_t row = 1; row <= cv::GetTableRowCount(t); ++row) {
    cv::IntPoint c{};
    if (!cv::RowCursorReadRow(&cursor, static_cast<std::uint32_t>(row), 1, o) || !cv::GetObjectCentroid(o, &c)) continue;
    const cv::DblPoint w{static_cast<double>(c.x), static_cast<double>(c.y)};
    cv::DblPoint d{};
    cv::WorldToDisplayPointsF(&w, &d, &ctx, 1);
    if (inside(d.x, d.y)) out.insert(row);
  }
  cv::FreeObject(&h);
  cv::RowCursorClose(&cursor);
  return out;
}

TEST_F(MapSelectionTools, MarqueeRadiusAndPolygonSelectWhatABruteForceSearchFinds) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  cv::IntRect view{};
  cv::GetWindowViewRect(FrontMap(), &view);
  const cv::IntPoint a{view.x2 / 4, view.y2 / 4}, b{view.x2 * 3 / 5, view.y2 * 3 / 4};
  cv::SetCurrentToolByCommand(1722);
  EXPECT_EQ(cv::GetWinCursor(FrontMap()), 128);
  mouse::Drag(a, b);
  const std::set<std::int32_t> marquee = BruteForce("states", [&](double x, double y) {
    return x >= a.x && x <= b.x && y >= a.y && y <= b.y;
  });
  ASSERT_FALSE(marquee.empty());
  EXPECT_EQ(SelectedRows(), marquee);
  // The radius: a circle about the press through the release.
  cv::SetCurrentToolByCommand(1703);
  const cv::IntPoint c{view.x2 / 2, view.y2 / 2}, edge{view.x2 / 2 + view.x2 / 6, view.y2 / 2};
  mouse::Drag(c, edge);
  const double r = edge.x - c.x;
  const std::set<std::int32_t> radius = BruteForce("states", [&](double x, double y) {
    return std::hypot(x - c.x, y - c.y) < r - 1;
  });
  const std::set<std::int32_t> radiusOuter = BruteForce("states", [&](double x, double y) {
    return std::hypot(x - c.x, y - c.y) < r + 1;
  });
  ASSERT_FALSE(radius.empty());
  const std::set<std::int32_t> got = SelectedRows();
  EXPECT_TRUE(std::includes(got.begin(), got.end(), radius.begin(), radius.end()));
  EXPECT_TRUE(std::includes(radiusOuter.begin(), radiusOuter.end(), got.begin(), got.end()));
  // Shift adds: the marquee's rows again, with the radius's kept.
  cv::SetCurrentToolByCommand(1722);
  mouse::Drag(a, b, mouse::kShift);
  std::set<std::int32_t> both = got;
  both.insert(marquee.begin(), marquee.end());
  EXPECT_EQ(SelectedRows(), both);
  // The polygon: a triangle clicked, ended with a double-click.
  cv::SetCurrentToolByCommand(1733);
  const cv::IntPoint t1{view.x2 / 5, view.y2 * 4 / 5}, t2{view.x2 / 2, view.y2 / 5}, t3{view.x2 * 4 / 5, view.y2 * 4 / 5};
  mouse::Click(t1);
  mouse::Click(t2);
  mouse::DoubleClick(t3);
  auto side = [](cv::IntPoint p, cv::IntPoint q, double x, double y) {
    return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
  };
  const std::set<std::int32_t> triangle = BruteForce("states", [&](double x, double y) {
    const double s1 = side(t1, t2, x, y), s2 = side(t2, t3, x, y), s3 = side(t3, t1, x, y);
    return (s1 > 0 && s2 > 0 && s3 > 0) || (s1 < 0 && s2 < 0 && s3 < 0);
  });
  ASSERT_FALSE(triangle.empty());
  EXPECT_EQ(SelectedRows(), triangle);
  // A marquee click without a drag clears the selection.
  cv::SetCurrentToolByCommand(1722);
  mouse::Click(c);
  EXPECT_EQ(cv::SelectedRowCount(), 0u);
}

TEST_F(MapSelectionTools, TheBoundaryToolSelectsTheUpperTablesObjectsInsideTheClickedRegion) {
  ASSERT_EQ(RunStatement("Map From places, countries"), 1);
  // The places inside the United States, as the language finds them.
  RunStatement("Dim boundary_obj As Object");
  ASSERT_EQ(RunStatement("Select * From countries Where name = \"United States of America\" Into boundary_q"), 1);
  ASSERT_EQ(RunStatement("Fetch First From boundary_q"), 1);
  ASSERT_EQ(RunStatement("boundary_obj = boundary_q.obj"), 1);
  ASSERT_EQ(RunStatement("Select * From places Where obj Within boundary_obj Into brute_q"), 1);
  const std::set<std::int32_t> inside = SelectedRows();
  ASSERT_FALSE(inside.empty());
  ASSERT_EQ(RunStatement("Close Table boundary_q"), 1);
  ASSERT_EQ(RunStatement("Close Table brute_q"), 1);
  cv::ClearSelection();
  cv::SetCurrentToolByCommand(1704);
  // Montana: in the country, on no place.
  mouse::Click(mouse::ToPixel(-110.0, 47.0));
  EXPECT_STREQ(cv::GetSelectionTable() ? cv::GetSelectionTable()->name : "", "places");
  EXPECT_EQ(SelectedRows(), inside);
  // A line is no boundary, nor is a point: a click on the place selects nothing.
  mouse::Click(mouse::ToPixel(-99.314342, 37.236866));
  EXPECT_EQ(cv::SelectedRowCount(), 0u);
}

// A click of the Select tool takes the object of the topmost selectable layer under it. A
// region drawn with the polygon tool into the cosmetic layer (made editable from the status
// bar's list) over Norway is the one a click inside it selects, not Norway below; outside it
// the click reaches the country.
TEST_F(MapSelectionTools, TheSelectToolTakesTheRegionJustDrawnOverTheCountry) {
  ASSERT_EQ(RunStatement("Map From countries"), 1);
  cv::MapWindowRecord *map = FrontMapRecord();
  ASSERT_EQ(RunStatement("Set Map Layer 0 Editable On"), 1);
  ASSERT_EQ(RunStatement("Set Map Center (10, 63) Zoom 3000 Units \"km\""), 1);
  cv::SetCurrentToolByCommand(1714);
  for (auto [x, y] : {std::pair{6.0, 60.0}, {14.0, 60.0}, {14.0, 66.0}}) mouse::Click(mouse::ToPixel(x, y));
  mouse::DoubleClick(mouse::ToPixel(6.0, 66.0));
  const cv::TableRecord *cosmetic = cv::GetMapCosmeticTable(map);
  ASSERT_NE(cosmetic, nullptr);
  cv::ClearSelection();
  cv::SetCurrentToolByCommand(1701);
  mouse::Click(mouse::ToPixel(10.0, 63.0));
  EXPECT_EQ(cv::GetSelectionTable(), cosmetic) << (cv::GetSelectionTable() ? cv::GetSelectionTable()->name : "");
  EXPECT_EQ(cv::SelectedRowCount(), 1u);
  mouse::Click(mouse::ToPixel(24.0, 64.0));
  EXPECT_STREQ(cv::GetSelectionTable() ? cv::GetSelectionTable()->name : "", "countries");
}

// A layer that is editable is searched by the click as a selectable one is, even when its
// selectable setting was turned off afterwards; one that is neither is passed over.
TEST_F(MapSelectionTools, TheSelectToolSearchesEditableAndSelectableLayersOnly) {
  struct Case {
    const char *settings;  // run after the region is made
    bool cosmeticPicked;
  };
  const Case cases[] = {
      {"Set Map Layer 0 Editable On", true},
      {"Set Map Layer 0 Editable On Selectable Off", true},
      {"Set Map Layer 0 Editable Off Selectable Off", false},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(RunStatement("Map From countries"), 1);
    ASSERT_EQ(RunStatement("Create Region Into Window FrontWindow() 1 4 (6, 60) (14, 60) (14, 66) (6, 66)"), 1);
    ASSERT_EQ(RunStatement(c.settings), 1) << c.settings;
    const cv::TableRecord *cosmetic = cv::GetMapCosmeticTable(FrontMapRecord());
    cv::ClearSelection();
    cv::ForgetLastPick();
    cv::SetCurrentToolByCommand(1701);
    mouse::Click(mouse::ToPixel(10.0, 63.0));
    EXPECT_EQ(cv::GetSelectionTable() == cosmetic, c.cosmeticPicked) << c.settings;
    EXPECT_EQ(cv::SelectedRowCount(), 1u) << c.settings;
    RunStatement("Close Window FrontWindow()");
  }
}

TEST_F(MapSelectionTools, PanMovesTheViewByTheDragAndZoomToolsStepOrZoomToTheRectangle) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  cv::MapWindowRecord *map = FrontMapRecord();
  cv::IntRect view{};
  cv::GetWindowViewRect(FrontMap(), &view);
  const cv::DblRect start = map->view;
  const double upp = (start.x2 - start.x1) / view.x2;   // map units per pixel
  cv::SetCurrentToolByCommand(1702);
  const cv::IntPoint from{200, 150}, to{260, 110};
  const cv::DblPoint grabbed = mouse::ToMap(from);
  mouse::Drag(from, to);
  // The point grabbed is under the pointer now.
  const cv::DblPoint now = mouse::ToMap(to);
  EXPECT_NEAR(now.x, grabbed.x, upp);
  EXPECT_NEAR(now.y, grabbed.y, upp);
  EXPECT_NEAR(map->previousView.x1, start.x1, 1e-9);
  // Esc during a pan leaves the view where it was.
  const cv::DblRect panned = map->view;
  mouse::Post(cv::kEvMouseDown, from.x, from.y);
  mouse::Post(cv::kEvMouseMove, to.x, to.y);
  mouse::Key(27);
  mouse::Post(cv::kEvMouseUp, to.x, to.y);
  EXPECT_EQ(map->view.x1, panned.x1);
  EXPECT_EQ(map->view.y1, panned.y1);
  // Zoom in: a click halves the width about the point clicked; zoom out doubles it.
  struct Case {
    unsigned command;
    double factor;
  };
  for (const Case &c : {Case{1705, 0.5}, Case{1706, 2.0}}) {
    cv::SetCurrentToolByCommand(c.command);
    const cv::DblRect was = map->view;
    const cv::IntPoint at{view.x2 / 3, view.y2 / 3};
    const cv::DblPoint point = mouse::ToMap(at);
    mouse::Click(at);
    EXPECT_NEAR(map->view.x2 - map->view.x1, (was.x2 - was.x1) * c.factor, (was.x2 - was.x1) * 1e-6) << c.command;
    EXPECT_NEAR((map->view.x1 + map->view.x2) / 2, point.x, (was.x2 - was.x1) * 1e-6) << c.command;
    EXPECT_NEAR((map->view.y1 + map->view.y2) / 2, point.y, (was.x2 - was.x1) * 1e-6) << c.command;
  }
  // A zoom-in drag shows the rectangle dragged: its two corners stay inside the view, and
  // the width is the rectangle's or the height is.
  cv::SetCurrentToolByCommand(1705);
  const cv::IntPoint r1{100, 100}, r2{300, 200};
  const cv::DblPoint m1 = mouse::ToMap(r1), m2 = mouse::ToMap(r2);
  mouse::Drag(r1, r2);
  const double w = map->view.x2 - map->view.x1, h = map->view.y2 - map->view.y1;
  const bool fitsWidth = std::fabs(w - std::fabs(m2.x - m1.x)) < 1e-6 * w;
  const bool fitsHeight = std::fabs(h - std::fabs(m2.y - m1.y)) < 1e-6 * h;
  EXPECT_TRUE(fitsWidth || fitsHeight);
  EXPECT_NEAR((map->view.x1 + map->view.x2) / 2, (m1.x + m2.x) / 2, w * 1e-6);
  EXPECT_NEAR((map->view.y1 + map->view.y2) / 2, (m1.y + m2.y) / 2, h * 1e-6);
}

}  // namespace map_selection_tools_test
}  // namespace
