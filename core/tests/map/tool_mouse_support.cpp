/*
 * Drives the front map window the way a user would and reads back what came of it. Clicks, double
 * clicks and drags are all built from Post, which, like Key, delivers one input and handles the
 * pending events before it returns. Time comes from a counter that moves only through AdvanceClock
 * while a ToolClock exists. The other helpers read pixels, object nodes, the selection and
 * expression values, or set up a small plane map. Most of them act on whichever map is in front,
 * so a map has to be open first.
 */
#include "tool_mouse_support.h"

#include <gtest/gtest.h>

#include <cmath>

#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "platform/framework/framework.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_input.h"
#include "platform/framework/fw_key_state.h"
#include "platform/framework/fw_window_services.h"
#include "platform/graphics/graphics.h"
#include "queries/queries.h"
#include "tables/rows/row_fetch.h"
#include "tables/row_id_list.h"
#include "objects/object_processing.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

using maptest::FrontMap;
using maptest::FrontMapRecord;
using maptest::RunStatement;

namespace toolmouse {

namespace {
// One counter for all tests. It is never set back, so time does not run backwards from one
// ToolClock to the next.
std::uint32_t g_toolNow = 100000;
std::uint32_t ToolNow() { return g_toolNow; }
}  // namespace

// Remembers the clock it replaces and the destructor restores it, so nested clocks unwind in
// reverse order.
ToolClock::ToolClock() { previous = cv::SetFwClock(ToolNow); }
ToolClock::~ToolClock() { cv::SetFwClock(previous); }
void AdvanceClock(std::uint32_t hundredths) { g_toolNow += hundredths; }

// The pointer and the keys reach the map as a display's input does.
void Post(std::int16_t code, int x, int y, int flags) {
  cv::FwInput in;
  in.kind = code == cv::kEvMouseDown    ? cv::kFwInputPress
            : code == cv::kEvMouseUp     ? cv::kFwInputRelease
            : code == cv::kEvDoubleClick ? cv::kFwInputDoubleClick
                                         : cv::kFwInputMove;
  in.x = x;
  in.y = y;
  in.shift = (flags & 1) != 0;
  in.ctrl = (flags & 2) != 0;
  // Flags carry shift in bit 0, ctrl in bit 1 and the button in bits 8 and 9: 0x101 is button 1
  // with shift.
  in.button = (flags >> 8) & 3;
  // Taken from the framework's key state and not from flags, so a move inside Drag counts as held
  // only if the state shows the button down.
  in.held = code == cv::kEvMouseMove && (cv::GetFwKeyState(1) & 128) != 0;
  cv::DeliverFwInput(FrontMap(), in);
  cv::ProcessPendingEvents();
}

void Key(int key, int modifiers) {
  cv::FwInput in;
  in.kind = cv::kFwInputKey;
  in.key = key;
  in.shift = (modifiers & 1) != 0;
  in.ctrl = (modifiers & 2) != 0;
  cv::DeliverFwInput(FrontMap(), in);
  cv::ProcessPendingEvents();
}

void Click(cv::IntPoint p, int flags) {
  Post(cv::kEvMouseDown, p.x, p.y, flags);
  Post(cv::kEvMouseUp, p.x, p.y, flags);
}

// Four events: a whole click, then the second press as a double click with its own release.
void DoubleClick(cv::IntPoint p, int flags) {
  Click(p, flags);
  Post(cv::kEvDoubleClick, p.x, p.y, flags);
  Post(cv::kEvMouseUp, p.x, p.y, flags);
}

void Drag(cv::IntPoint from, cv::IntPoint to, int flags) {
  Post(cv::kEvMouseDown, from.x, from.y, flags);
  // Lets time pass between the press and the first move, so the two do not share one time stamp.
  AdvanceClock(60);
  Post(cv::kEvMouseMove, (from.x + to.x) / 2, (from.y + to.y) / 2, flags);
  Post(cv::kEvMouseMove, to.x, to.y, flags);
  Post(cv::kEvMouseUp, to.x, to.y, flags);
}

std::vector<std::uint32_t> Pixels() {
  std::vector<std::uint32_t> out;
  cv::FwObject target = cv::GetOffscreenTarget(FrontMap());
  int w = 0, h = 0;
  cv::GetDrawTargetSize(target, &w, &h);
  // The cast comes before the multiplication, which is then done in size_t. Pixel (x, y) ends up
  // at index y * w + x.
  out.reserve(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.push_back(cv::GetDrawPixel(target, x, y));
  return out;
}

std::uint32_t PixelAt(cv::IntPoint p) {
  // Drops the top byte, which the values from Pixels keep, so mask those before comparing the two.
  return cv::GetDrawPixel(cv::GetOffscreenTarget(FrontMap()), p.x, p.y) & 0xFFFFFF;
}

cv::IntPoint ToPixel(double x, double y) {
  const cv::DblPoint p{x, y};
  double px = 0, py = 0;
  cv::MapCoordsToPixel(FrontMapRecord(), &p, &px, &py);
  // Rounds to the nearest pixel instead of cutting off: 10.6 gives 11, where a plain cast would
  // give 10.
  return cv::IntPoint{static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py))};
}

