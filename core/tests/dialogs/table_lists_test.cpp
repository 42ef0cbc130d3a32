// Table, column and layer lists: "Selection", the special items, column names over one or
// several tables, reading the choice back, the table chooser and the table list dialog.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "dialogs_support.h"
#include "dialogs/table_lists.h"

using namespace cv;

namespace {

using dlgtest::FakeTable;

class TableLists : public ::testing::Test {
 protected:
  // Three tables cover the cases: Cities has objects, Roads has none, and Scratch is hidden and
  // must not appear in any list or count. Of the column types, 3 and 8 are numeric, while 1 and 5
  // are not. The dialog is bare, with two combo boxes (4 and 5), a list box (6) and a procedure
  // that handles nothing.
  void SetUp() override {
    dlgtest::ResetDialogState();
    FakeTable cities;
    cities.name = "Cities";
    cities.dataFile = "/data/Cities.DAT";
    cities.info.mappable = true;
    cities.info.hasObjects = true;
    cities.columns = {{"Name", 1}, {"Pop", 3, true, true}, {"Founded", 5}};
    FakeTable roads;
    roads.name = "Roads";
    roads.info.mappable = true;
    roads.columns = {{"Kind", 1}, {"Length", 8}};
    FakeTable hidden;
    hidden.name = "Scratch";
    hidden.info.hidden = true;
    tables = {cities, roads, hidden};
    // The fake tables are reached through this pointer, and the expected handles are addresses of
    // the vector's elements. A test that alters the vector installs it again.
    dlgtest::InstallFakeTables(&tables);
    FwDialogTemplate t;
    t.kind = 9;
    for (int id : {4, 5, 6}) {
      FwControlDef d;
      d.id = id;
      d.controlClass = id == 6 ? kFwCtlListBox : kFwCtlComboBox;
      t.controls.push_back(d);
    }
    dialog = static_cast<FwObject>(OpenDefinitionDialog(&t, 0, [](FwObject, FwEvent *) { return 0; }, nullptr));
  }
  // The combos are unregistered while the dialog handle still belongs to an open window.
  void TearDown() override {
    UnregisterDialogCombos(dialog);
    CloseFwWindow(dialog);
    dlgtest::RemoveFakeTables();
  }
  std::vector<std::string> Items(int id) { return dlgtest::ItemsOf(GetDlgCtl(dialog, id)); }
  std::vector<FakeTable> tables;
  FwObject dialog = 0;
};

TEST_F(TableLists, SelectionIsListedOnlyWhenThereIsAUsableSelection) {
  FillTableCombo(dialog, 4, nullptr, 0);
  EXPECT_EQ(Items(4), (std::vector<std::string>{"Cities", "Roads"}));
  EXPECT_EQ(CountTables(nullptr), 2);
  // The second argument gives the fake a selection. "Selection" then leads the list and is
  // included in the count.
  dlgtest::InstallFakeTables(&tables, 0);
  FillTableCombo(dialog, 4, nullptr, 0);
  EXPECT_EQ(Items(4), (std::vector<std::string>{"Selection", "Cities", "Roads"}));
  EXPECT_EQ(CountTables(nullptr), 3);
  // Filling a table combo selects nothing; the caller has to choose an item.
  EXPECT_EQ(GetListSelIndex(GetDlgCtl(dialog, 4)), -1);
}

TEST_F(TableLists, SpecialItemsGoFirstOrLastByTheirFlags) {
  // Four flags add four items to the two visible tables, hence six. One item goes in front and
  // three after the tables, with "Expression..." last.
  FillTableCombo(dialog, 4, nullptr, 64 | 1 | 4 | 16);
  auto items = Items(4);
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items.front(), "(all)");
  EXPECT_EQ(items[3], "*");
  EXPECT_EQ(items[4], "(none)");
  EXPECT_EQ(items.back(), "Expression...");
}

TEST_F(TableLists, ColumnsOverSeveralTablesNameTheirTable) {
  DialogTable one[] = {&tables[0]};
  FillColumnCombo(dialog, 4, one, 1, nullptr, 0);
  EXPECT_EQ(Items(4), (std::vector<std::string>{"Name", "Pop", "Founded"}));
  DialogTable two[] = {&tables[0], &tables[1]};
  // Column names get their table in front as soon as there are two tables. The filter drops the
  // text and date columns, "Object" is listed for Cities alone because Roads has no objects, and
  // the star marks an indexed column.
  FillColumnComboEx(dialog, 4, two, 2, IsNumericColumn, 8, 1);
  EXPECT_EQ(Items(4), (std::vector<std::string>{"Cities.Pop*", "Cities.Object", "Roads.Length"}));
  // A column combo, unlike a table combo, comes back with its first item selected.
  EXPECT_EQ(GetComboSelection(dialog, 4), 0);
}

