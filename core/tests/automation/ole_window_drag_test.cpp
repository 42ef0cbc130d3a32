// The drag-window tool: a press in a map window and a release elsewhere, as the mouse gives
// them. Over the window itself nothing is dropped; on another map the dragged map's content
// is added to it and that map comes to the front; on the document area the window is
// recreated where it was dropped.
#include <cstdio>
#include <string>

#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "language/interpreter/interpreter.h"
#include "windows/layout/layout_window.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "platform/framework/framework.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_window_services.h"
#include "statement_support.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace {
namespace ole_window_drag_test {

void Mouse(cv::FwObject window, std::int16_t code, cv::IntPoint p) {
  cv::FwEvent e{};
  e.code = code;
  e.a = p.x;
  e.b = p.y;
  cv::PostWinEvent(window, e);
  cv::ProcessPendingEvents();
}

// A point of `to`'s client area in `from`'s client coordinates.
cv::IntPoint PointIn(cv::FwObject to, cv::IntPoint p, cv::FwObject from) {
  cv::TranslateWinPoints(to, from, &p, 1);
  return p;
}

int Windows() {
  int n = 0;
  for (auto *r = static_cast<cv::AppWindowRecord *>(static_cast<void *>(cv::GetWindowList()->first)); r; r = r->next)
    n += cv::IsDocumentWindowType(r->type) ? 1 : 0;
  return n;
}

TEST(OleWindowDrag, DropOverItselfOnAnotherMapAndOnTheDocumentArea) {
  const std::string folder = cvtest::FreshFolder("ole-drag");
  const std::string countries = cvtest::CopyFixtureTable("world/countries", folder);
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  ASSERT_TRUE(cv::RunStatementText(("Open Table \"" + countries + "\" As dragworld").c_str(), 0));
  ASSERT_TRUE(cv::RunStatementText(("Open Table \"" + states + "\" As dragusa").c_str(), 0));
  ASSERT_TRUE(cv::RunStatementText("Map From dragusa Position (4, 0.2) Width 2 Height 1.5", 0));
  const cv::FwObject target = cv::GetFrontDocWindow();
  ASSERT_TRUE(cv::RunStatementText("Map From dragworld Position (0.2, 0.2) Width 3 Height 2", 0));
  const cv::FwObject source = cv::GetFrontDocWindow();
  ASSERT_NE(source, target);
  ASSERT_EQ(cv::GetMapLayerCount(cv::GetMapRecord(target)), 1);
  ASSERT_TRUE(cv::RunStatementText("Run Menu Command 1734", 0));
  ASSERT_EQ(cv::GetCurrentMapTool(), cv::kToolDragWindow);
  const int before = Windows();

  // Over itself: refused, nothing changes.
  Mouse(source, cv::kEvMouseDown, {20, 20});
  Mouse(source, cv::kEvMouseUp, {40, 30});
  EXPECT_EQ(Windows(), before);
  EXPECT_EQ(cv::GetFrontDocWindow(), source);
  EXPECT_EQ(cv::GetMapLayerCount(cv::GetMapRecord(target)), 1);

  // On the other map: it comes to the front with the dragged map's layer added.
  Mouse(source, cv::kEvMouseDown, {20, 20});
  Mouse(source, cv::kEvMouseUp, PointIn(target, {10, 10}, source));
  EXPECT_EQ(cv::GetFrontDocWindow(), target);
  EXPECT_EQ(cv::GetMapLayerCount(cv::GetMapRecord(target)), 2);
  EXPECT_EQ(Windows(), before);

  // On the empty document area, below both: a new map opens at the drop point.
  int area[4];
  cv::GetDocumentArea(area);
  const cv::IntPoint drop{area[0] + 30, area[3] - 40};
  Mouse(source, cv::kEvMouseDown, {20, 20});
  Mouse(source, cv::kEvMouseUp, PointIn(cv::GetFwFrame(), drop, source));
  ASSERT_EQ(Windows(), before + 1);
  const cv::FwObject made = cv::GetFrontDocWindow();
  EXPECT_NE(made, source);
  EXPECT_NE(made, target);
  EXPECT_EQ(cv::GetMapLayerCount(cv::GetMapRecord(made)), 1);
  int outer[4];
  cv::GetWinOuterRect(made, outer);
  cv::IntPoint corner{outer[0], outer[1]};
  cv::TranslateWinPoints(cv::GetWinParent(made), cv::GetFwFrame(), &corner, 1);
  EXPECT_EQ(corner.x, drop.x);
  EXPECT_EQ(corner.y, drop.y);

  cv::SetCurrentMapTool(cv::kToolSelect);
  cv::RunStatementText("Close All", 0);
}

// A map dropped on a layout window becomes a frame of the layout, its top left corner at the
// drop point; the session's coordinate system is what it was.
TEST(OleWindowDrag, DropOnALayoutMakesAFrameThere) {
  const std::string folder = cvtest::FreshFolder("ole-drag-layout");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  ASSERT_TRUE(cv::RunStatementText(("Open Table \"" + states + "\" As draglayout").c_str(), 0));
  ASSERT_TRUE(cv::RunStatementText("Layout Position (3.2, 0.2) Width 4 Height 3", 0));
  const cv::FwObject layout = cv::GetFrontDocWindow();
  ASSERT_TRUE(cv::GetLayoutRecord(layout));
  ASSERT_TRUE(cv::RunStatementText("Map From draglayout Position (0.2, 0.2) Width 2.5 Height 2", 0));
  const cv::FwObject map = cv::GetFrontDocWindow();
  const std::string coordSys = cvtest::EvalTextQuiet("SessionInfo(1)");
  ASSERT_TRUE(cv::RunStatementText("Run Menu Command 1734", 0));
  const cv::IntPoint drop{60, 50};
  cv::DblPoint at{0, 0};
  ASSERT_TRUE(cv::LayoutClientToInches(layout, drop, &at));
  Mouse(map, cv::kEvMouseDown, {20, 20});
  Mouse(map, cv::kEvMouseUp, PointIn(layout, drop, map));
  EXPECT_EQ(cv::GetFrontDocWindow(), layout);
  EXPECT_EQ(cvtest::EvalTextQuiet("SessionInfo(1)"), coordSys);
  std::string statements;
  ASSERT_TRUE(cv::WriteLayoutWindowStatements(layout, &statements, 0, 0));
  const std::size_t frame = statements.find("Create Frame Into Window workspaceLayoutWindow (");
  ASSERT_NE(frame, std::string::npos) << statements;
  EXPECT_NE(statements.find("Title \"draglayout Map\""), std::string::npos) << statements;
  // The corner in inches, as the statements write it in the layout's paper units.
  double x = 0, y = 0;
  ASSERT_EQ(std::sscanf(statements.c_str() + frame, "Create Frame Into Window workspaceLayoutWindow (%lf,%lf)", &x, &y), 2)
      << statements;
  EXPECT_NEAR(x, at.x, 0.02) << statements;
  EXPECT_NEAR(y, at.y, 0.02) << statements;
  cv::SetCurrentMapTool(cv::kToolSelect);
  // Close All leaves the layout (it shows no table of its own); left, it would lie over the
  // windows of the tests after this one.
  EXPECT_TRUE(cv::RunStatementText(("Close Window " + std::to_string(static_cast<long>(layout))).c_str(), 0));
  cv::RunStatementText("Close All", 0);
}

}  // namespace ole_window_drag_test
}  // namespace
