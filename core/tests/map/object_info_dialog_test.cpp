// The information dialog of an object, opened by a double-click with the select tool and
// answered by scripts: a changed field changes the stored object (new bounds scale the
// nodes, a new centre moves them, a new width keeps the centre, a line's length moves its
// end), a changed style alone is stored, one Undo takes the change back, and the
// read-only form of a layer that may not be edited, Cancel, and values that do not read
// leave the row as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tables/edits/edit_store.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "windows/map/object_info_dialog.h"
#include "objects/object_record.h"
#include "platform/framework/fw_dialogs.h"
#include "queries/queries.h"
#include "dialogs/styles/style_dialogs.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"
#include "tool_mouse_support.h"

using namespace maptest;
namespace mouse = toolmouse;

namespace {
namespace object_info_dialog_test {

class ObjectInfoDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    cv::SetCurrentMapTool(0);
    ASSERT_NO_FATAL_FAILURE(mouse::PlaneShapes("object_info_dialog"));
    ASSERT_EQ(RunStatement("Set Map Distance Units \"m\" Area Units \"sq m\""), 1);
    // Row 3 a rectangle 10 wide, row 4 a line 30 long, row 5 a point, row 6 a text.
    ASSERT_EQ(RunStatement("Create Rect Into Variable made_object (-90, 20) (-80, 30)"), 1);
    ASSERT_EQ(RunStatement("Insert Into shapes (id, obj) Values (3, made_object)"), 1);
    ASSERT_EQ(RunStatement("Create Line Into Variable made_object (20, -40) (50, -40)"), 1);
    ASSERT_EQ(RunStatement("Insert Into shapes (id, obj) Values (4, made_object)"), 1);
    ASSERT_EQ(RunStatement("Create Point Into Variable made_object (70, -45)"), 1);
    ASSERT_EQ(RunStatement("Insert Into shapes (id, obj) Values (5, made_object)"), 1);
    ASSERT_EQ(RunStatement("Commit Table shapes"), 1);
  }
  void TearDown() override {
    cv::ClearScriptedDialogs();
    cv::SetCurrentMapTool(0);
    CloseAll();
  }
  // Double-clicks the map at (x, y) with the select tool, the dialog answered by steps.
  static void DoubleClickWith(unsigned dialog, double x, double y, const std::vector<cv::FwScriptStep> &steps,
                              const std::vector<cv::FwDialogScript> &nested = {}) {
    cv::FwDialogScript script{dialog, steps};
    script.strict = true;
    cv::PushScriptedDialog(script);
    for (const auto &n : nested) cv::PushScriptedDialog(n);
    mouse::DoubleClick(mouse::ToPixel(x, y));
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u) << "dialog " << dialog << " did not open";
    cv::ClearScriptedDialogs();
  }
  static double Geo(int row, int code) {
    return std::stod(mouse::EvalOnRow("shapes", row, "ObjectGeography(shapes.obj, " + std::to_string(code) + ")"));
  }
  mouse::ToolClock clock_;
};

std::vector<cv::DblPoint> SquareNodes() { return mouse::NodeCoords("shapes", 1); }

void ExpectNodes(const std::vector<cv::DblPoint> &got, const std::vector<cv::DblPoint> &want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-6) << "node " << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-6) << "node " << i;
  }
}

