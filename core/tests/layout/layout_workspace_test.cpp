// Layouts in workspaces: the statements written for a layout (its objects, frames by the
// title of their window, page extents, ruler, page breaks, frame contents, zoom, centre,
// opacity) and a workspace saved here read back by a new launcher process into a layout
// whose picture is the same, pixel for pixel.
#include <gtest/gtest.h>

#include <string>

#include "foundation/error_stack.h"
#include "layout_support.h"
#include "windows/layout/layout_window.h"
#include "platform/graphics/graphics.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"
#include "windows/workspace_writer.h"

namespace {
namespace layout_workspace_test {

using layouttest::RunStatement;
using layouttest::EvalTextQuiet;

class LayoutWorkspace : public ::testing::Test {
 protected:
  void SetUp() override {
    layouttest::PrepareDrawing();
    folder_ = cvtest::FreshFolder("layout-workspace");
    const std::string states = cvtest::CopyFixtureTable("us/states", folder_);
    ASSERT_EQ(RunStatement("Open Table \"" + states + "\" As states"), 1);
    ASSERT_EQ(RunStatement("Map From states Position (0.5, 0.5) Units \"in\" Width 4 Units \"in\" Height 3 Units \"in\""), 1);
    ASSERT_EQ(RunStatement("Layout Position (1, 1) Units \"in\" Width 6 Units \"in\" Height 5 Units \"in\""), 1);
    layout_ = layouttest::FrontLayout();
    ASSERT_EQ(RunStatement("Set CoordSys Layout Units \"in\""), 1);
    ASSERT_EQ(RunStatement("Create Frame (1, 1.5) (7, 6) Pen (1, 2, 0) Brush (2, 16777215, 16777215) Title \"states Map\" FillFrame On"), 1);
    ASSERT_EQ(RunStatement("Create Text \"United States\" (1, 0.5) (5, 1.2) Font (\"DejaVu Sans\", 1, 24, 0)"), 1);
    ASSERT_EQ(RunStatement("Create Rect (1, 7) (7, 8) Pen (2, 2, 255) Brush (2, 16744448, 16777215)"), 1);
    ASSERT_EQ(RunStatement("Set Layout Extents (1, 2) Ruler Off Pagebreaks Off Frame Contents On Zoom 75 Objects Alpha 200"), 1);
  }
  void TearDown() override {
    cv::CloseAllAppWindows();
    RunStatement("Close All");
    cv::ClearErrors();
  }
  std::string folder_;
  cv::FwObject layout_ = 0;
};

TEST_F(LayoutWorkspace, StatementsOfALayout) {
  std::string text;
  ASSERT_EQ(cv::ComposeWorkspaceText((folder_ + "/s.wor").c_str(), &text), 1) << cvtest::TakeShownMessages();
  // The layout after the map it frames.
  const std::size_t map = text.find("Map From"), layout = text.find("\nLayout\n");
  ASSERT_NE(map, std::string::npos);
  ASSERT_NE(layout, std::string::npos);
  EXPECT_LT(map, layout);
  for (const char *piece : {"  Set CoordSys Layout Units \"in\"\n", "  Create Frame (1,1.5) (7,6)",
                            " Title \"states Map\" FillFrame On\n", "  Create Text", "  Create Rect",
                            "  Set Layout Extents (1, 2) Ruler Off Pagebreaks Off Frame Contents On\n",
                            "  Set Layout Zoom 75 Center (", " Objects Alpha 200\n",
                            "  Run Command uniqueStringName\n"}) {
    SCOPED_TRACE(piece);
    EXPECT_NE(text.find(piece), std::string::npos) << text.substr(layout);
  }
  // A frame comes before the rectangle drawn after it: row order is drawing order.
  EXPECT_LT(text.find("Create Frame"), text.find("Create Rect"));
}

TEST_F(LayoutWorkspace, ANewLauncherReadsTheLayoutBackToTheSamePicture) {
  const std::string wor = folder_ + "/session.wor";
  ASSERT_EQ(RunStatement("Save Workspace As \"" + wor + "\""), 1);
  const std::string before = folder_ + "/before.png", after = folder_ + "/after.png";
  const std::string size = " Type \"PNG\" Width 400 Units \"pt\" Height 600 Units \"pt\"";
  ASSERT_EQ(RunStatement("Save Window " + std::to_string(static_cast<long>(layout_)) + " As \"" + before + "\"" + size), 1);
  std::string err;
  const int status = layouttest::RunLauncher(
      "'" + wor + "'", "Print WindowInfo(FrontWindow(), 3)\nSave Window FrontWindow() As \"" + after + "\"" + size + "\n",
      &err, folder_);
  ASSERT_EQ(status, 0) << err;
  cv::FwObject a = cv::LoadPngDrawTarget(before.c_str());
  cv::FwObject b = cv::LoadPngDrawTarget(after.c_str());
  ASSERT_NE(a, 0);
  ASSERT_NE(b, 0) << err;
  int wa = 0, ha = 0, wb = 0, hb = 0;
  cv::GetDrawTargetSize(a, &wa, &ha);
  cv::GetDrawTargetSize(b, &wb, &hb);
  ASSERT_EQ(wa, wb);
  ASSERT_EQ(ha, hb);
  int differing = 0;
  for (int y = 0; y < ha; ++y)
    for (int x = 0; x < wa; ++x) differing += (cv::GetDrawPixel(a, x, y) & 0xFFFFFF) != (cv::GetDrawPixel(b, x, y) & 0xFFFFFF);
  EXPECT_EQ(differing, 0);
  EXPECT_GT(layouttest::InkInRect(a, 0, 0, wa, ha), 1000);
  cv::DestroyDrawTarget(a);
  cv::DestroyDrawTarget(b);
}

// A layout left maximised in front of a browser and a map that has a cartographic legend
// comes back in front and maximised, and behind it the map, not the legend: the windows are brought
// forward in the order they were last activated, the maximised one among them, and the
// map is named by its own statements, before its legend is made in front of it.
TEST_F(LayoutWorkspace, AMaximisedLayoutInFrontComesBackInFront) {
  const std::string map = EvalTextQuiet("WindowID(1)");
  ASSERT_EQ(RunStatement("Create Cartographic Legend From Window " + map + " Frame From Layer 1"), 1);
  ASSERT_EQ(RunStatement("Browse * From states"), 1);
  ASSERT_EQ(RunStatement("Set Window " + map + " Front"), 1);
  ASSERT_EQ(RunStatement("Set Window " + std::to_string(static_cast<long>(layout_)) + " Front"), 1);
  ASSERT_EQ(RunStatement("Set Window " + std::to_string(static_cast<long>(layout_)) + " Max"), 1);
  const std::string wor = folder_ + "/front.wor";
  ASSERT_EQ(RunStatement("Save Workspace As \"" + wor + "\""), 1);
  cv::CloseAllAppWindows();
  ASSERT_EQ(RunStatement("Close All"), 1);
  ASSERT_EQ(RunStatement("Run Application \"" + wor + "\""), 1) << cvtest::ReadWhole(wor);
  EXPECT_EQ(EvalTextQuiet("WindowInfo(FrontWindow(), 3) + \" \" + WindowInfo(FrontWindow(), 9)"), "3 2")
      << cvtest::ReadWhole(wor);
  ASSERT_EQ(RunStatement("Close Window FrontWindow()"), 1);
  EXPECT_EQ(EvalTextQuiet("WindowInfo(FrontWindow(), 3)"), "1") << cvtest::ReadWhole(wor);
}

}  // namespace layout_workspace_test
}  // namespace
