// The mouse tools of map windows driven as a user drives them: mouse and key events posted
// to the window through the framework's event queue (with their modifiers and buttons),
// a test clock for the drag threshold. The cursor of each tool; picking among stacked
// layers on the world fixtures; selecting and moving a state of a copy of the US states
// (checked node by node against the pixels dragged, and undone); the XOR outline of a drag
// on the window's bitmap and gone after; nudging and scrolling keys; reshape mode on a small
// plane table: dragging, adding and deleting nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "objects/data_aggregation_dialog.h"
#include "coordsys/display_transform.h"
#include "tables/edits/edit_store.h"
#include "map_support.h"
#include "tool_mouse_support.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "objects/object_processing.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "platform/framework/framework.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/framework/fw_window_services.h"
#include "platform/graphics/graphics.h"
#include "queries/queries.h"
#include "tables/rows/row_fetch.h"
#include "tables/row_id_list.h"
#include "test_support.h"
#include "render/text_objects.h"
#include "windows/registry/window_registry.h"
#include "windows/registry/window_snap_state.h"

using namespace maptest;

namespace {
namespace map_tool_events_test {

std::uint32_t g_now = 100000;
std::uint32_t TestClock() { return g_now; }

constexpr int kShift = 1, kControl = 2, kRightButton = 1 << 8;

// The scripted mouse and keyboard: every event goes through the window's queue.
void Post(std::int16_t code, int x, int y, int flags = 0) {
  cv::FwEvent e{};
  e.code = code;
  e.param = static_cast<std::int16_t>(flags);
  e.a = x;
  e.b = y;
  cv::PostWinEvent(FrontMap(), e);
  cv::ProcessPendingEvents();
}
void Key(int key, int modifiers = 0) {
  cv::FwEvent e{};
  e.code = cv::kEvKey;
  e.param = static_cast<std::int16_t>(key);
  e.a = modifiers;
  cv::PostWinEvent(FrontMap(), e);
  cv::ProcessPendingEvents();
}
void Click(cv::IntPoint p, int flags = 0) {
  Post(cv::kEvMouseDown, p.x, p.y, flags);
  Post(cv::kEvMouseUp, p.x, p.y, flags);
}
// A press, a move once the drag threshold has passed, and a release.
void Drag(cv::IntPoint from, cv::IntPoint to, int flags = 0) {
  Post(cv::kEvMouseDown, from.x, from.y, flags);
  g_now += 60;
  Post(cv::kEvMouseMove, (from.x + to.x) / 2, (from.y + to.y) / 2, flags);
  Post(cv::kEvMouseMove, to.x, to.y, flags);
  Post(cv::kEvMouseUp, to.x, to.y, flags);
}

std::vector<std::uint32_t> Pixels() {
  std::vector<std::uint32_t> out;
  cv::FwObject target = cv::GetOffscreenTarget(FrontMap());
  int w = 0, h = 0;
  cv::GetDrawTargetSize(target, &w, &h);
  out.reserve(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.push_back(cv::GetDrawPixel(target, x, y));
  return out;
}
std::uint32_t PixelAt(cv::IntPoint p) { return cv::GetDrawPixel(cv::GetOffscreenTarget(FrontMap()), p.x, p.y) & 0xFFFFFF; }

cv::IntPoint ToPixel(double x, double y) {
  const cv::DblPoint p{x, y};
  double px = 0, py = 0;
  cv::MapCoordsToPixel(FrontMapRecord(), &p, &px, &py);
  return cv::IntPoint{static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py))};
}
cv::DblPoint ToMap(cv::IntPoint p) {
  cv::DblPoint out{};
  cv::MapPixelToCoords(FrontMapRecord(), p.x, p.y, &out);
  return out;
}

// Every node of a row's object (sections one after the other), in the table's grid.
std::vector<cv::IntPoint> Nodes(const char *table, std::int32_t row, int *type = nullptr) {
  std::vector<cv::IntPoint> out;
  cv::TableRecord *t = cv::FindTable(table);
  cv::RowCursor cursor;
  if (!t || !cv::RowCursorOpen(&cursor, t)) return out;
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *o = nullptr;
  if (cv::NewObject(&h, &o, cv::kObjPoint, 0) && cv::RowCursorReadRow(&cursor, static_cast<std::uint32_t>(row), 1, o)) {
    if (type) *type = o->type;
    const void *block = cv::GetObjectNodeBlock(o);
    const int sections = std::max(1, cv::GetObjectSectionCount(o));
    for (int s = 0; s < sections; ++s)
      for (std::int32_t i = 0; i < cv::GetSectionNodeCount(o, block, s); ++i) {
        cv::IntPoint p{};
        if (cv::GetObjectNode(o, block, s, i, &p)) out.push_back(p);
      }
  } else if (type) {
    *type = 0;
  }
  if (h) cv::FreeObject(&h);
  cv::RowCursorClose(&cursor);
  return out;
}

bool Same(const std::vector<cv::IntPoint> &a, const std::vector<cv::IntPoint> &b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}

std::int32_t OnlySelectedRow() {
  cv::OperationRows rows;
  if (!cv::GetSelectedOperationRows(&rows) || cv::RowIdListCount(&rows.rows) != 1) return 0;
  cv::RowIdCursor c{};
  return cv::RowIdListNext(&rows.rows, 1, &c);
}

std::string NameOf(const std::string &table, std::int32_t row) {
  if (RunStatement("Fetch Rec " + std::to_string(row) + " From " + table) != 1) return "?";
  return PrintValue(table + ".name");
}

// The client pixel of the centroid of the state of that name.
cv::IntPoint StatePixel(const std::string &name) {
  cv::TableRecord *t = cv::FindTable("states");
  for (std::int32_t row = 1; t && row <= cv::GetTableRowCount(t); ++row) {
    if (NameOf("states", row) != name) continue;
    cv::RowCursor cursor;
    cv::ObjectHandle h = nullptr;
    cv::ObjectRecord *o = nullptr;
    cv::IntPoint c{};
    const bool ok = cv::RowCursorOpen(&cursor, t) && cv::NewObject(&h, &o, cv::kObjPoint, 0) &&
                    cv::RowCursorReadRow(&cursor, static_cast<std::uint32_t>(row), 1, o) && cv::GetObjectCentroid(o, &c);
    if (h) cv::FreeObject(&h);
    cv::RowCursorClose(&cursor);
    if (!ok) break;
    cv::CoordSys cs{};
    cv::GetTableCoordSys(t, &cs);
    cv::DisplayContext ctx;
    cv::InitCoordTransform(&ctx, &FrontMapRecord()->cs, &cs);
    const cv::DblPoint w{static_cast<double>(c.x), static_cast<double>(c.y)};
    cv::DblPoint d{};
    cv::WorldToDisplayPointsF(&w, &d, &ctx, 1);
    return cv::IntPoint{static_cast<int>(std::lround(d.x)), static_cast<int>(std::lround(d.y))};
  }
  ADD_FAILURE() << "no state " << name;
  return cv::IntPoint{};
}

class MapToolEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    previousClock_ = cv::SetFwClock(TestClock);
    cv::SetCurrentMapTool(0);
    cv::ForgetLastPick();
    cv::ClearScriptedAnswers();
    RunStatement("Set Drag Threshold 0.5");
  }
  void TearDown() override {
    cv::SetFwClock(previousClock_);
    cv::SetCurrentMapTool(0);
    cv::ClearNodeRange();
    cv::ClearScriptedAnswers();
    CloseAll();
  }
  // A copy of the states, mapped and editable.
  void EditableStates() {
    const std::string dir = cvtest::FreshFolder("maptools_states");
    const std::string tab = cvtest::CopyFixtureTable("us/states", dir);
    ASSERT_EQ(RunStatement("Open Table \"" + tab + "\" As states"), 1);
    ASSERT_EQ(RunStatement("Map From states"), 1);
    ASSERT_EQ(RunStatement("Set Map Layer 1 Editable On"), 1);
  }
  // A plane table with a square region (0,0)-(40,40) and a two-node line from (-60,-60)
  // to (-20,-60) drawn as a polyline, in a map 200 units wide about (0, 0).
  void PlaneShapes() { toolmouse::PlaneShapes("maptools_plane"); }
  cv::FwClock previousClock_ = nullptr;
};

