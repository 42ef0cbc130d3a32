// The label tool on a small plane table: a click places the label of the object under it
// there as an edited label of its row (kept with the map); a layer whose labels are never
// shown places none and the tool beeps, as it does over empty space.
#include <gtest/gtest.h>

#include <string>

#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "platform/framework/framework.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"
#include "tool_mouse_support.h"

using namespace maptest;
namespace mouse = toolmouse;

namespace {
namespace label_tool_test {

class LabelTool : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    ASSERT_NO_FATAL_FAILURE(mouse::PlaneShapes("label_tool"));
    cv::SetCurrentToolByCommand(1708);
    ASSERT_EQ(cv::GetCurrentMapTool(), cv::kToolLabel);
  }
  void TearDown() override {
    cv::SetCurrentMapTool(0);
    CloseAll();
  }
  static std::string MapClauses() { return PrintValue("WindowInfo(" + Id(FrontMap()) + ", 15)"); }
  mouse::ToolClock clock_;
};

TEST_F(LabelTool, AClickPlacesTheLabelOfTheObjectThere) {
  const int beeps = cv::GetBeepCount();
  mouse::Click(mouse::ToPixel(10, 30));
  EXPECT_EQ(cv::GetBeepCount(), beeps);
  const cv::DblPoint at = mouse::ToMap(mouse::ToPixel(10, 30));
  const std::string clauses = MapClauses();
  const std::size_t pos = clauses.find("Label Object 1 ");
  ASSERT_NE(pos, std::string::npos) << clauses;
  const std::size_t anchor = clauses.find("Anchor (", pos);
  ASSERT_NE(anchor, std::string::npos) << clauses;
  double x = 0, y = 0;
  ASSERT_EQ(std::sscanf(clauses.c_str() + anchor, "Anchor (%lf,%lf)", &x, &y), 2) << clauses.substr(anchor);
  EXPECT_NEAR(x, at.x, 1e-6);
  EXPECT_NEAR(y, at.y, 1e-6);
}

TEST_F(LabelTool, NothingToLabelBeeps) {
  const std::string before = MapClauses();
  int beeps = cv::GetBeepCount();
  mouse::Click(mouse::ToPixel(80, 10));   // empty space
  EXPECT_EQ(cv::GetBeepCount(), beeps + 1);
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Visibility Off"), 1);
  const std::string hidden = MapClauses();
  beeps = cv::GetBeepCount();
  mouse::Click(mouse::ToPixel(10, 30));
  EXPECT_EQ(cv::GetBeepCount(), beeps + 1);
  EXPECT_EQ(MapClauses(), hidden);
  EXPECT_EQ(hidden.find("Label Object"), std::string::npos);
  EXPECT_EQ(before.find("Label Object"), std::string::npos);
}

}  // namespace label_tool_test
}  // namespace
