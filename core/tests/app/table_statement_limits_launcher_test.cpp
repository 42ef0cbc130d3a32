// What the table statements do at their limits, as a user running them meets it: a table
// of the "Neutral" character set keeps it when its definition is written again; a column
// width or decimals beyond what a column holds, and a new table, alias or column name
// longer than a name holds, are refused rather than cut, and nothing is made; tables whose
// own files have such names still open. A change refused before any row changed says
// nothing of an undo.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace table_statement_limits_launcher_test {

namespace fs = std::filesystem;
using apptest::RunLauncher;

// The places table of the fixtures in the folder, its definition naming the "Neutral"
// character set.
std::string NeutralPlaces(const std::string &folder) {
  const std::string tab = cvtest::CopyFixtureTable("world/places", folder);
  std::string text = cvtest::ReadWhole(tab);
  const std::string from = "Type NATIVE Charset \"WindowsLatin1\"";
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos) text.replace(at, from.size(), "Type NATIVE Charset \"Neutral\"");
  cvtest::WriteWhole(tab, text);
  return tab;
}

TEST(TableStatementLimits, ANeutralTableKeepsItsCharacterSetWhenItsDefinitionIsWrittenAgain) {
  struct Case {
    const char *what, *statements, *written;  // the definition looked at afterwards
  } cases[] = {
      {"an index made", "Create Index On places (name)\n", "places.tab"},
      {"an index made and dropped", "Create Index On places (name)\nDrop Index places (name)\n", "places.tab"},
      {"a column added", "Alter Table places (Add extra Integer)\n", "places.tab"},
      {"a new table", "Create Table fresh (a Char(10)) File \"fresh.tab\" Type Native Charset \"Neutral\"\n", "fresh.tab"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = cvtest::FreshFolder("neutral-charset");
    const std::string tab = NeutralPlaces(folder);
    const auto r = RunLauncher("", "Open Table \"" + tab + "\" As places\n" + c.statements + "Close All\n", "", folder);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string written = cvtest::ReadWhole(folder + "/" + c.written);
    EXPECT_NE(written.find("Type NATIVE Charset \"Neutral\""), std::string::npos) << written;
    EXPECT_EQ(written.find("Charset \"WindowsLatin1\""), std::string::npos) << written;
    // The table reads as before.
    const auto again = RunLauncher("", "Open Table \"" + folder + "/" + c.written + "\" As t\nPrint TableInfo(t, 8)\n", "", folder);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, std::string(c.written) == "fresh.tab" ? "0\n" : "177\n");
  }
}

TEST(TableStatementLimits, AWidthOrDecimalsBeyondTheLimitsIsRefusedAndNothingIsMade) {
  struct Case {
    const char *statement, *error;
  } cases[] = {
      {"Create Table w (a Char(300)) File \"w.tab\"", "The width must be a number from 1 to 254."},
      {"Create Table w (a Char(0)) File \"w.tab\"", "The width must be a number from 1 to 254."},
      {"Create Table w (a Integer, b Decimal(21, 2)) File \"w.tab\"", "The width must be a number from 1 to 20."},
      {"Create Table w (a Decimal(10, 9)) File \"w.tab\"", "The decimals must be a number from 0 to 8."},
      {"Alter Table base (Add c Char(255))", "The width must be a number from 1 to 254."},
      {"Alter Table base (Modify a Char(400))", "The width must be a number from 1 to 254."},
      {"Alter Table base (Add c Decimal(5, -1))", "The decimals must be a number from 0 to 3."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.statement);
    const std::string folder = cvtest::FreshFolder("column-limits");
    const auto r = RunLauncher("", "Create Table base (a Char(254), b Decimal(20, 18)) File \"base.tab\"\n" +
                                       std::string(c.statement) +
                                       "\nPrint NumCols(base) + \" \" + ColumnInfo(base, \"a\", 4)\n",
                               "", folder);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "2 254\n") << "the table keeps its columns";
    EXPECT_EQ(apptest::ErrorBlockOfLine(r.err, 2).find(c.error) != std::string::npos, true) << r.err;
    EXPECT_EQ(apptest::MessageTexts(r.err), "Error: " + std::string(c.error) + "\n");
    EXPECT_FALSE(fs::exists(folder + "/w.tab"));
  }
}