TEST_F(MapToolEvents, EachToolShowsItsCursorAndTheArrowOutsideTheView) {
  OpenFixtureTables();
  ASSERT_EQ(RunStatement("Map From states"), 1);
  struct Row {
    unsigned command;
    int tool, cursor;
  };
  const Row rows[] = {{1701, 0, 0},   {1702, 19, 132}, {1703, 17, 128}, {1705, 10, 129}, {1706, 11, 130},
                      {1709, 9, 135}, {1712, 4, 138},  {1722, 22, 128}, {1734, 28, 142}, {1736, 45, 162},
                      // Not a tool command: no tool, the default tool cursor.
                      {1601, 12, 138}};
  for (const Row &r : rows) {
    cv::SetWinCursor(FrontMap(), 999);
    cv::SetCurrentToolByCommand(r.command);
    EXPECT_EQ(cv::GetCurrentMapTool(), r.tool) << r.command;
    EXPECT_EQ(cv::GetWinCursor(FrontMap()), r.cursor) << r.command;
  }
  EXPECT_EQ(cv::ToolToCommand(12), 0u);
  EXPECT_EQ(cv::ToolToCommand(21), 1720u);
  // Moving the pointer keeps the tool's cursor inside the view and shows the arrow outside.
  cv::SetCurrentToolByCommand(1706);
  cv::IntRect view{};
  cv::GetWindowViewRect(FrontMap(), &view);
  Post(cv::kEvMouseMove, view.x2 + 5, 10);
  EXPECT_EQ(cv::GetWinCursor(FrontMap()), cv::kCursorArrow);
  Post(cv::kEvMouseMove, view.x2 / 2, view.y2 / 2);
  EXPECT_EQ(cv::GetWinCursor(FrontMap()), 130);
}