// None and several both answer 0, so a caller can't tell them apart; the name is meaningful just
// when the answer is 1.
TEST_F(TableLists, FindFirstTableAnswersOnlyForExactlyOne) {
  char name[64];
  EXPECT_EQ(FindFirstTable(nullptr, name, sizeof name), 0);   // two tables
  EXPECT_EQ(FindFirstTable([](const DialogTableInfo *t) -> std::uint16_t {
              return std::string(t->name) == "Roads";
            }, name, sizeof name), 1);
  EXPECT_STREQ(name, "Roads");
  EXPECT_EQ(FindFirstTable([](const DialogTableInfo *) -> std::uint16_t { return 0; }, name,
                           sizeof name), 0);
}

TEST_F(TableLists, TheChoiceIsReadBackAsATableOrAColumnInStatementForm) {
  FillTableComboEx(dialog, 4, nullptr, 0, 1);
  SetComboSelection(dialog, 4, 0);   // "Cities*": marked for its index
  int selection = -1;
  // The star is part of the shown text and not of the name, so the table must still be found.
  EXPECT_EQ(GetComboTableIdEx(dialog, 4, &selection), &tables[0]);
  EXPECT_EQ(selection, 0);
  DialogTable two[] = {&tables[0], &tables[1]};
  FillColumnCombo(dialog, 5, two, 2, nullptr, 0);
  // The columns of Cities take items 0 to 2 and Roads.Kind is 3, which makes Roads.Length item 4.
  SetComboSelection(dialog, 5, 4);   // Roads.Length
  DialogTable holder = nullptr;
  char text[128];
  ASSERT_EQ(GetComboColumnChoice(dialog, 5, -1, &holder, 2, text, sizeof text), 1);
  EXPECT_STREQ(text, "Roads.Length");
  EXPECT_EQ(holder, &tables[1]);
  // Combo 4 was filled with tables, so a search for a column in it answers -1.
  EXPECT_EQ(SelectColumnComboItem(dialog, 4, &tables[0], 99), -1);   // not a column combo
}

TEST_F(TableLists, ACustomTextIsSelectedWhenListedAndShownOtherwise) {
  RegisterCustomItemCombo(dialog, 5);
  FillComboList(dialog, 5, "Pop;Name;Expression...", 1);
  // The text is matched without regard to case.
  EXPECT_EQ(SelectComboItemByText(dialog, 5, "name"), 1);
  EXPECT_EQ(GetComboSelection(dialog, 5), 1);
  // An answer of 0 means that the text was not in the list. It is then added, in front of the
  // closing "Expression..." item, which keeps its place at the end.
  EXPECT_EQ(SelectComboItemByText(dialog, 5, "Pop * 2"), 0);
  EXPECT_EQ(Items(5), (std::vector<std::string>{"Pop", "Name", "Pop * 2", "Expression..."}));
}

// The list box of the fixture takes a single selection, so this test opens a dialog of its own
// with a multiple one.
TEST_F(TableLists, SelectedListTextsComeInOneBlock) {
  FwDialogTemplate t;
  t.kind = 9;
  FwControlDef d;
  d.id = 4;
  d.controlClass = kFwCtlListBox;
  d.style = kFwStyleMultiSelect;
  t.controls.push_back(d);
  auto w = static_cast<FwObject>(OpenDefinitionDialog(&t, 0, [](FwObject, FwEvent *) { return 0; }, nullptr));
  FwObject list = GetDlgCtl(w, 4);
  FillTableListBox(list, nullptr, 1, 1);
  EXPECT_EQ(dlgtest::ItemsOf(list), (std::vector<std::string>{"Roads", "Cities"}));   // reversed
  EXPECT_EQ(GetListItemData(list, 1), 1);
  // This adds Cities to the selection. The count of 2 below shows that Roads, the first item, was
  // already selected by the fill.
  SetListSel(list, 1, 1);
  char *block = nullptr;
  int size = 0;
  EXPECT_EQ(ForEachSelectedListText(list, &block, &size), 2);
  // Each name ends in a zero and one more zero closes the block: 6 + 7 + 1 = 14 bytes. The length
  // is given explicitly because a string built from the bare literal would stop at the first zero.
  EXPECT_EQ(std::string(block, static_cast<std::size_t>(size)), std::string("Roads\0Cities\0\0", 14));
  std::free(block);
  CloseFwWindow(w);
}

