// The map window hands its mouse, key and tool-cancel events to the tools' dispatcher, and a
// deactivation cancels a tool's drag; without a dispatcher the events change nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "map_support.h"
#include "windows/map/map_window.h"
#include "windows/registry/window_registry.h"

using namespace maptest;

namespace {

std::vector<unsigned> g_seen;
int Record(cv::FwObject, cv::WindowEvent *event) {
  g_seen.push_back(event->code);
  return event->code == cv::kEvKey ? 1 : 0;
}

class MapTools : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
    g_seen.clear();
  }
  void TearDown() override {
    cv::MapToolHandlers().Remove(Record);
    CloseAll();
  }
};

TEST_F(MapTools, EventsReachTheToolsDispatcher) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  cv::MapWindowRecord *map = FrontMapRecord();
  const cv::DblRect before = map->view;
  cv::WindowEvent e{};
  // No tools: nothing happens to the map.
  e.code = cv::kEvMouseDown;
  e.position = (20u << 16) | 10u;
  cv::DispatchWindowEvent(FrontMap(), &e);
  EXPECT_EQ(std::memcmp(&before, &map->view, sizeof before), 0);
  // A layer's handler added now is offered the events first.
  cv::MapToolHandlers().Add(Record);
  const unsigned codes[] = {cv::kEvMouseDown, cv::kEvMouseMove, cv::kEvMouseUp, cv::kEvDoubleClick,
                            cv::kEvKey};
  for (unsigned code : codes) {
    e = cv::WindowEvent{};
    e.code = code;
    e.position = (40u << 16) | 30u;
    cv::DispatchWindowEvent(FrontMap(), &e);
  }
  EXPECT_EQ(cv::LastMapMousePosition(), (40u << 16) | 30u);
  // Deactivated: the tool is told to cancel.
  e = cv::WindowEvent{};
  e.code = cv::kEvActivate;
  e.param1 = 0;
  cv::DispatchWindowEvent(FrontMap(), &e);
  const std::vector<unsigned> expected{cv::kEvMouseDown, cv::kEvMouseMove, cv::kEvMouseUp,
                                       cv::kEvDoubleClick, cv::kEvKey, cv::kEvRepeatTool};
  EXPECT_EQ(g_seen, expected);
}

}  // namespace
