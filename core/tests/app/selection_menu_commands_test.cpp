// Invert Selection (Run Menu Command 311) as a user reaches it: the rows of the selection's
// table that were not selected become the selection, whatever table or query the selection
// came from, and inverting again gives the first rows back.
#include <gtest/gtest.h>

#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace selection_menu_commands_test {

using apptest::RunLauncher;

TEST(SelectionMenuCommands, InvertSelectionSelectsExactlyTheRowsLeftOut) {
  const std::string folder = cvtest::FreshFolder("invert-selection");
  const std::string table = cvtest::CopyFixtureTable("world/countries", folder);
  const std::string input =
      "Open Table \"" + table + "\" As c\n"
      "Dim n As Integer\n"
      "Select * From c Where code < 50\n"
      "n = SelectionInfo(3)\n"
      "Print n > 0 And n < TableInfo(c, 8)\n"
      "Run Menu Command 311\n"
      "Print SelectionInfo(3) + n = TableInfo(c, 8)\n"
      // The selected rows are those the condition left out, and only those.
      "Select Sum(code), Count(*) From Selection Into inv NoSelect\n"
      "Select Sum(code), Count(*) From c Where Not (code < 50) Into rest NoSelect\n"
      "Fetch First From inv\n"
      "Fetch First From rest\n"
      "Print inv.COL1 = rest.COL1 And inv.COL2 = rest.COL2\n"
      // Twice inverted, the first rows again; from a query's rows, its base table's.
      "Run Menu Command 311\n"
      "Print SelectionInfo(3) = n\n"
      "Select * From c Where code < 50 Into q\n"
      "Select * From q Where code < 10\n"
      "Dim m As Integer\n"
      "m = SelectionInfo(3)\n"
      "Run Menu Command 311\n"
      "Print SelectionInfo(3) + m = TableInfo(c, 8)\n"
      // Everything selected: nothing is left to select.
      "Select * From c\n"
      "Run Menu Command 311\n"
      "Print SelectionInfo(3)\n";
  const auto r = RunLauncher("", input, "", folder);
  EXPECT_EQ(r.out, "T\nT\nT\nT\nT\n0\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// The Selection's columns read a selected row once the rows are inverted: the first of
// them, and no row at all when nothing is left selected.
TEST(SelectionMenuCommands, InvertedSelectionReadsItsOwnFirstRow) {
  const std::string folder = cvtest::FreshFolder("invert-selection-row");
  const std::string table = cvtest::CopyFixtureTable("us/states", folder);
  const std::string input =
      "Open Table \"" + table + "\" As s\n"
      "Select * From s Where fips = 44\n"
      "Print Selection.name\n"
      "Run Menu Command 311\n"
      "Print Selection.name\n"
      "Print Selection.RowID\n"
      "Print EOT(Selection)\n"
      "Fetch Next From Selection\n"
      "Print Selection.name\n"
      "Select * From s\n"
      "Run Menu Command 311\n"
      "Print \"[\" + Selection.name + \"]\"\n"
      "Print Selection.RowID\n"
      "Print EOT(Selection)\n";
  const auto r = RunLauncher("", input, "", folder);
  EXPECT_EQ(r.out, "Rhode Island\nAlabama\n1\nF\nAlaska\n[]\n0\nT\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// A deleted row is not there to select: Select All over the map and Invert Selection leave
// it out, whether the deletion is a pending edit or saved in the table's file.
TEST(SelectionMenuCommands, SelectAllAndInvertLeaveDeletedRowsOut) {
  const std::string folder = cvtest::FreshFolder("select-all-deleted");
  const std::string table = cvtest::CopyFixtureTable("us/states", folder);
  const std::string counts =
      "Map From s\n"
      "Run Menu Command 303\n"
      "Print SelectionInfo(3)\n"
      "Print TableInfo(Selection, 8)\n"
      "Select * From s Where RowID = 1\n"
      "Run Menu Command 311\n"
      "Print SelectionInfo(3)\n";
  const std::string input = "Open Table \"" + table + "\" As s\n"
                            "Delete From s Where RowID = 3\n" + counts +
                            "Commit Table s\n"
                            "Close All\n"
                            "Open Table \"" + table + "\" As s\n" + counts;
  const auto r = RunLauncher("-nosplash", input, "", folder);
  EXPECT_EQ(r.out, "55\n55\n54\n55\n55\n54\n") << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

}  // namespace selection_menu_commands_test
}  // namespace
