// Each running program moves through a table from where it left it: its first Fetch Next
// lands on the first row whatever row the table is on, and its bookmark goes when the
// program ends, so that a program run later (whatever address its context gets) starts
// afresh on row 1 again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_tables.h"
#include "lxx_assembler_support.h"
#include "program_print_support.h"
#include "tables/rows/row_fetch.h"
#include "language/statements/statement_files.h"
#include "test_support.h"

namespace {
namespace program_bookmarks_test {

std::vector<std::string> &g_printed = cvtest::ProgramPrints();

class ProgramBookmarks : public cvtest::ProgramPrintTest {
 protected:
  void SetUp() override {
    ProgramPrintTest::SetUp();
    folder_ = cvtest::FreshFolder("program_bookmarks");
    tab_ = cvtest::CopyFixtureTable("world/countries", folder_);
    ASSERT_EQ(cv::RunStatementQuiet(("Open Table \"" + tab_ + "\"").c_str(), 0), 1);
  }
  std::string folder_, tab_;
};

// Two Fetch Next and the code of the row each lands on.
const char *kTwoNext = R"(
proc Main
  code 252 kw:Fetch kw:Next kw:From 253 'countries 255 254
       252 kw:Print 253 col:countries #1 255 255 254
       252 kw:Fetch kw:Next kw:From 253 'countries 255 254
       252 kw:Print 253 col:countries #1 255 255 254
       248
endproc
)";

TEST_F(ProgramBookmarks, EachRunStartsOnTheFirstRowAndLeavesNoBookmark) {
  auto rows = cvtest::ReadCsvRows(cvtest::FixturePath("expected/countries.csv"));
  ASSERT_GT(rows.size(), 3u);
  const std::vector<std::string> firstTwo = {rows[1][1], rows[2][1]};
  // The table stands on row 5 before each run.
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    ASSERT_EQ(cv::RunStatementQuiet("Fetch Rec 5 From countries", 0), 1);
    g_printed.clear();
    ASSERT_EQ(Run("bookmarks.lxx", kTwoNext), 1) << Errors();
    EXPECT_EQ(g_printed, firstTwo);
    EXPECT_EQ(cv::ProgramBookmarkCount(nullptr), 0) << "the ended program's bookmark stays";
  }
}

}  // namespace program_bookmarks_test
}  // namespace