TEST_F(MapToolEvents, AClickPicksTheTopObjectAndCtrlClickStepsDownTheStack) {
  RunStatement("Open Table \"" + cvtest::FixturePath("world/countries.tab") + "\"");
  RunStatement("Open Table \"" + cvtest::FixturePath("world/places.tab") + "\"");
  ASSERT_EQ(RunStatement("Map From places, countries"), 1);
  // The place of the United States lies inside the country; Montana only in the country.
  const cv::IntPoint place = ToPixel(-99.314342, 37.236866);
  const cv::IntPoint montana = ToPixel(-110.0, 47.0);
  const cv::IntPoint atlantic = ToPixel(-40.0, 30.0);
  struct Case {
    cv::IntPoint at;
    int flags;
    const char *table;   // null: nothing is picked
    const char *name;
  };
  const Case cases[] = {
      {place, 0, "places", "United States of America"},
      {cv::IntPoint{place.x + 2, place.y - 2}, 0, "places", "United States of America"},
      // Ctrl+click at the same point: the next hit down, then round to the top again.
      {place, kControl, "countries", "United States of America"},
      {place, kControl, "places", "United States of America"},
      {montana, 0, "countries", "United States of America"},
      {atlantic, 0, nullptr, nullptr},
  };
  for (const Case &c : cases) {
    Click(c.at, c.flags);
    const std::int32_t row = OnlySelectedRow();
    if (!c.table) {
      EXPECT_EQ(cv::SelectedRowCount(), 0u) << c.at.x << "," << c.at.y;
      continue;
    }
    ASSERT_GT(row, 0) << c.at.x << "," << c.at.y;
    EXPECT_STREQ(cv::GetSelectionTable() ? cv::GetSelectionTable()->name : "", c.table);
    EXPECT_EQ(NameOf(c.table, row), c.name);
  }
  // A double-click with Ctrl takes the one picked last again, not the next one.
  Click(place);
  Click(place, kControl);
  const std::int32_t country = OnlySelectedRow();
  Post(cv::kEvDoubleClick, place.x, place.y, kControl);
  cv::MapHit hit;
  ASSERT_EQ(cv::PickObjectAtPoint(FrontMap(), &place, cv::kHitSelectable | cv::kHitObjects, 1, cv::kEvDoubleClick,
                                  &hit, nullptr), 1);
  EXPECT_EQ(hit.row, country);
  EXPECT_STREQ(hit.table->name, "countries");
}

TEST_F(MapToolEvents, ThePickToleranceOfLinesAndSymbols) {
  EXPECT_EQ(cv::PickAperturePixels(96), 7);
  EXPECT_EQ(cv::PickAperturePixels(80), 6);
  EXPECT_EQ(cv::PickAperturePixels(79), 5);
  ASSERT_NO_FATAL_FAILURE(PlaneShapes());
  // The line from (-60,-60) to (-20,-60): 3 pixels beside it hits, 4 pixels misses.
  const cv::IntPoint on = ToPixel(-40, -60);
  std::vector<cv::MapHit> hits;
  for (int d : {0, 3, -3}) {
    const cv::IntPoint p{on.x, on.y + d};
    EXPECT_EQ(cv::CollectHitsAtPoint(FrontMap(), &p, cv::kHitObjects, &hits), 1) << d;
  }
  for (int d : {4, -4}) {
    const cv::IntPoint p{on.x, on.y + d};
    EXPECT_EQ(cv::CollectHitsAtPoint(FrontMap(), &p, cv::kHitObjects, &hits), 0) << d;
  }
}

