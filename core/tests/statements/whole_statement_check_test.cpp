// A text runs only when all of it parses. A text may hold several statements, so a word
// that no clause of a statement takes begins the next one: were the statements run as
// they were read, the one before would have done its work (a Delete without its Where
// deletes every row) when the stray word is refused. Each text below holds a typo in one
// of the places a clause can be, after a statement that changes the table: the error
// names the word, and the table is unchanged byte for byte, its edits committed.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "statement_folder_support.h"
#include "test_support.h"

namespace {

using namespace cv;

class WholeStatementCheck : public cvtest::StatementFolderTest {
 protected:
  WholeStatementCheck() : StatementFolderTest("whole-check") {}

  // Whether the copy's files hold the fixture's bytes.
  bool Unchanged() {
    for (const char *ext : {".tab", ".dat", ".map", ".id"}) {
      if (cvtest::ReadWhole(dir_ + "/places" + ext) !=
          cvtest::ReadWhole(cvtest::FixturePath(std::string("world/places") + ext)))
        return false;
    }
    return true;
  }

  // Runs the text on a fresh copy of the table, commits whatever it did, closes it.
  // The errors the text posted are kept.
  std::vector<cvtest::PostedError> RunOnCopy(const std::string &text, int *result) {
    OpenCopy("world", "places");
    *result = Do(text);
    std::vector<cvtest::PostedError> posted = cvtest::PostedErrors();
    Do("Commit Table places");
    Do("Close All");
    return posted;
  }

  static std::string Lower(std::string s) {
    for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }

