// Smooth, Unsmooth, Convert to Regions and Convert to Polylines on the selection of the
// front map or layout: what each does to every kind of object, that one Undo takes the change back,
// and the refusals (no polyline to smooth, a layer that cannot be edited, no map in front).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands_support.h"
#include "platform/graphics/graphics.h"
#include "commands/selection_object_commands.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

using namespace cmdtest;

namespace {
namespace selection_object_commands_test {

// Rows of the table: 1 a polyline, 2 a line, 3 a circle (an ellipse), 4 a point.
class SelectionObjectCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    ASSERT_NE(CreateTable("shapes", true), "");
    for (const char *s : {"Dim o As Object", "Create Pline Into Variable o 3 (0, 0) (1, 1) (2, 0)",
                          "Insert Into shapes (n, obj) Values (1, o)",
                          "Insert Into shapes (n, obj) Values (2, CreateLine(0, 0, 3, 3))",
                          "Insert Into shapes (n, obj) Values (3, CreateCircle(5, 5, 100))",
                          "Insert Into shapes (n, obj) Values (4, CreatePoint(1, 1))", "Commit Table shapes",
                          "Map From shapes", "Set Map Layer 1 Editable On", "Select * From shapes"})
      ASSERT_EQ(RunStatement(s), 1) << s;
  }
  void TearDown() override { CloseAll(); }
  // The front map's picture as its window keeps it.
  static std::vector<std::uint32_t> Picture() {
    cv::FwObject target = cv::GetOffscreenTarget(FrontMap());
    int w = 0, h = 0;
    cv::GetDrawTargetSize(target, &w, &h);
    std::vector<std::uint32_t> out;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) out.push_back(cv::GetDrawPixel(target, x, y));
    return out;
  }
  // ObjectInfo(obj, code) of each row, joined by blanks.
  static std::string Info(int code) {
    std::string out;
    for (int row = 1; row <= 4; ++row) {
      RunStatement("Fetch Rec " + std::to_string(row) + " From shapes");
      out += (row > 1 ? " " : "") + PrintValue("ObjectInfo(shapes.obj, " + std::to_string(code) + ")");
    }
    return out;
  }
};