TEST_F(MapToolEvents, DraggingASelectedStateMovesItNodeByNodeAndUndoPutsItBack) {
  ASSERT_NO_FATAL_FAILURE(EditableStates());
  const cv::IntPoint centre = StatePixel("Kansas");
  Click(centre);
  const std::int32_t row = OnlySelectedRow();
  ASSERT_GT(row, 0);
  const std::vector<cv::IntPoint> before = Nodes("states", row);
  ASSERT_GT(before.size(), 3u);
  RunStatement("Fetch Rec " + std::to_string(row) + " From states");
  const std::string area = PrintValue("CartesianArea(states.obj, \"sq km\")");
  const cv::IntPoint to{centre.x + 30, centre.y + 20};
  Drag(centre, to);
  const std::vector<cv::IntPoint> after = Nodes("states", row);
  ASSERT_EQ(after.size(), before.size());
  // One translation for every node, the one the pointer made in the map's coordinates.
  const double dx = after[0].x - before[0].x, dy = after[0].y - before[0].y;
  for (std::size_t i = 0; i < after.size(); ++i) {
    ASSERT_EQ(after[i].x - before[i].x, dx) << i;
    ASSERT_EQ(after[i].y - before[i].y, dy) << i;
  }
  const cv::DblPoint a = ToMap(centre), b = ToMap(to);
  cv::CoordSys cs{};
  cv::GetTableCoordSys(cv::FindTable("states"), &cs);
  cv::DblPoint coords[2];
  cv::IntPoint grid[2] = {{0, 0}, {1, 1}};
  cv::IntPointsToCoords(grid, coords, &cs, 2);
  const double ux = coords[1].x - coords[0].x, uy = coords[1].y - coords[0].y;
  EXPECT_NEAR(dx * ux, b.x - a.x, std::fabs(ux) * 2);
  EXPECT_NEAR(dy * uy, b.y - a.y, std::fabs(uy) * 2);
  EXPECT_GT(dx * ux, 0);
  EXPECT_LT(dy * uy, 0);   // down the screen is south
  RunStatement("Fetch Rec " + std::to_string(row) + " From states");
  EXPECT_EQ(PrintValue("CartesianArea(states.obj, \"sq km\")"), area);
  EXPECT_STREQ(cv::UndoCommandText(), "Undo Move");
  ASSERT_EQ(cv::RunUndoCommand(), 1);
  const std::vector<cv::IntPoint> undone = Nodes("states", row);
  ASSERT_EQ(undone.size(), before.size());
  for (std::size_t i = 0; i < undone.size(); ++i) {
    ASSERT_EQ(undone[i].x, before[i].x) << i;
    ASSERT_EQ(undone[i].y, before[i].y) << i;
  }
}

TEST_F(MapToolEvents, TheDragOutlineIsOnTheBitmapAndGoneAfter) {
  ASSERT_NO_FATAL_FAILURE(EditableStates());
  const cv::IntPoint centre = StatePixel("Kansas");
  Click(centre);
  const std::int32_t row = OnlySelectedRow();
  ASSERT_GT(row, 0);
  const std::vector<cv::IntPoint> nodes = Nodes("states", row);
  const std::vector<std::uint32_t> clean = Pixels();
  // Within the drag threshold a move is a shaky click: nothing drawn, nothing moved.
  Post(cv::kEvMouseDown, centre.x, centre.y);
  g_now += 20;
  Post(cv::kEvMouseMove, centre.x + 25, centre.y + 15);
  EXPECT_TRUE(Pixels() == clean);
  Post(cv::kEvMouseUp, centre.x + 25, centre.y + 15);
  EXPECT_TRUE(Same(Nodes("states", row), nodes));
  EXPECT_EQ(cv::UndoCommandEnabled(), 0);
  // Past the threshold the outline follows the pointer over the map; Esc takes it away.
  Post(cv::kEvMouseDown, centre.x, centre.y);
  g_now += 60;
  Post(cv::kEvMouseMove, centre.x + 25, centre.y + 15);
  EXPECT_TRUE(cv::IsSelectDragging());
  EXPECT_FALSE(Pixels() == clean);
  EXPECT_EQ(cv::GetWinCursor(FrontMap()), cv::kCursorMove);
  Post(cv::kEvMouseMove, centre.x + 40, centre.y - 10);
  EXPECT_FALSE(Pixels() == clean);
  Key(27);
  EXPECT_FALSE(cv::IsSelectDragging());
  EXPECT_TRUE(Pixels() == clean);
  Post(cv::kEvMouseUp, centre.x + 40, centre.y - 10);
  EXPECT_TRUE(Same(Nodes("states", row), nodes));
  // A drag that comes back to where it began moves nothing and leaves the map as it was.
  Post(cv::kEvMouseDown, centre.x, centre.y);
  g_now += 60;
  Post(cv::kEvMouseMove, centre.x + 25, centre.y + 15);
  Post(cv::kEvMouseMove, centre.x, centre.y);
  Post(cv::kEvMouseUp, centre.x, centre.y);
  EXPECT_TRUE(Pixels() == clean);
  EXPECT_TRUE(Same(Nodes("states", row), nodes));
}

