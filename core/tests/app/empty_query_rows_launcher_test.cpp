// A query result of no rows has no current row, as a user reads it: EOT is true, its
// columns are empty and its RowID is 0, before and after a Fetch, even though the search
// that made it read rows of its table into the buffers the two share.
#include <gtest/gtest.h>

#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace empty_query_rows_launcher_test {

using apptest::RunLauncher;

TEST(EmptyQueryRows, AResultOfNoRowsReadsNoRow) {
  const std::string folder = cvtest::FreshFolder("empty-query-rows");
  const std::string table = cvtest::CopyFixtureTable("us/states", folder);
  std::string input = "Open Table \"" + table + "\" As s\n"
                      "Select * From s Where fips = -5 Into e\n";
  const char *const kReads[] = {"Print \"[\" + e.name + \"]\"", "Print EOT(e)", "Print e.RowID",
                                "Print e.fips"};
  const char *const kMoves[] = {"", "Fetch First From e", "Fetch Last From e", "Fetch Next From e",
                                "Fetch Rec 1 From e"};
  for (const char *move : kMoves) {
    if (move[0]) input += std::string(move) + "\n";
    for (const char *read : kReads) input += std::string(read) + "\n";
  }
  // A result with rows still starts at its first row.
  input += "Select * From s Where fips = 44 Into one\n"
           "Print one.name\n"
           "Print EOT(one)\n";
  const auto r = RunLauncher("", input, "", folder);
  std::string expected;
  for (std::size_t i = 0; i < std::size(kMoves); ++i) expected += "[]\nT\n0\n0\n";
  expected += "Rhode Island\nF\n";
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace empty_query_rows_launcher_test
}  // namespace