// Each command over all four rows, then Undo: the kinds (ObjectInfo 1: 4 polyline, 3 line,
// 2 ellipse, 5 point, 7 region) and the polyline's smoothing (ObjectInfo 4) after each.
TEST_F(SelectionObjectCommands, EachCommandChangesItsObjectsAndUndoesAsOne) {
  ASSERT_EQ(Info(1), "4 3 2 5");
  const struct {
    int command;
    const char *kinds;
    const char *smoothed;  // the polyline row's
  } cases[] = {
      {cv::kCmdSmooth, "4 3 2 5", "T"},
      {cv::kCmdConvertToRegions, "7 7 7 5", "F"},
      {cv::kCmdConvertToPolylines, "4 4 4 5", "F"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(RunStatement("Run Menu Command " + std::to_string(c.command)), 1) << c.command;
    EXPECT_EQ(Info(1), c.kinds) << c.command;
    RunStatement("Fetch Rec 1 From shapes");
    if (std::string(c.kinds).rfind("4", 0) == 0) {
      EXPECT_EQ(PrintValue("ObjectInfo(shapes.obj, 4)"), c.smoothed) << c.command;
    }
    EXPECT_EQ(RunStatement("Run Menu Command 201"), 1) << c.command;  // Undo
    EXPECT_EQ(Info(1), "4 3 2 5") << c.command;
    RunStatement("Fetch Rec 1 From shapes");
    EXPECT_EQ(PrintValue("ObjectInfo(shapes.obj, 4)"), "F") << c.command;
  }
  // The map draws the smoothed polyline at once, and the picture before again after Undo.
  ASSERT_EQ(RunStatement("Set Map Center (1, 0.5) Zoom 200 Units \"mi\""), 1);
  ASSERT_EQ(RunStatement("Select * From shapes Where n = 3"), 1);
  const std::vector<std::uint32_t> before = Picture();
  ASSERT_EQ(RunStatement("Select * From shapes Where n = 1"), 1);
  ASSERT_EQ(RunStatement("Run Menu Command 1602"), 1);
  ASSERT_EQ(RunStatement("Select * From shapes Where n = 3"), 1);
  const std::vector<std::uint32_t> smoothed = Picture();
  long changed = 0;
  for (std::size_t i = 0; i < before.size() && i < smoothed.size(); ++i) changed += before[i] != smoothed[i];
  EXPECT_GT(changed, 20);
  ASSERT_EQ(RunStatement("Run Menu Command 201"), 1);
  EXPECT_EQ(Picture(), before);
  ASSERT_EQ(RunStatement("Select * From shapes"), 1);
  // Unsmooth takes the smoothing off again.
  ASSERT_EQ(RunStatement("Run Menu Command 1602"), 1);
  ASSERT_EQ(RunStatement("Run Menu Command 1603"), 1);
  RunStatement("Fetch Rec 1 From shapes");
  EXPECT_EQ(PrintValue("ObjectInfo(shapes.obj, 4)"), "F");
  EXPECT_EQ(Info(1), "4 3 2 5");
}

// Refusals leave every row as it was: the message says why.
TEST_F(SelectionObjectCommands, RefusalsChangeNothing) {
  const struct {
    const char *before;
    int command;
    unsigned error;
  } cases[] = {
      {"Select * From shapes Where n = 4", cv::kCmdSmooth, 583},      // only a point selected
      {"Select * From shapes Where n = 2", cv::kCmdUnsmooth, 583},    // only a line
      {"Set Map Layer 1 Editable Off", cv::kCmdSmooth, 438},          // the layer is not editable
      {"Set Map Layer 1 Editable Off", cv::kCmdConvertToRegions, 438},
      {"Browse * From shapes", cv::kCmdConvertToPolylines, 64001},    // a browser in front
      {"Browse * From shapes", cv::kCmdSmooth, 64001},
  };
  for (const auto &c : cases) {
    ASSERT_EQ(RunStatement(c.before), 1) << c.before;
    unsigned error = 0;
    EXPECT_EQ(RunStatement("Run Menu Command " + std::to_string(c.command), &error), 0) << c.before;
    EXPECT_EQ(error, c.error) << c.before;
    EXPECT_EQ(Info(1), "4 3 2 5") << c.before;
    EXPECT_EQ(PrintValue("TableInfo(shapes, 9)"), "F") << c.before;  // no unsaved edit
    // Back to the map with everything selected and editable.
    if (std::string(c.before).rfind("Browse", 0) == 0) RunStatement("Close Window FrontWindow()");
    ASSERT_EQ(RunStatement("Set Map Layer 1 Editable On"), 1);
    ASSERT_EQ(RunStatement("Select * From shapes"), 1);
  }
}

// In a layout in front the commands change the layout's own selected objects.
TEST_F(SelectionObjectCommands, LayoutObjectsToo) {
  for (const char *s : {"Layout", "Set CoordSys Layout Units \"in\"",
                        "Create Pline Into Window FrontWindow() 3 (1, 1) (2, 2) (3, 1)"})
    ASSERT_EQ(RunStatement(s), 1) << s;
  const std::string layout = PrintValue("WindowInfo(FrontWindow(), 10)");
  ASSERT_EQ(RunStatement("Select obj From " + layout), 1);
  ASSERT_EQ(RunStatement("Run Menu Command 1602"), 1);
  RunStatement("Fetch First From " + layout);
  EXPECT_EQ(PrintValue("ObjectInfo(" + layout + ".obj, 4)"), "T");
  ASSERT_EQ(RunStatement("Run Menu Command 1604"), 1);
  RunStatement("Fetch First From " + layout);
  EXPECT_EQ(PrintValue("ObjectInfo(" + layout + ".obj, 1)"), "7");
}

}  // namespace selection_object_commands_test
}  // namespace
