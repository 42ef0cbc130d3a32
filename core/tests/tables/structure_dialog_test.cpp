// The Modify Table Structure dialog on the headless framework with scripted answers: the
// edits a user makes (rename, widen, remove, add, move) become the table's structure
// through the Alter Table they compose; refused edits and Cancel change no file. Index
// boxes become Create/Drop Index, the map box and the projection choice Create Map in the
// chosen system; a mapped table's layers are only lost after the user agreed. The column
// definition dialog corrects proposed columns before a table is created.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "edit_support.h"
#include "foundation/error_stack.h"
#include "windows/map/map_window.h"
#include "open_table_support.h"
#include "tables/open_tables.h"
#include "tables/table_versions.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"
#include "commands/structure_dialog.h"
#include "test_support.h"
#include "foundation/value.h"
#include "windows/registry/window_registry.h"

namespace {

class StructureDialog : public ::testing::Test {
 protected:
  void TearDown() override {
    cv::ClearScriptedDialogs();
    cv::ClearScriptedAnswers();
    cv::InstallProjectionPickerDialogs();
    cvtest::CloseEverything();
  }
};

std::vector<std::string> Names(const std::vector<cv::FieldEditEntry> &list) {
  std::vector<std::string> out;
  for (const cv::FieldEditEntry &e : list) out.push_back(e.name);
  return out;
}

int LayersOf(const char *table) {
  int n = 0;
  cv::WindowCursor cursor;
  for (cv::FwObject w = cv::NextDocWindow(true, &cursor); w; w = cv::NextDocWindow(false, &cursor)) {
    cv::MapWindowRecord *map = cv::GetMapRecord(w);
    for (int i = 0; map && i < cv::GetMapLayerCount(map); ++i) {
      const cv::LayerRecord *layer = cv::GetMapLayer(map, i);
      n += layer && layer->table && std::string(layer->table->name) == table;
    }
  }
  return n;
}

// A picker that takes the first member of the category "Projected" (UTM 31 below).
int PickUtm(cv::ProjectionPicker *pk) {
  for (int i = 0; i < cv::ProjectionPickerCategoryCount(pk); ++i) {
    char name[300] = "";
    cv::ProjectionPickerCategoryName(pk, i, name, sizeof name);
    if (std::string(name) == "Projected") cv::SelectProjectionPickerCategory(pk, i);
  }
  cv::SelectProjectionPickerMember(pk, 0);
  return cv::ConfirmProjectionPicker(pk);
}
const char kPickerFile[] =
    "\"--- Longitude / Latitude ---\"\n"
    "\"WGS 84\\p4326\", 1, 104\n"
    "\"--- Bad ---\"\n"
    "\"Broken\\p9\", 8, 104, 14, 3, 0, 0.9996, 500000, 0\n"
    "\"--- Projected ---\"\n"
    "\"UTM 31\\p32631\", 8, 104, 7, 3, 0, 0.9996, 500000, 0\n";

TEST_F(StructureDialog, EditsBecomeTheTableStructure) {
  const std::string folder = cvtest::FreshFolder("structure_dialog");
  const std::string tab = cvtest::CopyFixtureTable("world/places", folder);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As places"), 1);
  const auto before = cvtest::TableRows("places", {"code", "name", "pop"});
  cv::PushScriptedDialog({2600,
                          {cv::FwSelect(4, 1), cv::FwType(11, "title"),  // rename name
                           cv::FwSelect(4, 2), cv::FwType(14, "16"),     // widen pop
                           cv::FwSelect(4, 3), cv::FwPress(8),           // remove noon
                           cv::FwPress(17), cv::FwType(11, "extra"),     // add after pop
                           cv::FwSelect(12, 0),                          // ... as Char
                           cv::FwPress(19),                              // move it up
                           cv::FwPress(1)}});
  int ok = 0;
  ASSERT_EQ(cv::ModifyTableStructure("places", &ok), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  const std::string definition = cvtest::ReadWhole(tab);
  EXPECT_NE(definition.find("  Fields 4\n    code Integer ;\n    title Char (40) ;\n    extra Char (16) ;\n"
                            "    pop Decimal (16,2) ;\n"),
            std::string::npos)
      << definition;
  EXPECT_EQ(cvtest::TableRows("places", {"code", "title", "pop"}), before);
  for (const std::string &v : cvtest::TableRows("places", {"extra"})) EXPECT_EQ(v, "");
}

TEST_F(StructureDialog, RefusedEditsAndCancelChangeNothing) {
  const std::string folder = cvtest::FreshFolder("structure_dialog_refused");
  const std::string tab = cvtest::CopyFixtureTable("world/places", folder);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As places"), 1);
  const std::string definition = cvtest::ReadWhole(tab);
  cvtest::TakeShownMessages();
  // A name twice: OK is refused and the dialog stays; then Cancel.
  cv::PushScriptedDialog({2600, {cv::FwSelect(4, 1), cv::FwType(11, "CODE"), cv::FwPress(1), cv::FwPress(2)}});
  int ok = 1;
  EXPECT_EQ(cv::ModifyTableStructure("places", &ok), 1);
  EXPECT_EQ(ok, 0);
  EXPECT_NE(cvtest::TakeShownMessages().find("CODE"), std::string::npos);
  // The last of the table's own columns cannot be removed.
  cv::ClearErrors();
  cv::PushScriptedDialog({2600,
                          {cv::FwSelect(4, 0), cv::FwPress(8), cv::FwPress(8), cv::FwPress(8), cv::FwPress(8),
                           cv::FwPress(2)}});
  EXPECT_EQ(cv::ModifyTableStructure("places", &ok), 1);
  EXPECT_NE(cvtest::TakeShownMessages().find("at least one"), std::string::npos);
  EXPECT_EQ(cvtest::ReadWhole(tab), definition);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
}

// Dropping a line on another puts it directly after that line (before it when it moves
// up past it); index boxes toggle through their states.
TEST(StructureDialogOperations, DropsAndIndexBoxes) {
  const std::vector<cv::FieldEditEntry> base = {
      {"a", 4, 0, 0, 0, cv::kTagInteger}, {"b", 4, 0, 1, 0, cv::kTagInteger},
      {"c", 4, 0, 2, 0, cv::kTagInteger}, {"d", 4, 0, 3, 0, cv::kTagInteger}};
  const struct {
    int from, onto, to;
    std::vector<std::string> order;
  } drops[] = {
      {0, 2, 2, {"b", "c", "a", "d"}}, {3, 0, 1, {"a", "d", "b", "c"}}, {1, 3, 3, {"a", "c", "d", "b"}},
      {2, 2, 2, {"a", "b", "c", "d"}}, {1, 9, 1, {"a", "b", "c", "d"}}, {-1, 0, -1, {"a", "b", "c", "d"}},
  };
  for (const auto &d : drops) {
    std::vector<cv::FieldEditEntry> list = base;
    EXPECT_EQ(cv::MoveFieldEntry(&list, d.from, d.onto), d.to) << d.from << " onto " << d.onto;
    EXPECT_EQ(Names(list), d.order) << d.from << " onto " << d.onto;
  }
  const int toggles[][2] = {{cv::kIndexNone, cv::kIndexCreate}, {cv::kIndexCreate, cv::kIndexNone},
                            {cv::kIndexKept, cv::kIndexDrop},   {cv::kIndexDrop, cv::kIndexKept},
                            {cv::kIndexRecreate, cv::kIndexCreate}};
  for (const auto &t : toggles) EXPECT_EQ(cv::ToggleIndexState(t[0]), t[1]);
}

// The index boxes of the dialog (Space toggles the selected line's box) become Create
// Index and Drop Index; a column list that did not change runs no Alter Table.
TEST_F(StructureDialog, IndexBoxesCreateAndDropIndexes) {
  const std::string folder = cvtest::FreshFolder("structure_dialog_index");
  const std::string tab = cvtest::CopyFixtureTable("world/places", folder);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As places"), 1);
  ASSERT_EQ(cvtest::RunText("Create Index On places(name)"), 1) << cvtest::FirstErrorText();
  const std::string dat = cvtest::ReadWhole(folder + "/places.dat");
  cv::PushScriptedDialog({2600,
                          {cv::FwSelect(4, 0), cv::FwKey(cv::kFwKeySpace),    // index code
                           cv::FwSelect(4, 1), cv::FwKey(cv::kFwKeySpace),    // drop name's index
                           cv::FwSelect(4, 2), cv::FwKey(cv::kFwKeySpace),    // pop: on ...
                           cv::FwKey(cv::kFwKeySpace), cv::FwPress(1)}});     // ... and off again
  int ok = 0;
  ASSERT_EQ(cv::ModifyTableStructure("places", &ok), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(ok, 1);
  std::vector<cv::FieldEditEntry> now;
  int mappable = 0;
  ASSERT_EQ(cv::GetTableFieldList("places", &now, &mappable), 1);
  ASSERT_EQ(now.size(), 4u);
  EXPECT_EQ(now[0].indexState, cv::kIndexKept);
  EXPECT_EQ(now[1].indexState, cv::kIndexNone);
  EXPECT_EQ(now[2].indexState, cv::kIndexNone);
  EXPECT_EQ(cvtest::ReadWhole(folder + "/places.dat"), dat);  // no rewrite of the rows
  EXPECT_EQ(cvtest::RunText("Select * From places Where code = 250 Into hit"), 1);
  EXPECT_EQ(cvtest::TableRows("hit", {"code"}).size(), 1u);
}

// A table without objects made mappable in the system chosen with the Projection button;
// a mapped table losing its objects asks first, and Cancel keeps the box ticked.
TEST_F(StructureDialog, MapChoiceAndProjection) {
  const std::string folder = cvtest::FreshFolder("structure_dialog_map");
  ASSERT_EQ(cvtest::RunText("Create Table plain (a Integer, b Char (8)) File \"" + folder + "/plain.tab\""), 1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cv::LoadProjectionFileBytes(kPickerFile, sizeof kPickerFile - 1), 1);
  cv::SetProjectionPickerRunner(PickUtm);
  cv::PushScriptedDialog({2600, {cv::FwCheck(6, 1), cv::FwPress(5), cv::FwPress(1)}});
  int ok = 0;
  ASSERT_EQ(cv::ModifyTableStructure("plain", &ok), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(ok, 1);
  cv::CloseProjectionFileCache();
  // The system is kept in the object file: read back after reopening the table.
  ASSERT_EQ(cvtest::RunText("Close Table plain"), 1);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/plain.tab\""), 1) << cvtest::FirstErrorText();
  cv::CoordSys cs{};
  ASSERT_EQ(cv::GetTableCoordSys(cv::FindTable("plain"), &cs), 1);
  char clause[1024] = "";
  cv::CoordSysToText(&cs, clause, sizeof clause, 0);
  EXPECT_EQ(std::string(clause).find("CoordSys Earth Projection 8, 104, \"m\", 3, 0, 0.9996, 500000, 0"), 0u)
      << clause;
  std::vector<cv::FieldEditEntry> now;
  int mappable = 0;
  ASSERT_EQ(cv::GetTableFieldList("plain", &now, &mappable), 1);
  EXPECT_EQ(mappable, 1);
  // Clearing the box: the question is answered Cancel, the box is ticked again; then Cancel.
  cvtest::TakeShownMessages();
  cv::PushScriptedAnswer(1);
  cv::PushScriptedDialog({2600, {cv::FwCheck(6, 0), cv::FwPress(1), cv::FwPress(2)}});
  ASSERT_EQ(cv::ModifyTableStructure("plain", &ok), 1);
  EXPECT_EQ(ok, 0);
  EXPECT_NE(cvtest::TakeShownMessages().find("no longer have objects"), std::string::npos);
  ASSERT_EQ(cv::GetTableFieldList("plain", &now, &mappable), 1);
  EXPECT_EQ(mappable, 1);
  // Answered OK: the map goes.
  cv::PushScriptedDialog({2600, {cv::FwCheck(6, 0), cv::FwPress(1)}});
  ASSERT_EQ(cv::ModifyTableStructure("plain", &ok), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cv::GetTableFieldList("plain", &now, &mappable), 1);
  EXPECT_EQ(mappable, 0);
}

// Alter Table ... Interactive on a table shown in a map window asks before the layer
// goes: Cancel keeps the files, the columns and the layer; OK restructures.
TEST_F(StructureDialog, AlterTableAsksBeforeLayersGo) {
  const std::string folder = cvtest::FreshFolder("structure_dialog_layers");
  const std::string tab = cvtest::CopyFixtureTable("world/places", folder);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As places"), 1);
  ASSERT_EQ(cvtest::RunText("Map From places"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(LayersOf("places"), 1);
  const std::string definition = cvtest::ReadWhole(tab);
  cvtest::TakeShownMessages();
  cv::PushScriptedAnswer(1);  // Cancel
  EXPECT_EQ(cvtest::RunText("Alter Table places (Add extra Char (4)) Interactive"), 1);
  EXPECT_EQ(cv::AlterTableCancelled(), 1);
  EXPECT_NE(cvtest::TakeShownMessages().find("removes its layer"), std::string::npos);
  EXPECT_EQ(cvtest::ReadWhole(tab), definition);
  EXPECT_EQ(LayersOf("places"), 1);
  // Through the dialog: the question comes from its Alter Table; Cancel keeps everything.
  cv::PushScriptedAnswer(0);  // the data-loss question: OK
  cv::PushScriptedAnswer(1);  // the layer: Cancel
  cv::PushScriptedDialog({2600, {cv::FwSelect(4, 3), cv::FwPress(8), cv::FwPress(1)}});
  int ok = 0;
  EXPECT_EQ(cv::ModifyTableStructure("places", &ok), 1);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(cvtest::ReadWhole(tab), definition);
  EXPECT_EQ(LayersOf("places"), 1);
  // Without Interactive nobody is asked; with OK the table changes.
  cv::PushScriptedAnswer(0);
  EXPECT_EQ(cvtest::RunText("Alter Table places (Add extra Char (4)) Interactive"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cv::AlterTableCancelled(), 0);
  EXPECT_NE(cvtest::ReadWhole(tab).find("extra Char (4)"), std::string::npos);
  EXPECT_EQ(cv::ScriptedAnswersLeft(), 0u);
}

// The column definition dialog: read-only columns keep their definition, narrowing asks
// (Cancel stays in the dialog), the corrected columns are the table's; Cancel makes
// nothing and says so; an empty list cannot be confirmed.
TEST_F(StructureDialog, ColumnDefinitionsCorrectedBeforeCreating) {
  const std::string folder = cvtest::FreshFolder("column_definitions");
  std::vector<cv::FieldEditEntry> proposed = {
      {"a", 254, 0, 0, 0, cv::kTagChar}, {"b", 10, 2, 1, 0, cv::kTagDecimal}, {"c", 4, 0, 2, 0, cv::kTagInteger}};
  EXPECT_FALSE(cv::FieldsNarrowed(proposed, proposed));
  std::vector<cv::FieldEditEntry> wider = proposed;
  wider[1].width = 12;
  EXPECT_FALSE(cv::FieldsNarrowed(proposed, wider));
  wider[1].decimals = 1;
  EXPECT_TRUE(cv::FieldsNarrowed(proposed, wider));
  const std::vector<int> editable = {1, 1, 0};
  cvtest::TakeShownMessages();
  // Cancel: nothing created, 1285 posted.
  std::vector<cv::FieldEditEntry> list = proposed;
  cv::PushScriptedDialog({2670, {cv::FwSelect(4, 0), cv::FwType(11, "zz"), cv::FwPress(2)}});
  EXPECT_EQ(cv::CreateTableFromProposedColumns((folder + "/t.tab").c_str(), "t", &list, editable,
                                               cv::kFileTypeNative, nullptr, -1),
            0);
  EXPECT_EQ(cvtest::PostedErrors().at(0).id, 1285u);
  EXPECT_STREQ(list[0].name, "a");
  EXPECT_EQ(cvtest::ReadWhole(folder + "/t.tab"), "");
  cv::ClearErrors();
  cv::PushScriptedAnswer(1);  // narrowing: Cancel, the dialog stays
  cv::PushScriptedAnswer(0);  // then OK
  cv::PushScriptedDialog({2670,
                          {cv::FwSelect(4, 0), cv::FwSelect(12, 1),                   // a: Integer
                           cv::FwSelect(4, 1), cv::FwType(11, "bee"), cv::FwType(14, "0"),  // width 0 -> 20
                           cv::FwSelect(4, 2), cv::FwType(11, "zzz"), cv::FwSelect(12, 0),  // read-only
                           cv::FwPress(1), cv::FwPress(1)}});
  ASSERT_EQ(cv::CreateTableFromProposedColumns((folder + "/t.tab").c_str(), "t", &list, editable,
                                               cv::kFileTypeNative, nullptr, -1),
            1)
      << cvtest::FirstErrorText();
  EXPECT_EQ(cv::ScriptedAnswersLeft(), 0u);
  const std::string shown = cvtest::TakeShownMessages();
  EXPECT_NE(shown.find("from 1 to 20"), std::string::npos) << shown;
  EXPECT_NE(shown.find("narrower than proposed"), std::string::npos) << shown;
  const std::string definition = cvtest::ReadWhole(folder + "/t.tab");
  EXPECT_NE(definition.find("  Fields 3\n    a Integer ;\n    bee Decimal (20,2) ;\n    c Integer ;\n"),
            std::string::npos)
      << definition;
  // Nothing to confirm in an empty list.
  std::vector<cv::FieldEditEntry> none;
  cv::PushScriptedDialog({2670, {cv::FwPress(1)}});
  EXPECT_EQ(cv::RunColumnDefinitionDialog(&none, {}), 0);
}

// A copy whose column holds values no table can store (a pen) writes it as text and says
// so; with Interactive the column definition dialog corrects it first, and its Cancel
// makes no file.
TEST_F(StructureDialog, CopiesAskForColumnsWithoutAStorableType) {
  const std::string folder = cvtest::FreshFolder("copy_column_types");
  const std::string tab = cvtest::CopyFixtureTable("world/places", folder);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As places"), 1);
  ASSERT_EQ(cvtest::RunText("Select code, MakePen(1, 2, 0) From places Into q"), 1) << cvtest::FirstErrorText();
  cvtest::TakeShownMessages();
  ASSERT_EQ(cvtest::RunText("Commit Table q As \"" + folder + "/plain.tab\""), 1) << cvtest::FirstErrorText();
  EXPECT_NE(cvtest::TakeShownMessages().find("copied as Char (254)"), std::string::npos);
  EXPECT_NE(cvtest::ReadWhole(folder + "/plain.tab").find("Char (254) ;"), std::string::npos);
  // Cancel: no copy, 1285.
  cv::ClearErrors();
  cv::PushScriptedDialog({2670, {cv::FwPress(2)}});
  EXPECT_EQ(cvtest::RunText("Commit Table q As \"" + folder + "/asked.tab\" Interactive"), 0);
  EXPECT_EQ(cvtest::PostedErrors().at(0).id, 1285u);
  EXPECT_EQ(cvtest::ReadWhole(folder + "/asked.tab"), "");
  // Corrected: the second column becomes pen Char (20).
  cv::ClearErrors();
  cv::PushScriptedAnswer(0);  // narrower than proposed: OK
  cv::PushScriptedDialog({2670, {cv::FwSelect(4, 1), cv::FwType(11, "pen"), cv::FwType(14, "20"), cv::FwPress(1)}});
  ASSERT_EQ(cvtest::RunText("Commit Table q As \"" + folder + "/asked.tab\" Interactive"), 1)
      << cvtest::FirstErrorText();
  EXPECT_NE(cvtest::ReadWhole(folder + "/asked.tab").find("  Fields 2\n    code Integer ;\n    pen Char (20) ;\n"),
            std::string::npos)
      << cvtest::ReadWhole(folder + "/asked.tab");
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/asked.tab\" As asked"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::TableRows("asked", {"pen"}).front(), "Pen (1, 2, 0)");
}

// The menu command: the chooser lists the open base tables (not a query); the chosen one
// goes through the dialog; Cancel at the chooser changes nothing.
// A table with unsaved edits: they are saved before the dialog, or Cancel leaves the
// table as it was and shows no dialog. A structure only shown (the table opened read-only)
// closes on OK and changes nothing.
TEST_F(StructureDialog, UnsavedEditsFirstAndAShownStructureCloses) {
  const std::string folder = cvtest::FreshFolder("structure_dialog_edits");
  const std::string tab = cvtest::CopyFixtureTable("world/places", folder);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As places"), 1);
  const std::string definition = cvtest::ReadWhole(tab);
  const std::size_t rows = cvtest::TableRows("places", {"code"}).size();
  ASSERT_EQ(cvtest::RunText("Delete From places Where RowID = 1"), 1);
  cv::PushScriptedDialog({2600, {cv::FwSelect(4, 1), cv::FwType(11, "title"), cv::FwPress(1)}});
  cv::PushScriptedAnswer(2);  // Cancel
  int ok = 1;
  EXPECT_EQ(cv::ModifyTableStructure("places", &ok), 1);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 1u);
  EXPECT_TRUE(cv::HasEditStore(cv::FindTable("places")));
  EXPECT_EQ(cvtest::ReadWhole(tab), definition);
  cv::PushScriptedAnswer(0);  // Save
  EXPECT_EQ(cv::ModifyTableStructure("places", &ok), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_NE(cvtest::ReadWhole(tab).find("    title Char (40) ;"), std::string::npos);
  ASSERT_EQ(cvtest::RunText("Close Table places"), 1);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As places ReadOnly"), 1);
  EXPECT_EQ(cvtest::TableRows("places", {"code"}).size(), rows - 1);
  const std::string altered = cvtest::ReadWhole(tab);
  cv::PushScriptedDialog({2600, {cv::FwPress(1)}});
  EXPECT_EQ(cv::ModifyTableStructure("places", &ok), 1);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(cvtest::ReadWhole(tab), altered);
}

TEST_F(StructureDialog, TheCommandChoosesABaseTable) {
  const std::string folder = cvtest::FreshFolder("structure_command");
  cvtest::CopyFixtureTable("world/places", folder);
  cvtest::CopyFixtureTable("world/countries", folder);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/places.tab\" As places"), 1);
  ASSERT_EQ(cvtest::RunText("Select * From places Into q"), 1);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/countries.tab\" As countries"), 1);
  const std::string definition = cvtest::ReadWhole(folder + "/countries.tab");
  cv::PushScriptedDialog({2560, {cv::FwPress(2)}});
  EXPECT_EQ(cv::RunModifyStructureCommand(), 0);
  EXPECT_EQ(cvtest::ReadWhole(folder + "/countries.tab"), definition);
  // places, countries: the query is not offered.
  cv::PushScriptedDialog({2560, {cv::FwSelect(4, 1), cv::FwPress(1)}});
  cv::PushScriptedDialog({2600, {cv::FwSelect(4, 1), cv::FwType(11, "title"), cv::FwPress(1)}});
  EXPECT_EQ(cv::RunModifyStructureCommand(), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_NE(cvtest::ReadWhole(folder + "/countries.tab").find("    title Char (40) ;"), std::string::npos);
}

}  // namespace