  // Whether an error names the word (as an argument, or inside one).
  static bool Named(const std::vector<cvtest::PostedError> &posted, const std::string &word) {
    for (const cvtest::PostedError &e : posted)
      for (const std::string &arg : {e.arg1, e.arg2})
        if (Lower(arg).find(Lower(word)) != std::string::npos) return true;
    return false;
  }
};

TEST_F(WholeStatementCheck, ATypoAnywhereRunsNothingAndNamesTheWord) {
  // The harness sees a change: the statement every text begins with does change the table.
  const std::string change = "Delete From places Where RowID = 7 ";
  int result = 0;
  RunOnCopy(change, &result);
  ASSERT_EQ(result, 1);
  ASSERT_FALSE(Unchanged());

  struct Case {
    std::string text;
    const char *word;
  } cases[] = {
      // The statements that change rows, a typo in each of their places.
      {"Delete From places Wher RowID = 1", "Wher"},
      {"Delete Object From places Wher RowID = 2", "Wher"},
      {"Delete From places Where RowID = 1 Andd code = 3", "Andd"},
      {"Update places Set name = \"x\" Wher RowID = 3", "Wher"},
      {"Update places Set name = \"x\", code = 0 Whree RowID = 3", "Whree"},
      {"Insert Into places Select code, name, pop, noon From places Where code < 100", "Where"},
      {change + "Insert Into places (code, name) Values (1, \"a\") Valeus", "Valeus"},
      // The table statements.
      {change + "Set Table places Undo Off Readonlly", "Readonlly"},
      {change + "Commit Table places Interactiv", "Interactiv"},
      {change + "Rollback Table places Noww", "Noww"},
      {change + "Create Index On places(name) Uniqe", "Uniqe"},
      {change + "Drop Index places(name) Extra", "Extra"},
      {change + "Pack Table places Data Graphc", "Graphc"},
      {change + "Alter Table places (Add extra Integer) Interactve", "Interactve"},
      {change + "Add Column places (extra Integer) Values 1, 2 Extra", "Extra"},
      {change + "Create Table t2 (a Integer) File \"" + "t2.tab\" Hid", "Hid"},
      {change + "Open Table \"nowhere.tab\" As q Readonli", "Readonli"},
      {change + "Close Table places Interactve", "Interactve"},
      {change + "Fetch First From places Extra", "Extra"},
      {change + "Metadata Table places SetKey \"\\a\" To \"b\" Extra", "Extra"},
      {change + "Register Table \"x.dbf\" Type DBF Int \"y.tab\"", "Int"},
      // Queries.
      {change + "Select * From places Wher code < 10", "Wher"},
      {change + "Select * From places Where code < 10 Into small Noselct", "Noselct"},
      {change + "Select name From places Order By name Dsc", "Dsc"},
      // Objects and maps.
      {change + "Objects Combine Data name = \"x\" Intto Target", "Intto"},
      {change + "Nearest From Table places To places Into places Ignroe", "Ignroe"},
      {change + "Dim o As Object Create Point Into Variable o (1, 2) Symbl (35, 0, 12)", "Symbl"},
      {change + "Set Style Pen (1, 2, 0) Bruhs (2, 255, 0)", "Bruhs"},
      {change + "Map From places Postion (1, 1)", "Postion"},
      {change + "Set Map Zoom 100 Unts \"km\"", "Unts"},
      {change + "Set Map Layer 1 Display Off Contrst 50", "Contrst"},
      // A layer clause of grid layers.
      {change + "Set Map Layer 1 Display Off Relief Onn", "Onn"},
      {change + "Set Window 1 Front Extra", "Extra"},
      // Files and interchange.
      {change + "Export places Into \"out.cvf\" Overwrit", "Overwrit"},
      {change + "Import \"x.cvf\" Into \"y.tab\" Overwrit", "Overwrit"},
      {change + "Save File \"a\" As \"b\" Apend", "Apend"},
      // The language's own statements.
      {change + "Print 1 Wher", "Wher"},
      {change + "Note \"x\" Titl", "Titl"},
      {change + "Dim v1 As Integer v1 = 2 Extra", "Extra"},
      {change + "Set Distance Units \"km\" Extra", "Extra"},
      {change + "Set CoordSys Earth Projection 1, 104 Extra", "Extra"},
      {change + "Run Command \"Print 1\" Extra", "Extra"},
      {change + "Set Command Info 2 To 1 Extra", "Extra"},
      {change + "StatusBar Message \"x\" Extra", "Extra"},
      // A typo in the first word of a statement.
      {change + "Delte From places", "Delte"},
  };
  for (const Case &c : cases) {
    const std::vector<cvtest::PostedError> posted = RunOnCopy(c.text, &result);
    EXPECT_EQ(result, 0) << c.text;
    EXPECT_TRUE(Named(posted, c.word))
        << c.text << "\n" << (posted.empty() ? "" : std::to_string(posted[0].id) + " " + posted[0].arg1);
    EXPECT_TRUE(Unchanged()) << c.text;
  }
}

// Texts that hold several statements, as copies of the statement window do, still run
// whole, in order.
TEST_F(WholeStatementCheck, TextsOfSeveralStatementsRun) {
  OpenCopy("world", "places");
  ASSERT_TRUE(Do("Select * From places Where code < 5 Into few Noselect "
                 "Update places Set name = \"first\" Where RowID = 1\n"
                 "Print TableInfo(few, 8) Print places.name"));
  EXPECT_EQ(PrintedLines().size(), 2u);
  ASSERT_TRUE(Do("Fetch First From places Print places.name"));
  EXPECT_EQ(PrintedLines().back(), "first");
  // Statements whose clauses ran to the end of the text take the next statement now.
  ASSERT_TRUE(Do("Create Table t3 (a Integer) File \"" + dir_ + "/t3.tab\" Print TableInfo(t3, 4)"));
  EXPECT_EQ(PrintedLines().back(), "1");
  ASSERT_TRUE(Do("Pack Table t3 Data Print 7"));
  EXPECT_EQ(PrintedLines().back(), "7");
  ASSERT_TRUE(Do("Export places Into \"" + dir_ + "/out.cvf\" Overwrite Print 8"));
  EXPECT_EQ(PrintedLines().back(), "8");
  // A clause word that also begins statements (Type) is still the clause's.
  ASSERT_TRUE(Do("Create Table t4 (a Integer) File \"" + dir_ + "/t4.tab\" Type NATIVE Print 9"));
  EXPECT_EQ(PrintedLines().back(), "9");
}

// A number a clause takes only within its range names the clause and the number.
TEST_F(WholeStatementCheck, ClauseNumbersOutOfRangeNameTheClause) {
  OpenCopy("world", "places");
  ASSERT_TRUE(Do("Map From places"));
  for (const char *clause : {"Alpha 300", "Translucency 101"}) {
    EXPECT_FALSE(Do(std::string("Set Map Layer 1 ") + clause)) << clause;
    const std::vector<cvtest::PostedError> posted = cvtest::PostedErrors();
    ASSERT_FALSE(posted.empty()) << clause;
    char text[512] = "";
    FetchErrorText(1, text, sizeof text);
    const std::string word(clause, std::string(clause).find(' '));
    const std::string value = std::string(clause).substr(word.size() + 1);
    EXPECT_NE(std::string(text).find("The value " + value + " given to " + word + " is out of range."),
              std::string::npos)
        << text;
  }
}

}  // namespace

