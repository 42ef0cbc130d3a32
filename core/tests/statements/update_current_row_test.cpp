// After an Update, reading the columns of a table's current row shows the row as it now
// is: the update fetches each row it changes, and a read of the current row must not keep
// the values from before the change (a program that updates and then reads its cursor
// would act on data that no longer exists).
#include <gtest/gtest.h>

#include <string>

#include "statement_folder_support.h"

namespace {

class UpdateCurrentRow : public cvtest::StatementFolderTest {
 protected:
  UpdateCurrentRow() : StatementFolderTest("updrow") {}
};

TEST_F(UpdateCurrentRow, ReadsTheNewValuesThroughTheTableAndThroughAQuery) {
  OpenCopy("us", "states");
  struct Case {
    const char *table;   // where the cursor is read
    const char *update;  // the statement that changes the current row
  } cases[] = {
      {"states", "Update states Set name = \"X\" Where RowID = 1"},
      {"big", "Update big Set name = \"X\" Where RowID = 1"},
      {"big", "Update big Set name = \"X\""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.update);
    ASSERT_TRUE(Do("Select name, Area(obj, \"sq mi\") \"a\" From states "
                   "Where Area(obj, \"sq mi\") > 100000 Order By 2 Desc Into big"));
    ASSERT_TRUE(Do(std::string("Fetch First From ") + c.table));
    const std::string before = Print(std::string(c.table) + ".name");
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(Do(c.update));
    // The row the update left current reads as the table now holds it.
    const std::string row = Print(std::string(c.table) + ".RowID");
    EXPECT_EQ(Print(std::string(c.table) + ".name"), "X") << "row " << row;
    ASSERT_TRUE(Do("Rollback Table states"));
    ASSERT_TRUE(Do(std::string("Fetch First From ") + c.table));
    EXPECT_EQ(Print(std::string(c.table) + ".name"), before);
  }
}

}  // namespace
