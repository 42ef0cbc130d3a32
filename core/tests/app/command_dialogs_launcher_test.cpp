// The menu commands' dialogs answered from a file in a batch run of the launcher, as a
// user without a display drives them: each run prints what the command's statement did.
#include <gtest/gtest.h>

#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {

namespace command_dialogs_launcher_test {

struct LauncherRun {
  std::string dir, states;
  apptest::ProcessResult result;
};

LauncherRun RunWithAnswers(const std::string &name, const std::string &answers, const std::string &statements) {
  LauncherRun r;
  r.dir = cvtest::FreshFolder(name);
  r.states = cvtest::CopyFixtureTable("us/states", r.dir);
  const std::string file = r.dir + "/answers.txt";
  std::string text = answers;
  for (std::size_t at = text.find("@DIR@"); at != std::string::npos; at = text.find("@DIR@"))
    text.replace(at, 5, r.dir);
  cvtest::WriteWhole(file, text);
  std::string input = "Open Table \"" + r.states + "\" As states\n" + statements;
  for (std::size_t at = input.find("@DIR@"); at != std::string::npos; at = input.find("@DIR@"))
    input.replace(at, 5, r.dir);
  r.result = apptest::RunLauncher("--answers '" + file + "'", input, "", r.dir);
  return r;
}

// The statements a dialog composes are shown in the statement window after the line that
// opened the dialog, as a user reads them there (and saves them with the window's text).
TEST(CommandDialogsLauncher, ComposedStatementsAreShownInTheStatementWindow) {
  LauncherRun r = RunWithAnswers("launch_composed_echo",
                                 "dialog 3500\nset 4 states\nset 5 fips > 50\nset 7 big\nok\n"
                                 "dialog \"Save the statement window as\"\ntype 1152 \"@DIR@/statements.txt\"\nok\n",
                                 "Open Window 1002\nRun Menu Command 301\nPrint TableInfo(big, 8)\n"
                                 "Set Window 1002 Front\nRun Menu Command 1102\n");
  EXPECT_EQ(r.result.status, 0) << r.result.err;
  EXPECT_EQ(r.result.out, "10\n") << r.result.err;
  const std::string text = cvtest::ReadWhole(r.dir + "/statements.txt");
  EXPECT_NE(text.find("Run Menu Command 301\r\nselect * from states where fips > 50 into big\r\nbrowse * from big\r\n"
                      "Print TableInfo(big, 8)\r\n"),
            std::string::npos)
      << text;
}

// Save Query: the query chosen, its file named; the saved table reopens as the query.
TEST(CommandDialogsLauncher, SaveQuery) {
  LauncherRun r = RunWithAnswers("launch_save_query",
                         "dialog 2552\nset 4 big\nok\n"
                         "dialog \"Save Query\"\ntype 1152 \"@DIR@/big_query.tab\"\nok\n",
                         "Select name From states Where fips > 50 Into big\n"
                         "Print TableInfo(big, 8)\n"
                         "Run Menu Command 117\n"
                         "Close Table big\n"
                         "Open Table \"@DIR@/big_query.tab\" As saved\n"
                         "Print TableInfo(saved, 8)\n");
  EXPECT_EQ(r.result.status, 0) << r.result.err;
  EXPECT_EQ(r.result.out, "10\n10\n") << r.result.err;
  EXPECT_EQ(cvtest::ReadWhole(r.dir + "/big_query.QRY"), "Fields {name}\nTables {states}\nWhere {fips > 50}\nInto {big}\n");
}

// Layer Control's HotLinks and Default Styles buttons: a HotLink made on the states layer
// reaches the map, and the default region style of the editable layer its table.
TEST(CommandDialogsLauncher, LayerControlHotlinksAndDefaultStyles) {
  LauncherRun r = RunWithAnswers("launch_layer_control",
                         "dialog 1800\nitem 4 1\npress 21\npress 22\nok\n"
                         "dialog 5040\npress 101\nset 105 name\nset 108 on\nok\n"
                         "dialog 5045\npress 26\nok\n"
                         "dialog \"Region Style\"\nok\n",
                         "Map From states\n"
                         "Set Map Layer 1 Editable On\n"
                         "Run Menu Command 801\n"
                         "Print HotlinkInfo(FrontWindow(), 1, 1, 1)\n"
                         "Print HotlinkInfo(FrontWindow(), 1, 1, 2)\n");
  EXPECT_EQ(r.result.status, 0) << r.result.err;
  EXPECT_EQ(r.result.out, "name\n1\n") << r.result.err;
  EXPECT_NE(cvtest::ReadWhole(r.states).find("\"\\DefaultStyles\\Brush\\Pattern\""), std::string::npos);
}

// Region Style over two selected states: a border of 2 points for both and for the
// drawing style; the third state keeps its border.
TEST(CommandDialogsLauncher, RegionStyleOfTheSelection) {
  LauncherRun r = RunWithAnswers("launch_region_style", "dialog 3300\nset 20 on\ntype 19 2\nok\n",
                         "Select * From states Where RowID <= 2\n"
                         "Run Menu Command 502\n"
                         "Fetch Rec 2 From states\n"
                         "Print StyleAttr(ObjectInfo(states.obj, 2), 1)\n"
                         "Fetch Rec 3 From states\n"
                         "Print StyleAttr(ObjectInfo(states.obj, 2), 1)\n"
                         "Print StyleAttr(CurrentBorderPen(), 1)\n"
                         "Rollback Table states\n");
  EXPECT_EQ(r.result.status, 0) << r.result.err;
  EXPECT_EQ(r.result.out, "30\n1\n30\n") << r.result.err;
}

// Table > Maintenance answered from the file: Pack Table asks about the unsaved edit and,
// told Discard, drops it before packing; Table Structure, told Save, saves it before the
// dialog adds a column.
TEST(CommandDialogsLauncher, MaintenanceAsksAboutUnsavedEdits) {
  LauncherRun r = RunWithAnswers("launch_maintenance",
                                 "dialog 3730\nset 4 states\nok\nmessage 3022\npress \"Discard\"\n"
                                 "dialog 2560\nok\nmessage 3041\npress \"Save\"\ndialog 2600\npress 17\nok\n",
                                 "Delete From states Where RowID = 1\n"
                                 "Run Menu Command 403\n"
                                 "Print TableInfo(states, 8)\n"
                                 "Delete From states Where RowID = 1\n"
                                 "Run Menu Command 404\n"
                                 "Close Table states\n"
                                 "Open Table \"@DIR@/states.tab\"\n"
                                 "Print TableInfo(states, 4) + \" \" + TableInfo(states, 8)\n");
  EXPECT_EQ(r.result.status, 0) << r.result.err;
  EXPECT_EQ(r.result.out, "56\n4 55\n") << r.result.err;
}

}  // namespace command_dialogs_launcher_test

}  // namespace