// Checking a text changes nothing, whatever its statements are: each statement below,
// followed by a word that no statement takes, fails naming the word and leaves what the
// probe shows (and the lines printed) as they were; the same statement alone does change
// it, which shows that the probe sees the statement's work. The statements run one after
// the other on the same table and map, so each begins where the one before left things.
TEST_F(WholeStatementCheck, CheckingAnyStatementChangesNothing) {
  OpenCopy("world", "places");
  ASSERT_TRUE(Do("Map From places"));
  const std::string m = Print("FrontWindow()");
  ASSERT_NE(Number(m), 0) << m;
  ASSERT_TRUE(Do("Dim checked_obj As Object"));
  const std::string d = dir_ + "/";
  struct Case {
    std::string statement;
    std::string probe;    // statements that print what the statement changes
    std::string restore;  // run after, "%" replaced by the first line the probe showed
  } cases[] = {
      {"Select * From places Where code < 10 Into small", "Print NumTables()", ""},
      {"Add Map Layer small", "Print ZarareVave(" + m + ", 9)", ""},
      {"Remove Map Layer 1", "Print ZarareVave(" + m + ", 9)", ""},
      {"Set Map Zoom 100 Units \"km\"", "Print ZarareVave(" + m + ", 1)", ""},
      {"Set Map Layer 1 Display Off", "Print LayerInfo(" + m + ", 1, 9)", ""},
      {"Set Window " + m + " Position (1, 1)", "Print WindowInfo(" + m + ", 6)", ""},
      {"Map From places", "Print NumWindows()", ""},
      {"Close Window FrontWindow()", "Print NumWindows()", ""},
      {"Close Table small", "Print NumTables()", ""},
      {"Create Index On places(name)", "Print ColumnInfo(places, \"name\", 6)", ""},
      {"Drop Index places(name)", "Print ColumnInfo(places, \"name\", 6)", ""},
      {"Alter Table places (Add extra Integer)", "Print NumCols(places)", ""},
      {"Add Column places (extra2 Integer) From places Set To 1", "Print NumCols(places)", ""},
      {"Update places Set name = \"x\" Where RowID = 2", "Fetch Rec 2 From places Print places.name", ""},
      {"Rollback Table places", "Fetch Rec 2 From places Print places.name", ""},
      {"Insert Into places (code, name) Values (9999, \"new\")", "Print TableInfo(places, 8)", ""},
      {"Update places Set name = \"y\"", "Fetch Rec 3 From places Print places.name", ""},
      {"Fetch Last From places", "Print places.code", ""},
      {"Create Table t2 (a Integer) File \"" + d + "t2.tab\"",
       "Print NumTables() Print FileExists(\"" + d + "t2.tab\")", ""},
      {"Close Table t2", "Print NumTables()", ""},
      {"Open Table \"" + d + "t2.tab\" As t3", "Print NumTables()", ""},
      {"Export places Into \"" + d + "out.csv\" Type \"CSV\"", "Print FileExists(\"" + d + "out.csv\")", ""},
      {"Rename File \"" + d + "out.csv\" As \"" + d + "out2.csv\"",
       "Print FileExists(\"" + d + "out2.csv\")", ""},
      {"Commit Table places As \"" + d + "copy.tab\"", "Print FileExists(\"" + d + "copy.tab\")", ""},
      {"Create Point Into Variable checked_obj (1, 2)", "Print ObjectInfo(checked_obj, 1)", ""},
      {"Dim checked_var As Integer", "Print checked_var", "Undim checked_var"},
      {"Set Style Pen MakePen(3, 2, 255)", "Print CurrentPen()", "Set Style %"},
      {"Set Distance Units \"km\"", "Print SessionInfo(2)", "Set Distance Units \"%\""},
      {"Set CoordSys Earth Projection 1, 104", "Print SessionInfo(1)", "Set %"},
      {"Print \"shown\"", "", ""},
      {"Run Command \"Print 5\"", "", ""},
  };
  // What the probe prints, and the first error it posted.
  auto snapshot = [&](const std::string &probe) {
    PrintedLines().clear();
    if (probe.empty()) return std::string();
    Do(probe);
    std::string shown;
    for (const std::string &l : PrintedLines()) shown += l + "\n";
    const std::vector<cvtest::PostedError> posted = cvtest::PostedErrors();
    if (!posted.empty()) shown += "error " + std::to_string(posted[0].id);
    return shown;
  };
  for (const Case &c : cases) {
    const std::string before = snapshot(c.probe);
    PrintedLines().clear();
    EXPECT_EQ(Do(c.statement + " Zzyzx"), 0) << c.statement;
    EXPECT_TRUE(Named(cvtest::PostedErrors(), "Zzyzx")) << c.statement;
    EXPECT_TRUE(PrintedLines().empty()) << c.statement;
    EXPECT_EQ(snapshot(c.probe), before) << c.statement;

    PrintedLines().clear();
    EXPECT_EQ(Do(c.statement), 1) << c.statement;
    const bool printed = !PrintedLines().empty();
    EXPECT_TRUE(printed || snapshot(c.probe) != before) << c.statement << "\n" << before;
    if (!c.restore.empty()) {
      std::string restore = c.restore;
      const std::size_t at = restore.find('%');
      if (at != std::string::npos) restore.replace(at, 1, before.substr(0, before.find('\n')));
      EXPECT_EQ(Do(restore), 1) << restore;
    }
  }
  Do("Undim checked_obj");
}