TEST_F(MapToolEvents, ClicksSelectShiftTogglesEmptySpaceClearsRightButtonIsNotTheTools) {
  ASSERT_NO_FATAL_FAILURE(EditableStates());
  const cv::IntPoint centre = StatePixel("Kansas");
  const cv::IntPoint corner{3, 3};   // beyond the states
  Post(cv::kEvMouseDown, centre.x, centre.y, kRightButton);
  Post(cv::kEvMouseUp, centre.x, centre.y, kRightButton);
  EXPECT_EQ(cv::SelectedRowCount(), 0u);
  Click(centre);
  const std::int32_t first = OnlySelectedRow();
  ASSERT_GT(first, 0);
  const cv::IntPoint other = StatePixel("Nebraska");
  Click(other, kShift);
  EXPECT_EQ(cv::SelectedRowCount(), 2u);
  Click(other, kShift);
  EXPECT_EQ(OnlySelectedRow(), first);
  Click(corner);
  EXPECT_EQ(cv::SelectedRowCount(), 0u);
  // A plain click on one of several selected states keeps them all selected, so that a drag
  // from it moves every one of them by the same offset.
  Click(other);
  const std::int32_t second = OnlySelectedRow();
  ASSERT_GT(second, 0);
  ASSERT_NE(second, first);
  Click(centre, kShift);
  Click(other);
  EXPECT_EQ(cv::SelectedRowCount(), 2u);
  const std::vector<cv::IntPoint> a = Nodes("states", first), b = Nodes("states", second);
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  Drag(other, cv::IntPoint{other.x + 30, other.y + 20});
  EXPECT_EQ(cv::SelectedRowCount(), 2u);
  const std::vector<cv::IntPoint> a2 = Nodes("states", first), b2 = Nodes("states", second);
  ASSERT_EQ(a2.size(), a.size());
  ASSERT_EQ(b2.size(), b.size());
  const int dx = a2[0].x - a[0].x, dy = a2[0].y - a[0].y;
  EXPECT_TRUE(dx != 0 && dy != 0);
  EXPECT_EQ(b2[0].x - b[0].x, dx);
  EXPECT_EQ(b2[0].y - b[0].y, dy);
}

TEST_F(MapToolEvents, CtrlArrowsNudgeTheSelectionPlainArrowsScrollPlusMinusZoomDeleteClears) {
  ASSERT_NO_FATAL_FAILURE(EditableStates());
  const cv::IntPoint centre = StatePixel("Kansas");
  Click(centre);
  const std::int32_t row = OnlySelectedRow();
  ASSERT_GT(row, 0);
  const std::vector<cv::IntPoint> before = Nodes("states", row);
  // The grid units of one pixel at the view's centre.
  cv::CoordSys cs{};
  cv::GetTableCoordSys(cv::FindTable("states"), &cs);
  cv::DisplayContext ctx;
  cv::InitCoordTransform(&ctx, &FrontMapRecord()->cs, &cs);
  // The nudge is a pixel at the view's centre.
  cv::IntRect view{};
  cv::GetWindowViewRect(FrontMap(), &view);
  const cv::IntPoint mid{view.x2 / 2, view.y2 / 2};
  cv::IntPoint px[3] = {mid, {mid.x + 1, mid.y}, {mid.x - 10, mid.y}}, w[3];
  cv::DisplayToWorldPointsCopy(px, w, &ctx, 3);
  Key(303, kControl);
  std::vector<cv::IntPoint> after = Nodes("states", row);
  EXPECT_EQ(after[0].x - before[0].x, w[1].x - w[0].x);
  EXPECT_EQ(after[0].y, before[0].y);
  Key(304, kControl | kShift);
  after = Nodes("states", row);
  EXPECT_EQ(after[0].x - before[0].x, (w[1].x - w[0].x) + (w[2].x - w[0].x));
  ASSERT_EQ(cv::RunUndoCommand(), 1);
  // Without Ctrl the map scrolls a tenth of its width and the objects stay.
  const cv::DblRect was = FrontMapRecord()->view;
  const std::vector<cv::IntPoint> kept = Nodes("states", row);
  Key(303);
  EXPECT_NEAR(FrontMapRecord()->view.x1 - was.x1, (was.x2 - was.x1) / 10, (was.x2 - was.x1) * 1e-9);
  EXPECT_TRUE(Same(Nodes("states", row), kept));
  // "+" zooms in a step about the centre, "-" out.
  cv::DblPoint c0{}, c1{};
  double z0 = 0, z1 = 0;
  cv::GetMapCentreZoom(FrontMapRecord(), &c0, &z0);
  Key('+');
  cv::GetMapCentreZoom(FrontMapRecord(), &c1, &z1);
  EXPECT_NEAR(z1, z0 / 2, z0 * 1e-9);
  EXPECT_NEAR(c1.x, c0.x, z0 * 1e-6);
  EXPECT_NEAR(c1.y, c0.y, z0 * 1e-6);
  Key('-');
  Key('-');
  cv::GetMapCentreZoom(FrontMapRecord(), &c1, &z1);
  EXPECT_NEAR(z1, z0 * 2, z0 * 1e-9);
  // Delete clears the selected objects (their rows), and Undo brings them back.
  const std::int32_t rows = cv::GetTableRowCount(cv::FindTable("states"));
  Key(317);
  int type = -1;
  EXPECT_TRUE(Nodes("states", row, &type).empty());
  ASSERT_EQ(cv::RunUndoCommand(), 1);
  EXPECT_TRUE(Same(Nodes("states", row), kept));
  EXPECT_EQ(cv::GetTableRowCount(cv::FindTable("states")), rows);
}