cv::DblPoint ToMap(cv::IntPoint p) {
  cv::DblPoint out{};
  cv::MapPixelToCoords(FrontMapRecord(), p.x, p.y, &out);
  return out;
}

// Returns the nodes of one row's object in the table's own coordinates. An unknown table or an
// unreadable row gives an empty result and type 0.
std::vector<cv::DblPoint> NodeCoords(const char *table, std::int32_t row, int *type) {
  std::vector<cv::DblPoint> out;
  if (type) *type = 0;
  cv::TableRecord *t = cv::FindTable(table);
  cv::RowCursor cursor;
  if (!t || !cv::RowCursorOpen(&cursor, t)) return out;
  cv::CoordSys cs{};
  cv::GetTableCoordSys(t, &cs);
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *o = nullptr;
  // The point is only a container; reading the row fills it, so the type is taken afterwards.
  if (cv::NewObject(&h, &o, cv::kObjPoint, 0) && cv::RowCursorReadRow(&cursor, static_cast<std::uint32_t>(row), 1, o)) {
    if (type) *type = o->type;
    const void *block = cv::GetObjectNodeBlock(o);
    // An object that reports no sections is still walked once, as section 0.
    const int sections = std::max(1, cv::GetObjectSectionCount(o));
    for (int s = 0; s < sections; ++s)
      for (std::int32_t i = 0; i < cv::GetSectionNodeCount(o, block, s); ++i) {
        cv::IntPoint p{};
        cv::DblPoint d{};
        if (!cv::GetObjectNode(o, block, s, i, &p)) continue;
        cv::IntPointsToCoords(&p, &d, &cs, 1);
        out.push_back(d);
      }
  }
  if (h) cv::FreeObject(&h);
  cv::RowCursorClose(&cursor);
  return out;
}

// Returns 0 both for no selection and for more than one selected row.
std::int32_t OnlySelectedRow() {
  cv::OperationRows rows;
  if (!cv::GetSelectedOperationRows(&rows) || cv::RowIdListCount(&rows.rows) != 1) return 0;
  cv::RowIdCursor c{};
  return cv::RowIdListNext(&rows.rows, 1, &c);
}

std::string EvalOnRow(const char *table, std::int32_t row, const std::string &expression) {
  // Moves the table's current row and leaves it there. "?" marks a row that could not be fetched.
  if (RunStatement("Fetch Rec " + std::to_string(row) + " From " + table) != 1) return "?";
  return maptest::PrintValue(expression);
}

void PlaneShapes(const std::string &folder) {
  const std::string dir = cvtest::FreshFolder(folder);
  const std::string plane = "NonEarth Units \"m\" Bounds (-100, -100) (100, 100)";
  ASSERT_EQ(RunStatement("Create Table shapes (id Integer) File \"" + dir + "/shapes.tab\""), 1);
  ASSERT_EQ(RunStatement("Create Map For shapes CoordSys " + plane), 1);
  // The coordinates in the statements below are read in the session's system, so it has to match
  // the table's before any object is created.
  ASSERT_EQ(RunStatement("Set CoordSys " + plane), 1);
  // The result is not checked, so a refused declaration, for instance of a name that already
  // exists, does not stop the setup.
  RunStatement("Dim made_object As Object");
  ASSERT_EQ(RunStatement("Create Region Into Variable made_object 1 4 (0, 0) (40, 0) (40, 40) (0, 40)"), 1);
  ASSERT_EQ(RunStatement("Insert Into shapes (id, obj) Values (1, made_object)"), 1);
  ASSERT_EQ(RunStatement("Create Pline Into Variable made_object 2 (-60, -60) (-20, -60)"), 1);
  ASSERT_EQ(RunStatement("Insert Into shapes (id, obj) Values (2, made_object)"), 1);
  ASSERT_EQ(RunStatement("Map From shapes"), 1);
  ASSERT_EQ(RunStatement("Set Map Center (0, 0) Zoom 200 Units \"m\""), 1);
  ASSERT_EQ(RunStatement("Set Map Layer 1 Editable On"), 1);
}

}  // namespace toolmouse
