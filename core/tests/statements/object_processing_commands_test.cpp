// The Objects menu's commands answered by scripts on copies of the fixture tables: the
// statement each composes from the dialogs' answers, the rows it leaves (read back with
// the query engine's own aggregates), Cancel running nothing, and the checks that stop a
// command before any dialog opens.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "objects/data_aggregation_dialog.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "objects/object_processing.h"
#include "commands/object_processing_commands.h"
#include "tables/open_tables.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "tables/edits/row_edit.h"
#include "statement_folder_support.h"
#include "test_support.h"

namespace {

using namespace cv;

// The errors left on the stack, for failure messages.
std::string FirstErrorText() {
  std::string out;
  for (const cvtest::PostedError &e : cvtest::PostedErrors()) out += std::to_string(e.id) + " " + e.arg1 + "; ";
  return out;
}

// Lines of the states' data dialog: 0 fips, 1 name, 2 area_sqdeg.
class ObjectCommands : public cvtest::StatementFolderTest {
 protected:
  ObjectCommands() : StatementFolderTest("objcmd") {}
  void SetUp() override {
    StatementFolderTest::SetUp();
    ForgetDataAggregationChoices();
    ForgetObjectCommandOptions();
    ClearScriptedDialogs();
  }
  void TearDown() override {
    ClearScriptedDialogs();
    ForgetDataAggregationChoices();
    ForgetObjectCommandOptions();
    StatementFolderTest::TearDown();
  }
  static void Script(unsigned dialog, std::vector<FwScriptStep> steps) {
    FwDialogScript s;
    s.dialogId = dialog;
    s.steps = std::move(steps);
    PushScriptedDialog(s);
  }
};

TEST_F(ObjectCommands, CombineFromTheMenuWithATypedNameAndASum) {
  OpenCopy("us", "states");
  const std::string three = "From states Where name = \"Utah\" Or name = \"Nevada\" Or name = \"Idaho\"";
  const double sum = Aggregate("Select Sum(area_sqdeg) " + three);
  const double total = Aggregate("Select Sum(area_sqdeg) From states");
  ASSERT_TRUE(Do("Select * " + three));
  Script(kDataDialogCombining, {FwSelect(4, 1), FwType(6, "The \"Basin\""), FwSelect(4, 0), FwPress(8), FwPress(1)});
  ASSERT_TRUE(Do("Run Menu Command 1605")) << LastObjectCommandStatement();
  EXPECT_EQ(LastObjectCommandStatement(), "Objects Combine Data name=\"The \"\"Basin\"\"\",area_sqdeg=sum(area_sqdeg)");
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  ASSERT_TRUE(Do("Commit Table states"));
  EXPECT_EQ(Aggregate("Select Count(*) From states"), 54);
  ASSERT_TRUE(Do("Fetch Last From states"));
  EXPECT_EQ(Print("states.name"), "The \"Basin\"");
  EXPECT_NEAR(Number("states.area_sqdeg"), sum, 1e-6 * sum);
  EXPECT_NEAR(Aggregate("Select Sum(area_sqdeg) From states"), total, 1e-6 * total);
}

TEST_F(ObjectCommands, CancelRunsNothing) {
  OpenCopy("us", "states");
  ASSERT_TRUE(Do("Select * From states Where name = \"Utah\" Or name = \"Nevada\""));
  Script(kDataDialogCombining, {FwSelect(4, 2), FwPress(11), FwPress(2)});
  EXPECT_FALSE(RunCombineIntoTargetCommand());
  EXPECT_EQ(LastObjectCommandStatement(), "");
  EXPECT_EQ(Number("TableInfo(states, 8)"), 56);
  // Cancel in the options dialog: no data dialog follows.
  Script(kOffsetDialog, {FwPress(2)});
  Script(kDataDialogCombining, {FwPress(1)});
  EXPECT_FALSE(RunOffsetCommand());
  EXPECT_EQ(ScriptedDialogsLeft(), 1u);
  EXPECT_EQ(LastObjectCommandStatement(), "");
  EXPECT_EQ(Aggregate("Select Count(*) From states Where name = \"Utah\""), 1);
}

TEST_F(ObjectCommands, CombineIntoTheTargetKeepsTheTotal) {
  OpenCopy("us", "states");
  const double total = Aggregate("Select Sum(area_sqdeg) From states");
  ASSERT_TRUE(Do("Select * From states Where name = \"Utah\""));
  ASSERT_TRUE(Do("Set Target On"));
  ASSERT_TRUE(Do("Select * From states Where name = \"Nevada\" Or name = \"Idaho\""));
  Script(kDataDialogCombining, {FwPress(1)});
  ASSERT_TRUE(RunCombineIntoTargetCommand()) << FirstErrorText();
  EXPECT_EQ(LastObjectCommandStatement(), "Objects Combine Into Target Data fips=sum(fips),name=name,area_sqdeg=sum(area_sqdeg)");
  EXPECT_EQ(Aggregate("Select Count(*) From states"), 54);
  EXPECT_NEAR(Aggregate("Select Sum(area_sqdeg) From states"), total, 1e-6 * total);
}

// Georgia is the target, some of its counties the cutters.
TEST_F(ObjectCommands, TargetOperationsComposeAndCut) {
  const std::string georgia = "From states Where name = \"Georgia\"";
  struct Case {
    long command;
    std::vector<FwScriptStep> steps;
    const char *expected;
    int pieces;  // -1 several
    double share;  // of Georgia's area_sqdeg left: -1 less than all
    bool nodesAdded;
  } cases[] = {
      {kCmdObjectsSplit, {FwSelect(4, 0), FwPress(8), FwSelect(4, 2), FwPress(10), FwPress(1)},
       "Objects Split Into Target Data name=name,area_sqdeg=proportion(area_sqdeg)", -1, 1, false},
      {kCmdObjectsErase, {FwSelect(4, 2), FwPress(10), FwPress(1)},
       "Objects Erase Into Target Data fips=fips,name=name,area_sqdeg=proportion(area_sqdeg)", 1, -1, false},
      {kCmdObjectsEraseOutside, {FwPress(1)},
       "Objects Intersect Into Target Data fips=fips,name=name,area_sqdeg=area_sqdeg", -1, 0, false},
      {kCmdObjectsOverlayNodes, {}, "Objects Overlay Into Target", 1, 1, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.expected);
    ForgetDataAggregationChoices();  // each command from the defaults
    OpenCopy("us", "states");
    OpenCopy("us", "counties");
    const double sqdeg = Aggregate("Select area_sqdeg " + georgia);
    const double nodes = Aggregate("Select ObjectInfo(obj, 21) " + georgia);
    ASSERT_TRUE(Do("Select * " + georgia));
    ASSERT_TRUE(Do("Set Target On"));
    ASSERT_TRUE(Do("Select * From counties Where state_fips = 13 And fips < 13100"));
    if (!c.steps.empty()) Script(kDataDialogCutting, c.steps);
    Script(0, {FwPress(2)});  // no other dialog may open
    EXPECT_TRUE(RunTargetOperationCommand(c.command)) << FirstErrorText();
    EXPECT_EQ(LastObjectCommandStatement(), c.expected);
    EXPECT_EQ(ScriptedDialogsLeft(), 1u);
    ClearScriptedDialogs();
    const double rows = Aggregate("Select Count(*) " + georgia);
    if (c.pieces < 0) {
      EXPECT_GT(rows, 1);
    } else {
      EXPECT_EQ(rows, c.pieces);
    }
    const double after = Aggregate("Select Sum(area_sqdeg) " + georgia);
    if (c.share < 0) {
      EXPECT_LT(after, 0.999 * sqdeg);
    } else if (c.share == 1) {
      EXPECT_NEAR(after, sqdeg, 2e-3 * sqdeg);
    }
    if (c.nodesAdded) {
      EXPECT_GT(Aggregate("Select ObjectInfo(obj, 21) " + georgia), nodes);
    }
    Do("Close All");
  }
}

TEST_F(ObjectCommands, ChecksStopBeforeAnyDialog) {
  OpenCopy("us", "states");
  OpenCopy("world", "places");
  OpenCopy("world", "borders");
  struct Case {
    const char *what;
    std::vector<const char *> setUp;
    int (*command)();
    unsigned message;
  } cases[] = {
      {"split without a target", {"Set Target Off", "Select * From states Where name = \"Utah\""},
       [] { return RunTargetOperationCommand(kCmdObjectsSplit); }, kMsgProcNoTarget},
      {"points cannot cut",
       {"Select * From states Where name = \"Utah\"", "Set Target On", "Select * From places Where code < 5"},
       [] { return RunTargetOperationCommand(kCmdObjectsErase); }, kMsgNotAnAreaForCutting},
      {"a cutter line must be a line",
       {"Select * From states Where name = \"Utah\"", "Set Target On", "Select * From states Where name = \"Ohio\""},
       [] { return RunTargetOperationCommand(kCmdObjectsSplitCutter); }, kMsgProcCutterLineType},
      {"a target cannot cut itself",
       {"Select * From states Where name = \"Utah\"", "Set Target On", "Select * From states Where name = \"Utah\""},
       [] { return RunTargetOperationCommand(kCmdObjectsSplit); }, kMsgProcTargetType},
      {"combine into two targets",
       {"Select * From states Where name = \"Utah\" Or name = \"Ohio\"", "Set Target On",
        "Select * From states Where name = \"Idaho\""},
       [] { return RunCombineIntoTargetCommand(); }, kMsgProcTargetNotOne},
      {"voronoi of two points", {"Set Target Off", "Select * From places Where RowID < 3"},
       [] { return RunVoronoiCommand(1); }, kMsgProcVoronoiFewPoints},
      {"nothing selected", {"Set Target Off", "Select * From states Where name = \"nowhere\""},
       [] { return RunDisaggregateCommand(); }, kMsgProcNothingSelected},
      {"no chosen node", {"Select * From borders Where RowID = 2"}, [] { return RunPolylineSplitCommand(-1); }, 1498},
      {"split a region at a node", {"Select * From states Where name = \"Utah\""},
       [] { return RunPolylineSplitCommand(2); }, kMsgProcSplitNotPline},
  };
  for (const Case &c : cases) {
    for (const char *s : c.setUp) Do(s);
    Script(0, {FwPress(1)});
    EXPECT_FALSE(c.command()) << c.what;
    EXPECT_TRUE(Posted(c.message)) << c.what << ": " << FirstErrorText();
    EXPECT_EQ(ScriptedDialogsLeft(), 1u) << c.what;
    EXPECT_EQ(LastObjectCommandStatement(), "") << c.what;
    ClearScriptedDialogs();
  }
  EXPECT_EQ(Number("TableInfo(states, 8)"), 56);
  // From the menu, Polyline Split has no node to split at.
  ASSERT_TRUE(Do("Select * From borders Where RowID = 2"));
  EXPECT_FALSE(Do("Run Menu Command 1626"));
}

TEST_F(ObjectCommands, DisaggregateWithItsOptionsRemembered) {
  OpenCopy("us", "states");
  const double parts = Aggregate("Select ObjectInfo(obj, 20) From states Where name = \"Hawaii\"");
  const double sqdeg = Aggregate("Select area_sqdeg From states Where name = \"Hawaii\"");
  ASSERT_GT(parts, 1);
  ASSERT_TRUE(Do("Select * From states Where name = \"Hawaii\""));
  Script(kDisaggregateDialog, {FwPress(1)});
  Script(kDataDialogCutting, {FwSelect(4, 2), FwPress(10), FwPress(1)});
  ASSERT_TRUE(RunDisaggregateCommand()) << FirstErrorText();
  EXPECT_EQ(LastObjectCommandStatement(),
            "Objects Disaggregate Into Table states Data fips=fips,name=name,area_sqdeg=proportion(area_sqdeg)");
  EXPECT_EQ(Aggregate("Select Count(*) From states Where name = \"Hawaii\""), parts);
  EXPECT_NEAR(Aggregate("Select Sum(area_sqdeg) From states Where name = \"Hawaii\""), sqdeg, 1e-3 * sqdeg);
  // The data choices come back for the same table; the flags are kept even when the
  // run is cancelled.
  ASSERT_TRUE(Do("Select * From states Where name = \"Utah\""));
  Script(kDisaggregateDialog, {FwCheck(6, 0), FwPress(1)});
  Script(kDataDialogCutting, {FwPress(2)});
  EXPECT_FALSE(RunDisaggregateCommand());
  Script(kDisaggregateDialog, {FwPress(1)});
  Script(kDataDialogCutting, {FwPress(1)});
  ASSERT_TRUE(RunDisaggregateCommand()) << FirstErrorText();
  EXPECT_EQ(LastObjectCommandStatement(),
            "Objects Disaggregate All Into Table states Data fips=fips,name=name,area_sqdeg=proportion(area_sqdeg)");
  Script(kDisaggregateDialog, {FwPress(5), FwPress(1)});
  Script(kDataDialogCutting, {FwPress(2)});
  EXPECT_FALSE(RunDisaggregateCommand());
  EXPECT_EQ(LastObjectCommandStatement(), "");
}

TEST_F(ObjectCommands, MoveInPlaceAndOffsetIntoAnotherTable) {
  OpenCopy("us", "states");
  OpenCopy("us", "counties");
  const double x = Aggregate("Select CentroidX(obj) From states Where name = \"Utah\"");
  ASSERT_TRUE(Do("Select * From states Where name = \"Utah\" Or name = \"Nevada\""));
  // Kilometres are entry 12 of the distance units.
  Script(kOffsetDialog, {FwType(4, "0"), FwType(5, "100"), FwSelect(6, 12), FwPress(8), FwPress(1)});
  ASSERT_TRUE(RunOffsetCommand()) << FirstErrorText();
  EXPECT_EQ(LastObjectCommandStatement(), "objects Move angle 0.000000 distance 100.000000 units \"km\" type Spherical");
  EXPECT_EQ(Number("TableInfo(states, 8)"), 56);
  EXPECT_GT(Aggregate("Select CentroidX(obj) From states Where name = \"Utah\""), x);
  // The options come back for the same source.
  Script(kOffsetDialog, {FwPress(1)});
  ASSERT_TRUE(RunOffsetCommand()) << FirstErrorText();
  EXPECT_EQ(LastObjectCommandStatement(), "objects Move angle 0.000000 distance 100.000000 units \"km\" type Spherical");

  // With a target in another table the copies go there: Move is refused. The units
  // are still the ones chosen for this source.
  const double counties = Number("TableInfo(counties, 8)");
  ASSERT_TRUE(Do("Select * From counties Where RowID = 1"));
  ASSERT_TRUE(Do("Set Target On"));
  ASSERT_TRUE(Do("Select * From states Where name = \"Utah\""));
  Script(kOffsetDialog, {FwType(5, "10"), FwPress(8), FwPress(1)});
  // Back from the data dialog to the options and on again: the column choice stays.
  Script(kDataDialogCombining, {FwSelect(4, 1), FwSelect(12, 1), FwPress(9), FwPress(7)});
  Script(kOffsetDialog, {FwPress(1)});
  Script(kDataDialogCombining, {FwPress(1)});
  ASSERT_TRUE(RunOffsetCommand()) << FirstErrorText();
  EXPECT_EQ(LastObjectCommandStatement(),
            "objects Offset into table counties angle 0.000000 distance 10.000000 units \"km\" type Spherical "
            "Data name=name");
  EXPECT_EQ(Number("TableInfo(counties, 8)"), counties + 1);
  ASSERT_TRUE(Do("Fetch Last From counties"));
  EXPECT_EQ(Print("counties.name"), "Utah");
}

TEST_F(ObjectCommands, BufferRefusesABadResolution) {
  OpenCopy("world", "places");
  const double pop = Aggregate("Select Sum(pop) From places Where code < 4");
  const double rows = Number("TableInfo(places, 8)");
  ASSERT_TRUE(Do("Select * From places Where code < 4"));
  Script(kBufferOptionsDialog, {FwType(6, "2"), FwPress(1), FwType(6, "24"), FwType(4, "50"), FwPress(1)});
  Script(kDataDialogCombining, {FwPress(1)});
  // Resolution 2 was refused and the dialog stayed open for the 24 typed next.
  ASSERT_TRUE(RunBufferCommand(1)) << FirstErrorText();
  EXPECT_EQ(LastObjectCommandStatement(),
            "Create Object As Buffer From Selection Width 50 Units \"mi\" Type Spherical Resolution 24 Into Table "
            "places Data code=sum(code),name=name,pop=sum(pop),noon=noon");
  EXPECT_EQ(Number("TableInfo(places, 8)"), rows + 1);
  ASSERT_TRUE(Do("Fetch Last From places"));
  EXPECT_EQ(Number("ObjectInfo(places.obj, 1)"), 7);  // a region
  EXPECT_NEAR(Number("places.pop"), pop, 1e-6 * pop);
  // One buffer per object asks for "Group by Rowid": a row per place, each with its own
  // values (the sums are of one row each).
  ASSERT_TRUE(Do("Select * From places Where code < 4"));
  const double selected = Number("SelectionInfo(3)");
  ASSERT_GE(selected, 2);
  Script(kBufferOptionsDialog, {FwPress(10), FwPress(1)});
  Script(kDataDialogCombining, {FwPress(1)});
  ASSERT_TRUE(RunBufferCommand(1)) << FirstErrorText();
  const std::string text = LastObjectCommandStatement();
  EXPECT_NE(text.find("Resolution 24 Into Table places Group by Rowid Data "), std::string::npos) << text;
  EXPECT_EQ(Number("TableInfo(places, 8)"), rows + 1 + selected);
  EXPECT_EQ(Number("SelectionInfo(3)"), selected);
  const double after = rows + 1 + selected;
  for (double row = rows + 2; row <= after; ++row) {
    ASSERT_TRUE(Do("Fetch Rec " + std::to_string(static_cast<int>(row)) + " From places"));
    const double code = Number("places.code");
    EXPECT_EQ(Number("ObjectInfo(places.obj, 1)"), 7) << row;
    EXPECT_NEAR(Number("places.pop"), Aggregate("Select pop From places Where code = " +
                                                std::to_string(static_cast<int>(code)) + " And RowID <= " +
                                                std::to_string(static_cast<int>(rows))),
                1e-6)
        << row;
  }
}

// The width list offers, after the numeric columns, an entry that builds an expression
// and one that makes a column through Update Column. The expression built becomes the
// width; a cancelled Update Column keeps it; OK with an action entry standing (or
// nothing) is refused and keeps the dialog open.
TEST_F(ObjectCommands, BufferWidthFromAnExpressionOrAMadeColumn) {
  OpenCopy("world", "places");
  ASSERT_TRUE(Do("Select * From places Where code < 4"));
  Script(kBufferOptionsDialog, {FwPress(9), FwType(7, ""), FwPress(1), FwValue(7, "Expression..."),
                                FwValue(7, "Update Column..."), FwPress(1)});
  Script(3570, {FwType(7, "pop / 1000"), FwPress(1)});
  Script(6100, {FwPress(2)});
  Script(kDataDialogCombining, {FwPress(1)});
  ASSERT_TRUE(RunBufferCommand(1)) << FirstErrorText();
  EXPECT_EQ(LastObjectCommandStatement().substr(0, 70),
            "Create Object As Buffer From Selection Width pop / 1000 Units \"mi\" Typ");
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  // Update Column makes a column of the source (the count of the counties in each state)
  // and the width is read from it.
  OpenCopy("us", "states");
  OpenCopy("us", "counties");
  ASSERT_TRUE(Do("Select * From states Where RowID = 1"));
  Script(kBufferOptionsDialog, {FwPress(9), FwValue(7, "Update Column..."), FwPress(1)});
  Script(6100, {FwValue(6, "counties"), FwSelect(8, 6), FwPress(1)});
  Script(kDataDialogCombining, {FwPress(1)});
  ASSERT_TRUE(RunBufferCommand(1)) << FirstErrorText();
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(LastObjectCommandStatement().substr(0, 58), "Create Object As Buffer From Selection Width Count Units \"");
  EXPECT_GT(Number("ColumnInfo(states, \"Count\", 3)"), 0);
}

TEST_F(ObjectCommands, VoronoiAndPolylineSplit) {
  OpenCopy("world", "places");
  OpenCopy("world", "borders");
  const double rows = Number("TableInfo(places, 8)");
  ASSERT_TRUE(Do("Select * From places Where code <= 10"));
  const double seeds = Number("SelectionInfo(3)");
  Script(kDataDialogCombining, {FwSelect(4, 3), FwPress(8), FwPress(1)});
  ASSERT_TRUE(RunVoronoiCommand(1)) << FirstErrorText();
  EXPECT_EQ(LastObjectCommandStatement(),
            "Create Object As Voronoi from Selection Into Table places Data code=code,name=name,pop=pop");
  EXPECT_EQ(Number("TableInfo(places, 8)"), rows + seeds);

  const double nodes = Aggregate("Select ObjectInfo(obj, 21) From borders Where RowID = 2");
  ASSERT_TRUE(Do("Select * From borders Where RowID = 2"));
  Script(kDataDialogCutting, {FwPress(1)});
  ASSERT_TRUE(RunPolylineSplitCommand(2)) << FirstErrorText();
  EXPECT_EQ(LastObjectCommandStatement(), "Objects Pline Split At Node 3 Into Table borders Data code=code,name=name");
  EXPECT_EQ(Number("SelectionInfo(3)"), 2);
  EXPECT_EQ(Aggregate("Select Sum(ObjectInfo(obj, 21)) From Selection"), nodes + 1);
}

TEST_F(ObjectCommands, SplitWithACutterAndItsCancel) {
  OpenCopy("us", "states");
  ASSERT_TRUE(Do("Create Table lines (id Integer) File \"" + dir_ + "/lines.tab\""));
  ASSERT_TRUE(Do("Create Map For lines CoordSys Earth Projection 1, 74"));
  ASSERT_TRUE(Do("Set CoordSys Earth Projection 1, 74"));
  ASSERT_TRUE(Do("Insert Into lines (id, obj) Values (1, CreateLine(-86.5, 32.5, -80, 32.5))"));
  const std::string georgia = "From states Where name = \"Georgia\"";
  // Cancelled: the cutter goes, the target comes back.
  ASSERT_TRUE(Do("Select * " + georgia));
  ASSERT_TRUE(Do("Set Target On"));
  ASSERT_TRUE(Do("Select * From lines"));
  Script(kCutterConfirmDialog, {FwPress(2)});
  EXPECT_FALSE(RunTargetOperationCommand(kCmdObjectsSplitCutter));
  EXPECT_EQ(Aggregate("Select Count(*) From states"), 56);
  EXPECT_EQ(GetEditTargetCount(), 1);
  // Confirmed: Georgia in two, no cutter left.
  ASSERT_TRUE(Do("Select * From lines"));
  Script(kCutterConfirmDialog, {FwPress(1)});
  Script(kDataDialogCutting, {FwSelect(4, 0), FwPress(8), FwPress(1)});
  ASSERT_TRUE(RunTargetOperationCommand(kCmdObjectsSplitCutter)) << FirstErrorText();
  EXPECT_EQ(LastObjectCommandStatement(), "Objects Split Into Target Data name=name,area_sqdeg=area_sqdeg");
  EXPECT_EQ(Aggregate("Select Count(*) " + georgia), 2);
  EXPECT_EQ(Aggregate("Select Count(*) From states"), 57);
}

// Without a window the pickers choose the source and the target: "Selection" first when
// there is one, then the tables; the target list starts with the entry for a new table.
// "(New table)": an empty table shaped like the source, at the file the save dialog
// gives, takes the results; a cancelled save dialog ends the command with nothing run.
TEST_F(ObjectCommands, PickersMakeANewTargetTable) {
  OpenCopy("world", "places");
  Script(kBufferPickerDialog, {FwValue(4, "places"), FwSelect(5, 0), FwPress(6)});
  Script(0, {FwType(1152, dir_ + "/buffers.tab"), FwPress(1)});
  Script(kBufferOptionsDialog, {FwType(4, "20"), FwPress(1)});
  Script(kDataDialogCombining, {FwPress(5), FwPress(1)});
  ASSERT_TRUE(RunBufferCommand(0)) << FirstErrorText();
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(LastObjectCommandStatement(),
            "Create Object As Buffer From places Width 20 Units \"mi\" Type Spherical Resolution 12 Into Table buffers");
  EXPECT_EQ(Number("TableInfo(buffers, 8)"), 1);
  EXPECT_EQ(Number("TableInfo(buffers, 4)"), Number("TableInfo(places, 4)"));
  Script(kVoronoiPickerDialog, {FwSelect(5, 0), FwPress(6)});
  Script(0, {FwPress(2)});
  EXPECT_FALSE(RunVoronoiCommand(0));
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(LastObjectCommandStatement(), "");
}

TEST_F(ObjectCommands, PickersChooseSourceAndTarget) {
  OpenCopy("world", "places");
  OpenCopy("us", "states");
  ASSERT_TRUE(Do("Select * From places Where code < 4"));
  const double rows = Number("TableInfo(states, 8)");
  // Source "Selection", target states (entry 2: new table, places, states).
  Script(kBufferPickerDialog, {FwSelect(4, 0), FwSelect(5, 2), FwPress(6)});
  Script(kBufferOptionsDialog, {FwType(4, "20"), FwPress(1)});
  Script(kDataDialogCombining, {FwPress(5), FwPress(1)});
  ASSERT_TRUE(RunBufferCommand(0)) << FirstErrorText();
  EXPECT_EQ(LastObjectCommandStatement(),
            "Create Object As Buffer From Selection Width 20 Units \"mi\" Type Spherical Resolution 12 Into Table states");
  EXPECT_EQ(Number("TableInfo(states, 8)"), rows + 1);
  // Back from the options returns to the picker, which now offers places as the source.
  Script(kBufferPickerDialog, {FwSelect(4, 0), FwSelect(5, 2), FwPress(6)});
  Script(kBufferOptionsDialog, {FwPress(12)});
  Script(kBufferPickerDialog, {FwSelect(4, 1), FwSelect(5, 1), FwPress(6)});
  Script(kBufferOptionsDialog, {FwPress(1)});
  Script(kDataDialogCombining, {FwPress(5), FwPress(1)});
  ASSERT_TRUE(RunBufferCommand(0)) << FirstErrorText();
  EXPECT_EQ(LastObjectCommandStatement(),
            "Create Object As Buffer From places Width 20 Units \"mi\" Type Spherical Resolution 12 Into Table places");
  // Combine by a column composes its statement from the picker's group column.
  // Oregon's outline in the fixture crosses itself, which the union refuses (the run ends
  // there): the states are taken again without it, under the same name.
  ASSERT_TRUE(Do("Rollback Table states"));
  ASSERT_TRUE(Do("Select * From states Where name <> \"Oregon\" Into noregon NoSelect"));
  ASSERT_TRUE(Do("Commit Table noregon As \"" + dir_ + "/noregon.tab\"")) << FirstErrorText();
  Do("Close Table noregon");
  ASSERT_TRUE(Do("Close Table states"));
  ASSERT_TRUE(Do("Open Table \"" + dir_ + "/noregon.tab\" As states")) << FirstErrorText();
  const double statesBefore = Number("TableInfo(states, 8)");
  ASSERT_TRUE(Do("Select name From states Group By name Into names NoSelect"));
  const double names = Number("TableInfo(names, 8)");
  Do("Close Table names");
  Script(kCombineByColumnDialog, {FwSelect(4, 2), FwSelect(5, 1), FwSelect(6, 2), FwPress(7)});
  Script(kDataDialogCombining, {FwPress(1)});
  ASSERT_TRUE(RunCombineByColumnCommand()) << FirstErrorText();
  EXPECT_EQ(LastObjectCommandStatement().rfind("Create Object As Union From states Into Table states Group By name Data ",
                                               0),
            0u)
      << LastObjectCommandStatement();
  // One combined row per name, its area that of the rows of that name.
  EXPECT_EQ(Number("TableInfo(states, 8)"), statesBefore + names);
  EXPECT_EQ(Number("SelectionInfo(3)"), names);
  const std::string utah = " From states Where name = \"Utah\" And RowID <= " +
                           std::to_string(static_cast<int>(statesBefore));
  const double area = Aggregate("Select Area(obj, \"sq km\")" + utah);
  EXPECT_NEAR(Aggregate("Select Area(obj, \"sq km\") From states Where name = \"Utah\" And RowID > " +
                        std::to_string(static_cast<int>(statesBefore))),
              area, 1e-4 * area);
}

// The front map is zoomed to a new target only when that table is its one layer.
TEST_F(ObjectCommands, ZoomFrontMapToItsOnlyLayer) {
  OpenCopy("us", "states");
  OpenCopy("us", "counties");
  ASSERT_TRUE(Do("Map From states"));
  ASSERT_TRUE(Do("Set Map Zoom 50 Units \"mi\""));
  ZoomFrontMapToTable(FindTable("counties"));
  EXPECT_NEAR(Number("ZarareVave(FrontWindow(), 1)"), 50, 1e-6);
  ZoomFrontMapToTable(FindTable("states"));
  EXPECT_GT(Number("ZarareVave(FrontWindow(), 1)"), 2000);
  ASSERT_TRUE(Do("Add Map Layer counties"));
  ASSERT_TRUE(Do("Set Map Zoom 50 Units \"mi\""));
  ZoomFrontMapToTable(FindTable("states"));
  EXPECT_NEAR(Number("ZarareVave(FrontWindow(), 1)"), 50, 1e-6);
}

namespace object_processing_commands_test {

// The main menu reaches the commands through their pickers: each menu command opens its
// own picker (Cancel runs nothing and is no failure), and Back from a later step returns to the picker with
// the table its "(New table)" entry made still the target, so no second table is made.
TEST_F(ObjectCommands, MainMenuCommandsOpenTheirPickers) {
  OpenCopy("world", "places");
  const struct {
    int command;
    unsigned picker;
  } cases[] = {{406, kCombineByColumnDialog}, {419, kBufferPickerDialog}, {420, kVoronoiPickerDialog}};
  for (const auto &c : cases) {
    Script(c.picker, {FwPress(2)});
    EXPECT_TRUE(Do("Run Menu Command " + std::to_string(c.command))) << c.command;
    EXPECT_EQ(ScriptedDialogsLeft(), 0u) << c.command;
    EXPECT_EQ(LastObjectCommandStatement(), "") << c.command;
  }
}

TEST_F(ObjectCommands, BackFromTheMainMenuRoadKeepsTheNewTable) {
  OpenCopy("world", "places");
  OpenCopy("world", "countries");
  // Buffer: a new table, Back from the options to the picker (the new table is the target
  // still: Next alone goes on), Back from the data dialog to the options.
  Script(kBufferPickerDialog, {FwValue(4, "places"), FwSelect(5, 0), FwPress(6)});
  Script(0, {FwType(1152, dir_ + "/rings.tab"), FwPress(1)});
  Script(kBufferOptionsDialog, {FwType(4, "20"), FwPress(12)});
  Script(kBufferPickerDialog, {FwValue(4, "countries"), FwPress(6)});
  Script(kBufferOptionsDialog, {FwType(4, "20"), FwPress(1)});
  Script(kDataDialogCombining, {FwPress(7)});
  Script(kBufferOptionsDialog, {FwType(4, "30"), FwPress(1)});
  Script(kDataDialogCombining, {FwPress(5), FwPress(1)});
  ASSERT_TRUE(Do("Run Menu Command 419")) << FirstErrorText();
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(LastObjectCommandStatement(),
            "Create Object As Buffer From countries Width 30 Units \"mi\" Type Spherical Resolution 12 Into Table rings");
  EXPECT_EQ(Number("TableInfo(rings, 8)"), 1);
  // Voronoi: a new table, Back from the data dialog to the picker, Next again.
  Script(kVoronoiPickerDialog, {FwValue(4, "places"), FwSelect(5, 0), FwPress(6)});
  Script(0, {FwType(1152, dir_ + "/cells.tab"), FwPress(1)});
  Script(kDataDialogCombining, {FwPress(7)});
  Script(kVoronoiPickerDialog, {FwPress(6)});
  Script(kDataDialogCombining, {FwPress(5), FwPress(1)});
  ASSERT_TRUE(Do("Run Menu Command 420")) << FirstErrorText();
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(LastObjectCommandStatement().rfind("Create Object As Voronoi from places Into Table cells", 0), 0u)
      << LastObjectCommandStatement();
  EXPECT_GT(Number("TableInfo(cells, 8)"), 100);
  // Combine Objects Using Column: countries grouped by their number of parts into a new table.
  ASSERT_TRUE(Do("Select parts From countries Group By parts Into groups NoSelect"));
  const double groups = Number("TableInfo(groups, 8)");
  Do("Close Table groups");
  Script(kCombineByColumnDialog, {FwValue(4, "countries"), FwValue(5, "parts"), FwSelect(6, 0), FwPress(7)});
  Script(0, {FwType(1152, dir_ + "/byparts.tab"), FwPress(1)});
  Script(kDataDialogCombining, {FwPress(7)});
  Script(kCombineByColumnDialog, {FwPress(7)});
  Script(kDataDialogCombining, {FwPress(1)});
  ASSERT_TRUE(Do("Run Menu Command 406")) << FirstErrorText();
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(LastObjectCommandStatement().rfind("Create Object As Union From countries Into Table byparts Group By parts", 0),
            0u)
      << LastObjectCommandStatement();
  EXPECT_EQ(Number("TableInfo(byparts, 8)"), groups);
}

}  // namespace object_processing_commands_test
}  // namespace
