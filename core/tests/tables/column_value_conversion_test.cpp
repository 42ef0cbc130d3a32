// A value an Insert or Update cannot convert to its column's type is refused with a message
// that names the value and the column, and the row stays as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit_support.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "open_table_support.h"
#include "tables/edits/row_edit.h"
#include "test_support.h"

namespace {
namespace column_value_conversion_test {

class ColumnValueConversion : public ::testing::Test {
 protected:
  void TearDown() override { cvtest::CloseEverything(); }
};

TEST_F(ColumnValueConversion, AValueThatIsNoneOfTheColumnsTypeIsRefusedByName) {
  const std::string folder = cvtest::FreshFolder("column-value-conversion");
  const std::string tab = cvtest::CopyFixtureTable("world/countries", folder);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As countries"), 1) << cvtest::FirstErrorText();
  const std::vector<std::string> columns = {"code", "name", "founded", "updated"};
  const std::vector<std::string> before = cvtest::TableRows("countries", columns);
  const struct {
    const char *statement, *value, *column;
  } cases[] = {
      {"Update countries Set founded = \"hello\" Where RowID = 5", "hello", "founded"},
      {"Update countries Set code = \"abc\" Where RowID = 5", "abc", "code"},
      {"Update countries Set name = \"ok\", updated = \"not a time\" Where RowID = 2", "not a time", "updated"},
      {"Insert Into countries (code, name) Values (\"x1\", \"New\")", "x1", "code"},
  };
  for (const auto &c : cases) {
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(c.statement), 0) << c.statement;
    bool named = false;
    for (const cvtest::PostedError &e : cvtest::PostedErrors())
      if (e.id == cv::kMsgValueNotForColumn && e.arg1 == c.value && e.arg2 == c.column) named = true;
    EXPECT_TRUE(named) << c.statement << ": " << cvtest::FirstErrorText();
  }
  EXPECT_EQ(cvtest::TableRows("countries", columns), before);
}

// An object given to a column that holds no objects is refused naming that column, and a
// value that is no object given to the object column is refused naming Obj; the rows stay
// as they were.
TEST_F(ColumnValueConversion, AnObjectGoesOnlyToTheObjectColumn) {
  const std::string folder = cvtest::FreshFolder("column-value-objects");
  const std::string tab = cvtest::CopyFixtureTable("world/countries", folder);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As countries"), 1) << cvtest::FirstErrorText();
  const std::vector<std::string> columns = {"code", "name", "founded"};
  const std::vector<std::string> before = cvtest::TableRows("countries", columns);
  const struct {
    const char *statement;
    unsigned id;
    const char *column;
  } cases[] = {
      {"Update countries Set name = CreatePoint(1, 2) Where RowID = 3", cv::kMsgObjectNotForColumn, "name"},
      {"Update countries Set founded = countries.obj", cv::kMsgObjectNotForColumn, "founded"},
      {"Insert Into countries (name) Values (CreatePoint(1, 2))", cv::kMsgObjectNotForColumn, "name"},
      {"Update countries Set obj = 5 Where RowID = 3", cv::kMsgObjectValueNeeded, "Obj"},
  };
  for (const auto &c : cases) {
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(c.statement), 0) << c.statement;
    bool named = false;
    for (const cvtest::PostedError &e : cvtest::PostedErrors())
      if (e.id == c.id && e.arg1 == c.column) named = true;
    EXPECT_TRUE(named) << c.statement << ": " << cvtest::FirstErrorText();
  }
  EXPECT_EQ(cvtest::TableRows("countries", columns), before);
}