TEST_F(MapToolEvents, ReshapeModeDragsAddsAndDeletesNodes) {
  ASSERT_NO_FATAL_FAILURE(PlaneShapes());
  const std::vector<cv::IntPoint> square = Nodes("shapes", 1);
  ASSERT_EQ(square.size(), 4u);
  Click(ToPixel(20, 20));
  ASSERT_EQ(OnlySelectedRow(), 1);
  ASSERT_EQ(RunStatement("Run Menu Command 1601"), 1);
  ASSERT_EQ(FrontMapRecord()->nodeEditing, 1);
  // Every node shows a black square.
  for (auto [x, y] : {std::pair{0, 0}, {40, 0}, {40, 40}, {0, 40}}) EXPECT_EQ(PixelAt(ToPixel(x, y)), 0u) << x << "," << y;
  // Drag the node (40, 40) twenty units right: only it moves, the area grows by 400.
  RunStatement("Fetch Rec 1 From shapes");
  EXPECT_EQ(PrintValue("Str$(Area(shapes.obj, \"sq m\"))"), "1600");
  Drag(ToPixel(40, 40), ToPixel(60, 40));
  std::vector<cv::IntPoint> nodes = Nodes("shapes", 1);
  ASSERT_EQ(nodes.size(), 4u);
  int moved = 0;
  for (std::size_t i = 0; i < 4; ++i)
    if (nodes[i].x != square[i].x || nodes[i].y != square[i].y) ++moved;
  EXPECT_EQ(moved, 1);
  RunStatement("Fetch Rec 1 From shapes");
  EXPECT_EQ(PrintValue("Str$(Area(shapes.obj, \"sq m\"))"), "2000");
  EXPECT_STREQ(cv::UndoCommandText(), "Undo Reshape");
  ASSERT_EQ(cv::RunUndoCommand(), 1);
  EXPECT_TRUE(Same(Nodes("shapes", 1), square));
  // The add-node tool puts a node into the bottom edge under the pointer.
  cv::SetCurrentToolByCommand(1723);
  ASSERT_EQ(cv::GetCurrentMapTool(), cv::kToolAddNode);
  Click(ToPixel(20, 0));
  nodes = Nodes("shapes", 1);
  ASSERT_EQ(nodes.size(), 5u);
  RunStatement("Fetch Rec 1 From shapes");
  EXPECT_EQ(PrintValue("ObjectNodeX(shapes.obj, 1, 2)"), "20");
  EXPECT_EQ(PrintValue("ObjectNodeY(shapes.obj, 1, 2)"), "0");
  EXPECT_STREQ(cv::UndoCommandText(), "Undo Add Node");
  // Picked with the select tool and deleted with Clear: the square again.
  cv::SetCurrentToolByCommand(1701);
  Click(ToPixel(20, 0));
  Key(317);
  nodes = Nodes("shapes", 1);
  EXPECT_EQ(nodes.size(), 4u);
  RunStatement("Fetch Rec 1 From shapes");
  EXPECT_EQ(PrintValue("Str$(Area(shapes.obj, \"sq m\"))"), "1600");
  EXPECT_STREQ(cv::UndoCommandText(), "Undo Delete Node");
  // Shift+click extends the range the shorter way round; Clear then leaves too few nodes:
  // "Cancel" keeps the square.
  Click(ToPixel(0, 0));
  Click(ToPixel(40, 0), kShift);
  Click(ToPixel(40, 40), kShift);
  cv::NodeRange range;
  ASSERT_EQ(cv::GetNodeRange(&range), 1);
  EXPECT_EQ(range.last - range.first, 2);
  cv::PushScriptedAnswer(1);
  Key(317);
  EXPECT_EQ(Nodes("shapes", 1).size(), 4u);
  EXPECT_NE(cvtest::TakeShownMessages().find("Too few nodes"), std::string::npos);
}