TEST_F(TableLists, TheChooserTakesTheOnlyTableOrRunsItsDialog) {
  char *names = nullptr;
  auto onlyRoads = [](const DialogTableInfo *t) -> std::uint16_t {
    return std::string(t->name) == "Roads";
  };
  // One table passes the filter, so it is returned without a dialog and no script is needed.
  ASSERT_EQ(ChooseTable(41570, onlyRoads, &names, 0), 1);
  EXPECT_STREQ(names, "Roads");
  std::free(names);
  // With two tables the dialog runs; item 1 of its list is Roads.
  PushScriptedDialog({41570, {FwSelect(4, 1), FwPress(1)}});
  ASSERT_EQ(ChooseTable(41570, nullptr, &names, 0), 1);
  EXPECT_STREQ(names, "Roads");
  std::free(names);
  // names still holds the address freed above, so the null check shows that cancelling resets the
  // pointer.
  EXPECT_EQ(ChooseTable(41570, nullptr, &names, 0), 0);   // cancelled
  EXPECT_EQ(names, nullptr);
}

// A table can have several of these properties, so the order in which they are tested decides its
// group. A view comes before a link, a live source before a link, and a grid before a plain
// raster. Whatever matches no special group ends under 16000, as the untouched last case does.
TEST_F(TableLists, TablesAreGroupedByKindInTheTree) {
  struct Case {
    DialogTableInfo info;
    unsigned label;
  } cases[6];
  cases[0].info.storageClass = 2;
  cases[0].info.dbmsLinked = true;
  cases[0].label = 16004;          // a view that is also linked: a query
  cases[1].info.sourceKind = 10;
  cases[1].info.dbmsLinked = true;
  cases[1].label = 16010;          // live before linked
  cases[2].info.raster = true;
  cases[2].label = 16000;          // a raster that is no grid, image or WMS layer
  cases[3].info.grid = true;
  cases[3].info.raster = true;
  cases[3].label = 16002;
  cases[4].info.storageClass = 1;
  cases[4].label = 16007;
  cases[5].label = 16000;
  for (const auto &c : cases) EXPECT_EQ(TableCategoryOf(&c.info), c.label);
}

TEST_F(TableLists, TheTableListDialogFillsTreeAndList) {
  // Moves Roads into a group of its own, so that the tree has three groups to order.
  tables[1].info.dbaseSource = true;
  dlgtest::InstallFakeTables(&tables, 0);
  static std::vector<std::string> tree, list;
  DialogShellHooks hooks;
  hooks.applyAlterControlChanges = [](FwObject dialog, unsigned, int opening) {
    if (!opening) return;
    FwObject t = GetDlgCtl(dialog, 11);
    tree.clear();
    char text[64];
    // Tree items are numbered from 1, so the count itself is a valid index. A parent of 0 means a
    // group heading; the others are indented in the expected texts.
    for (int i = 1; i <= CountTreeItems(t); ++i) {
      GetTreeItemText(t, i, text, sizeof text);
      tree.push_back(std::string(GetTreeItemParent(t, i) ? "  " : "") + text);
    }
    list = dlgtest::ItemsOf(GetDlgCtl(dialog, 10));
  };
  SetDialogShellHooks(hooks);
  RunTableListDialog();
  // Groups appear in a fixed order with "Other Tables" last, and those without a table are left
  // out. The selection is filed under the queries.
  EXPECT_EQ(tree, (std::vector<std::string>{"dBASE Tables", "  Roads", "Queries", "  Selection",
                                            "Other Tables", "  Cities"}));
  EXPECT_EQ(list, (std::vector<std::string>{"Selection", "Cities", "Roads"}));
  SetDialogShellHooks(DialogShellHooks{});
}

// The two names differ in case alone, so the lookup has to compare them exactly; otherwise both
// would show the file of the first.
TEST_F(TableLists, TheTipNamesTheDataFileOfExactlyThatTable) {
  FakeTable lower = tables[0];
  lower.name = "cities";
  lower.dataFile = "/other/cities.dat";
  tables.push_back(lower);
  // Adding an element may have moved the vector's storage, so the tables are installed again.
  dlgtest::InstallFakeTables(&tables);
  char tip[260];
  TableListTipText("cities", tip, sizeof tip);
  EXPECT_STREQ(tip, "/other/cities.dat");
  TableListTipText("Cities", tip, sizeof tip);
  EXPECT_STREQ(tip, "/data/Cities.DAT");
  // The buffer still holds the previous path, so this also shows that a name without a data file
  // clears it.
  TableListTipText("Selection", tip, sizeof tip);
  EXPECT_STREQ(tip, "");
}

TEST_F(TableLists, WithNoOpenTablesTheListsAreEmpty) {
  // TearDown removes the fake tables once more, so a second removal has to be harmless.
  dlgtest::RemoveFakeTables();
  FillTableCombo(dialog, 4, nullptr, 0);
  EXPECT_TRUE(Items(4).empty());
  EXPECT_EQ(CountTables(nullptr), 0);
}

}  // namespace
