// Subqueries within subqueries are bounded as the nesting of one expression is: up to the
// bound they run, past it the Select is refused once with its own message (not with a
// "no result" of every level around it) and leaves nothing open.
#include <gtest/gtest.h>

#include <string>

#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "tables/open_tables.h"
#include "foundation/message_ids.h"
#include "query_support.h"
#include "test_support.h"

namespace {

// A Select of the states whose row ids are in a subquery, nested levels deep.
std::string NestedSelect(int levels) {
  std::string inner = "Select RowID From states Where name Like \"N%\"";
  for (int i = 1; i < levels; ++i) inner = "Select RowID From states Where RowID In (" + inner + ")";
  return "Select name From states Where RowID In (" + inner + ") Into nested";
}

class SubqueryNesting : public ::testing::Test {
 protected:
  void TearDown() override { qtest::CloseEverything(); }
};

TEST_F(SubqueryNesting, BoundedWithItsOwnMessage) {
  ASSERT_EQ(qtest::RunText("Open Table \"" + cvtest::FixturePath("us/states.tab") + "\" As states"), 1);
  const int open = cv::OpenTableCount(1);
  ASSERT_EQ(qtest::RunText(NestedSelect(64)), 1) << qtest::FirstErrorText();
  cv::TableRecord *t = cv::FindTable("nested");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(cv::GetTableRowCount(t), 8);
  ASSERT_EQ(qtest::RunText("Close Table nested"), 1);
  cv::ClearErrors();
  EXPECT_EQ(qtest::RunText(NestedSelect(65)), 0);
  int bound = 0, others = 0;
  for (const cvtest::PostedError &e : cvtest::PostedErrors()) {
    if (e.id == cv::kMsgSubqueriesTooDeep) {
      ++bound;
      EXPECT_EQ(e.arg1, "64");
    } else if (e.id == cv::kMsgNoSubqueryTable) {
      ++others;
    }
  }
  EXPECT_EQ(bound, 1);
  EXPECT_EQ(others, 0);
  EXPECT_EQ(cv::FindTable("nested"), nullptr);
  EXPECT_EQ(cv::OpenTableCount(1), open);
}

}  // namespace