// Polyline Split from the menu splits the selected polyline at the node picked in reshape
// mode; with the node of another row chosen it has no node to split at.
TEST_F(MapToolEvents, PolylineSplitCutsAtTheNodePickedInReshapeMode) {
  ASSERT_NO_FATAL_FAILURE(PlaneShapes());
  ASSERT_EQ(RunStatement("Create Pline Into Variable made_object 4 (-80, 60) (-60, 60) (-40, 60) (-20, 60)"), 1);
  ASSERT_EQ(RunStatement("Insert Into shapes (id, obj) Values (3, made_object)"), 1);
  Click(ToPixel(-50, 60));
  ASSERT_EQ(OnlySelectedRow(), 3);
  ASSERT_EQ(RunStatement("Run Menu Command 1601"), 1);
  Click(ToPixel(-60, 60));
  cv::NodeRange range;
  ASSERT_EQ(cv::GetNodeRange(&range), 1);
  ASSERT_EQ(range.first, 1);
  cv::FwDialogScript data;
  data.dialogId = cv::kDataDialogCutting;
  data.steps = {cv::FwPress(1)};
  cv::PushScriptedDialog(data);
  ASSERT_EQ(RunStatement("Run Menu Command 1626"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  // Two rows of the line's id now, meeting at the node picked: their ends, from the first
  // node to the last.
  ASSERT_EQ(RunStatement("Select * From shapes Where id = 3 Into halves NoSelect"), 1);
  ASSERT_EQ(PrintValue("TableInfo(halves, 8)"), "2");
  std::set<std::string> ends;
  for (int row = 1; row <= 2; ++row) {
    ASSERT_EQ(RunStatement("Fetch Rec " + std::to_string(row) + " From halves"), 1);
    ends.insert(PrintValue("Str$(ObjectNodeX(halves.obj, 1, 1)) + \" \" + "
                     "Str$(ObjectNodeX(halves.obj, 1, ObjectInfo(halves.obj, 21)))"));
  }
  EXPECT_EQ(ends, (std::set<std::string>{"-80 -60", "-60 -20"}));
  // A node chosen in another row is no node of the selected one.
  EXPECT_EQ(RunStatement("Select * From shapes Where id = 2"), 1);
  EXPECT_EQ(RunStatement("Run Menu Command 1626"), 0);
  EXPECT_EQ(PrintValue("TableInfo(shapes, 8)"), "5");
}

TEST_F(MapToolEvents, ReshapeNeedsOneSimpleObjectAndATooShortLineAsksBeforeGoing) {
  ASSERT_NO_FATAL_FAILURE(PlaneShapes());
  Click(ToPixel(20, 20));
  Click(ToPixel(-40, -60), kShift);
  ASSERT_EQ(cv::SelectedRowCount(), 2u);
  EXPECT_EQ(cv::SetReshapeMode(FrontMap(), 1), 0);
  EXPECT_EQ(FrontMapRecord()->nodeEditing, 0);
  EXPECT_NE(cvtest::TakeShownMessages().find("Select a single"), std::string::npos);
  // A click on a selected object keeps the selection (a drag may follow): clear it first.
  Click(ToPixel(90, 70));
  Click(ToPixel(-40, -60));
  ASSERT_EQ(OnlySelectedRow(), 2);
  ASSERT_EQ(cv::SetReshapeMode(FrontMap(), 1), 1);
  const std::vector<cv::IntPoint> line = Nodes("shapes", 2);
  Click(ToPixel(-60, -60));
  // One node of two cannot stand: "Delete" takes the row.
  cv::PushScriptedAnswer(0);
  Key(317);
  EXPECT_TRUE(Nodes("shapes", 2).empty());
  EXPECT_EQ(Nodes("shapes", 1).size(), 4u);
  ASSERT_EQ(cv::RunUndoCommand(), 1);
  EXPECT_TRUE(Same(Nodes("shapes", 2), line));
}

TEST_F(MapToolEvents, SnappingLandsADraggedNodeExactlyOnAnotherObjectsNode) {
  ASSERT_NO_FATAL_FAILURE(PlaneShapes());
  ASSERT_TRUE(cv::SetSnapThreshold(FrontMap(), 1, 6));
  Click(ToPixel(20, 20));
  ASSERT_EQ(cv::SetReshapeMode(FrontMap(), 1), 1);
  const std::vector<cv::IntPoint> square = Nodes("shapes", 1);
  const std::vector<cv::IntPoint> line = Nodes("shapes", 2);
  ASSERT_EQ(line.size(), 2u);
  const std::vector<std::uint32_t> clean = Pixels();
  Key('S');
  ASSERT_EQ(cv::GetWindowSnapMode(FrontMap()), 1);
  // Away from every node the tolerance square follows the pointer; the pan tool, which
  // does not snap, takes it away.
  Post(cv::kEvMouseMove, ToPixel(-80, 60).x, ToPixel(-80, 60).y);
  EXPECT_FALSE(Pixels() == clean);
  cv::SetCurrentToolByCommand(1702);
  EXPECT_TRUE(Pixels() == clean);
  cv::SetCurrentToolByCommand(1701);
  // The node (0, 0) dragged to two pixels beside the line's end (-20, -60) lands on it.
  const cv::IntPoint end = ToPixel(-20, -60);
  Drag(ToPixel(0, 0), cv::IntPoint{end.x + 2, end.y - 1});
  std::vector<cv::IntPoint> nodes = Nodes("shapes", 1);
  ASSERT_EQ(nodes.size(), 4u);
  int landed = 0, kept = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    if (nodes[i].x == line[1].x && nodes[i].y == line[1].y) ++landed;
    if (nodes[i].x == square[i].x && nodes[i].y == square[i].y) ++kept;
  }
  EXPECT_EQ(landed, 1);
  EXPECT_EQ(kept, 3);
  // Snap mode off (the key in either case): the same drag lands where the pointer is.
  ASSERT_EQ(cv::RunUndoCommand(), 1);
  Key('s');
  ASSERT_EQ(cv::GetWindowSnapMode(FrontMap()), 0);
  Drag(ToPixel(0, 0), cv::IntPoint{end.x + 2, end.y - 1});
  nodes = Nodes("shapes", 1);
  landed = 0;
  for (const cv::IntPoint &n : nodes)
    if (n.x == line[1].x && n.y == line[1].y) ++landed;
  EXPECT_EQ(landed, 0);
}

// The string of the text object of the last row of the table.
std::string LastText(const char *table, cv::IntRect *box = nullptr) {
  cv::TableRecord *t = cv::FindTable(table);
  if (!t) return "?";
  const std::int32_t row = cv::RowNumberToRowId(t, cv::GetTableRowCount(t));
  cv::RowCursor cursor;
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *o = nullptr;
  std::string out = "?";
  if (cv::RowCursorOpen(&cursor, t) && cv::NewObject(&h, &o, cv::kObjPoint, 0) &&
      cv::RowCursorReadRow(&cursor, static_cast<std::uint32_t>(row), 1, o) && o->type == cv::kObjText) {
    out = cv::GetTextObjectString(o) ? cv::GetTextObjectString(o) : "";
    if (box) *box = o->mbr;
  }
  if (h) cv::FreeObject(&h);
  cv::RowCursorClose(&cursor);
  return out;
}

TEST_F(MapToolEvents, TheTextToolTypesATextAndStoresItWhenTheToolChanges) {
  ASSERT_NO_FATAL_FAILURE(PlaneShapes());
  const std::int32_t rows = cv::GetTableRowCount(cv::FindTable("shapes"));
  const std::vector<std::uint32_t> clean = Pixels();
  cv::SetCurrentToolByCommand(1709);
  EXPECT_EQ(cv::GetWinCursor(FrontMap()), 135);
  const cv::IntPoint at = ToPixel(-80, 60);
  Click(at);
  for (int c : std::vector<int>{'A', 'b', 'c', 13, 'd', 'e', 'x', 8}) Key(c);
  EXPECT_STREQ(cv::TypedText(), "Abc\nde");
  // The characters are on the map while they are typed; nothing is stored yet.
  EXPECT_FALSE(Pixels() == clean);
  EXPECT_EQ(cv::GetTableRowCount(cv::FindTable("shapes")), rows);
  cv::SetCurrentToolByCommand(1701);
  EXPECT_EQ(cv::IsTextTyping(), 0);
  ASSERT_EQ(cv::GetTableRowCount(cv::FindTable("shapes")), rows + 1);
  cv::IntRect box{};
  EXPECT_EQ(LastText("shapes", &box), "Abc\nde");
  // It begins where the click was: its box's top left corner is there.
  cv::CoordSys cs{};
  cv::GetTableCoordSys(cv::FindTable("shapes"), &cs);
  cv::DblPoint corner[2];
  cv::IntPoint grid[2] = {{box.x1, box.y2}, {box.x2, box.y1}};
  cv::IntPointsToCoords(grid, corner, &cs, 2);
  const cv::DblPoint click = ToMap(at);
  const double pixel = 200.0 / 640;
  EXPECT_NEAR(corner[0].x, click.x, 2 * pixel);
  EXPECT_NEAR(corner[0].y, click.y, 2 * pixel);
  EXPECT_STREQ(cv::UndoCommandText(), "Undo New Object");
  // A click elsewhere stores the text typed and starts the next; a trailing line break
  // is dropped; Backspace at the start of a line takes the line break back.
  cv::SetCurrentToolByCommand(1709);
  Click(at);
  for (int c : std::vector<int>{'x', 13}) Key(c);
  Click(ToPixel(60, -60));
  EXPECT_EQ(LastText("shapes"), "x");
  for (int c : std::vector<int>{'y', 13, 8, 'z'}) Key(c);
  // The window going to the back stores it.
  cv::WindowEvent off{};
  off.code = cv::kEvActivate;
  off.param1 = 0;
  cv::DispatchWindowEvent(FrontMap(), &off);
  EXPECT_EQ(LastText("shapes"), "yz");
  EXPECT_EQ(cv::GetTableRowCount(cv::FindTable("shapes")), rows + 3);
}

}  // namespace map_tool_events_test
}  // namespace