// A character the table's character set has no room for is refused with the character and
// the column named, and the row stays as it was; a table made in UTF-8 stores it whole.
// (The statements are in the system's set, WindowsLatin1: "\xFC" is u with diaeresis.)
TEST_F(ColumnValueConversion, ACharacterTheTablesSetCannotHoldIsRefusedByName) {
  const std::string folder = cvtest::FreshFolder("column-value-charset");
  ASSERT_EQ(cvtest::RunText("Create Table cyr (id Integer, name Char(20)) File \"" + folder +
                            "/cyr.tab\" Type NATIVE Charset \"WindowsCyrillic\""),
            1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Insert Into cyr Values (1, \"plain\")"), 1) << cvtest::FirstErrorText();
  const std::vector<std::string> columns = {"id", "name"};
  const std::vector<std::string> before = cvtest::TableRows("cyr", columns);
  const struct {
    const char *statement, *shown;
  } cases[] = {
      {"Insert Into cyr Values (2, \"a\xFC" "b\")", "\xFC (U+00FC)"},
      {"Update cyr Set name = \"caf\xE9\"", "\xE9 (U+00E9)"},
      {"Update cyr Set name = name + Chr$(246)", "\xF6 (U+00F6)"},
  };
  for (const auto &c : cases) {
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(c.statement), 0) << c.statement;
    bool named = false;
    for (const cvtest::PostedError &e : cvtest::PostedErrors())
      if (e.id == cv::kMsgCharacterNotForColumn && e.arg1 == c.shown && e.arg2 == "name") named = true;
    EXPECT_TRUE(named) << c.statement << ": " << cvtest::FirstErrorText();
  }
  EXPECT_EQ(cvtest::TableRows("cyr", columns), before);
  // What the set holds is stored.
  cv::ClearErrors();
  EXPECT_EQ(cvtest::RunText("Update cyr Set name = \"ok 123\""), 1) << cvtest::FirstErrorText();

  ASSERT_EQ(cvtest::RunText("Create Table whole (id Integer, name Char(20)) File \"" + folder +
                            "/whole.tab\" Type NATIVE Charset \"UTF-8\""),
            1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Insert Into whole Values (1, \"a\xFC" "b\")"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Commit Table whole"), 1) << cvtest::FirstErrorText();
  EXPECT_NE(cvtest::ReadWhole(folder + "/whole.dat").find("a\xC3\xBC" "b"), std::string::npos);
}

// A text column holds as many bytes as its width in the file's character set: a value whose
// characters take more room there (UTF-8 writes each accented letter in two bytes) is refused
// when it is given, naming the value and the column, and the rows stay as they were, rather
// than kept as an edit that every Commit Table would then refuse.
TEST_F(ColumnValueConversion, ATextLongerInTheTablesSetThanItsColumnIsRefusedWhenGiven) {
  const std::string folder = cvtest::FreshFolder("column-value-width");
  ASSERT_EQ(cvtest::RunText("Create Table wide (id Integer, name Char(4)) File \"" + folder +
                            "/wide.tab\" Type NATIVE Charset \"UTF-8\""),
            1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Insert Into wide Values (1, \"ab\xFC\")"), 1) << cvtest::FirstErrorText();
  const std::vector<std::string> columns = {"id", "name"};
  const std::vector<std::string> before = cvtest::TableRows("wide", columns);
  const struct {
    const char *statement, *shown;
  } cases[] = {
      {"Insert Into wide Values (2, \"\xE4\xF6\xFC\xDF\")", "\xE4\xF6\xFC\xDF"},
      {"Update wide Set name = \"a\xFC\xFC\"", "a\xFC\xFC"},
      // Named as the column would hold it, cut to its width.
      {"Insert Into wide Values (3, \"\xE4\xF6\xFC\xDF\xE9\")", "\xE4\xF6\xFC\xDF"},
  };
  for (const auto &c : cases) {
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(c.statement), 0) << c.statement;
    bool named = false;
    for (const cvtest::PostedError &e : cvtest::PostedErrors())
      if (e.id == cv::kMsgValueDoesNotFit && e.arg1 == c.shown && e.arg2 == "name") named = true;
    EXPECT_TRUE(named) << c.statement << ": " << cvtest::FirstErrorText();
  }
  EXPECT_EQ(cvtest::TableRows("wide", columns), before);
  // What fits is stored, a plain text longer than the column is cut to it as before, and
  // the table saves.
  cv::ClearErrors();
  EXPECT_EQ(cvtest::RunText("Insert Into wide Values (4, \"\xE4\xF6\")"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::RunText("Insert Into wide Values (5, \"abcdefgh\")"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Commit Table wide"), 1) << cvtest::FirstErrorText();
  const std::string dat = cvtest::ReadWhole(folder + "/wide.dat");
  EXPECT_NE(dat.find("\xC3\xA4\xC3\xB6"), std::string::npos);
  EXPECT_NE(dat.find("abcd"), std::string::npos);
  EXPECT_EQ(dat.find("abcde"), std::string::npos);
}

}  // namespace column_value_conversion_test
}  // namespace