TEST_F(ObjectInfoDialog, RegionFieldsScaleOrMoveItsNodesAndOneUndoTakesItBack) {
  const std::vector<cv::DblPoint> before = SquareNodes();
  ASSERT_EQ(before.size(), 4u);
  struct Case {
    std::vector<cv::FwScriptStep> steps;
    double dx, sx;   // every node: x -> x * sx + dx (y unchanged)
  };
  const Case cases[] = {
      // The maximum x from 40 to 80: twice as wide from the same left edge.
      {{cv::FwType(6, "80"), cv::FwPress(1)}, 0, 2},
      // The centre from (20, 20) to (30, 20): moved by 10.
      {{cv::FwType(8, "30"), cv::FwPress(1)}, 10, 1},
      // New bounds win over a new centre typed with them.
      {{cv::FwType(8, "500"), cv::FwType(4, "-40"), cv::FwPress(1)}, -40, 2},
  };
  for (const Case &c : cases) {
    DoubleClickWith(cv::kObjectInfoRegion, 20, 20, c.steps);
    std::vector<cv::DblPoint> want = before;
    for (cv::DblPoint &p : want) p.x = p.x * c.sx + c.dx;
    ExpectNodes(SquareNodes(), want);
    EXPECT_STREQ(cv::UndoCommandText(), "Undo Edit");
    ASSERT_EQ(cv::RunUndoCommand(), 1);
    ExpectNodes(SquareNodes(), before);
  }
}

TEST_F(ObjectInfoDialog, CancelRefusedValuesAndUnchangedOkLeaveTheRowAsItWas) {
  const std::vector<cv::DblPoint> before = SquareNodes();
  const std::vector<std::vector<cv::FwScriptStep>> scripts = {
      {cv::FwType(6, "80"), cv::FwPress(2)},
      // A value that does not read keeps the dialog open; nothing of it is stored.
      {cv::FwType(6, "80"), cv::FwType(7, "wide"), cv::FwPress(1), cv::FwPress(2)},
      {cv::FwPress(1)},
  };
  for (const auto &steps : scripts) {
    DoubleClickWith(cv::kObjectInfoRegion, 20, 20, steps);
    ExpectNodes(SquareNodes(), before);
    EXPECT_EQ(cv::UndoCommandEnabled(), 0);
  }
}

TEST_F(ObjectInfoDialog, ARectangleTakesItsNewWidthAboutItsCentre) {
  DoubleClickWith(cv::kObjectInfoRect, -85, 25, {cv::FwType(10, "20"), cv::FwPress(1)});
  EXPECT_NEAR(Geo(3, 1), -95, 1e-6);   // min x
  EXPECT_NEAR(Geo(3, 3), -75, 1e-6);   // max x
  EXPECT_NEAR(Geo(3, 2), 20, 1e-6);
  EXPECT_NEAR(Geo(3, 4), 30, 1e-6);
}

TEST_F(ObjectInfoDialog, ALineLengthMovesItsEndAndALengthOfZeroIsIgnored) {
  DoubleClickWith(cv::kObjectInfoLine, 35, -40, {cv::FwType(8, "0"), cv::FwPress(1)});
  EXPECT_EQ(cv::UndoCommandEnabled(), 0);
  EXPECT_NEAR(Geo(4, 3), 50, 1e-6);
  DoubleClickWith(cv::kObjectInfoLine, 35, -40, {cv::FwType(8, "10"), cv::FwPress(1)});
  EXPECT_NEAR(Geo(4, 1), 20, 1e-6);
  EXPECT_NEAR(Geo(4, 3), 30, 1e-6);
  EXPECT_NEAR(Geo(4, 4), -40, 1e-6);
  // The start typed with the length: the length runs from the new start.
  DoubleClickWith(cv::kObjectInfoLine, 25, -40, {cv::FwType(4, "0"), cv::FwType(8, "20"), cv::FwPress(1)});
  EXPECT_NEAR(Geo(4, 1), 0, 1e-6);
  EXPECT_NEAR(Geo(4, 3), 20, 1e-6);
}

TEST_F(ObjectInfoDialog, APointMovesAndTakesItsNewSymbol) {
  DoubleClickWith(cv::kObjectInfoPoint, 70, -45, {cv::FwType(4, "75"), cv::FwType(5, "-35"), cv::FwPress(1)});
  EXPECT_NEAR(Geo(5, 1), 75, 1e-6);
  EXPECT_NEAR(Geo(5, 2), -35, 1e-6);
}