TEST(TableStatementLimits, ANewNameLongerThanANameHoldsIsRefusedAndNothingIsMade) {
  const std::string longName = "a_name_of_forty_characters_made_for_this";
  ASSERT_EQ(longName.size(), 40u);
  const std::string cases[] = {
      "Create Table " + longName + " (a Integer) File \"w.tab\"",
      "Create Table w (" + longName + " Integer) File \"w.tab\"",
      "Open Table \"base.tab\" As " + longName,
      "Select * From base Into " + longName,
      "Alter Table base (Add " + longName + " Integer)",
      "Alter Table base (Rename a " + longName + ")",
      "Add Column base (" + longName + " Integer) Values 1",
  };
  for (const std::string &statement : cases) {
    SCOPED_TRACE(statement);
    const std::string folder = cvtest::FreshFolder("long-names");
    const auto r = RunLauncher("", "Create Table base (a Integer) File \"base.tab\"\nClose Table base\n"
                                   "Open Table \"base.tab\" As base\n" + statement +
                                       "\nPrint NumTables() + \" \" + NumCols(base) + \" \" + ColumnInfo(base, \"col1\", 1)\n",
                               "", folder);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "1 1 a\n");
    EXPECT_EQ(apptest::MessageTexts(r.err), "Error: The name " + longName + " is longer than 31 characters: give a shorter one.\n");
    EXPECT_FALSE(fs::exists(folder + "/w.tab"));
  }
  // A name of 31 characters is a name.
  const std::string folder = cvtest::FreshFolder("long-names");
  const std::string most(31, 'n');
  const auto r = RunLauncher("", "Create Table " + most + " (" + most + " Integer) File \"w.tab\"\nPrint TableInfo(1, 1) + \" \" + ColumnInfo(1, \"col1\", 1)\n", "", folder);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, most + " " + most + "\n");
}

// Tables whose files give longer names (another program wrote them) open as before: the
// names are taken shortened.
TEST(TableStatementLimits, ATableWhoseOwnFilesGiveLongerNamesStillOpens) {
  const std::string folder = cvtest::FreshFolder("long-file-names");
  const std::string tab = cvtest::CopyFixtureTable("world/places", folder);
  const std::string stem = folder + "/a_file_name_that_is_longer_than_31_chars";
  for (const char *ext : {".dat", ".map", ".id"}) fs::copy_file(folder + "/places" + ext, stem + ext);
  std::string text = cvtest::ReadWhole(tab);
  text.replace(text.find("    name Char (40) ;"), 20, "    a_column_name_longer_than_thirty_one Char (40) ;");
  cvtest::WriteWhole(stem + ".tab", text);
  const auto r = RunLauncher("", "Open Table \"" + stem + ".tab\"\nPrint TableInfo(1, 1) + \" \" + TableInfo(1, 8) + \" \" + ColumnInfo(1, \"col2\", 1)\n", "", folder);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "a_file_name_that_is_longer_tha 177 a_column_name_longer_than_thirt\n");
}

// A change the table refuses at its first row changed nothing: it says nothing of an undo.
// One that changes the rows still says, once, that it cannot be undone.
TEST(TableStatementLimits, ARefusedChangeSaysNothingOfAnUndo) {
  struct Case {
    const char *statement;
    std::string err;
  } cases[] = {
      {"Update s Set name = Left$(name, 1) / 0", "Error: The operands do not fit this operator.\n"},
      {"Update s Set fips = \"x\" + name", "Error: Data type mismatch: the value cannot be converted.\n"},
      {"Update s Set name = \"x\"", "Warning: This change of table s cannot be undone: its 56 rows are more than the undo keeps.\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.statement);
    const std::string folder = cvtest::FreshFolder("refused-change");
    const std::string table = cvtest::CopyFixtureTable("us/states", folder);
    const auto r = RunLauncher("", "Open Table \"" + table + "\" As s\n" + c.statement + "\nRollback Table s\n", "", folder);
    const std::string texts = apptest::MessageTexts(r.err);
    EXPECT_EQ(texts.substr(0, c.err.size()), c.err) << texts;
    EXPECT_EQ(texts.find("cannot be undone") != std::string::npos, c.err.find("cannot be undone") != std::string::npos) << texts;
  }
}

}  // namespace table_statement_limits_launcher_test
}  // namespace
