// A value an Insert or Update cannot convert to its column's type is refused with a message
// that names the value and the column, and the row stays as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit_support.h"
#include "error_stack.h"
#include "open_table_support.h"
#include "row_edit.h"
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

}  // namespace column_value_conversion_test
}  // namespace