TEST_F(ObjectInfoDialog, AChangedBrushAloneIsStored) {
  const std::string before = mouse::EvalOnRow("shapes", 1, "ObjectInfo(shapes.obj, 3)");
  DoubleClickWith(cv::kObjectInfoRegion, 20, 20, {cv::FwPress(20), cv::FwPress(1)},
                  {cv::FwDialogScript{cv::kRegionStyleDialogId, {cv::FwPick(4, 3), cv::FwPress(1)}}});
  const std::string after = mouse::EvalOnRow("shapes", 1, "ObjectInfo(shapes.obj, 3)");
  EXPECT_NE(after, before);
  EXPECT_NE(after.find("4"), std::string::npos) << after;   // the pattern of cell 3
  EXPECT_EQ(cv::UndoCommandEnabled(), 1);
}

// Every other kind of object opens its own dialog, and a field of it changes the object.
TEST_F(ObjectInfoDialog, EveryKindOpensItsDialogAndTakesItsFields) {
  struct Case {
    const char *create;       // into made_object
    double x, y;              // where it is double-clicked
    unsigned dialog;
    std::vector<cv::FwScriptStep> steps;
    const char *expression;   // of the new row after the OK
    const char *expected;
  };
  const Case cases[] = {
      {"Create Ellipse Into Variable made_object (-40, 0) (-20, 10)", -30, 5, cv::kObjectInfoEllipse,
       {cv::FwType(6, "40"), cv::FwPress(1)}, "ObjectGeography(shapes.obj, 1)", "-50"},
      {"Create RoundRect Into Variable made_object (-40, 0) (-20, 10) 2", -30, 5, cv::kObjectInfoRoundRect,
       {cv::FwType(9, "15"), cv::FwPress(1)}, "ObjectGeography(shapes.obj, 4)", "20"},
      {"Create Arc Into Variable made_object (-40, -10) (-20, 10) 0 90", -30 + 10 * 0.7071, 10 * 0.7071,
       cv::kObjectInfoArc, {cv::FwType(9, "180"), cv::FwPress(1)}, "ObjectGeography(shapes.obj, 6)", "180"},
      {"Create Text Into Variable made_object \"Hello\" (-40, 0) (-20, 10)", -30, 5, cv::kObjectInfoText,
       {cv::FwType(4, "Changed"), cv::FwPress(1)}, "ObjectInfo(shapes.obj, 3)", "Changed"},
      {"Create Multipoint Into Variable made_object 2 (-40, 0) (-20, 10)", -40, 0, cv::kObjectInfoMultipoint,
       {cv::FwType(8, "-20"), cv::FwPress(1)}, "CentroidX(shapes.obj)", "-20"},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(RunStatement(c.create), 1) << c.create;
    ASSERT_EQ(RunStatement("Insert Into shapes (id, obj) Values (9, made_object)"), 1);
    const std::int32_t row = cv::GetTableRowCount(cv::FindTable("shapes"));
    cv::ClearSelection();
    DoubleClickWith(c.dialog, c.x, c.y, c.steps);
    EXPECT_EQ(mouse::EvalOnRow("shapes", row, c.expression), c.expected) << c.create;
    ASSERT_EQ(RunStatement("Delete From shapes Where RowID = " + std::to_string(row)), 1);
  }
}

TEST_F(ObjectInfoDialog, TheReadOnlyFormOfALayerThatMayNotBeEditedWritesNothing) {
  ASSERT_EQ(RunStatement("Set Map Layer 1 Editable Off"), 1);
  const std::vector<cv::DblPoint> before = SquareNodes();
  // Its fields cannot be typed into (a strict script cancels there); OK writes nothing.
  DoubleClickWith(cv::kObjectInfoRegion + cv::kObjectInfoReadOnlyOffset, 20, 20, {cv::FwPress(1)});
  DoubleClickWith(cv::kObjectInfoRegion + cv::kObjectInfoReadOnlyOffset, 20, 20, {cv::FwType(6, "80")});
  ExpectNodes(SquareNodes(), before);
  EXPECT_EQ(cv::UndoCommandEnabled(), 0);
}

}  // namespace object_info_dialog_test
}  // namespace
