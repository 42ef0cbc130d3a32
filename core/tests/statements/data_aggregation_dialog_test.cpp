// The data aggregation dialog answered by scripts: the choices a user makes (a method per
// column line, a source or weight column, a typed value, no Data clause at all) and the
// Data clause they give; a refused value keeps its line; the choices come back for the
// same target and not for another; an Overlay or a table without columns asks nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/data_aggregation_dialog.h"
#include "foundation/error_stack.h"
#include "objects/object_statement_builder.h"
#include "tables/open_tables.h"
#include "platform/framework/fw_dialogs.h"
#include "statement_folder_support.h"
#include "test_support.h"

namespace {

using namespace cv;

class DataAggregationDialog : public cvtest::StatementFolderTest {
 protected:
  DataAggregationDialog() : StatementFolderTest("aggdlg") {}
  void SetUp() override {
    StatementFolderTest::SetUp();
    ForgetDataAggregationChoices();
    ClearScriptedDialogs();
    // t and s have the same columns; d has others; e has none but its object.
    for (const char *name : {"t", "s"})
      ASSERT_TRUE(Do(std::string("Create Table ") + name + " (name Char(20), pop Float, code Integer) File \"" + dir_ +
                     "/" + name + ".tab\""));
    ASSERT_TRUE(Do("Create Table d (label Char(30), amount Float) File \"" + dir_ + "/d.tab\""));
    ASSERT_TRUE(Do("Insert Into d (label, amount) Values (\"first\", 7)"));
    ASSERT_TRUE(Do("Insert Into t (name, pop, code) Values (\"row one\", 10, 3)"));
  }
  void TearDown() override {
    ClearScriptedDialogs();
    ForgetDataAggregationChoices();
    StatementFolderTest::TearDown();
  }
  // One run of the dialog with the scripted steps; the statement composed ("" when
  // none) and the record's state.
  std::string Run(std::int16_t kind, const char *source, const char *target, std::vector<FwScriptStep> steps,
                  int *state = nullptr) {
    ObjectOperationRecord r;
    r.kind = kind;
    r.source = FindTable(source);
    r.target = FindTable(target);
    if (!r.source || !r.target) return "(no table)";
    CompareOperationStructures(&r, r.source, r.target, DataSlotOfKind(kind));
    AllocateColumnSettings(&r);
    FwDialogScript script;
    script.dialogId = DataSlotOfKind(kind) == kDataSlotCombining ? kDataDialogCombining : kDataDialogCutting;
    script.steps = std::move(steps);
    PushScriptedDialog(script);
    RunDataAggregationStep(script.dialogId, &r);
    const std::string text = r.dialogState == 1 ? r.statement : std::string();
    if (state) *state = r.dialogState;
    SaveColumnSettings(&r);
    return text;
  }
};

// Lines of t: 0 name (Char), 1 pop (Float), 2 code (Integer). The weight list of a
// Combine into a table alike: pop, code, the area, then the empty entry.
TEST_F(DataAggregationDialog, ChoicesGiveTheDataClause) {
  struct Case {
    const char *what;
    std::int16_t kind;
    const char *source;
    std::vector<FwScriptStep> steps;
    const char *expected;
  } cases[] = {
      {"defaults: values for text, sums for numbers", kOpCombine, "s", {FwPress(1)},
       "Objects Combine Data name=name,pop=sum(pop),code=sum(code)"},
      {"average", kOpCombine, "s", {FwSelect(4, 1), FwPress(11), FwPress(1)},
       "Objects Combine Data name=name,pop=avg(pop),code=sum(code)"},
      {"average weighted by a column", kOpCombine, "s",
       {FwSelect(4, 1), FwPress(11), FwSelect(13, 1), FwPress(1)},
       "Objects Combine Data name=name,pop=wtavg(pop,code),code=sum(code)"},
      {"average weighted by the area", kOpCombine, "s",
       {FwSelect(4, 2), FwPress(11), FwSelect(13, 2), FwPress(1)},
       "Objects Combine Data name=name,pop=sum(pop),code=wtavg(code,Area(obj,\"sq mi\"))"},
      {"blank lines are left out", kOpCombine, "s",
       {FwSelect(4, 0), FwPress(8), FwSelect(4, 2), FwPress(8), FwPress(1)}, "Objects Combine Data pop=sum(pop)"},
      {"every line blank: no Data clause", kOpCombine, "s",
       {FwSelect(4, 0), FwPress(8), FwSelect(4, 1), FwPress(8), FwSelect(4, 2), FwPress(8), FwPress(1)},
       "Objects Combine"},
      {"the no-data box", kOpCombine, "s", {FwPress(5), FwPress(1)}, "Objects Combine"},
      {"a text value holding quotes", kOpCombine, "s",
       {FwSelect(4, 0), FwType(6, "Say \"hi\""), FwPress(1)},
       "Objects Combine Data name=\"Say \"\"hi\"\"\",pop=sum(pop),code=sum(code)"},
      {"a number value, then another line", kOpCombine, "s",
       {FwSelect(4, 2), FwPress(9), FwType(6, "42"), FwSelect(4, 0), FwPress(1)},
       "Objects Combine Data name=name,pop=sum(pop),code=42"},
      {"cutting kinds: values, and sums are proportions", kOpSplit, "s",
       {FwSelect(4, 1), FwPress(10), FwPress(1)}, "Objects Split Data name=name,pop=proportion(pop),code=code"},
      {"structures differ: nothing unless chosen", kOpCombine, "d", {FwPress(1)}, "Objects Combine"},
      {"structures differ: a value and a sum from the source's columns", kOpCombine, "d",
       {FwSelect(4, 0), FwPress(9), FwSelect(12, 0), FwSelect(4, 1), FwSelect(12, 1), FwPress(10), FwPress(1)},
       "Objects Combine Data name=label,pop=sum(amount)"},
      {"structures differ: a sum needs a source column first", kOpCombine, "d",
       {FwSelect(4, 1), FwPress(10), FwPress(1)}, "Objects Combine"},
  };
  for (Case &c : cases) {
    int state = -1;
    EXPECT_EQ(Run(c.kind, c.source, "t", c.steps, &state), c.expected) << c.what;
    EXPECT_EQ(state, 1) << c.what;
    EXPECT_EQ(ScriptedDialogsLeft(), 0u) << c.what;
    ForgetDataAggregationChoices();
  }
}

// The no-data box says what a split without a Data clause does: the new rows' columns are
// left blank (their values are not kept).
TEST_F(DataAggregationDialog, TheNoDataBoxSaysTheColumnsAreLeftBlank) {
  for (unsigned id : {kDataDialogCombining, kDataDialogCutting}) {
    FwDialogTemplate t;
    ASSERT_TRUE(LoadDialogTemplate(id, &t)) << id;
    std::string text;
    for (const FwControlDef &c : t.controls)
      if (c.id == 5) text = c.text;
    EXPECT_NE(text.find("left blank"), std::string::npos) << id << ": " << text;
    EXPECT_EQ(text.find("as it is"), std::string::npos) << id << ": " << text;
  }
  ASSERT_TRUE(Do("Create Table sp (name Char(10), n Integer) File \"" + dir_ + "/sp.tab\""));
  ASSERT_TRUE(Do("Create Map For sp CoordSys Earth Projection 1, 104"));
  ASSERT_TRUE(Do("Create Table cut (id Integer) File \"" + dir_ + "/cut.tab\""));
  ASSERT_TRUE(Do("Create Map For cut CoordSys Earth Projection 1, 104"));
  ASSERT_TRUE(Do("Insert Into sp (name, n, obj) Values (\"box\", 7, CreateCircle(5, 5, 100))"));
  ASSERT_TRUE(Do("Insert Into cut (id, obj) Values (1, CreateCircle(6, 5, 100))"));
  ASSERT_TRUE(Do("Select * From sp"));
  ASSERT_TRUE(Do("Set Target On"));
  ASSERT_TRUE(Do("Select * From cut"));
  ASSERT_TRUE(Do("Objects Split Into Target"));
  // The pieces are the table's rows now; none keeps the name or the number.
  EXPECT_GE(Number("TableInfo(sp, 8)"), 2);
  EXPECT_EQ(Aggregate("Select Count(*) From sp Where name = \"box\" Or n = 7 Into q"), 0);
}

TEST_F(DataAggregationDialog, CancelAndBackComposeNothing) {
  int state = -1;
  EXPECT_EQ(Run(kOpCombine, "s", "t", {FwSelect(4, 1), FwPress(11), FwPress(2)}, &state), "");
  EXPECT_EQ(state, 0);
  // A dialog left without an answer is closed as cancelled.
  EXPECT_EQ(Run(kOpCombine, "s", "t", {}, &state), "");
  EXPECT_EQ(state, 0);
  EXPECT_EQ(Run(kOpBuffer, "s", "t", {FwPress(7)}, &state), "");
  EXPECT_EQ(state, 2);
}

TEST_F(DataAggregationDialog, ARefusedValueKeepsItsLine) {
  // "abc" is no number for pop: moving to another line is refused and pop stays
  // selected, so the next value typed is pop's.
  ClearErrors();
  EXPECT_EQ(Run(kOpCombine, "s", "t",
                {FwSelect(4, 1), FwPress(9), FwType(6, "abc"), FwSelect(4, 2), FwType(6, "12.5"), FwPress(1)}),
            "Objects Combine Data name=name,pop=12.5,code=sum(code)");
  // Errors are kept for the caller in these tests, so the report leaves it posted.
  EXPECT_TRUE(Posted(643));
  // OK with a refused value keeps the dialog open; here the script ends and cancels it.
  int state = -1;
  EXPECT_EQ(Run(kOpCombine, "s", "t", {FwSelect(4, 1), FwPress(9), FwType(6, "1,5x"), FwPress(1)}, &state), "");
  EXPECT_EQ(state, 0);
  cvtest::TakeShownMessages();
}

TEST_F(DataAggregationDialog, TheSampleIsNoTypedValue) {
  // Line 0 shows the selected row's name as its sample: typing that same text changes
  // nothing, so the column is written, not a value; another text becomes the value.
  ASSERT_TRUE(Do("Insert Into t (name, pop, code) Values (\"row two\", 20, 4)"));
  ASSERT_TRUE(Do("Select * From t Where name = \"row two\""));
  EXPECT_EQ(Run(kOpCombine, "t", "t", {FwSelect(4, 1), FwSelect(4, 0), FwType(6, "row two"), FwPress(1)}),
            "Objects Combine Data name=name,pop=sum(pop),code=sum(code)");
  EXPECT_EQ(Run(kOpCombine, "t", "t", {FwSelect(4, 0), FwType(6, "row one"), FwPress(1)}),
            "Objects Combine Data name=\"row one\",pop=sum(pop),code=sum(code)");
  // A line turned to a sum drops the value typed for it.
  EXPECT_EQ(Run(kOpCombine, "t", "t", {FwSelect(4, 2), FwPress(9), FwType(6, "5"), FwSelect(4, 1), FwSelect(4, 2),
                                       FwPress(10), FwPress(1)}),
            "Objects Combine Data name=name,pop=sum(pop),code=sum(code)");
}

TEST_F(DataAggregationDialog, ChoicesComeBackForTheSameTarget) {
  ASSERT_EQ(Run(kOpCombine, "s", "t", {FwSelect(4, 0), FwPress(8), FwSelect(4, 1), FwPress(11), FwSelect(13, 1), FwPress(1)}),
            "Objects Combine Data pop=wtavg(pop,code),code=sum(code)");
  // Same target, same family: every method and weight as they were.
  EXPECT_EQ(Run(kOpBuffer, "s", "t", {FwPress(1)}).find(" Data pop=wtavg(pop,code),code=sum(code)") != std::string::npos,
            true);
  // The cutting family keeps its own slot: its defaults.
  EXPECT_EQ(Run(kOpSplit, "s", "t", {FwPress(1)}), "Objects Split Data name=name,pop=pop,code=code");
  // Another target starts from the defaults.
  EXPECT_EQ(Run(kOpCombine, "t", "s", {FwPress(1)}), "Objects Combine Data name=name,pop=sum(pop),code=sum(code)");
  // A cancelled run remembers nothing: s keeps its defaults.
  Run(kOpCombine, "t", "s", {FwSelect(4, 1), FwPress(8), FwPress(2)});
  EXPECT_EQ(Run(kOpCombine, "t", "s", {FwPress(1)}), "Objects Combine Data name=name,pop=sum(pop),code=sum(code)");
  // The no-data choice is remembered too.
  Run(kOpCombine, "t", "s", {FwPress(5), FwPress(1)});
  EXPECT_EQ(Run(kOpCombine, "t", "s", {FwPress(1)}), "Objects Combine");
}

TEST_F(DataAggregationDialog, TablesWithTheSameFieldsHaveEqualStructures) {
  ObjectOperationRecord r;
  r.kind = kOpCombine;
  CompareOperationStructures(&r, FindTable("s"), FindTable("t"), kDataSlotCombining);
  EXPECT_EQ(r.structuresDiffer, 0);
  CompareOperationStructures(&r, FindTable("d"), FindTable("t"), kDataSlotCombining);
  EXPECT_EQ(r.structuresDiffer, 1);
  // Only the combining kinds and Disaggregate write into another structure.
  r.kind = kOpSplit;
  CompareOperationStructures(&r, FindTable("d"), FindTable("t"), kDataSlotCutting);
  EXPECT_EQ(r.structuresDiffer, 0);
  r.kind = kOpDisaggregate;
  CompareOperationStructures(&r, FindTable("d"), FindTable("t"), kDataSlotCutting);
  EXPECT_EQ(r.structuresDiffer, 1);
  // A column of another width is another structure.
  ASSERT_TRUE(Do("Create Table w (name Char(21), pop Float, code Integer) File \"" + dir_ + "/w.tab\""));
  r.kind = kOpCombine;
  CompareOperationStructures(&r, FindTable("w"), FindTable("t"), kDataSlotCombining);
  EXPECT_EQ(r.structuresDiffer, 1);
}

TEST_F(DataAggregationDialog, OverlayAndTablesWithoutColumnsAskNothing) {
  ObjectOperationRecord r;
  r.kind = kOpOverlay;
  r.intoTarget = 1;
  r.source = FindTable("s");
  r.target = FindTable("t");
  r.dataClause = 1;
  FwDialogScript script;
  script.steps = {FwPress(2)};
  PushScriptedDialog(script);
  RunDataAggregationStep(kDataDialogCutting, &r);
  EXPECT_EQ(r.dialogState, 1);
  EXPECT_EQ(r.statement, "Objects Overlay Into Target");
  EXPECT_EQ(ScriptedDialogsLeft(), 1u);
  ClearScriptedDialogs();
}

}  // namespace
