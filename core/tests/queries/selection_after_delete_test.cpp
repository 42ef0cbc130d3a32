// Rows deleted leave the selection, whichever table over the selection's storage they were
// deleted through (the Selection, a named result that is selected, the base table); rows
// of another result that is not selected leave it as it was.
#include <gtest/gtest.h>

#include <string>

#include "foundation/error_stack.h"
#include "tables/open_tables.h"
#include "queries/queries.h"
#include "query_support.h"
#include "test_support.h"

namespace {

class SelectionAfterDelete : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string folder = cvtest::FreshFolder("seldelete");
    Run("Open Table \"" + cvtest::CopyFixtureTable("us/states", folder) + "\" As states");
  }
  void TearDown() override {
    qtest::RunText("Rollback Table states");
    qtest::CloseEverything();
  }
  void Run(const std::string &statement) {
    ASSERT_EQ(qtest::RunText(statement), 1) << statement << ": " << qtest::FirstErrorText();
  }
};

TEST_F(SelectionAfterDelete, DeletedRowsAreDeselected) {
  struct Case {
    const char *select;
    const char *remove;
    unsigned before, after;
  } cases[] = {
      {"Select * From states Where name Like \"N%\"", "Delete From Selection", 8, 0},
      {"Select * From states Where name Like \"M%\" Into mm", "Delete From mm", 8, 0},
      {"Select * From states Where name Like \"W%\"", "Delete From states Where RowID = 43", 4, 3},
      {"Select * From states Where name Like \"A%\"", "Delete From cc", 5, 5},
  };
  Run("Select * From states Where name Like \"C%\" Into cc NoSelect");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.remove);
    Run(c.select);
    EXPECT_EQ(cv::SelectedRowCount(), c.before);
    Run(c.remove);
    EXPECT_EQ(cv::SelectedRowCount(), c.after);
  }
}

}  // namespace
